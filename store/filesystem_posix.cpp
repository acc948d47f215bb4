// The file operations on POSIX systems, on the bytes of each path.

#include "filesystem.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

namespace {

// Closes the descriptor on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    // Closes now, so that a failing close can be seen.
    bool close()
    {
        const int closing = fd;
        fd = -1;
        return ::close(closing) == 0;
    }

private:
    int fd;
};

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.first(slash);
}

void syncFolder(const QByteArray &folder)
{
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        ::fsync(fd.get());
}

// The file a write lands in: a write through a symbolic link replaces the
// file it leads to, not the link. A loop or a chain too long to follow
// leaves the name as it is.
QByteArray finalName(const QByteArray &path)
{
    QByteArray name = path;
    for (int depth = 0; depth < 128; ++depth) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        if (n <= 0 || size_t(n) == sizeof target)
            return path;
        const QByteArray next(target, qsizetype(n));
        name = next.startsWith('/') ? next : folderOf(name) + '/' + next;
    }
    return path;
}

// A hidden name that ends in neither ".ini" nor ".txt": a temporary file
// left by a killed program never lists as a record.
QByteArray temporaryName(const QByteArray &folder)
{
    return folder + "/.morvanta-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool namesAreBytes()
{
    return true;
}

ReadResult readRegularFile(const FilePath &path, qint64 maxBytes)
{
    ReadResult result;
    // O_NONBLOCK: opening a FIFO without a writer must not wait.
    const Descriptor fd(::open(path.native().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.isOpen()) {
        result.status = (errno == ENOENT) ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return result;
    if (!S_ISREG(st.st_mode)) {
        result.status = ReadStatus::NotRegular;
        return result;
    }
    if (st.st_size > maxBytes) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    // One byte more than fstat saw, so the read that meets the end needs no
    // second allocation; a file that grows past the limit while being read is
    // still refused.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes) {
                result.status = ReadStatus::TooLarge;
                return result;
            }
            bytes.resize(qsizetype(qMin<qint64>(maxBytes + 1, qint64(bytes.size()) * 2)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return result;
        }
        filled += n;
    }
    bytes.truncate(filled);
    result.bytes = std::move(bytes);
    result.status = ReadStatus::Ok;
    return result;
}

WriteResult writeFileAtomically(const FilePath &path, QByteArrayView bytes)
{
    const QByteArray target = finalName(path.native());
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    // A file this user may not change is left alone, as the system would
    // leave it to a write in place.
    if (exists && (S_ISDIR(old.st_mode) || ::access(target.constData(), W_OK) != 0))
        return WriteResult::CannotCreate;

    const QByteArray folder = folderOf(target);
    QByteArray temporary;
    int opened = -1;
    for (int attempt = 0; attempt < 100 && opened < 0; ++attempt) {
        temporary = temporaryName(folder);
        opened = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (opened < 0 && errno != EEXIST)
            return WriteResult::CannotCreate;
    }
    Descriptor fd(opened);
    if (!fd.isOpen())
        return WriteResult::CannotCreate;

    // A short write (disk full, file size limit) must never replace a whole
    // file with a cut one.
    bool ok = writeAll(fd.get(), bytes);
    // The rewritten file keeps the old one's mode where the file system
    // has modes at all.
    if (ok && exists)
        ::fchmod(fd.get(), old.st_mode & 07777);
    ok = ok && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return WriteResult::WriteFailed;
    }
    syncFolder(folder);
    return WriteResult::Ok;
}

void makeFolder(const FilePath &path)
{
    ::mkdir(path.native().constData(), 0777);
}

bool nameTaken(const FilePath &path)
{
    struct stat st {};
    return ::lstat(path.native().constData(), &st) == 0;
}

void createIfMissing(const FilePath &path)
{
    const Descriptor fd(::open(path.native().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
}

RemoveResult removeFile(const FilePath &path)
{
    if (!nameTaken(path))
        return RemoveResult::Missing;
    if (::unlink(path.native().constData()) == 0)
        return RemoveResult::Removed;
    return nameTaken(path) ? RemoveResult::Failed : RemoveResult::Missing;
}

} // namespace fs
