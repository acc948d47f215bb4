#include "trash.h"

#include "apperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trash {

namespace {

QString nameOf(const fs::FilePath &path)
{
    return QFile::decodeName(path.native());
}

#ifdef Q_OS_UNIX
bool onOneDevice(const QString &a, const QString &b)
{
    struct stat first {}, second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

bool usableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && info.isWritable();
}
#endif

} // namespace

bool availableFor(const QString &folder)
{
#ifdef Q_OS_UNIX
    // The freedesktop rules as Qt follows them: a folder on another file
    // system than the home folder's uses that file system's own trash, in
    // its top folder; otherwise, or when there is none, the home trash.
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage != QStorageInfo(QDir::home())) {
        const QString top = storage.rootPath();
        const QString uid = QString::number(::getuid());
        if (usableFolder(top + QStringLiteral("/.Trash/") + uid) || usableFolder(top + QStringLiteral("/.Trash"))
            || usableFolder(top + QStringLiteral("/.Trash-") + uid) || usableFolder(top))
            return true;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return false;
    const QString home = data + QStringLiteral("/Trash");
    const QString made = QFileInfo::exists(home) ? home : data;
    return usableFolder(made) && onOneDevice(made, folder);
#else
    // Every fixed drive has its Recycle Bin; a drive without one makes the
    // move fail, and the user is asked again before anything is deleted.
    Q_UNUSED(folder);
    return true;
#endif
}

bool canMove(const fs::FilePath &path)
{
    return QFile::encodeName(nameOf(path)) == path.native();
}

QString moveToTrash(const fs::FilePath &path)
{
    const QString name = nameOf(path);
    if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
        return {};
    QFile file(name);
    if (!file.moveToTrash())
        throw AppError(QCoreApplication::translate("Trash", "Could not move the file %1 to the trash: %2")
                           .arg(name, file.errorString()));
    return file.fileName();
}

void restore(const QString &inTrash, const fs::FilePath &path)
{
    const QString name = nameOf(path);
    // QFile never renames over an existing file.
    QFile file(inTrash);
    if (!file.rename(name))
        throw AppError(QCoreApplication::translate("Trash", "Could not bring the file %1 back from the trash: %2")
                           .arg(name, file.errorString()));
#ifdef Q_OS_UNIX
    // The trash keeps where each file came from beside it, in info/.
    const QFileInfo trashed(inTrash);
    QFile::remove(trashed.dir().absoluteFilePath(QStringLiteral("../info/")) + trashed.fileName()
                  + QStringLiteral(".trashinfo"));
#endif
}

} // namespace trash
