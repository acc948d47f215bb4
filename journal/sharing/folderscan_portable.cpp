/*
 * Fingerprints a folder entry from what Qt's QFileInfo reports, for systems without stat.
 */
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
    // 0 means nothing has the name, so a hash that happens to be 0 becomes 1.
    return h ? quint64(h) : 1;
}

} // namespace

quint64 fingerprint(const QString &folder, QByteArrayView name)
{
    return fingerprintOf(QFileInfo(folder + QFile::decodeName(name.toByteArray())));
}

} // namespace folderscan
