// The file operations on POSIX systems, on the bytes of each path.

#include "filesystem.h"

#include "temporaryname.h"

#include <QDateTime>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <utility>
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
    // Closes now, so that a failing close can be seen: network file systems
    // may report a failed write only here.
    bool close()
    {
        const int closing = fd;
        fd = -1;
        return ::close(closing) == 0;
    }

private:
    int fd;
};

void syncFolder(const FilePath &folder)
{
    const Descriptor fd(::open(folder.native().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        ::fsync(fd.get());
}

// The rights a replacement of the file at name takes over from it; false
// when the name may not be replaced.
bool rightsOfReplacement(const QByteArray &name, mode_t &mode, gid_t &group)
{
    mode = S_IRUSR | S_IWUSR;
    group = ::getegid();
    struct stat old {};
    if (::lstat(name.constData(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            setLastWriteError(EISDIR);
            return false;
        }
        // A link is replaced, so what it points to says nothing about the
        // new file; any other entry passes its rights on.
        if (!S_ISLNK(old.st_mode)) {
            // A record the user made read-only stays as it is.
            if (::access(name.constData(), W_OK) != 0) {
                setLastWriteError(errno);
                return false;
            }
            mode = old.st_mode & 0777;
            group = old.st_gid;
        }
        return true;
    }
    setLastWriteError(errno);
    return errno == ENOENT;
}

// Opens a new temporary file beside path with the given mode (and group,
// where this process may give it), and sets temporaryPath to its name. The
// name is created exclusively and never through a link, so nothing else is
// opened.
int openTemporary(const FilePath &path, mode_t mode, gid_t group, QByteArray &temporaryPath)
{
    const QByteArray folder = path.folder().native() + '/';
    int opened = -1;
    QByteArray name;
    for (int attempt = 0; attempt < 100 && opened < 0; ++attempt) {
        name = folder + temporaryname::make(path.fileName());
        // Private from the first byte: the umask could only take rights away.
        opened = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        S_IRUSR | S_IWUSR);
        if (opened < 0 && errno != EEXIST)
            break;
    }
    if (opened < 0) {
        setLastWriteError(errno);
        return opened;
    }
    temporaryPath = name;
    // Some file systems refuse both; the file then stays private.
    if (group != ::getegid())
        (void)::fchown(opened, uid_t(-1), group);
    (void)::fchmod(opened, mode);
    return opened;
}

// Opens a file in folder that has no name at all, readable so that its bytes
// can be copied should it never get one; -1 where the file system has no
// such files (EOPNOTSUPP, or EISDIR and EINVAL from kernels that do not know
// the flag), and the caller then makes a named one. A process killed while
// the file is being written leaves nothing behind.
int openAnonymous(const FilePath &folder, mode_t mode, gid_t group)
{
#ifdef O_TMPFILE
    const int opened = ::open(folder.native().constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (opened < 0)
        return -1;
    if (group != ::getegid())
        (void)::fchown(opened, uid_t(-1), group);
    (void)::fchmod(opened, mode);
    return opened;
#else
    (void)folder;
    (void)mode;
    (void)group;
    return -1;
#endif
}

// Gives the anonymous file fd the name path; never replaces anything
// (EEXIST). Through /proc first, which needs no privilege, then by the
// descriptor itself, which does.
bool nameAnonymous(int fd, const QByteArray &path)
{
    char proc[48];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    const int first = errno;
    if (first == EEXIST)
        return false;
#ifdef AT_EMPTY_PATH
    if (::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
#endif
    errno = first;
    return false;
}

// A short write (a full disk or a file size limit: EFBIG, ENOSPC, EDQUOT)
// must never replace a whole file with a cut one.
bool writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // No error at all is a device that takes no more bytes.
            setLastWriteError(n < 0 ? errno : ENOSPC);
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

struct Temporary
{
    QByteArray path;
    WriteResult result = WriteResult::CannotCreate;
};

// Writes bytes to a new temporary file beside path, synced.
Temporary writeTemporary(const FilePath &path, QByteArrayView bytes, mode_t mode, gid_t group)
{
    Temporary temporary;
    Descriptor fd(openTemporary(path, mode, group, temporary.path));
    if (!fd.isOpen())
        return temporary;
    bool ok = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    if (!ok) {
        ::unlink(temporary.path.constData());
        temporary.result = WriteResult::WriteFailed;
        return temporary;
    }
    temporary.result = WriteResult::Ok;
    return temporary;
}

// Removes the writer's temporary files in folder for which remove says yes.
template<typename Predicate>
void removeTemporaryFiles(const FilePath &folder, Predicate remove)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.native().constData()), ::closedir);
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir.get());
    while (const dirent *entry = ::readdir(dir.get())) {
        if (entry->d_name[0] != '.')
            continue;
        const std::optional<QByteArrayView> target = temporaryname::targetOf(QByteArrayView(entry->d_name));
        if (!target)
            continue;
        struct stat st {};
        // The writer makes regular files only; anything else with such a
        // name is not its own.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (remove(*target, st))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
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

struct AtomicWriter::Temporary
{
    FilePath target;
    // Set once the file has a name, cleared once that name is the target's.
    QByteArray path;
    int fd = -1;
    // The file has no name until commit() gives it one.
    bool anonymous = false;
    bool failed = false;
    // Bytes written, and how many of them the disk has been asked for.
    qint64 written = 0;
    qint64 sent = 0;
};

namespace {

// Copies the anonymous file's bytes to a new named temporary file beside
// target, for a file system that makes anonymous files but will not link
// them; the name of the copy is set in path.
bool copyToNamed(int anonymous, const FilePath &target, QByteArray &path)
{
    struct stat st {};
    if (::fstat(anonymous, &st) != 0)
        return false;
    Descriptor copy(openTemporary(target, st.st_mode & 0777, st.st_gid, path));
    if (!copy.isOpen())
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (off_t at = 0; ok;) {
        const ssize_t n = ::pread(anonymous, buffer.data(), size_t(buffer.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeAll(copy.get(), QByteArrayView(buffer.constData(), n));
        at += n;
    }
    ok = ok && ::fsync(copy.get()) == 0;
    ok = copy.close() && ok;
    if (!ok)
        ::unlink(std::exchange(path, {}).constData());
    return ok;
}

// Names the anonymous file under a temporary name beside target, at the
// last moment: a link cannot replace the old file, and a rename can only
// move a name. A kill between the link and the rename leaves a named
// temporary file, which the clean-up of leftovers removes.
bool nameForRename(int anonymous, const FilePath &target, QByteArray &path)
{
    const QByteArray folder = target.folder().native() + '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + temporaryname::make(target.fileName());
        if (nameAnonymous(anonymous, name)) {
            path = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return copyToNamed(anonymous, target, path);
}

} // namespace

AtomicWriter::AtomicWriter(const FilePath &path) : temporary(std::make_unique<Temporary>())
{
    temporary->target = path;
    mode_t mode = 0;
    gid_t group = 0;
    if (!rightsOfReplacement(path.native(), mode, group))
        return;
    temporary->fd = openAnonymous(path.folder(), mode, group);
    temporary->anonymous = temporary->fd >= 0;
    if (!temporary->anonymous)
        temporary->fd = openTemporary(path, mode, group, temporary->path);
}

AtomicWriter::~AtomicWriter()
{
    discard();
}

bool AtomicWriter::isOpen() const
{
    return temporary->fd >= 0;
}

bool AtomicWriter::write(QByteArrayView bytes)
{
    if (temporary->fd < 0 || temporary->failed)
        return false;
    temporary->failed = !writeAll(temporary->fd, bytes);
    if (temporary->failed)
        return false;
    temporary->written += bytes.size();
#if defined(__linux__)
    // A large file goes to the disk while the rest is still being made, so
    // that the sync before the rename has little left to wait for. Only a
    // start: the sync in commit() is what makes the file safe.
    constexpr qint64 kSendEvery = 8 << 20;
    if (temporary->written - temporary->sent >= kSendEvery) {
        (void)::sync_file_range(temporary->fd, temporary->sent, temporary->written - temporary->sent,
                                SYNC_FILE_RANGE_WRITE);
        temporary->sent = temporary->written;
    }
#endif
    return true;
}

WriteResult AtomicWriter::commit()
{
    Temporary &t = *temporary;
    if (t.fd < 0)
        return WriteResult::CannotCreate;
    bool ok = !t.failed;
    if (ok && ::fsync(t.fd) != 0) {
        setLastWriteError(errno);
        ok = false;
    }
    if (ok && t.anonymous && !nameForRename(t.fd, t.target, t.path)) {
        setLastWriteError(errno);
        ok = false;
    }
    const int closing = std::exchange(t.fd, -1);
    // Network file systems may report a failed write only when the file
    // closes.
    if (::close(closing) != 0 && ok) {
        setLastWriteError(errno);
        ok = false;
    }
    if (ok && ::rename(t.path.constData(), t.target.native().constData()) != 0) {
        setLastWriteError(errno);
        ok = false;
    }
    if (!ok) {
        discard();
        return WriteResult::WriteFailed;
    }
    t.path.clear();
    syncFolder(t.target.folder());
    return WriteResult::Ok;
}

void AtomicWriter::discard()
{
    if (temporary->fd >= 0)
        ::close(std::exchange(temporary->fd, -1));
    if (!temporary->path.isEmpty())
        ::unlink(std::exchange(temporary->path, {}).constData());
}

namespace {

bool noHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// The complete file at from takes the name to, which is never replaced, on
// a file system without hard links. from is gone afterwards unless the
// answer is Failed.
CreateResult renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return CreateResult::Created;
    if (errno == EEXIST) {
        ::unlink(from.constData());
        return CreateResult::Taken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return CreateResult::Failed;
#endif
    // Neither links nor a rename that refuses to replace (FAT, some FUSE and
    // network file systems): an empty file claims the name, then the bytes
    // replace it. A kill in between leaves an empty settings file with no
    // text beside it, which the listing does not take for a record.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno != EEXIST)
            return CreateResult::Failed;
        ::unlink(from.constData());
        return CreateResult::Taken;
    }
    ::close(fd);
    if (::rename(from.constData(), to.constData()) == 0)
        return CreateResult::Created;
    ::unlink(to.constData());
    return CreateResult::Failed;
}

} // namespace

CreateResult createFileExclusively(const FilePath &path, QByteArrayView bytes)
{
    const QByteArray &to = path.native();
    // A file without a name until it is complete: the link gives it the
    // name or finds the name taken, and a kill before that leaves nothing.
    {
        Descriptor fd(openAnonymous(path.folder(), S_IRUSR | S_IWUSR, ::getegid()));
        if (fd.isOpen() && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0) {
            if (nameAnonymous(fd.get(), to)) {
                syncFolder(path.folder());
                return CreateResult::Created;
            }
            if (errno == EEXIST)
                return CreateResult::Taken;
            // Not linkable here: the named way below.
        }
    }

    const Temporary temporary = writeTemporary(path, bytes, S_IRUSR | S_IWUSR, ::getegid());
    if (temporary.result != WriteResult::Ok)
        return CreateResult::Failed;
    const QByteArray &from = temporary.path;

    // A hard link never replaces anything: the whole file takes the name, or
    // the name was taken.
    CreateResult result = CreateResult::Failed;
    if (::link(from.constData(), to.constData()) == 0) {
        result = CreateResult::Created;
    } else if (errno == EEXIST) {
        result = CreateResult::Taken;
    } else if (noHardLinks(errno)) {
        result = renameWithoutReplacing(from, to);
        if (result == CreateResult::Created)
            syncFolder(path.folder());
        if (result != CreateResult::Failed)
            return result;
    }
    ::unlink(from.constData());
    if (result == CreateResult::Created)
        syncFolder(path.folder());
    return result;
}

void makeFolder(const FilePath &path)
{
    // The umask may have taken rights from the new folder; an existing one
    // is the user's and keeps its mode.
    if (::mkdir(path.native().constData(), S_IRWXU) == 0)
        ::chmod(path.native().constData(), S_IRWXU);
}

bool nameTaken(const FilePath &path)
{
    struct stat st {};
    return ::lstat(path.native().constData(), &st) == 0;
}

void removeStaleTemporaryFiles(const FilePath &folder, qint64 maxAgeSeconds)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    removeTemporaryFiles(folder, [&](QByteArrayView, const struct stat &st) {
        return now - qint64(st.st_mtime) > maxAgeSeconds;
    });
}

void removeTemporaryFilesOf(const FilePath &path)
{
    const QByteArray target = temporaryname::targetPart(path.fileName());
    removeTemporaryFiles(path.folder(), [&](QByteArrayView of, const struct stat &) { return of == target; });
}

std::vector<QByteArray> namesEndingWith(const FilePath &folder, QByteArrayView suffix)
{
    std::vector<QByteArray> names;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.native().constData()), ::closedir);
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArrayView name(entry->d_name);
        if (name.endsWith(suffix) && name != "." && name != "..")
            names.push_back(name.toByteArray());
    }
    return names;
}

std::optional<QDateTime> regularFileWritten(const FilePath &path)
{
    struct stat st {};
    if (::lstat(path.native().constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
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
