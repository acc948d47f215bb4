// What sync tools leave in a synced journal: their conflict copies, read
// back to the record they copy and shown marked, and their temporary files,
// never listed and never touched.

#include "journal.h"
#include "listing.h"
#include "syncconflicts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using syncconflicts::Tool;

// Registers Tool so it can be a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(Tool)

namespace {

// CRLF settings with a Cyrillic title. They are written for every .ini in the rows so each is a
// readable record; their content is not what the tests check.
const QByteArray kSettings = QByteArrayLiteral("[Dream]\r\nTitle=Полёт\r\nAwareness=1\r\nDate=2026-12-01 08:00:00\r\n");

// QVERIFY and QCOMPARE return from this helper only. The failure is recorded, but the calling test
// goes on with the file missing.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSyncConflicts : public QObject
{
    Q_OBJECT

private slots:
    void conflictNames_data();
    void conflictNames();
    void listedAndMarked_data();
    void listedAndMarked();
    void temporaryFilesNeverListedNorTouched();
    void strayTextsFromTheListing();
};

void TestSyncConflicts::conflictNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("original"); // empty: not a conflict copy
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("device");

    // The Syncthing stamp yyyymmdd-hhmmss is expected back reformatted: 20261201-083015 gives
    // 2026-12-01 08:30:15. The seven characters after it are the device.
    QTest::newRow("syncthing text") << QStringLiteral("46000,5.sync-conflict-20261201-083015-ABCDEFG.txt")
                                    << QStringLiteral("46000,5.txt") << Tool::Syncthing
                                    << QStringLiteral("2026-12-01 08:30:15") << QStringLiteral("ABCDEFG");
    // The record stem itself may contain a dot. Only the text before .sync-conflict is the
    // original's stem.
    QTest::newRow("syncthing settings, dotted stamp")
        << QStringLiteral("45000.2.sync-conflict-20270131-235959-Q7ZX2MN.ini") << QStringLiteral("45000.2.ini")
        << Tool::Syncthing << QStringLiteral("2027-01-31 23:59:59") << QStringLiteral("Q7ZX2MN");
    // Nextcloud's time 083015 becomes 08:30:15. With no name before "conflicted copy" the device
    // is empty.
    QTest::newRow("nextcloud settings") << QStringLiteral("46000,5 (conflicted copy 2026-12-01 083015).ini")
                                        << QStringLiteral("46000,5.ini") << Tool::Nextcloud
                                        << QStringLiteral("2026-12-01 08:30:15") << QString();
    // A user name before "conflicted copy" is expected back as the device.
    QTest::newRow("nextcloud text, user") << QStringLiteral("46000,5 (ivan conflicted copy 2026-12-01 083015).txt")
                                          << QStringLiteral("46000,5.txt") << Tool::Nextcloud
                                          << QStringLiteral("2026-12-01 08:30:15") << QStringLiteral("ivan");
    // Dropbox gives a date only. The possessive "'s" is dropped from the device, so "Ivan's" gives
    // "Ivan".
    QTest::newRow("dropbox text") << QStringLiteral("46000,5 (Ivan's conflicted copy 2026-12-01).txt")
                                  << QStringLiteral("46000,5.txt") << Tool::Dropbox << QStringLiteral("2026-12-01")
                                  << QStringLiteral("Ivan");
    // A machine name with no possessive is taken whole as the device.
    QTest::newRow("dropbox settings, machine")
        << QStringLiteral("46000,5 (DESKTOP-4F2 conflicted copy 2026-12-01).ini") << QStringLiteral("46000,5.ini")
        << Tool::Dropbox << QStringLiteral("2026-12-01") << QStringLiteral("DESKTOP-4F2");
    // Rows that must not parse leave original empty. Tool is then never compared, and Syncthing
    // only fills the column.
    QTest::newRow("a record") << QStringLiteral("46000,5.ini") << QString() << Tool::Syncthing << QString() << QString();
    QTest::newRow("a title-like name") << QStringLiteral("sync-conflict.txt") << QString() << Tool::Syncthing
                                       << QString() << QString();
    // A three-character device must not parse, unlike the seven-character ones above.
    QTest::newRow("short device") << QStringLiteral("1.sync-conflict-20261201-083015-ABC.txt") << QString()
                                  << Tool::Syncthing << QString() << QString();
    // The "conflicted copy" shape with no date must not parse.
    QTest::newRow("no date") << QStringLiteral("1 (conflicted copy).txt") << QString() << Tool::Syncthing << QString()
                             << QString();
}

