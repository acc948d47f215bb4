/*
 * Builds C library locales for the tests and points the C library at them. For each requested
 * name, GeneratedLocales runs localedef through run into a temporary folder, then sets LOCPATH to
 * that folder. The destructor restores LOCPATH to what it was before, or unsets it. If localedef
 * is missing or any build fails, the reason is stored, LOCPATH is left untouched, and the
 * destructor does nothing. requestedLocales picks the names from the environment variables.
 */
#include "locale_support.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawn so that localedef inherits this process's environment.
extern char **environ;

namespace localetest {

namespace {

// Runs the program with its arguments, its output thrown away (localedef
// warns about many locales it builds all the same); returns its exit status,
// or a description of what went wrong.
QString run(const QString &program, const QStringList &arguments, int &status)
{
    // Holds the encoded strings for as long as argv points into their data. argv must end with
    // nullptr.
    QList<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString &a : arguments)
        bytes << QFile::encodeName(a);
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does no PATH search, so argv[0] must be a full path, which findExecutable
    // supplies.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    int wstatus = 0;
    // Waits again when a signal interrupts the wait. Any other error is reported.
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR)
            return QStringLiteral("waitpid: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    // A child killed by a signal gives -1.
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return {};
}

} // namespace

GeneratedLocales::GeneratedLocales(const QStringList &names)
{
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty()) {
        missing = QStringLiteral("localedef is not installed: the C library's locales cannot be built");
        return;
    }
    if (!dir.isValid()) {
        failed = QStringLiteral("no temporary folder: ") + dir.errorString();
        return;
    }
    for (const QString &name : names) {
        // ru_RU.UTF-8: the definition ru_RU in the character set UTF-8.
        const qsizetype dot = name.indexOf(u'.');
        // For "ru_RU.UTF-8" this gives definition ru_RU and charset UTF-8. A name with no dot,
        // such as "de_DE", gets UTF-8.
        const QString definition = dot < 0 ? name : name.first(dot);
        const QString charset = dot < 0 ? QStringLiteral("UTF-8") : name.sliced(dot + 1);
        const QString output = dir.filePath(name);
        int status = 0;
        // -c: many definitions draw warnings, and are sound all the same.
        const QString problem = run(localedef, {QStringLiteral("-c"), QStringLiteral("-i"), definition,
                                                QStringLiteral("-f"), charset, output},
                                    status);
        // The exit status is not checked, since -c lets localedef exit non-zero on warnings.
        // Success is judged by the built folder holding LC_NUMERIC.
        if (!problem.isEmpty() || !QFileInfo::exists(output + QStringLiteral("/LC_NUMERIC"))) {
            failed = QStringLiteral("localedef could not build %1 (exit status %2%3); the locales package "
                                    "holds the definitions")
                         .arg(name)
                         .arg(status)
                         .arg(problem.isEmpty() ? QString() : QStringLiteral(", ") + problem);
            // Stops at the first failure, before LOCPATH is changed.
            return;
        }
    }
    // Saved only when set, so the destructor can tell "restore this value" (even an empty one)
    // from "unset".
    if (qEnvironmentVariableIsSet("LOCPATH"))
        oldLocPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
}

GeneratedLocales::~GeneratedLocales()
{
    if (!missing.isEmpty() || !failed.isEmpty())
        return;
    if (oldLocPath)
        qputenv("LOCPATH", *oldLocPath);
    else
        qunsetenv("LOCPATH");
}

QStringList requestedLocales()
{
    QStringList names;
    // Each name is taken once. Names listed under several variables are kept at their first
    // position, in the order LC_ALL, LC_NUMERIC, LC_TIME, LANG.
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty() && name != u"C" && name != u"POSIX" && !name.startsWith(u"C.")
            && !names.contains(name))
            names << name;
    }
    return names;
}

} // namespace localetest
