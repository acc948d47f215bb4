#pragma once

#include <QString>

#include <cstdint>
#include <ctime>

// What the typist of the draft crash loop types, shared by the child that
// types and the test that checks what survived its kill.
namespace draft_typing {

// The first size characters of one fixed script: Cyrillic and Latin words
// and line breaks, so a cut UTF-8 sequence or line break would show.
inline QString script(qsizetype size)
{
    QString text;
    text.reserve(size + 64);
    for (int line = 0; text.size() < size; ++line)
        text += QStringLiteral("Сон %1: летел над морем, then woke up\n").arg(line);
    text.truncate(size);
    return text;
}

// One line of the child's report: after keys keystrokes, at this moment.
struct Keystroke
{
    std::int64_t keys;
    std::int64_t nanoseconds; // CLOCK_MONOTONIC, the same for every process
};

inline std::int64_t monotonicNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace draft_typing