void TestSyncConflicts::conflictNames()
{
    QFETCH(QString, name);
    QFETCH(QString, original);
    QFETCH(Tool, tool);
    QFETCH(QString, date);
    QFETCH(QString, device);

    const std::optional<syncconflicts::ConflictName> parsed = syncconflicts::parse(name);
    // One check covers both kinds of row: a value exactly when an original is expected.
    QCOMPARE(parsed.has_value(), !original.isEmpty());
    if (!parsed)
        return;
    QCOMPARE(parsed->original, original);
    QCOMPARE(parsed->tool, tool);
    QCOMPARE(parsed->date, date);
    QCOMPARE(parsed->device, device);
}

// listed holds the settings file names of the rows after completeList. marked holds "name: words",
// split at its first ": " in listedAndMarked.
void TestSyncConflicts::listedAndMarked_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");  // settings file names of the rows
    QTest::addColumn<QStringList>("marked");  // name: words the mark's tooltip holds
    QTest::addColumn<int>("count");

    const QString st = QStringLiteral("1.sync-conflict-20261201-083015-ABCDEFG");
    const QString nc = QStringLiteral("1 (conflicted copy 2026-12-01 083015)");
    const QString db = QStringLiteral("1 (Ivan's conflicted copy 2026-12-01)");
    // Each tool's copy stem goes through the same four shapes. words is the tooltip part naming
    // the tool, date and device; the Nextcloud one has no device.
    for (const auto &[tool, copy, words] : {std::tuple{"syncthing", st, QStringLiteral("Syncthing, 2026-12-01 08:30:15, устройство ABCDEFG")},
                                            std::tuple{"nextcloud", nc, QStringLiteral("Nextcloud, 2026-12-01 08:30:15")},
                                            std::tuple{"dropbox", db, QStringLiteral("Dropbox, 2026-12-01, устройство Ivan")}}) {
        // A text copy beside a full record adds no row. Only 1.ini is listed, and it is marked
        // with the conflict.
        QTest::addRow("%s: text copy beside its record", tool)
            << QStringList{"1.ini", "1.txt", copy + ".txt"} << QStringList{"1.ini"}
            << QStringList{"1.ini: Конфликт синхронизации: " + words} << 1;
        // With no record left, the lone text copy becomes a row of its own. It is named by the
        // settings file it would have, copy.ini, and marked as having no original.
        QTest::addRow("%s: text copy, record gone", tool)
            << QStringList{copy + ".txt"} << QStringList{copy + ".ini"}
            << QStringList{copy + ".ini: исходной записи нет: " + words} << 1;
        // Both halves of the copy give it its own row, marked as a copy. The record's row names
        // the tool too. count stays 1, since the two files are one conflict.
        QTest::addRow("%s: settings and text copy", tool)
            << QStringList{"1.ini", "1.txt", copy + ".ini", copy + ".txt"} << QStringList{copy + ".ini", "1.ini"}
            << QStringList{"1.ini: " + words, copy + ".ini: Копия конфликта синхронизации: " + words} << 1;
        QTest::addRow("%s: settings copy, record gone", tool)
            << QStringList{copy + ".ini"} << QStringList{copy + ".ini"}
            << QStringList{copy + ".ini: исходной записи нет: " + words} << 1;
    }
    // Copies from two tools on one record make two conflicts, and the record's tip names both.
    // Only the Nextcloud copy has settings, so only it adds a row.
    QTest::newRow("two copies of one record")
        << QStringList{"1.ini", st + ".txt", nc + ".ini"} << QStringList{nc + ".ini", "1.ini"}
        << QStringList{"1.ini: Syncthing", "1.ini: Nextcloud", nc + ".ini: Копия"} << 2;
    // With count 0, the check below requires that no listed row carries a mark.
    QTest::newRow("no conflict") << QStringList{"1.ini", "1.txt"} << QStringList{"1.ini"} << QStringList{} << 0;
}

