// The watch on the data folder: what another program does to the journal
// comes back as added, changed and removed records; what this program does
// itself, and files that are no records, do not.

#include "filesystem.h"
#include "folderevents.h"
#include "journalwatcher.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <map>

#include <unistd.h>

namespace {

// How long a test waits for the watch to hear of a change and report it
// before it fails: far longer than that takes on a busy machine.
constexpr int kPatienceMs = 30000;

QByteArray settings(const QByteArray &title)
{
    return "[Dream]\r\nTitle=" + title + "\r\nDate=2023-03-05 07:30\r\nPerception=1 - Обычный сон\r\n";
}

// Writes as the program and sync tools do: a new file renamed over the old.
void replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

// Writes as a plain editor does: the same file, rewritten where it is.
void rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    file.write(bytes);
}

// What a look reported, by file name, in one line a failure shows whole.
QString summary(const JournalChanges &c)
{
    QStringList parts;
    for (const auto &r : c.added)
        parts << QStringLiteral("+%1 %2").arg(QFileInfo(r.files.settingsPath().toString()).fileName(), r.title);
    for (const auto &r : c.changed)
        parts << QStringLiteral("~%1 %2").arg(QFileInfo(r.files.settingsPath().toString()).fileName(), r.title);
    for (const auto &r : c.removed)
        parts << QStringLiteral("-%1").arg(QFileInfo(r.settingsPath().toString()).fileName());
    if (c.shownTextChanged)
        parts << QStringLiteral("shown text");
    if (c.sideFilesChanged)
        parts << QStringLiteral("side files");
    return parts.join(u' ');
}

enum class Step {
    Nothing,
    AddRecord,
    ReplaceSettings,
    RewriteSettingsInPlace,
    ReplaceShownText,
    ReplaceOtherText,
    DeleteShownText,
    DeleteRecord,
    OtherFiles,
    TextAlone,
    ConflictCopyOfText,
    ConflictCopyGone,
    OwnSave,
    OwnAdd,
    OwnDelete,
    OwnProperties,
};

// What another program does to the journal while the window shows it.
enum class Outside {
    Add,
    Change,
    RewriteInPlace,
    Delete,
    Rename,
    Burst,
    Overflow,
    SameBytes,
    OwnSave,
    OwnAdd,
};

// The list as the window keeps it: settings file name → title.
using Titles = std::map<QByteArray, QString>;

Titles titlesOf(const std::vector<store::ListedRecord> &records)
{
    Titles titles;
    for (const store::ListedRecord &r : records)
        titles[r.files.settingsFileName()] = r.title;
    return titles;
}

// As the window follows a change: rows go, come and change.
void follow(Titles &titles, const JournalChanges &changes)
{
    for (const RecordFiles &gone : changes.removed)
        titles.erase(gone.settingsFileName());
    for (const auto *records : {&changes.added, &changes.changed}) {
        for (const store::ListedRecord &r : *records)
            titles[r.files.settingsFileName()] = r.title;
    }
}

// Counts full passes over the folder, and those the calling thread ran.
class FullPasses
{
public:
    FullPasses()
    {
        QThread *window = QThread::currentThread();
        JournalWatcher::observeFullPasses([this, window] {
            ++all;
            if (QThread::currentThread() == window)
                ++onWindowThread;
        });
    }
    ~FullPasses() { JournalWatcher::observeFullPasses({}); }

    std::atomic<int> all{0};
    std::atomic<int> onWindowThread{0};
};

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Outside)

class SharingWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void look_data();
    void look();
    void changesWait_data();
    void changesWait();
    void shownTextRewrittenInPlaceIsNoticed();
    void folderAwayIsNoChange();
    void notListedNamesAreKeptRaw();
    void listFollowsThroughTheWorker_data();
    void listFollowsThroughTheWorker();

private:
    QString path(const QString &name) const { return data + name; }
    RecordFiles record(const QString &stamp) const { return RecordFiles(fs::FilePath(data), (stamp + QStringLiteral(".ini")).toUtf8()); }

    std::unique_ptr<QTemporaryDir> dir;
    QString data;
};

void SharingWatchTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    data = dir->path() + QStringLiteral("/Data/");
    QVERIFY(QDir().mkpath(data));
    for (const char *stamp : {"45000.1", "45000.2", "45000.3"}) {
        replace(path(QLatin1String(stamp) + QStringLiteral(".ini")), settings(QByteArray("Сон ") + stamp));
        replace(path(QLatin1String(stamp) + QStringLiteral(".txt")), "Текст");
    }
}

