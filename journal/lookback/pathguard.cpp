#include "pathguard.h"

#include "apperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pathguard {

namespace {

// The folder an export to path would land in: the writer replaces a link of
// that name rather than writing through it, so only the folders' links count.
QString landingFolder(const QString &path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
}

} // namespace

void checkOutsideDataFolder(const QString &path, const QString &dataFolder)
{
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    if (!data.isEmpty() && landingFolder(path) == data)
        throw AppError(QCoreApplication::translate("Export", "The file cannot be saved in the records' folder %1")
                           .arg(QDir::toNativeSeparators(data)));
}

} // namespace pathguard
