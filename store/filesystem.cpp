#include "filesystem.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs {

#ifdef Q_OS_UNIX

ReadResult readRegularFile(const QString &path, qint64 maxBytes)
{
    ReadResult result;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO without a writer must not wait.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.status = (errno == ENOENT) ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        result.status = ReadStatus::NotRegular;
        return result;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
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
                ::close(fd);
                result.status = ReadStatus::TooLarge;
                return result;
            }
            bytes.resize(qsizetype(qMin<qint64>(maxBytes + 1, qint64(bytes.size()) * 2)));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return result;
        }
        filled += n;
    }
    ::close(fd);
    bytes.truncate(filled);
    result.bytes = std::move(bytes);
    result.status = ReadStatus::Ok;
    return result;
}

#else

ReadResult readRegularFile(const QString &path, qint64 maxBytes)
{
    ReadResult result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.status = info.isSymLink() ? ReadStatus::Failed : ReadStatus::Missing;
        return result;
    }
    if (!info.isFile()) {
        result.status = ReadStatus::NotRegular;
        return result;
    }
    if (info.size() > maxBytes) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.bytes = file.read(maxBytes + 1);
    if (result.bytes.size() > maxBytes) {
        result.bytes.clear();
        result.status = ReadStatus::TooLarge;
        return result;
    }
    result.status = file.error() == QFileDevice::NoError ? ReadStatus::Ok : ReadStatus::Failed;
    return result;
}

#endif

