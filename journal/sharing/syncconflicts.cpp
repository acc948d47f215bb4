#include "syncconflicts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <mutex>

namespace syncconflicts {

namespace {

std::mutex observerLock;
std::function<void()> folderReadObserver;

void folderRead()
{
    const std::lock_guard<std::mutex> lock(observerLock);
    if (folderReadObserver)
        folderReadObserver();
}

// <name>.sync-conflict-20261201-080000-ABCDEFG.<ext>
const QRegularExpression kSyncthing(QStringLiteral(
    R"(^(.*)\.sync-conflict-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-([A-Z0-9]{7})(\.[^.]*)?$)"));
// <name> (conflicted copy 2026-12-01 080000).<ext>, and the same with a user
// or device named before "conflicted" (Nextcloud, ownCloud, Dropbox).
const QRegularExpression kConflicted(QStringLiteral(
    R"(^(.*) \((?:(.+?)'s |(.+?) )?[Cc]onflicted copy(?: (?:from )?(.+?))? (\d{4}-\d{2}-\d{2})(?: (\d{2})(\d{2})(\d{2}))?\)(\.[^.]*)?$)"));

bool endsWithRecordSuffix(const QString &name)
{
    return name.endsWith(QLatin1String(".ini")) || name.endsWith(QLatin1String(".txt"));
}

} // namespace

std::optional<ConflictName> parse(const QString &fileName)
{
    if (const QRegularExpressionMatch m = kSyncthing.match(fileName); m.hasMatch()) {
        return ConflictName{m.captured(1) + m.captured(9), Tool::Syncthing,
                            QStringLiteral("%1-%2-%3 %4:%5:%6")
                                .arg(m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6),
                                     m.captured(7)),
                            m.captured(8)};
    }
    if (const QRegularExpressionMatch m = kConflicted.match(fileName); m.hasMatch()) {
        // Dropbox names the day only, and the user or machine before the
        // words; Nextcloud and ownCloud name the time too.
        const bool hasTime = !m.captured(6).isEmpty();
        QString device = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        if (device.isEmpty())
            device = m.captured(4);
        QString date = m.captured(5);
        if (hasTime)
            date += QStringLiteral(" %1:%2:%3").arg(m.captured(6), m.captured(7), m.captured(8));
        return ConflictName{m.captured(1) + m.captured(9), hasTime ? Tool::Nextcloud : Tool::Dropbox, date, device};
    }
    return std::nullopt;
}

bool isSyncTemporary(const QString &name)
{
    return (name.startsWith(QLatin1String(".syncthing.")) && name.endsWith(QLatin1String(".tmp")))
        || (name.startsWith(QLatin1String("~syncthing~")) && name.endsWith(QLatin1String(".tmp")))
        || name.startsWith(QLatin1String(".~")) // .~lock…# of office programs, Nextcloud's partial files
        || name.endsWith(QLatin1String(".part"))
        || name.endsWith(QLatin1String(".~tmp"));
}

QString toolName(Tool tool)
{
    switch (tool) {
    case Tool::Syncthing:
        return QStringLiteral("Syncthing");
    case Tool::Nextcloud:
        return QStringLiteral("Nextcloud");
    case Tool::Dropbox:
        return QStringLiteral("Dropbox");
    }
    return {};
}

QString describe(const ConflictName &name)
{
    QString text = toolName(name.tool) + QStringLiteral(", ") + name.date;
    if (!name.device.isEmpty())
        text += QCoreApplication::translate("SyncConflicts", ", device ") + name.device;
    return text;
}

bool mayBeConflictCopy(QByteArrayView name)
{
    // Every sync tool's conflict copy has this in its name: the patterns
    // stay away from the many names that cannot match.
    return name.contains("onflict");
}

namespace {

void addConflictName(std::map<QString, Conflict> &byCopy, const fs::FilePath &folder, const QString &name)
{
    if (!endsWithRecordSuffix(name) || isSyncTemporary(name))
        return;
    const std::optional<ConflictName> parsed = parse(name);
    if (!parsed || !endsWithRecordSuffix(parsed->original))
        return;
    const QString copyStem = name.chopped(4);
    Conflict &c = byCopy[copyStem];
    c.copy = RecordFiles(folder, (copyStem + QStringLiteral(".ini")).toUtf8());
    c.original = RecordFiles(folder, (parsed->original.chopped(4) + QStringLiteral(".ini")).toUtf8());
    c.name = *parsed;
    (name.endsWith(QLatin1String(".ini")) ? c.hasSettings : c.hasText) = true;
}

bool isFile(const fs::FilePath &path)
{
    return QFileInfo(path.toString()).isFile();
}

std::vector<Conflict> inNameOrder(std::map<QString, Conflict> &byCopy)
{
    std::vector<Conflict> conflicts;
    for (auto &[stem, c] : byCopy)
        conflicts.push_back(std::move(c));
    return conflicts;
}

// A text of the folder whose settings file is missing: listed when written
// more than grace ago, else waited for. info is the file's, not followed.
void addStrayText(StrayTexts &stray, const fs::FilePath &folder, const QDir &dir, const QFileInfo &info,
                  const QDateTime &now, qint64 graceMs)
{
    const QString name = info.fileName();
    // The program's and the sync tools' temporary files, and conflict
    // copies (shown as such), are not records' texts.
    if (name.startsWith(u'.') || isSyncTemporary(name) || parse(name) || info.isSymLink())
        return;
    const QString settings = name.chopped(4) + QStringLiteral(".ini");
    if (dir.exists(settings))
        return;
    const qint64 age = info.lastModified().toUTC().msecsTo(now);
    if (age < graceMs) {
        const qint64 due = graceMs - age;
        if (stray.nextDueMs < 0 || due < stray.nextDueMs)
            stray.nextDueMs = due;
        return;
    }
    stray.listed.push_back({{QCoreApplication::translate("SyncConflicts", "Text without a properties file"),
                             QString(), QString()},
                            RecordFiles(folder, settings.toUtf8())});
}

} // namespace

