// A journal a sync tool has been at: the record with a conflict copy is
// marked and counted, and "Разрешить конфликт…" shows both versions and
// leaves the files each choice promises, what is not kept in the trash.

#include "mainwindow.h"
#include "syncconflicts.h"
#include "window_support.h"
#include "windowparts.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTreeView>

#include <atomic>

using namespace windowtest;

namespace {

const QString kStamp = QStringLiteral("46000,5");
const QString kCopy = QStringLiteral("46000,5.sync-conflict-20261201-083015-ABCDEFG");
const QByteArray kMine = QByteArrayLiteral("Сон у моря\r\nволны");
const QByteArray kTheirs = QByteArrayLiteral("Сон у моря\r\nгоры");

QByteArray flight(const QString &title = QStringLiteral("Полёт"))
{
    return settingsFile(title, QStringLiteral("1 - Обычный сон"), QStringLiteral("2026-12-01 08:00:00"));
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestWindowConflicts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyIsMarkedAndCounted();
    void copyThatComesIsLookedForOffTheWindowThread();
    void resolve_data();
    void resolve();
    void textBeforeItsSettingsFile();

private:
    std::unique_ptr<ModalWatcher> watcher;
    std::unique_ptr<QTemporaryDir> home;
};

void TestWindowConflicts::init()
{
    watcher = std::make_unique<ModalWatcher>();
    // The trash is the user's: the test's own.
    home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(home->path()));
}

void TestWindowConflicts::cleanup()
{
    const QString problems = watcher->problems();
    watcher.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestWindowConflicts::copyIsMarkedAndCounted()
{
    ProgramFolder folder;
    folder.writeRecord(kStamp, flight(), kMine);
    folder.writeFile(QStringLiteral("Data/") + kCopy + QStringLiteral(".txt"), kTheirs);
    // A copy of another record whose record is gone here.
    folder.writeFile(QStringLiteral("Data/47000.sync-conflict-20261202-101010-ZZZZZZZ.txt"), "Чужие слова");
    folder.writeFile(QStringLiteral("Data/.syncthing.48000.ini.tmp"), flight(QStringLiteral("Недописанное")));
    auto w = openWindow(folder);
    QVERIFY(w);

    QCOMPARE(columnTexts(*w, 0).size(), 2);
    QVERIFY(!columnTexts(*w, 0).contains(QStringLiteral("Недописанное")));
    auto *list = recordList(*w);
    int marked = 0;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex title = list->model()->index(row, 0);
        const QString tip = title.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(u"Syncthing"), qPrintable(tip));
        QVERIFY(!title.data(Qt::DecorationRole).isNull());
        marked += tip.contains(u"ABCDEFG") && title.data().toString() == QStringLiteral("Полёт");
    }
    QCOMPARE(marked, 1);
    auto *count = w->findChild<QLabel *>(QStringLiteral("conflictCountLabel"));
    QVERIFY(count && count->isVisible());
    QCOMPARE(count->text(), QStringLiteral("Конфликтов синхронизации: 2"));

    // The copy whose record is gone shows its words.
    clickRow(*w, columnTexts(*w, 0).indexOf(QStringLiteral("Копия конфликта синхронизации")));
    QCOMPARE(w->editorText(), QStringLiteral("Чужие слова"));
    // It has nothing to be compared with; the record with a copy has.
    QAction *resolve = actionNamed(*w, "resolveConflictAction");
    QVERIFY(!resolve->isEnabled());
    clickRow(*w, columnTexts(*w, 0).indexOf(QStringLiteral("Полёт")));
    QVERIFY(resolve->isEnabled());
}

void TestWindowConflicts::copyThatComesIsLookedForOffTheWindowThread()
{
    // At 100,000 records a look at every name of the folder takes far longer
    // than the window may stand still.
    std::atomic<int> reads{0};
    std::atomic<int> onWindowThread{0};
    QThread *window = QThread::currentThread();
    syncconflicts::observeFolderReads([&] {
        ++reads;
        if (QThread::currentThread() == window)
            ++onWindowThread;
    });
    const auto stopObserving = qScopeGuard([] { syncconflicts::observeFolderReads({}); });
    ProgramFolder folder;
    folder.writeRecord(kStamp, flight(), kMine);
    auto w = openWindow(folder);
    QVERIFY(w);
    auto *count = w->findChild<QLabel *>(QStringLiteral("conflictCountLabel"));
    QVERIFY(count && !count->isVisible());

    folder.writeFile(QStringLiteral("Data/") + kCopy + QStringLiteral(".txt"), kTheirs);
    QTRY_VERIFY(count->isVisible());
    QCOMPARE(count->text(), QStringLiteral("Конфликтов синхронизации: 1"));
    QTRY_VERIFY(actionNamed(*w, "resolveConflictAction")->isEnabled());
    // And the copy goes again, as when the other side resolved it.
    QVERIFY(QFile::remove(folder.dataPath() + kCopy + QStringLiteral(".txt")));
    QTRY_VERIFY(!count->isVisible());
    QTRY_VERIFY(!actionNamed(*w, "resolveConflictAction")->isEnabled());
    QVERIFY(reads > 0);
    QCOMPARE(onWindowThread.load(), 0);
}

