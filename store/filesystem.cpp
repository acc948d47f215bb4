#include "filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs {

#ifdef Q_OS_UNIX

namespace {

void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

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

WriteResult saveFile(const QString &path, QByteArrayView bytes)
{
    QSaveFile file(path);
    // Writing in place would destroy the old file if the write fails halfway.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::CannotCreate;

    // Qt 6.4 can commit a short write (disk full, file size limit) as a
    // success, so every byte is checked here before the rename.
    bool ok = file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush();
#ifdef Q_OS_UNIX
    ok = ok && ::fsync(file.handle()) == 0;
#endif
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
#ifdef Q_OS_UNIX
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
#else
    std::error_code error;
    std::filesystem::rename(temporary.toStdWString(), path.toStdWString(), error);
    return !error;
#endif
}

} // namespace

WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    const QString target = finalName(path);
    if (!saveFileWouldMangle(target)) {
        const WriteResult result = saveFile(target, bytes);
#ifdef Q_OS_UNIX
        if (result == WriteResult::Ok)
            syncFolderOf(target);
#endif
        return result;
    }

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
#ifdef Q_OS_UNIX
    syncFolderOf(target);
#endif
    return WriteResult::Ok;
}

void makeFolder(const QString &path)
{
    QDir().mkdir(path);
}

bool nameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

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