namespace {

const QLatin1StringView kTemporaryPrefix(".morvanta-");
const QLatin1StringView kTemporarySuffix(".tmp");
constexpr qsizetype kTemporaryRandom = 8;
// A file name holds at most 255 bytes on the usual file systems.
constexpr qsizetype kMaxTemporaryTargetBytes =
    255 - 10 /* prefix */ - kTemporaryRandom - 1 /* '-' */ - 4 /* suffix */;

bool isTemporaryRandom(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

// The part of a temporary name that tells which file it was for.
QString temporaryTarget(const QString &fileName)
{
    QString name = fileName;
    while (QFile::encodeName(name).size() > kMaxTemporaryTargetBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

QString temporaryName(const QString &fileName)
{
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString random(kTemporaryRandom, Qt::Uninitialized);
    for (QChar &c : random)
        c = QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(36)]);
    return kTemporaryPrefix + random + u'-' + temporaryTarget(fileName) + kTemporarySuffix;
}

// The target part of a temporary name, or nothing when the name is not one.
std::optional<QString> targetOfTemporary(const QString &name)
{
    const qsizetype head = kTemporaryPrefix.size() + kTemporaryRandom + 1;
    if (name.size() <= head + kTemporarySuffix.size() || !name.startsWith(kTemporaryPrefix)
        || !name.endsWith(kTemporarySuffix) || name[head - 1] != u'-')
        return std::nullopt;
    for (qsizetype i = kTemporaryPrefix.size(); i < head - 1; ++i) {
        if (!isTemporaryRandom(name[i]))
            return std::nullopt;
    }
    return name.sliced(head, name.size() - head - kTemporarySuffix.size());
}

} // namespace

#ifdef Q_OS_UNIX

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

struct Temporary
{
    QString path;
    WriteResult result = WriteResult::CannotCreate;
};

// Writes bytes to a new temporary file beside path, synced, with the given
// mode (and group, where this process may give it). The name is created
// exclusively and never through a link, so nothing else is opened.
Temporary writeTemporary(const QString &path, QByteArrayView bytes, mode_t mode, gid_t group)
{
    const QFileInfo info(path);
    Temporary temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary.path = info.absolutePath() + u'/' + temporaryName(info.fileName());
        // Private from the first byte: the umask could only take rights away.
        fd = ::open(encoded(temporary.path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return temporary;

    // Some file systems refuse both; the file then stays private.
    if (group != ::getegid())
        (void)::fchown(fd, uid_t(-1), group);
    (void)::fchmod(fd, mode);

    bool ok = true;
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A full disk or a file size limit: EFBIG, ENOSPC, EDQUOT.
        ok = n > 0;
        if (ok) {
            at += n;
            left -= n;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // Network file systems may report a failed write only here.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(encoded(temporary.path).constData());
        temporary.result = WriteResult::WriteFailed;
        return temporary;
    }
    temporary.result = WriteResult::Ok;
    return temporary;
}

void syncFolderOf(const QString &path)
{
    const QByteArray folder = encoded(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    const QByteArray name = encoded(path);
    mode_t mode = S_IRUSR | S_IWUSR;
    gid_t group = ::getegid();
    struct stat old {};
    if (::lstat(name.constData(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            return WriteResult::CannotCreate;
        // A link is replaced, so what it points to says nothing about the
        // new file; any other entry passes its rights on.
        if (!S_ISLNK(old.st_mode)) {
            // A record the user made read-only stays as it is.
            if (::access(name.constData(), W_OK) != 0)
                return WriteResult::CannotCreate;
            mode = old.st_mode & 0777;
            group = old.st_gid;
        }
    } else if (errno != ENOENT) {
        return WriteResult::CannotCreate;
    }

    const Temporary temporary = writeTemporary(path, bytes, mode, group);
    if (temporary.result != WriteResult::Ok)
        return temporary.result;
    if (::rename(encoded(temporary.path).constData(), name.constData()) != 0) {
        ::unlink(encoded(temporary.path).constData());
        return WriteResult::WriteFailed;
    }
    syncFolderOf(path);
    return WriteResult::Ok;
}

CreateResult createFileExclusively(const QString &path, QByteArrayView bytes)
{
    const Temporary temporary = writeTemporary(path, bytes, S_IRUSR | S_IWUSR, ::getegid());
    if (temporary.result != WriteResult::Ok)
        return CreateResult::Failed;
    const QByteArray from = encoded(temporary.path);
    const QByteArray to = encoded(path);

    // A hard link never replaces anything: the whole file takes the name, or
    // the name was taken.
    CreateResult result = CreateResult::Failed;
    if (::link(from.constData(), to.constData()) == 0) {
        result = CreateResult::Created;
    } else if (errno == EEXIST) {
        result = CreateResult::Taken;
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
        // A file system without hard links (FAT, some FUSE and network file
        // systems): an empty file claims the name, then the bytes replace it.
        const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            result = errno == EEXIST ? CreateResult::Taken : CreateResult::Failed;
        } else {
            ::close(fd);
            if (::rename(from.constData(), to.constData()) == 0) {
                syncFolderOf(path);
                return CreateResult::Created;
            }
            ::unlink(to.constData());
        }
    }
    ::unlink(from.constData());
    if (result == CreateResult::Created)
        syncFolderOf(path);
    return result;
}

void makeFolder(const QString &path)
{
    const QByteArray name = encoded(path);
    // The umask may have taken rights from the new folder; an existing one
    // is the user's and keeps its mode.
    if (::mkdir(name.constData(), S_IRWXU) == 0)
        ::chmod(name.constData(), S_IRWXU);
}

bool nameTaken(const QString &path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

namespace {

// Removes the writer's temporary files in folder for which remove says yes.
template<typename Predicate>
void removeTemporaryFiles(const QString &folder, Predicate remove)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(encoded(folder).constData()), ::closedir);
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir.get());
    while (const dirent *entry = ::readdir(dir.get())) {
        if (entry->d_name[0] != '.')
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const std::optional<QString> target = targetOfTemporary(name);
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

void removeStaleTemporaryFiles(const QString &folder, qint64 maxAgeSeconds)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    removeTemporaryFiles(folder, [&](const QString &, const struct stat &st) {
        return now - qint64(st.st_mtime) > maxAgeSeconds;
    });
}

void removeTemporaryFilesOf(const QString &path)
{
    const QFileInfo info(path);
    const QString target = temporaryTarget(info.fileName());
    removeTemporaryFiles(info.absolutePath(),
                         [&](const QString &of, const struct stat &) { return of == target; });
}

#else

namespace {

void setPrivate(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The temporary file's path, or an empty string when it could not be made.
QString writeTemporary(const QString &path, QByteArrayView bytes, WriteResult &result)
{
    const QFileInfo info(path);
    QFile file;
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.setFileName(info.absolutePath() + u'/' + temporaryName(info.fileName()));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (QFileInfo::exists(file.fileName()))
            continue;
        result = WriteResult::CannotCreate;
        return {};
    }
    if (!file.isOpen()) {
        result = WriteResult::CannotCreate;
        return {};
    }
    setPrivate(file.fileName());
    bool ok = file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush();
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok) {
        file.remove();
        result = WriteResult::WriteFailed;
        return {};
    }
    result = WriteResult::Ok;
    return file.fileName();
}

bool replaceWith(const QString &temporary, const QString &path)
{
    std::error_code error;
    std::filesystem::rename(temporary.toStdWString(), path.toStdWString(), error);
    return !error;
}

template<typename Predicate>
void removeTemporaryFiles(const QString &folder, Predicate remove)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const std::optional<QString> target = targetOfTemporary(info.fileName());
        if (target && !info.isSymLink() && remove(*target, info))
            QFile::remove(info.filePath());
    }
}

} // namespace

WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    const QFileInfo old(path);
    if (old.isDir() && !old.isSymLink())
        return WriteResult::CannotCreate;
    const bool passesRights = old.exists() && !old.isSymLink();
    if (passesRights && !old.isWritable())
        return WriteResult::CannotCreate;
    WriteResult result = WriteResult::CannotCreate;
    const QString temporary = writeTemporary(path, bytes, result);
    if (result != WriteResult::Ok)
        return result;
    if (passesRights)
        QFile::setPermissions(temporary, old.permissions());
    if (!replaceWith(temporary, path)) {
        QFile::remove(temporary);
        return WriteResult::WriteFailed;
    }
    return WriteResult::Ok;
}

CreateResult createFileExclusively(const QString &path, QByteArrayView bytes)
{
    // The name is claimed by an empty file, then the bytes replace it.
    QFile claim(path);
    if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return nameTaken(path) ? CreateResult::Taken : CreateResult::Failed;
    claim.close();
    setPrivate(path);
    if (writeFileAtomically(path, bytes) != WriteResult::Ok) {
        QFile::remove(path);
        return CreateResult::Failed;
    }
    return CreateResult::Created;
}

void makeFolder(const QString &path)
{
    QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool nameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void removeStaleTemporaryFiles(const QString &folder, qint64 maxAgeSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    removeTemporaryFiles(folder, [&](const QString &, const QFileInfo &info) {
        return info.lastModified().secsTo(now) > maxAgeSeconds;
    });
}

void removeTemporaryFilesOf(const QString &path)
{
    const QFileInfo info(path);
    const QString target = temporaryTarget(info.fileName());
    removeTemporaryFiles(info.absolutePath(), [&](const QString &of, const QFileInfo &) { return of == target; });
}

#endif

RemoveResult removeFile(const QString &path)
{
    if (!nameTaken(path))
        return RemoveResult::Missing;
    QFile file(path);
    if (file.remove())
        return RemoveResult::Removed;
    return nameTaken(path) ? RemoveResult::Failed : RemoveResult::Missing;
}

} // namespace fs