void SharingWatchTest::look_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("reported");

    QTest::newRow("nothing") << Step::Nothing << QString();
    QTest::newRow("a record added") << Step::AddRecord << QStringLiteral("+45001.ini Новый сон");
    QTest::newRow("settings replaced") << Step::ReplaceSettings << QStringLiteral("~45000.2.ini Другой сон");
    // A folder's watch hears of names only; the record on screen is watched
    // for bytes written into its files as well.
    QTest::newRow("shown settings rewritten in place")
        << Step::RewriteSettingsInPlace << QStringLiteral("~45000.1.ini Другой сон");
    QTest::newRow("shown text replaced") << Step::ReplaceShownText << QStringLiteral("shown text");
    QTest::newRow("shown text deleted") << Step::DeleteShownText << QStringLiteral("shown text");
    // The list shows no texts: a text not on screen is nobody's business.
    QTest::newRow("another text replaced") << Step::ReplaceOtherText << QString();
    QTest::newRow("record deleted") << Step::DeleteRecord << QStringLiteral("-45000.2.ini");
    QTest::newRow("files that are no records") << Step::OtherFiles << QString();
    // A sync tool brings a text before its settings file, or a conflict
    // copy of a text alone: no row changes, but the marks of the list may.
    QTest::newRow("a text alone") << Step::TextAlone << QStringLiteral("side files");
    QTest::newRow("a conflict copy of a text") << Step::ConflictCopyOfText << QStringLiteral("side files");
    QTest::newRow("a conflict copy gone") << Step::ConflictCopyGone << QStringLiteral("side files");
    QTest::newRow("own save") << Step::OwnSave << QString();
    QTest::newRow("own new record") << Step::OwnAdd << QString();
    QTest::newRow("own delete") << Step::OwnDelete << QString();
    QTest::newRow("own properties") << Step::OwnProperties << QString();
}

void SharingWatchTest::look()
{
    QFETCH(Step, step);
    QFETCH(QString, reported);
    if (reported == u"side files" && !FolderEvents::namesEntries())
        QSKIP("a full pass tells of records only");
    if (step == Step::ConflictCopyGone)
        replace(path(QStringLiteral("45000.2.sync-conflict-20261130-083015-ABCDEFG.txt")), "Старый текст");

    JournalWatcher watcher(data);
    watcher.start();
    watcher.watchShown(record(QStringLiteral("45000.1")));
    QSignalSpy spy(&watcher, &JournalWatcher::recordsChanged);

    switch (step) {
    case Step::Nothing:
        break;
    case Step::AddRecord:
        replace(path(QStringLiteral("45001.ini")), settings("Новый сон"));
        replace(path(QStringLiteral("45001.txt")), "Новый текст");
        break;
    case Step::ReplaceSettings:
        replace(path(QStringLiteral("45000.2.ini")), settings("Другой сон"));
        break;
    case Step::RewriteSettingsInPlace:
        rewriteInPlace(path(QStringLiteral("45000.1.ini")), settings("Другой сон"));
        break;
    case Step::ReplaceShownText:
        replace(path(QStringLiteral("45000.1.txt")), "Иной текст");
        break;
    case Step::ReplaceOtherText:
        replace(path(QStringLiteral("45000.2.txt")), "Иной текст");
        break;
    case Step::DeleteShownText:
        QVERIFY(QFile::remove(path(QStringLiteral("45000.1.txt"))));
        break;
    case Step::DeleteRecord:
        QVERIFY(QFile::remove(path(QStringLiteral("45000.2.ini"))));
        QVERIFY(QFile::remove(path(QStringLiteral("45000.2.txt"))));
        break;
    case Step::OtherFiles:
        replace(path(QStringLiteral("45000.2.draft")), "Черновик");
        replace(path(QStringLiteral(".morvanta-lock-0123")), "1\n");
        replace(path(QStringLiteral("45000.2.ini.bak")), "x");
        replace(path(QStringLiteral(".syncthing.45003.txt.tmp")), "x");
        replace(path(QStringLiteral("~syncthing~45003.txt.tmp")), "x");
        QVERIFY(QDir().mkdir(path(QStringLiteral("folder"))));
        break;
    case Step::TextAlone:
        replace(path(QStringLiteral("45003.txt")), "Текст пришёл первым");
        break;
    case Step::ConflictCopyOfText:
        replace(path(QStringLiteral("45000.2.sync-conflict-20261201-083015-ABCDEFG.txt")), "Другой текст");
        break;
    case Step::ConflictCopyGone:
        QVERIFY(QFile::remove(path(QStringLiteral("45000.2.sync-conflict-20261130-083015-ABCDEFG.txt"))));
        break;
    case Step::OwnSave:
        replace(path(QStringLiteral("45000.1.txt")), "Мой текст");
        watcher.ownChange(record(QStringLiteral("45000.1")));
        break;
    case Step::OwnAdd:
        replace(path(QStringLiteral("45002.ini")), settings("Мой сон"));
        watcher.ownChange(record(QStringLiteral("45002")));
        replace(path(QStringLiteral("45002.txt")), "");
        watcher.ownChange(record(QStringLiteral("45002")));
        break;
    case Step::OwnDelete:
        QVERIFY(QFile::remove(path(QStringLiteral("45000.2.ini"))));
        QVERIFY(QFile::remove(path(QStringLiteral("45000.2.txt"))));
        watcher.ownChange(record(QStringLiteral("45000.2")));
        break;
    case Step::OwnProperties:
        settingsfile::writeField(path(QStringLiteral("45000.2.ini")), QStringLiteral("Title"), QStringLiteral("Мой сон"));
        watcher.ownChange(record(QStringLiteral("45000.2")));
        break;
    }

    if (reported.isEmpty()) {
        // The look the watch would take reports nothing.
        watcher.lookAndWait();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(summary(watcher.lookNow()), QString());
    } else {
        QVERIFY(spy.wait(kPatienceMs));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(summary(spy.at(0).at(0).value<JournalChanges>()), reported);
        // Reported once: the next look finds nothing new.
        QCOMPARE(summary(watcher.lookNow()), QString());
    }
}

