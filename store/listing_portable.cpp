// Listing the data folder through Qt alone: the variant Windows builds use.

#include "listing.h"

#include "fieldreader.h"
#include "filesystem.h"
#include "settingsfile.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

namespace store {

namespace {

// Windows matches file names without regard to letter case, so "X.INI" is
// as much a settings file there as "x.ini"; POSIX file systems tell them
// apart.
#if defined(Q_OS_WIN)
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

} // namespace

std::vector<ListedRecord> listRecords(const fs::FilePath &folder, std::vector<quint64> *prints,
                                      std::vector<QByteArray> *others)
{
    std::vector<ListedRecord> records;
    if (prints)
        prints->clear();
    if (others)
        others->clear();
    QStringList otherNames;
    QSet<QString> stems;
    FieldReader reader(folder);
    QDirIterator it(folder.toString(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.endsWith(QLatin1String(".ini"), kNameCase)) {
            if (others)
                otherNames.append(name);
            continue;
        }
        if (others)
            stems.insert(kNameCase == Qt::CaseSensitive ? name.chopped(4) : name.chopped(4).toCaseFolded());
        const QByteArray nativeName = fs::FilePath(name).native();
        const fs::ReadResult file = fs::readRegularFile(folder + nativeName, settingsfile::kMaxFileBytes);
        const QByteArrayView bytes(file.bytes);
        const bool read = file.status == fs::ReadStatus::Ok;
        reader.read(records.emplace_back(), nativeName, read ? &bytes : nullptr);
        if (prints)
            prints->push_back(settingsPrint(read ? &bytes : nullptr));
    }
    // Only what is not the text of a listed settings file.
    for (const QString &name : std::as_const(otherNames)) {
        const bool paired = name.endsWith(QLatin1String(".txt"), kNameCase)
            && stems.contains(kNameCase == Qt::CaseSensitive ? name.chopped(4) : name.chopped(4).toCaseFolded());
        if (!paired)
            others->push_back(fs::FilePath(name).native());
    }
    return records;
}

} // namespace store
