/*
 * Puts file failures into words for the user. reason() turns a system error number into a
 * translated phrase, and failure() joins what failed with that phrase and puts the native path in
 * the details. The named helpers choose the wording of what failed, with or without the record's
 * title. whyUnreadable() asks the system again after a read failed, to find a number for reason().
 * naming() later rewrites an untitled save message so that it names the record, which works only
 * while its strings match those of textNotSaved() and propertiesNotSaved() exactly.
 */
#include "fileerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace fileerror {

QString reason(int errorNumber)
{
    switch (errorNumber) {
    case 0:
        return QCoreApplication::translate("FileError", "the system gave no reason");
    // kNotRegularFile is -1, which no errno value takes, so it cannot collide with a system case.
    case kNotRegularFile:
        return QCoreApplication::translate("FileError", "it is not an ordinary file");
    case ENOSPC:
        return QCoreApplication::translate("FileError", "the disk is full");
#ifdef EDQUOT
    case EDQUOT:
        return QCoreApplication::translate("FileError", "the disk quota is used up");
#endif
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("FileError", "access is denied");
    case EROFS:
        return QCoreApplication::translate("FileError", "the disk is read-only");
    case ENOENT:
        return QCoreApplication::translate("FileError", "the folder does not exist");
    case ENOTDIR:
        return QCoreApplication::translate("FileError", "a file stands where the folder should be");
    case ENAMETOOLONG:
        return QCoreApplication::translate("FileError", "the name is too long");
    case EISDIR:
        return QCoreApplication::translate("FileError", "a folder stands where the file should be");
    case EIO:
        return QCoreApplication::translate("FileError", "the disk could not be read or written");
    case EFBIG:
        return QCoreApplication::translate("FileError", "the file is larger than the system allows");
    default:
        // The C library words it in the user's language where it can.
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

int whyUnreadable(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    // The checks run in this order: a folder gives EISDIR, anything else that exists but is no
    // regular file gives kNotRegularFile, then an oversize file gives EFBIG. A missing file has
    // size 0 and reaches the open, whose errno says why.
    if (info.isDir())
        return EISDIR;
    if (info.exists() && !info.isFile())
        return kNotRegularFile;
    if (info.size() > maxBytes)
        return EFBIG;
    QFile file(path);
    // Cleared so that a failed open that sets no errno answers 0, which reason() words as no
    // reason; a successful open answers 0 as well.
    errno = 0;
    // Qt keeps no error number: the C library's is the open's.
    return file.open(QIODevice::ReadOnly) ? 0 : errno;
}

AppError failure(const QString &failed, int errorNumber, const QString &path)
{
    // failure("Could not open the record's text", ENOENT, path) gives "Could not open the record's
    // text: the folder does not exist".
    return AppError(failed + QStringLiteral(": ") + reason(errorNumber), QDir::toNativeSeparators(path));
}

AppError textNotSaved(int errorNumber, const QString &path, const QString &title)
{
    const QString failed = title.isEmpty() ? QCoreApplication::translate("FileError", "Could not save the record's text")
                                           : QCoreApplication::translate("FileError", "Could not save the text of “%1”")
                                                 .arg(title);
    return failure(failed, errorNumber, path);
}

AppError propertiesNotSaved(int errorNumber, const QString &path, const QString &title)
{
    const QString failed = title.isEmpty()
        ? QCoreApplication::translate("FileError", "Could not save the record's properties")
        : QCoreApplication::translate("FileError", "Could not save the properties of “%1”").arg(title);
    return failure(failed, errorNumber, path);
}

AppError textNotOpened(int errorNumber, const QString &path)
{
    return failure(QCoreApplication::translate("FileError", "Could not open the record's text"), errorNumber, path);
}

AppError fileNotSaved(int errorNumber, const QString &path)
{
    return failure(QCoreApplication::translate("FileError", "Could not save the file %1")
                       .arg(QDir::toNativeSeparators(path)),
                   errorNumber, path);
}

AppError fileNotDeleted(int errorNumber, const QString &path)
{
    return failure(QCoreApplication::translate("FileError", "Could not delete the file %1")
                       .arg(QDir::toNativeSeparators(path)),
                   errorNumber, path);
}

AppError folderNotCreated(int errorNumber, const QString &path)
{
    return failure(QCoreApplication::translate("FileError", "Could not create the folder %1")
                       .arg(QDir::toNativeSeparators(path)),
                   errorNumber, path);
}

AppError naming(const AppError &error, const QString &title)
{
    const QString separator = QStringLiteral(": ");
    const std::pair<QString, QString> forms[] = {
        {QCoreApplication::translate("FileError", "Could not save the record's text"),
         QCoreApplication::translate("FileError", "Could not save the text of “%1”")},
        {QCoreApplication::translate("FileError", "Could not save the record's properties"),
         QCoreApplication::translate("FileError", "Could not save the properties of “%1”")},
    };
    for (const auto &[untitled, titled] : forms) {
        // Only the untitled form followed by ": " matches, so a message that already names a
        // record, or an empty title, leaves error unchanged; mid() keeps ": <reason>" after the
        // swapped prefix.
        if (!title.isEmpty() && error.message().startsWith(untitled + separator))
            return AppError(titled.arg(title) + error.message().mid(untitled.size()), error.details());
    }
    return error;
}

} // namespace fileerror
