/*
 * Supplies the test helpers declared in unit_support.h. The PrintTo overloads quote Qt strings and
 * bytes for GoogleTest failure messages. The file helpers build fixtures on disk and throw
 * std::runtime_error naming the path whenever a step fails. runWithFileSizeLimit forks a child,
 * runs the body there under RLIMIT_FSIZE, and passes the child's one-line report back through a
 * pipe.
 */
#include "unit_support.h"

#include "apperror.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    // Each byte is cast to unsigned char, so a byte such as 0xE9 compares as 233 and takes the \x
    // branch instead of passing as a negative char.
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n";
        else if (c == '"' || c == '\\')
            *os << '\\' << ch;
        else if (c < 0x20 || c >= 0x7F) {
            // "\xHH" and its terminator need five bytes, so eight is enough.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            *os << hex;
        } else
            *os << ch;
    }
    *os << '"';
}

namespace unit {

namespace {

[[noreturn]] void fail(const char *what, const QString &path)
{
    throw std::runtime_error(std::string(what) + ": " + path.toStdString());
}

QByteArray name(const QString &path)
{
    // The local 8-bit form of the path, as the POSIX calls below expect.
    return QFile::encodeName(path);
}

} // namespace

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read", path);
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write or a failed flush also throws, so a partly written fixture is never used.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size() || !file.flush())
        fail("cannot write", path);
}

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        fail("cannot make folder", path);
}

void makeFifo(const QString &path)
{
    if (::mkfifo(name(path).constData(), 0644) != 0)
        fail("cannot make FIFO", path);
}

void makeSymlink(const QString &target, const QString &link)
{
    if (::symlink(name(target).constData(), name(link).constData()) != 0)
        fail("cannot make symbolic link", link);
}

void makeSparseFile(const QString &path, qint64 size)
{
    // Creates or empties the file first, because truncate only resizes an existing file; growing
    // it this way leaves a hole.
    writeBytes(path, {});
    if (::truncate(name(path).constData(), off_t(size)) != 0)
        fail("cannot size file", path);
}

QByteArray utf16le(const QString &text)
{
    // A byte order mark, then the low and high byte of each UTF-16 unit: 'A' (0x0041) becomes 41
    // 00, and a surrogate pair becomes two such units.
    QByteArray out("\xFF\xFE");
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QStringList entryNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot,
                                               QDir::Name);
    return names;
}

quint64 inodeOf(const QString &path)
{
    struct stat st {};
    // lstat reads a symbolic link's own inode, not its target's.
    if (::lstat(name(path).constData(), &st) != 0)
        fail("cannot stat", path);
    return quint64(st.st_ino);
}

std::string runWithFileSizeLimit(qint64 limitBytes, const std::function<void()> &body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("cannot make pipe");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("cannot fork");
    if (pid == 0) {
        ::close(fds[0]);
        // Without this the first write past the limit kills the child
        // instead of failing.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are equal, so the body cannot raise its own limit.
        const rlimit limit{rlim_t(limitBytes), rlim_t(limitBytes)};
        std::string report;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            report = "setrlimit failed";
        } else {
            try {
                body();
                report = "ok";
            } catch (const AppError &e) {
                report = e.message().toStdString();
            } catch (const std::exception &e) {
                report = std::string("unexpected exception: ") + e.what();
            } catch (...) {
                report = "unexpected exception";
            }
        }
        // _exit skips the exit handlers and static destructors that the child inherited; status 1
        // tells the parent the report was cut short.
        const ssize_t n = ::write(fds[1], report.data(), report.size());
        ::_exit(n == ssize_t(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string report;
    char buf[256];
    // Reads until end of file, retrying reads interrupted by a signal; any other error keeps what
    // was read so far.
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0)
            report.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal never reached its write, so the signal number is reported
    // instead.
    if (!WIFEXITED(status))
        return "child ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return "child could not report";
    return report;
}

bool hasNamelessFiles(const QString &folder)
{
#ifdef O_TMPFILE
    // Support is checked by trying: the open either works or fails, and a descriptor that opens is
    // closed at once.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
#else
    (void)folder;
    return false;
#endif
}

} // namespace unit
