// One journal on two computers, kept together by a real Syncthing: two
// instances on loopback, each syncing the folder of one window. What one
// window does reaches the other's list; a record changed on both while they
// were apart shows as a conflict that each choice resolves on both sides; an
// edit whose record the other side deletes is saved as new; and a draft stays
// on the machine that typed it.

#include "draftowner.h"
#include "mainwindow.h"
#include "syncthing_pair.h"
#include "window_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <map>

using namespace windowtest;

namespace {

const QString kStamp = QStringLiteral("46000,5");
const QByteArray kSaved = QByteArrayLiteral("Сон\r\n");
const QString kSaveAsNew =
    QStringLiteral("QMessageBox: Запись удалена другой программой. Сохранить текст как новую запись?");
const QString kOnDeleted =
    QStringLiteral("QMessageBox: Найден несохранённый текст удалённой записи. Восстановить как новую запись?");
const QString kDeleteAsked = QStringLiteral("QMessageBox: Удалить запись «Полёт» от 2026-12-01 08:00:00?");

QByteArray flight()
{
    return settingsFile(QStringLiteral("Полёт"), QStringLiteral("1 - Обычный сон"),
                        QStringLiteral("2026-12-01 08:00:00"));
}

bool isConflictCopy(const QString &name)
{
    return name.contains(u".sync-conflict-");
}

// The record files of a data folder by name and bytes: a record made in the
// test is "new", a conflict copy "copy", whatever their stamps.
using Files = std::map<QString, QByteArray>;

Files recordFiles(const ProgramFolder &folder)
{
    Files files;
    for (const QString &name : folder.dataFiles()) {
        const QString key = isConflictCopy(name)            ? QStringLiteral("copy") + name.right(4)
                            : name.startsWith(kStamp + u'.') ? name
                                                             : QStringLiteral("new") + name.right(4);
        files[key] = folder.readFile(QStringLiteral("Data/") + name).value_or("?");
    }
    return files;
}

QString describe(const Files &files)
{
    QStringList lines;
    for (const auto &[name, bytes] : files)
        lines << name + QStringLiteral(": ") + QString::fromUtf8(bytes);
    return lines.join(u'\n');
}

QString onScreen(const QByteArray &fileText)
{
    return QString::fromUtf8(fileText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QStringList draftsOf(const ProgramFolder &folder)
{
    QStringList drafts = folder.draftFiles();
    drafts.removeIf([](const QString &name) { return !name.endsWith(u".draft"); });
    return drafts;
}

// When set, the screen is saved there at the moments worth a look; the
// test runs on a real display (Xvfb) for it.
void screenshot(const char *name)
{
    const QString folder = qEnvironmentVariable("MORVANTA_SYNC_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + QLatin1StringView(name));
}

} // namespace

class TestSyncthing : public WindowTest
{
    Q_OBJECT

private slots:
    void addAndEditTravel();
    void conflict_data();
    void conflict();
    void editOfARecordDeletedThere();
    void draftStaysWhereItWasTyped();

protected:
    void setUp() override;
    void tearDown() override;

private:
    // Both journals with the record "Полёт", synced, and a window on each;
    // false with the reason when the sync could not be set up.
    bool connectJournals(QString *error);
    // Waits for what the sync brings; on failure the engines' state goes to
    // the log, too long for a failure message.
    bool synced(const std::function<bool()> &done);
    // Edits the focused record of the window: appends the words and saves.
    static bool appendAndSave(MainWindow &window, const QString &words);

    std::unique_ptr<QTemporaryDir> trashHome;
    std::unique_ptr<ProgramFolder> folderA, folderB;
    std::unique_ptr<SyncthingPair> sync;
    std::unique_ptr<MainWindow> a, b;
};

// The test command installs the engine and sets MORVANTA_REQUIRE_SYNCTHING:
// there its absence fails. A developer's build without it skips.
#define REQUIRE_SYNCTHING()                                                                                  \
    do {                                                                                                     \
        if (SyncthingPair::program().isEmpty()) {                                                            \
            if (qEnvironmentVariableIsSet("MORVANTA_REQUIRE_SYNCTHING"))                                     \
                QFAIL("syncthing is not installed (apt-get install syncthing)");                             \
            QSKIP("syncthing is not installed: apt-get install syncthing to run the real sync tests");       \
        }                                                                                                    \
    } while (false)

#define CONNECT_JOURNALS()                                                                                   \
    do {                                                                                                     \
        REQUIRE_SYNCTHING();                                                                                 \
        QString error;                                                                                       \
        QVERIFY2(connectJournals(&error), qPrintable(error));                                                \
    } while (false)

void TestSyncthing::setUp()
{
    // The trash is the user's: the test's own.
    trashHome = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(trashHome->path()));
}

void TestSyncthing::tearDown()
{
    // The windows before the engines, the engines before their folders.
    a.reset();
    b.reset();
    sync.reset();
    folderA.reset();
    folderB.reset();
}

bool TestSyncthing::connectJournals(QString *error)
{
    folderA = std::make_unique<ProgramFolder>();
    folderB = std::make_unique<ProgramFolder>();
    folderA->writeRecord(kStamp, flight(), kSaved);
    // B starts empty and gets the journal from A.
    QFile::remove(folderB->path(QStringLiteral("Perception.txt")));
    // The lock file is named for the machine, and both instances run on
    // this one: between two machines the names differ.
    for (const ProgramFolder *folder : {folderA.get(), folderB.get()})
        folder->writeFile(QStringLiteral(".stignore"), ".morvanta-lock-*\n");
    sync = std::make_unique<SyncthingPair>(folderA->basePath(), folderB->basePath());
    if (!sync->start(error))
        return false;
    if (!waitUntil([this] { return recordFiles(*folderB) == recordFiles(*folderA) && folderB->readFile(QStringLiteral("Perception.txt")); })) {
        *error = QStringLiteral("the journal never reached B\n") + sync->state();
        return false;
    }
    a = openWindow(*folderA);
    b = openWindow(*folderB);
    if (!a || !b) {
        *error = QStringLiteral("a window did not open");
        return false;
    }
    // Side by side, for a look at the screen.
    a->setGeometry(0, 30, 620, 500);
    b->setGeometry(640, 30, 620, 500);
    return true;
}

bool TestSyncthing::synced(const std::function<bool()> &done)
{
    if (waitUntil(done))
        return true;
    qWarning().noquote() << sync->state();
    return false;
}

bool TestSyncthing::appendAndSave(MainWindow &window, const QString &words)
{
    if (!reactivate(window))
        return false;
    pressKey(Qt::Key_F2);
    if (!window.isEditing())
        return false;
    textPane(window)->moveCursor(QTextCursor::End);
    typeText(words);
    pressKey(Qt::Key_F2);
    return !window.isEditing();
}

// A record added on A and its text edited there reach B's list and pane
// while B runs; Syncthing's temporary files never show as rows.
void TestSyncthing::addAndEditTravel()
{
    CONNECT_JOURNALS();
    int mostRows = 0;
    QStringList arrivedTitles;
    const QAbstractItemModel *rows = recordList(*b)->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
        mostRows = std::max(mostRows, rows->rowCount());
        for (int row = first; row <= last; ++row)
            arrivedTitles << rows->index(row, 0).data().toString();
    });

