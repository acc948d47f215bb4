/*
 * Checks shared by the fuzz targets: FUZZ_CHECK prints the broken condition with its file and
 * line, then a printf-style message, and aborts; shown() makes text printable for those messages.
 */
#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

// A broken property is a crash to libFuzzer, which then keeps the input.
#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Keeps at most 200 UTF-16 units, so a long input still gives a short message.
inline QByteArray shown(const QString &text)
{
    // Spaces stay as they are; other bytes outside the unreserved set are escaped, so "a\nb"
    // prints as "a%0Ab".
    return text.left(200).toUtf8().toPercentEncoding(" ");
}
