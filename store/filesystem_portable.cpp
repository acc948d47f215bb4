// The file operations through Qt alone: the variant Windows builds use, and
// one that builds anywhere so that its tests run on every system.

#include "filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <filesystem>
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

WriteResult saveFile(const QString &path, QByteArrayView bytes)
{
    QSaveFile file(path);
    // Writing in place would destroy the old file if the write fails halfway.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::CannotCreate;

    // Qt 6.4 can commit a short write (disk full, file size limit) as a
    // success, so every byte is checked here before the rename.
    const bool ok = file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush() && flushToDisk(file);
    if (!ok) {
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return WriteResult::WriteFailed;
    }
    if (!file.commit())
        return WriteResult::WriteFailed;
    return WriteResult::Ok;
}

// The file a write lands in: QSaveFile writes through symbolic links.
QString finalName(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// QSaveFile takes a run of six X in the file name for the placeholder of its
// temporary name, so "noteXXXXXX.ini" would be written through "noteQnPzRb.ini",
// a record of its own if the program died before the rename. Such a name gets
// its bytes through a plain temporary name instead.
bool saveFileWouldMangle(const QString &path)
{
    return QFileInfo(path).fileName().contains(QLatin1String("XXXXXX"));
}

QString plainTemporaryName(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = folder + QLatin1String("/.morvanta-")
            + QString::number(QRandomGenerator::global()->generate64(), 36) + QLatin1String(".tmp");
        if (!nameTaken(name))
            return name;
    }
    return {};
}

bool replaceWith(const QString &temporary, const QString &path)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    return !error;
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

WriteResult writeFileAtomically(const FilePath &path, QByteArrayView bytes)
{
    const QString target = finalName(path.toString());
    if (!saveFileWouldMangle(target))
        return saveFile(target, bytes);

    // QSaveFile leaves a file it may not write alone; so does this way.
    const QFileInfo old(target);
    if ((old.exists() && !old.isWritable()) || old.isDir())
        return WriteResult::CannotCreate;
    const QString temporary = plainTemporaryName(target);
    if (temporary.isEmpty())
        return WriteResult::CannotCreate;
    const WriteResult result = saveFile(temporary, bytes);
    if (result != WriteResult::Ok)
        return result;
    if (old.exists())
        QFile::setPermissions(temporary, old.permissions());
    if (!replaceWith(temporary, target)) {
        QFile::remove(temporary);
        return WriteResult::CannotCreate;
    }
    return WriteResult::Ok;
}

void makeFolder(const FilePath &path)
{
    QDir().mkdir(path.toString());
}

bool nameTaken(const FilePath &path)
{
    const QFileInfo info(path.toString());
    return info.exists() || info.isSymLink();
}

void createIfMissing(const FilePath &path)
{
    QFile file(path.toString());
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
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