    QVERIFY(reactivate(*a));
    watcher->answer([](QWidget *properties) {
        titleEdit(*properties)->setText(QStringLiteral("Море"));
        okButton(*properties)->click();
    });
    pressKey(Qt::Key_F1);
    QTRY_VERIFY(watcher->allAnswered());
    QVERIFY(reactivate(*a));
    QVERIFY(a->isEditing());
    typeText(QStringLiteral("Волны\nи чайки"));
    pressKey(Qt::Key_F2);
    QVERIFY(!a->isEditing());

    QVERIFY2(synced([&] { return columnTexts(*b, 0).contains(QStringLiteral("Море")); }), qPrintable(sync->state()));
    QVERIFY(reactivate(*b));
    clickRow(*b, columnTexts(*b, 0).indexOf(QStringLiteral("Море")));
    QVERIFY2(synced([&] { return b->editorText() == QStringLiteral("Волны\nи чайки"); }),
             qPrintable(b->editorText()));

    // A's edit shows in B's pane, on the row B has open.
    QCOMPARE(currentTitle(*a), QStringLiteral("Море"));
    QVERIFY(appendAndSave(*a, QStringLiteral(" и ветер")));
    QVERIFY2(synced([&] { return b->editorText() == QStringLiteral("Волны\nи чайки и ветер"); }),
             qPrintable(b->editorText()));
    QVERIFY(synced([&] { return sync->inSync(); }));

