#include "folderscan.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>


namespace folderscan {

namespace {

quint64 fingerprintOf(const QFileInfo &info)
{
    if (!info.exists() && !info.isSymLink())
        return 0;
    size_t h = qHashMulti(0, info.size(), info.isDir(), info.lastModified().toMSecsSinceEpoch(),
                          info.metadataChangeTime().toMSecsSinceEpoch(), info.birthTime().toMSecsSinceEpoch());
    return h ? quint64(h) : 1;
}

} // namespace

quint64 fingerprint(const QString &folder, QByteArrayView name)
{
    return fingerprintOf(QFileInfo(folder + QFile::decodeName(name.toByteArray())));
}

bool list(const QString &folder, Listing &listing)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.endsWith(QLatin1String(".ini"), Qt::CaseSensitive))
            continue;
        if (const quint64 fingerprint = fingerprintOf(it.fileInfo()))
            listing.add(QFile::encodeName(name), fingerprint);
    }
    return true;
}

} // namespace folderscan
