#include "syncconflicts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace syncconflicts {

namespace {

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

std::vector<Conflict> findConflicts(const QString &dataFolder)
{
    const fs::FilePath folder(dataFolder);
    const QStringList names = QDir(dataFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    std::map<QString, Conflict> byCopy; // the copy's name without its ending
    for (const QString &name : names) {
        if (!endsWithRecordSuffix(name) || isSyncTemporary(name))
            continue;
        const std::optional<ConflictName> parsed = parse(name);
        if (!parsed || !endsWithRecordSuffix(parsed->original))
            continue;
        const QString copyStem = name.chopped(4);
        Conflict &c = byCopy[copyStem];
        c.copy = RecordFiles(folder, (copyStem + QStringLiteral(".ini")).toUtf8());
        c.original = RecordFiles(folder, (parsed->original.chopped(4) + QStringLiteral(".ini")).toUtf8());
        c.name = *parsed;
        (name.endsWith(QLatin1String(".ini")) ? c.hasSettings : c.hasText) = true;
        c.originalThere = names.contains(parsed->original.chopped(4) + QStringLiteral(".ini"));
    }
    std::vector<Conflict> conflicts;
    for (auto &[stem, c] : byCopy)
        conflicts.push_back(std::move(c));
    return conflicts;
}

StrayTexts findStrayTexts(const QString &dataFolder, qint64 graceMs)
{
    StrayTexts stray;
    const fs::FilePath folder(dataFolder);
    const QDir dir(dataFolder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        // The program's and the sync tools' temporary files, and conflict
        // copies (shown as such), are not records' texts.
        if (name.startsWith(u'.') || isSyncTemporary(name) || parse(name) || info.isSymLink())
            continue;
        const QString settings = name.chopped(4) + QStringLiteral(".ini");
        if (dir.exists(settings))
            continue;
        const qint64 age = info.lastModified().toUTC().msecsTo(now);
        if (age < graceMs) {
            const qint64 due = graceMs - age;
            if (stray.nextDueMs < 0 || due < stray.nextDueMs)
                stray.nextDueMs = due;
            continue;
        }
        stray.listed.push_back({{QCoreApplication::translate("SyncConflicts", "Text without a properties file"),
                                 QString(), QString()},
                                RecordFiles(folder, settings.toUtf8())});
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