void TestSyncConflicts::listedAndMarked()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, marked);
    QFETCH(int, count);

    // The journal takes the base with a trailing slash and keeps records in Data. data ends in '/'
    // so names append directly.
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("Data")));
    const QString data = base.path() + QStringLiteral("/Data/");
    // .ini files get full settings; every other file gets a short text.
    for (const QString &name : files)
        write(data + name, name.endsWith(u".ini") ? kSettings : QByteArrayLiteral("Сон"));

    // Rows come from the journal's own listing, then completeList adds rows for conflict copies.
    // Both lists are sorted below so only the set is compared.
    std::vector<store::ListedRecord> rows = journal::Journal(base.path() + u'/').list();
    const std::vector<syncconflicts::Conflict> conflicts = syncconflicts::findConflicts(data);
    syncconflicts::completeList(rows, conflicts);
    QStringList names;
    for (const store::ListedRecord &r : rows)
        names << QString::fromUtf8(r.files.settingsPath().fileName());
    names.sort();
    listed.sort();
    QCOMPARE(names, listed);
    QCOMPARE(int(conflicts.size()), count);

    // marks is keyed by native path bytes. Each expected tip is looked up by the native form of
    // the same path, so the keys match.
    const QHash<QByteArray, QString> marks = syncconflicts::marks(conflicts);
    QStringList markedNames;
    for (auto it = marks.begin(); it != marks.end(); ++it)
        markedNames << QString::fromUtf8(fs::FilePath::fromNative(it.key()).fileName());
    for (const QString &expected : marked) {
        // field 0 is the name up to the first ": ". Field 1 onward keeps any later ": " inside the
        // words. For example, "1.ini: Конфликт синхронизации: Syncthing…" gives the name 1.ini and
        // the rest as words.
        const QString name = expected.section(QStringLiteral(": "), 0, 0);
        const QString words = expected.section(QStringLiteral(": "), 1);
        const QString tip = marks.value(fs::FilePath(data + name).native());
        QVERIFY2(tip.contains(words), qPrintable(name + QStringLiteral(" → ") + tip));
    }
    // Every row of a conflict is marked, and no other.
    for (const QString &name : listed)
        QCOMPARE(markedNames.contains(name), count > 0);

    // Start-up finds the same from the names of its one listing.
    std::vector<QByteArray> others;
    std::vector<QByteArray> seen;
    // The records' settings names plus the names listRecords put in others together make the
    // listing handed to findConflicts.
    for (const store::ListedRecord &r : store::listRecords(fs::FilePath(data), nullptr, &others))
        seen.push_back(r.files.settingsFileName());
    seen.insert(seen.end(), others.begin(), others.end());
    const std::vector<syncconflicts::Conflict> fromListing = syncconflicts::findConflicts(data, seen);
    QCOMPARE(fromListing.size(), conflicts.size());
    // Compared index by index, so both calls must return the conflicts in the same order, not just
    // the same set.
    for (size_t i = 0; i < conflicts.size(); ++i) {
        QCOMPARE(fromListing[i].copy, conflicts[i].copy);
        QCOMPARE(fromListing[i].original, conflicts[i].original);
        QCOMPARE(fromListing[i].hasSettings, conflicts[i].hasSettings);
        QCOMPARE(fromListing[i].hasText, conflicts[i].hasText);
        QCOMPARE(fromListing[i].originalThere, conflicts[i].originalThere);
        QCOMPARE(fromListing[i].name.date, conflicts[i].name.date);
    }
}

