// Runs a test program under the locales its environment asks for (LANG,
// LC_ALL, LC_NUMERIC, LC_TIME), built with localedef first, so that the C
// library really follows them, as it does for the user once Qt has called
// setlocale(). Where localedef is not installed the program still runs, with
// Qt's locale alone, and MORVANTA_NO_C_LOCALE tells it why.
//
// usage: run_in_locale program [arguments...]

#include "locale_support.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s program [arguments...]\n", argv[0]);
        return 2;
    }
    const QStringList names = localetest::requestedLocales();
    const localetest::GeneratedLocales locales(names);
    if (!locales.failure().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(locales.failure()));
        return 1;
    }
    if (!locales.localedefMissing().isEmpty()) {
        std::printf("%s: the C library keeps its C locale\n", qPrintable(locales.localedefMissing()));
        qputenv("MORVANTA_NO_C_LOCALE", locales.localedefMissing().toUtf8());
    }
    std::printf("locales built for the test: %s\n", qPrintable(names.join(u", ")));
    std::fflush(stdout);

    pid_t child = 0;
    const int error = posix_spawn(&child, argv[1], nullptr, nullptr, argv + 1, environ);
    if (error != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