void SharingWatchTest::changesWait_data()
{
    QTest::addColumn<bool>("byHold"); // setHeld(), or a busy window's answer
    QTest::newRow("held") << true;
    QTest::newRow("busy") << false;
}

void SharingWatchTest::changesWait()
{
    QFETCH(bool, byHold);
    JournalWatcher watcher(data);
    bool busy = !byHold;
    watcher.waitWhile([&] { return busy; });
    watcher.start();
    QSignalSpy spy(&watcher, &JournalWatcher::recordsChanged);
    watcher.setHeld(byHold);
    replace(path(QStringLiteral("45000.1.ini")), settings("Пока правили"));
    watcher.lookAndWait();
    QCOMPARE(spy.count(), 0);
    watcher.setHeld(false);
    busy = false;
    QVERIFY(spy.wait(kPatienceMs));
    QCOMPARE(summary(spy.at(0).at(0).value<JournalChanges>()), QStringLiteral("~45000.1.ini Пока правили"));
}

void SharingWatchTest::shownTextRewrittenInPlaceIsNoticed()
{
    // A folder's watch hears of names, not of bytes written into a file.
    JournalWatcher watcher(data);
    watcher.start();
    watcher.watchShown(record(QStringLiteral("45000.3")));
    QSignalSpy spy(&watcher, &JournalWatcher::recordsChanged);
    rewriteInPlace(path(QStringLiteral("45000.3.txt")), "Переписан на месте");
    QVERIFY(spy.wait(kPatienceMs));
    QCOMPARE(summary(spy.at(0).at(0).value<JournalChanges>()), QStringLiteral("shown text"));

    // Still watched after a replacement took the old file away.
    replace(path(QStringLiteral("45000.3.txt")), "Заменён");
    QVERIFY(spy.wait(kPatienceMs));
    rewriteInPlace(path(QStringLiteral("45000.3.txt")), "И снова на месте");
    QVERIFY(spy.wait(kPatienceMs));
    QCOMPARE(summary(spy.at(2).at(0).value<JournalChanges>()), QStringLiteral("shown text"));
}

void SharingWatchTest::folderAwayIsNoChange()
{
    JournalWatcher watcher(data);
    watcher.start();
    const QString away = dir->path() + QStringLiteral("/Away");
    QVERIFY(QDir().rename(data, away));
    QCOMPARE(summary(watcher.lookNow()), QString());
    QVERIFY(QDir().rename(away, data));
    replace(path(QStringLiteral("45000.1.ini")), settings("Вернулся"));
    QCOMPARE(summary(watcher.lookNow()), QStringLiteral("~45000.1.ini Вернулся"));
}

void SharingWatchTest::notListedNamesAreKeptRaw()
{
    // Names that are not UTF-8 stay exactly the folder's bytes.
    if (!fs::namesAreBytes())
        QSKIP("this build's file code reaches names as text only, as on Windows");
    const QByteArray raw = QByteArray("\xD1\xEE\xED") + ".ini"; // "Сон" in Windows-1251
    std::optional<FolderSnapshot> before = FolderSnapshot::take(data);
    QVERIFY(before);
    const QByteArray full = QFile::encodeName(data) + raw;
    FILE *f = std::fopen(full.constData(), "w");
    QVERIFY(f);
    std::fclose(f);
    std::optional<FolderSnapshot> after = FolderSnapshot::take(data);
    QVERIFY(after);
    const FolderChanges changes = after->changesSince(*before);
    QCOMPARE(changes.added.size(), size_t(1));
    QCOMPARE(changes.added.front(), raw);
    QVERIFY(after->contains(raw));
    QCOMPARE(::unlink(full.constData()), 0);
}