// A text without its settings file is found among the listing's names as in
// a look at the folder: conflict copies, temporary files and links are not
// records' texts.
void TestSyncConflicts::strayTextsFromTheListing()
{
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("Data")));
    const QString data = base.path() + QStringLiteral("/Data/");
    // Only 2.txt and 3.txt are texts without settings. The conflict copy, both temporaries and the
    // link 6.txt made below must not count, so 2.ini and 3.ini are expected.
    for (const char *name : {"1.ini", "1.txt", "2.txt", "3.txt", "1.sync-conflict-20261201-083015-ABCDEFG.txt",
                             ".morvanta-abcd1234-4.txt.tmp", ".syncthing.5.txt.tmp"})
        write(data + QString::fromUtf8(name), QByteArrayLiteral("Сон"));
    // On this platform QFile::link makes a symbolic link, here pointing at 1.txt.
    QVERIFY(QFile::link(data + QStringLiteral("1.txt"), data + QStringLiteral("6.txt")));

    std::vector<QByteArray> others;
    // Only the names left in others are used; the returned records are dropped.
    store::listRecords(fs::FilePath(data), nullptr, &others);
    const auto settingsNames = [](const syncconflicts::StrayTexts &stray) {
        QStringList names;
        for (const store::ListedRecord &r : stray.listed)
            names << QString::fromUtf8(r.files.settingsFileName());
        return names;
    };
    const QStringList expected{QStringLiteral("2.ini"), QStringLiteral("3.ini")};
    // With 0 as the age argument the files just written already count. The folder-reading and the
    // listing-based overloads must give the same rows.
    QCOMPARE(settingsNames(syncconflicts::findStrayTexts(data, 0)), expected);
    QCOMPARE(settingsNames(syncconflicts::findStrayTexts(data, others, 0)), expected);
    // Young ones are waited for.
    const syncconflicts::StrayTexts waiting = syncconflicts::findStrayTexts(data, others, 3600 * 1000);
    QVERIFY(waiting.listed.empty());
    QVERIFY(waiting.nextDueMs > 0);
}

void TestSyncConflicts::temporaryFilesNeverListedNorTouched()
{
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("Data")));
    const QString data = base.path() + QStringLiteral("/Data/");
    write(data + QStringLiteral("1.ini"), kSettings);
    // Shapes used by sync tools and editors while they write. The last one wraps a conflict-copy
    // name, so the temporary shape must win over the conflict shape.
    const QStringList temporaries{
        QStringLiteral(".syncthing.2.ini.tmp"),     QStringLiteral("~syncthing~2.ini.tmp"),
        QStringLiteral(".~lock.2.ini#"),             QStringLiteral("2.ini.part"),
        QStringLiteral(".~2.ini"),                   QStringLiteral(".~tmp-2.ini"),
        QStringLiteral(".syncthing.2.sync-conflict-20261201-083015-ABCDEFG.txt.tmp"),
    };
    for (const QString &name : temporaries)
        write(data + name, kSettings);

    // The failing name is printed, so one bad pattern is easy to spot.
    for (const QString &name : temporaries)
        QVERIFY2(syncconflicts::isSyncTemporary(name), qPrintable(name));
    std::vector<store::ListedRecord> rows = journal::Journal(base.path() + u'/').list();
    const std::vector<syncconflicts::Conflict> conflicts = syncconflicts::findConflicts(data);
    syncconflicts::completeList(rows, conflicts);
    // Though every temporary holds full settings, none became a row or a conflict; 1.ini alone is
    // listed.
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(QString::fromUtf8(rows[0].files.settingsPath().fileName()), QStringLiteral("1.ini"));
    QVERIFY(conflicts.empty());
    // Unchanged bytes show the listing and the conflict search neither rewrote nor emptied any
    // temporary.
    for (const QString &name : temporaries) {
        QFile file(data + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kSettings);
    }
}

// No windows are opened, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestSyncConflicts)
#include "sharing_conflicts.moc"
