// The file operations through Qt alone: the variant Windows builds use, and
// one that builds anywhere so that its tests run on every system.

#include "filesystem.h"

#include "temporaryname.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>
#include <system_error>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#elif defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace fs {

namespace {

// What the system holds in its caches goes to the disk before the rename,
// so that a power cut cannot leave the new name on an empty file.
bool flushToDisk(QFileDevice &file)
{
#if defined(Q_OS_WIN)
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle);
#elif defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

void setPrivate(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool replaceWith(const QString &temporary, const QString &path)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    return !error;
}

template<typename Predicate>
void removeTemporaryFiles(const FilePath &folder, Predicate remove)
{
    QDirIterator it(folder.toString(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QByteArray name = info.fileName().toUtf8();
        const std::optional<QByteArrayView> target = temporaryname::targetOf(name);
        if (target && !info.isSymLink() && remove(*target, info))
            QFile::remove(info.filePath());
    }
}

} // namespace

bool namesAreBytes()
{
    return false;
}

ReadResult readRegularFile(const FilePath &path, qint64 maxBytes)
{
    ReadResult result;
    const QFileInfo info(path.toString());
    // A link that leads nowhere is a missing file, as opening it says.
    if (!info.exists()) {
        result.status = ReadStatus::Missing;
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
    QFile file(info.filePath());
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

struct AtomicWriter::Temporary
{
    QString target;
    QFile file;
    // Set once the file exists, cleared once it has the target's name.
    QString path;
    bool passesRights = false;
    QFileDevice::Permissions rights;
    bool failed = false;
};

AtomicWriter::AtomicWriter(const FilePath &path) : temporary(std::make_unique<Temporary>())
{
    Temporary &t = *temporary;
    t.target = path.toString();
    const QFileInfo old(t.target);
    if (old.isDir() && !old.isSymLink()) {
        setLastWriteError(EISDIR);
        return;
    }
    // A link is replaced, so what it points to says nothing about the new
    // file; any other entry passes its rights on.
    t.passesRights = old.exists() && !old.isSymLink();
    if (t.passesRights && !old.isWritable()) {
        setLastWriteError(EACCES);
        return;
    }
    if (t.passesRights)
        t.rights = old.permissions();
    const QString folder = path.folder().toString() + u'/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        t.file.setFileName(folder + QString::fromUtf8(temporaryname::make(path.fileName())));
        if (t.file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            t.path = t.file.fileName();
            setPrivate(t.path);
            return;
        }
        if (!QFileInfo::exists(t.file.fileName())) {
            // Qt keeps no error number; the C library's, where it has one,
            // is the open's.
            setLastWriteError(!QFileInfo(folder).isDir() ? ENOENT : errno);
            return;
        }
    }
}

AtomicWriter::~AtomicWriter()
{
    discard();
}

bool AtomicWriter::isOpen() const
{
    return temporary->file.isOpen();
}

bool AtomicWriter::write(QByteArrayView bytes)
{
    Temporary &t = *temporary;
    if (!t.file.isOpen() || t.failed)
        return false;
    // A short write (disk full, file size limit) must never replace a whole
    // file with a cut one.
    t.failed = t.file.write(bytes.data(), bytes.size()) != bytes.size();
    if (t.failed)
        setLastWriteError(errno != 0 ? errno : ENOSPC);
    return !t.failed;
}

WriteResult AtomicWriter::commit()
{
    Temporary &t = *temporary;
    if (!t.file.isOpen())
        return WriteResult::CannotCreate;
    bool ok = !t.failed && t.file.flush() && flushToDisk(t.file);
    t.file.close();
    ok = ok && t.file.error() == QFileDevice::NoError;
    if (ok && t.passesRights)
        QFile::setPermissions(t.path, t.rights);
    if (!ok)
        setLastWriteError(errno != 0 ? errno : EIO);
    else if (!(ok = replaceWith(t.path, t.target)))
        setLastWriteError(errno);
    if (!ok) {
        discard();
        return WriteResult::WriteFailed;
    }
    t.path.clear();
    return WriteResult::Ok;
}

void AtomicWriter::discard()
{
    Temporary &t = *temporary;
    if (t.file.isOpen())
        t.file.close();
    if (!t.path.isEmpty())
        QFile::remove(std::exchange(t.path, {}));
}

CreateResult createFileExclusively(const FilePath &path, QByteArrayView bytes)
{
    // The name is claimed by an empty file, then the bytes replace it.
    QFile claim(path.toString());
    errno = 0;
    if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // Qt keeps no error number; the C library's, where it has one, is
        // the open's.
        const int why = errno;
        if (nameTaken(path))
            return CreateResult::Taken;
        setLastWriteError(why != 0 ? why : QFileInfo(path.folder().toString()).isDir() ? EIO : ENOENT);
        return CreateResult::Failed;
    }
    claim.close();
    setPrivate(claim.fileName());
    if (writeFileAtomically(path, bytes) != WriteResult::Ok) {
        QFile::remove(claim.fileName());
        return CreateResult::Failed;
    }
    return CreateResult::Created;
}

void makeFolder(const FilePath &path)
{
    const QString name = path.toString();
    constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The umask may have taken rights from the new folder; an existing one
    // is the user's and keeps its mode.
    if (QDir().mkdir(name, kPrivate))
        QFile::setPermissions(name, kPrivate);
}

bool nameTaken(const FilePath &path)
{
    const QFileInfo info(path.toString());
    return info.exists() || info.isSymLink();
}

void removeStaleTemporaryFiles(const FilePath &folder, qint64 maxAgeSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    removeTemporaryFiles(folder, [&](QByteArrayView, const QFileInfo &info) {
        return info.lastModified().secsTo(now) > maxAgeSeconds;
    });
}

void removeTemporaryFilesOf(const FilePath &path)
{
    const QByteArray target = temporaryname::targetPart(path.fileName());
    removeTemporaryFiles(path.folder(), [&](QByteArrayView of, const QFileInfo &) { return of == target; });
}

std::vector<QByteArray> namesEndingWith(const FilePath &folder, QByteArrayView suffix)
{
    std::vector<QByteArray> names;
    QDirIterator it(folder.toString(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        QByteArray name = it.fileName().toUtf8();
        if (name.endsWith(suffix))
            names.push_back(std::move(name));
    }
    return names;
}

std::optional<QDateTime> regularFileWritten(const FilePath &path)
{
    const QFileInfo info(path.toString());
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    return info.lastModified();
}

RemoveResult removeFile(const FilePath &path)
{
    if (!nameTaken(path))
        return RemoveResult::Missing;
    QFile file(path.toString());
    if (file.remove())
        return RemoveResult::Removed;
    return nameTaken(path) ? RemoveResult::Failed : RemoveResult::Missing;
}

} // namespace fs
