#pragma once

// The benchmarks' own options, taken out of the arguments before Google
// Benchmark reads the rest and rejects what it does not know.

#include <QString>

#include <cstring>

namespace benchoptions {

// Removes every argument that starts with prefix and returns the rest of the
// last one ("--journal=" gives the folder of "--journal=/var/tmp/j"); empty
// when there is none.
inline QString take(int &argc, char **argv, const char *prefix)
{
    QString value;
    const size_t length = std::strlen(prefix);
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) == 0)
            value = QString::fromLocal8Bit(argv[i] + length);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    return value;
}

// Removes a flag without a value and says whether it was there.
inline bool takeFlag(int &argc, char **argv, const char *flag)
{
    const int before = argc;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0)
            argv[out++] = argv[i];
    }
    argc = out;
    return argc != before;
}

} // namespace benchoptions