    QStringList titles = columnTexts(*b, 0);
    titles.sort();
    QCOMPARE(titles, (QStringList{QStringLiteral("Море"), QStringLiteral("Полёт")}));
    QCOMPARE(mostRows, 2);
    QCOMPARE(arrivedTitles.size(), 1);
    QCOMPARE(recordFiles(*folderB), recordFiles(*folderA));
    QCOMPARE(recordCountLabel(*b)->text(), QStringLiteral("Всего записей: 2"));
}

void TestSyncthing::conflict_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("keepsWinner"); // the record's own text stays, else the copy's takes its place
    QTest::addColumn<bool>("keepsBoth");

    QTest::newRow("keep this one") << QStringLiteral("keepHere") << true << false;
    QTest::newRow("keep the other") << QStringLiteral("keepOther") << false << false;
    QTest::newRow("keep both") << QStringLiteral("keepBoth") << true << true;
}

// Both sides change the text of one record while apart. When they meet,
// Syncthing keeps one text in the record and the other in a conflict copy:
// both windows mark the record, A resolves it, and both sides end with the
// files the choice promises, what is not kept in A's trash.
void TestSyncthing::conflict()
{
    QFETCH(QString, button);
    QFETCH(bool, keepsWinner);
    QFETCH(bool, keepsBoth);

    CONNECT_JOURNALS();
    QVERIFY(sync->pause());
    QVERIFY(appendAndSave(*a, QStringLiteral("у моря")));
    QVERIFY(appendAndSave(*b, QStringLiteral("в горах")));
    const QByteArray textA = folderA->readFile(QStringLiteral("Data/") + kStamp + QStringLiteral(".txt")).value_or("?");
    const QByteArray textB = folderB->readFile(QStringLiteral("Data/") + kStamp + QStringLiteral(".txt")).value_or("?");
    QCOMPARE(textA, QByteArray("Сон\r\nу моря"));
    QCOMPARE(textB, QByteArray("Сон\r\nв горах"));
    QVERIFY(sync->resume());

    const QString conflicts = QStringLiteral("Конфликтов синхронизации: 1");
    auto marked = [&](MainWindow &window) {
        auto *count = window.findChild<QLabel *>(QStringLiteral("conflictCountLabel"));
        return count->isVisible() && count->text() == conflicts;
    };
    auto hasCopy = [&](const ProgramFolder &folder) { return recordFiles(folder).count(QStringLiteral("copy.txt")) == 1; };
    // Syncthing makes the copy when the sides meet, and the windows mark
    // the record.
    QVERIFY(synced([&] { return hasCopy(*folderA) && hasCopy(*folderB) && marked(*a) && marked(*b); }));
    // It leaves its own copies to the next scan of each folder; then they
    // are files like any other, whose removal travels.
    QVERIFY(sync->scan(SyncthingPair::A) && sync->scan(SyncthingPair::B));
    QVERIFY(synced([&] { return sync->inSync() && marked(*a) && marked(*b); }));
    const Files reached = recordFiles(*folderA);
    QCOMPARE(recordFiles(*folderB), reached);
    QVERIFY2(reached.size() == 3 && reached.count(QStringLiteral("copy.txt")), qPrintable(describe(reached)));
    // Syncthing keeps one text in the record and the other in the copy,
    // named for one of the two devices; the mark names it too.
    const QByteArray winner = reached.at(kStamp + QStringLiteral(".txt"));
    const QByteArray loser = reached.at(QStringLiteral("copy.txt"));
    QCOMPARE(QSet<QByteArray>({winner, loser}), QSet<QByteArray>({textA, textB}));
    QStringList copies = folderA->dataFiles().filter(QStringLiteral(".sync-conflict-"));
    QCOMPARE(copies.size(), 1);
    const QString device = copies.first().section(u'-', -1).section(u'.', 0, 0);
    QVERIFY2(device == sync->shortId(SyncthingPair::A) || device == sync->shortId(SyncthingPair::B),
             qPrintable(copies.first()));
    for (MainWindow *window : {a.get(), b.get()}) {
        QCOMPARE(columnTexts(*window, 0), QStringList{QStringLiteral("Полёт")});
        const QModelIndex title = recordList(*window)->model()->index(0, 0);
        const QString tip = title.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(u"Syncthing") && tip.contains(device), qPrintable(tip));
        QVERIFY(!title.data(Qt::DecorationRole).isNull());
    }
    screenshot("sync6-list.png");

    QVERIFY(reactivate(*a));
    QAction *resolve = actionNamed(*a, "resolveConflictAction");
    QVERIFY(resolve->isEnabled());
    QString here, other;
    watcher->answer([&](QWidget *dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        screenshot("sync6-resolve.png");
        here = dialog->findChild<QTextEdit *>(QStringLiteral("hereText"))->toPlainText();
        other = dialog->findChild<QTextEdit *>(QStringLiteral("otherText"))->toPlainText();
        dialog->findChild<QPushButton *>(button)->click();
    });
    QVERIFY(clickMenuItem(*a, resolve));
    QTRY_VERIFY(watcher->allAnswered());
    QCOMPARE(here, onScreen(winner));
    QCOMPARE(other, onScreen(loser));

    Files expected{{kStamp + QStringLiteral(".ini"), flight()},
                   {kStamp + QStringLiteral(".txt"), keepsWinner ? winner : loser}};
    if (keepsBoth) {
        expected[QStringLiteral("new.ini")] = flight();
        expected[QStringLiteral("new.txt")] = loser;
    }
    QCOMPARE(recordFiles(*folderA), expected);
    QStringList trash = QDir(trashHome->path() + QStringLiteral("/Trash/files")).entryList(QDir::Files);
    QCOMPARE(trash.size(), keepsBoth ? 0 : 1);
    if (!keepsBoth) {
        QFile trashed(trashHome->path() + QStringLiteral("/Trash/files/") + trash.first());
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), keepsWinner ? loser : winner);
    }
    // B follows: the same files, and no mark left on either side.
    QVERIFY2(synced([&] { return sync->inSync() && recordFiles(*folderB) == expected; }),
             qPrintable(describe(recordFiles(*folderB)) + u'\n' + sync->state()));
    QTRY_VERIFY(!b->findChild<QLabel *>(QStringLiteral("conflictCountLabel"))->isVisible());
    QVERIFY(!a->findChild<QLabel *>(QStringLiteral("conflictCountLabel"))->isVisible());
    QTRY_COMPARE(columnTexts(*b, 0).size(), keepsBoth ? 2 : 1);
    QCOMPARE(recordFiles(*folderA), expected);
}

