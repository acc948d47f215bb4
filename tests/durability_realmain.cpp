// The real program under a file size limit, as `ulimit -f` sets one: saving a
// text larger than the limit is an ordinary failed write, reported in a box,
// with the edit kept and the old text whole; the program is not killed. An
// input plug-in (durability_driver) does the typing.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(RealProgram, FileSizeLimitIsAReportedWriteFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path() + u'/';
    ASSERT_TRUE(QDir(base).mkdir(QStringLiteral("Data")));
    const QByteArray settings = "[Dream]\r\nTitle=Сон\r\nDate=2023-05-06\r\nPerception=1 - Обычный сон\r\n";
    const QByteArray old = "the old text";
    ASSERT_TRUE(writeAll(base + QStringLiteral("Data/45000.5.ini"), settings));
    ASSERT_TRUE(writeAll(base + QStringLiteral("Data/45000.5.txt"), old));
    const QString report = base + QStringLiteral("report");

    const QByteArray program = MORVANTA_EXECUTABLE;
    const QByteArray journal = QFile::encodeName(dir.path());
    const QByteArray plugins = "morvantadriver:" + QFile::encodeName(report);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QT_PLUGIN_PATH", DRIVER_PLUGINS, 1);
        ::setenv("QT_QPA_GENERIC_PLUGINS", plugins.constData(), 1);
        // As a shell leaves them: the signal at its default, which ends the
        // process, and a limit far below the text to be saved.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{16 * 1024, 16 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) == 0)
            ::execl(program.constData(), program.constData(), "--data", journal.constData(),
                    static_cast<char *>(nullptr));
        ::_exit(127);
    }

    int status = 0;
    pid_t done = 0;
    for (int waited = 0; waited < 60 * 50 && done == 0; ++waited) {
        done = ::waitpid(child, &status, WNOHANG);
        if (done == 0)
            ::usleep(20000);
    }
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the program did not end; it reported:\n" << readAll(report).toStdString();
    }
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << "; it reported:\n"
                                      << readAll(report).toStdString();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(report).toStdString(), "editing after F2: yes\n"
                                             "box: Не удалось сохранить текст записи «Сон»: файл больше, чем позволяет система.\n"
                                             "editing after saving: yes\n"
                                             "text kept: yes\n"
                                             "box: Сохранить перед выходом?\n");
    EXPECT_EQ(readAll(base + QStringLiteral("Data/45000.5.txt")), old);
    EXPECT_EQ(readAll(base + QStringLiteral("Data/45000.5.ini")), settings);
    EXPECT_EQ(QDir(base + QStringLiteral("Data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("45000.5.ini"), QStringLiteral("45000.5.txt")}));
}

} // namespace