void observeFolderReads(std::function<void()> observer)
{
    const std::lock_guard<std::mutex> lock(observerLock);
    folderReadObserver = std::move(observer);
}

std::vector<Conflict> findConflicts(const QString &dataFolder)
{
    folderRead();
    const fs::FilePath folder(dataFolder);
    const QStringList names = QDir(dataFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    std::map<QString, Conflict> byCopy; // the copy's name without its ending
    for (const QString &name : names)
        addConflictName(byCopy, folder, name);
    for (auto &[stem, c] : byCopy)
        c.originalThere = names.contains(QString::fromUtf8(c.original.settingsFileName()));
    return inNameOrder(byCopy);
}

std::vector<Conflict> findConflicts(const QString &dataFolder, const std::vector<QByteArray> &names)
{
    const fs::FilePath folder(dataFolder);
    std::map<QString, Conflict> byCopy;
    for (const QByteArray &name : names) {
        if (mayBeConflictCopy(name))
            addConflictName(byCopy, folder, QString::fromUtf8(name));
    }
    // Only files count, as in a look at the folder; the text of a listed
    // copy was left out of the other names for being paired.
    std::vector<Conflict> conflicts;
    for (Conflict &c : inNameOrder(byCopy)) {
        c.hasSettings = c.hasSettings && isFile(c.copy.settingsPath());
        c.hasText = c.hasText || isFile(c.copy.textPath());
        c.originalThere = isFile(c.original.settingsPath());
        if (c.hasSettings || c.hasText)
            conflicts.push_back(std::move(c));
    }
    return conflicts;
}

StrayTexts findStrayTexts(const QString &dataFolder, qint64 graceMs)
{
    folderRead();
    StrayTexts stray;
    const fs::FilePath folder(dataFolder);
    const QDir dir(dataFolder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : entries)
        addStrayText(stray, folder, dir, info, now, graceMs);
    return stray;
}

StrayTexts findStrayTexts(const QString &dataFolder, const std::vector<QByteArray> &otherNames, qint64 graceMs)
{
    StrayTexts stray;
    const fs::FilePath folder(dataFolder);
    const QDir dir(dataFolder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // As a look at the folder would find them: files only, in name order.
    QStringList names;
    for (const QByteArray &name : otherNames) {
        if (name.size() > 4 && name.last(4).compare(".txt", Qt::CaseInsensitive) == 0)
            names.append(QString::fromUtf8(name));
    }
    names.sort();
    for (const QString &name : std::as_const(names)) {
        const QFileInfo info(dir, name);
        if (info.isFile())
            addStrayText(stray, folder, dir, info, now, graceMs);
    }
    return stray;
}

void completeList(std::vector<store::ListedRecord> &records, const std::vector<Conflict> &conflicts)
{
    std::erase_if(records, [](const store::ListedRecord &r) {
        return isSyncTemporary(QString::fromUtf8(r.files.settingsPath().fileName()));
    });
    for (const Conflict &c : conflicts) {
        // Another machine's words whose record is gone here: a record of its
        // own, or they would be on disk only.
        if (!c.hasSettings && !c.originalThere)
            records.push_back({{QCoreApplication::translate("SyncConflicts", "Sync conflict copy"), QString(), c.name.date},
                               c.copy});
    }
}

QHash<QByteArray, QString> marks(const std::vector<Conflict> &conflicts)
{
    QHash<QByteArray, QString> tips;
    for (const Conflict &c : conflicts) {
        QString &onCopy = tips[c.copy.settingsPath().native()];
        onCopy = (c.originalThere ? QCoreApplication::translate("SyncConflicts", "Sync conflict copy: ")
                                  : QCoreApplication::translate("SyncConflicts", "Sync conflict copy, the original record is gone: "))
            + describe(c.name);
        if (c.originalThere && c.hasSettings == false && c.hasText)
            tips.remove(c.copy.settingsPath().native());
        if (!c.originalThere)
            continue;
        QString &onOriginal = tips[c.original.settingsPath().native()];
        onOriginal += (onOriginal.isEmpty() ? QCoreApplication::translate("SyncConflicts", "Sync conflict: ") : QStringLiteral("; "))
            + describe(c.name);
    }
    return tips;
}

} // namespace syncconflicts