// B edits a record that A deletes meanwhile; the delete reaches B before B
// saves. B's save offers a new record, which then reaches A.
void TestSyncthing::editOfARecordDeletedThere()
{
    CONNECT_JOURNALS();
    QVERIFY(reactivate(*b));
    pressKey(Qt::Key_F2);
    QVERIFY(b->isEditing());
    textPane(*b)->moveCursor(QTextCursor::End);
    typeText(QStringLiteral("у моря"));

    QVERIFY(reactivate(*a));
    watcher->answer(QMessageBox::Yes);
    pressKey(Qt::Key_F8);
    QTRY_VERIFY(watcher->allAnswered());
    QVERIFY2(synced([&] { return recordFiles(*folderB).empty() && sync->inSync(); }),
             qPrintable(describe(recordFiles(*folderB))));
    QVERIFY(b->isEditing());

    QVERIFY(reactivate(*b));
    watcher->answer(QMessageBox::Yes);
    pressKey(Qt::Key_F2);
    QTRY_VERIFY(watcher->allAnswered());
    QCOMPARE(watcher->summaries(), (QStringList{kDeleteAsked, kSaveAsNew}));
    QVERIFY(!b->isEditing());
    const Files saved{{QStringLiteral("new.ini"), flight()}, {QStringLiteral("new.txt"), QByteArray("Сон\r\nу моря")}};
    QCOMPARE(recordFiles(*folderB), saved);

    QVERIFY2(synced([&] { return recordFiles(*folderA) == saved && columnTexts(*a, 0).size() == 1; }),
             qPrintable(describe(recordFiles(*folderA)) + u'\n' + sync->state()));
    QCOMPARE(columnTexts(*a, 0), QStringList{QStringLiteral("Полёт")});
    QVERIFY(reactivate(*a));
    clickRow(*a, 0);
    QVERIFY(synced([&] { return a->editorText() == QStringLiteral("Сон\nу моря"); }));
}