void TestWindowConflicts::resolve_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("dataAfter");
    QTest::addColumn<QByteArray>("textAfter");
    QTest::addColumn<QStringList>("trashed");

    QTest::newRow("keep this one") << QStringLiteral("keepHere") << QStringList{kStamp + ".ini", kStamp + ".txt"}
                                   << kMine << QStringList{kCopy + ".txt"};
    QTest::newRow("keep the other") << QStringLiteral("keepOther") << QStringList{kStamp + ".ini", kStamp + ".txt"}
                                    << kTheirs << QStringList{kStamp + ".txt"};
    QTest::newRow("keep both") << QStringLiteral("keepBoth") << QStringList{kStamp + ".ini", kStamp + ".txt", "new.ini", "new.txt"}
                               << kMine << QStringList{};
}

void TestWindowConflicts::resolve()
{
    QFETCH(QString, button);
    QFETCH(QStringList, dataAfter);
    QFETCH(QByteArray, textAfter);
    QFETCH(QStringList, trashed);

    ProgramFolder folder;
    folder.writeRecord(kStamp, flight(), kMine);
    folder.writeFile(QStringLiteral("Data/") + kCopy + QStringLiteral(".txt"), kTheirs);
    auto w = openWindow(folder);
    QVERIFY(w);
    QAction *resolve = actionNamed(*w, "resolveConflictAction");
    QVERIFY(resolve && resolve->isEnabled());
    QCOMPARE(resolve->text(), QStringLiteral("Разрешить конфликт…"));

    QString here, other;
    watcher->answer([&](QWidget *modal) {
        here = modal->findChild<QTextEdit *>(QStringLiteral("hereText"))->toPlainText();
        other = modal->findChild<QTextEdit *>(QStringLiteral("otherText"))->toPlainText();
        modal->findChild<QPushButton *>(button)->click();
    });
    QVERIFY(clickMenuItem(*w, resolve));
    QTRY_VERIFY(watcher->allAnswered());
    QCOMPARE(here, QStringLiteral("Сон у моря\nволны"));
    QCOMPARE(other, QStringLiteral("Сон у моря\nгоры"));

    QStringList names = namesIn(folder.dataPath());
    names.removeIf([](const QString &n) { return n.startsWith(u".morvanta-lock-"); });
    QStringList renamed;
    for (const QString &n : names)
        renamed << (n.startsWith(kStamp) ? n : QStringLiteral("new") + n.right(4));
    QCOMPARE(renamed, dataAfter);
    QCOMPARE(folder.readFile(QStringLiteral("Data/") + kStamp + QStringLiteral(".txt")).value_or("?"), textAfter);
    QCOMPARE(namesIn(home->path() + QStringLiteral("/Trash/files")), trashed);
    // Nothing lost: both versions are in the folder or in the trash.
    QByteArray everything;
    for (const QString &n : names)
        everything += folder.readFile(QStringLiteral("Data/") + n).value_or("");
    for (const QString &n : trashed) {
        QFile f(home->path() + QStringLiteral("/Trash/files/") + n);
        QVERIFY(f.open(QIODevice::ReadOnly));
        everything += f.readAll();
    }
    QVERIFY(everything.contains(kMine) && everything.contains(kTheirs));
    // The mark and the count are gone with the conflict.
    QCOMPARE(columnTexts(*w, 0).size(), button == QStringLiteral("keepBoth") ? 2 : 1);
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("conflictCountLabel"))->isVisible());
    QVERIFY(!resolve->isEnabled());
}

// A sync tool brings a record's files one by one: a text whose settings file
// has not come yet waits for it, and one that waited long is listed as a
// record of its own, so that it is never on disk only.
void TestWindowConflicts::textBeforeItsSettingsFile()
{
    ProgramFolder folder;
    folder.writeRecord(kStamp, flight(), kMine);
    folder.writeFile(QStringLiteral("Data/47000.txt"), "Давно без свойств");
    QFile old(folder.dataPath() + QStringLiteral("47000.txt"));
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    old.close();
    folder.writeFile(QStringLiteral("Data/48000.txt"), "Только что пришёл");
    auto w = openWindow(folder);
    QVERIFY(w);

    QStringList titles = columnTexts(*w, 0);
    titles.sort();
    QCOMPARE(titles, (QStringList{QStringLiteral("Полёт"), QStringLiteral("Текст без файла свойств")}));
    const int stray = columnTexts(*w, 0).indexOf(QStringLiteral("Текст без файла свойств"));
    auto *list = recordList(*w);
    QVERIFY(list->model()->index(stray, 0).data(Qt::ToolTipRole).toString().contains(u"без файла свойств"));
    clickRow(*w, stray);
    QCOMPARE(w->editorText(), QStringLiteral("Давно без свойств"));

    // The settings file comes: the waiting text shows as its record's.
    folder.writeFile(QStringLiteral("Data/48000.ini"), flight(QStringLiteral("Пришёл")));
    QTRY_VERIFY(columnTexts(*w, 0).contains(QStringLiteral("Пришёл")));
    clickRow(*w, columnTexts(*w, 0).indexOf(QStringLiteral("Пришёл")));
    QCOMPARE(w->editorText(), QStringLiteral("Только что пришёл"));
    QCOMPARE(columnTexts(*w, 0).size(), 3);
}

QTEST_MAIN(TestWindowConflicts)
#include "window_conflicts.moc"