void SharingWatchTest::listFollowsThroughTheWorker_data()
{
    QTest::addColumn<Outside>("outside");
    QTest::addColumn<bool>("fullPass"); // where the system names what changed

    QTest::newRow("add") << Outside::Add << false;
    QTest::newRow("change") << Outside::Change << false;
    QTest::newRow("rewrite in place") << Outside::RewriteInPlace << false;
    QTest::newRow("delete") << Outside::Delete << false;
    QTest::newRow("rename") << Outside::Rename << false;
    QTest::newRow("a burst of 1,000") << Outside::Burst << false;
    QTest::newRow("notices overflowed") << Outside::Overflow << true;
    // The same bytes again (a sync tool touching every file) change nothing.
    QTest::newRow("same bytes rewritten") << Outside::SameBytes << false;
    QTest::newRow("own save") << Outside::OwnSave << false;
    QTest::newRow("own new record") << Outside::OwnAdd << false;
}

void SharingWatchTest::listFollowsThroughTheWorker()
{
    QFETCH(Outside, outside);
    QFETCH(bool, fullPass);

    FullPasses passes;
    JournalWatcher watcher(data);
    // The window's start: one listing, which the watch starts from.
    Titles list = titlesOf(watcher.startListing());
    QCOMPARE(list.size(), size_t(3));
    watcher.watchShown(record(QStringLiteral("45000.1")));
    int reports = 0;
    connect(&watcher, &JournalWatcher::recordsChanged, this, [&](const JournalChanges &changes) {
        follow(list, changes);
        ++reports;
    });

    bool quiet = false; // nothing is to be reported
    switch (outside) {
    case Outside::Add:
        replace(path(QStringLiteral("45001.ini")), settings("Новый сон"));
        replace(path(QStringLiteral("45001.txt")), "Новый текст");
        break;
    case Outside::Change:
        replace(path(QStringLiteral("45000.2.ini")), settings("Другой сон"));
        break;
    case Outside::RewriteInPlace:
        // The record on screen: a folder's watch that names nothing does
        // not hear of bytes written into a file.
        rewriteInPlace(path(QStringLiteral("45000.1.ini")), settings("Переписан"));
        break;
    case Outside::Delete:
        QVERIFY(QFile::remove(path(QStringLiteral("45000.2.ini"))));
        QVERIFY(QFile::remove(path(QStringLiteral("45000.2.txt"))));
        break;
    case Outside::Rename:
        QVERIFY(QFile::rename(path(QStringLiteral("45000.3.ini")), path(QStringLiteral("45009.ini"))));
        QVERIFY(QFile::rename(path(QStringLiteral("45000.3.txt")), path(QStringLiteral("45009.txt"))));
        break;
    case Outside::Burst:
        // A sync tool catching up.
        for (int i = 0; i < 1000; ++i) {
            const QString stamp = QStringLiteral("46%1.5").arg(i, 4, 10, QLatin1Char('0'));
            rewriteInPlace(path(stamp + QStringLiteral(".ini")), settings("Пришёл " + QByteArray::number(i)));
            rewriteInPlace(path(stamp + QStringLiteral(".txt")), "Текст");
        }
        break;
    case Outside::Overflow:
        replace(path(QStringLiteral("45000.2.ini")), settings("Пока очередь была полна"));
        watcher.dropNotices();
        break;
    case Outside::SameBytes:
        quiet = true;
        rewriteInPlace(path(QStringLiteral("45000.2.ini")), settings("Сон 45000.2"));
        replace(path(QStringLiteral("45000.3.ini")), settings("Сон 45000.3"));
        break;
    case Outside::OwnSave:
        quiet = true;
        replace(path(QStringLiteral("45000.1.txt")), "Мой текст");
        watcher.ownChange(record(QStringLiteral("45000.1")), JournalWatcher::Written::TextFile);
        break;
    case Outside::OwnAdd:
        quiet = true;
        replace(path(QStringLiteral("45002.ini")), settings("Мой сон"));
        replace(path(QStringLiteral("45002.txt")), "");
        watcher.ownChange(record(QStringLiteral("45002")));
        list[QByteArrayLiteral("45002.ini")] = QStringLiteral("Мой сон"); // the window adds its row itself
        break;
    }

    const Titles folder = titlesOf(store::listRecords(fs::FilePath(data)));
    if (quiet) {
        // Driven to the end: the look finds nothing, and no full pass was run.
        QCOMPARE(summary(watcher.lookNow()), QString());
        QCOMPARE(reports, 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(list == folder, 10000);
        // Reported whole: a look now finds nothing more.
        QCOMPARE(summary(watcher.lookNow()), QString());
    }
    QCOMPARE(list, folder);
    QCOMPARE(passes.onWindowThread.load(), 0);
    if (FolderEvents::namesEntries())
        QCOMPARE(passes.all.load() > 0, fullPass);
}

QTEST_GUILESS_MAIN(SharingWatchTest)
#include "sharing_watch.moc"