// B types in a record and its draft is written; A deletes the record and
// starts again. The draft never reaches A, A's delete leaves it alone, and
// after B dies its words are offered back.
void TestSyncthing::draftStaysWhereItWasTyped()
{
    CONNECT_JOURNALS();
    QVERIFY(reactivate(*b));
    pressKey(Qt::Key_F2);
    QVERIFY(b->isEditing());
    textPane(*b)->moveCursor(QTextCursor::End);
    typeText(QStringLiteral("у моря"));
    QTRY_VERIFY_WITH_TIMEOUT(!draftsOf(*folderB).isEmpty(), kPatienceMs);

    QVERIFY(reactivate(*a));
    watcher->answer(QMessageBox::Yes);
    pressKey(Qt::Key_F8);
    QTRY_VERIFY(watcher->allAnswered());
    QVERIFY2(synced([&] { return recordFiles(*folderB).empty() && sync->inSync(); }),
             qPrintable(describe(recordFiles(*folderB))));
    // A starts again: nothing of B's to offer.
    a.reset();
    a = openWindow(*folderA);
    QVERIFY(a);
    QVERIFY(draftsOf(*folderA).isEmpty());
    QCOMPARE(draftsOf(*folderB).size(), 1);
    QVERIFY(!folderA->dataFiles().join(u' ').contains(u".draft"));
    QVERIFY(!folderB->dataFiles().join(u' ').contains(u".draft"));

    // B goes without a word, as in a crash, and starts again.
    b.reset();
    const qsizetype before = watcher->seen().size();
    watcher->answer(QMessageBox::Yes);
    b = std::make_unique<MainWindow>(folderB->basePath());
    b->show();
    QTRY_VERIFY(watcher->allAnswered());
    QCOMPARE(watcher->summaries().mid(before), QStringList{kOnDeleted});
    QVERIFY(reactivate(*b));
    QTRY_VERIFY(b->isEditing());
    QCOMPARE(b->editorText(), QStringLiteral("Сон\nу моря"));
    pressKey(Qt::Key_F2);
    QVERIFY(!b->isEditing());
    // The words saved on B reach A.
    QVERIFY2(synced([&] {
                 const Files files = recordFiles(*folderA);
                 return files.count(QStringLiteral("new.txt")) && files.at(QStringLiteral("new.txt")) == "Сон\r\nу моря";
             }),
             qPrintable(describe(recordFiles(*folderA))));
}

QTEST_MAIN(TestSyncthing)
#include "sync_syncthing.moc"
