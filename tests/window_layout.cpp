// What the window remembers for the user between starts, in a configuration
// folder of the test's own: its place, size and maximised state, the
// splitter, the columns, the order and the focused record of each journal;
// and how a first start sizes the window and its columns.

#include "mainwindow.h"
#include "usersettings.h"
#include "windowmemory.h"
#include "window_support.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

using namespace windowtest;

namespace {

// One record of a test journal: the stamp names its files, and the title and date text go into its
// settings file.
struct Dream
{
    const char *stamp;
    const char *title;
    const char *date;
};

// The dates do not follow the stamps. Newest first, the rows are Горы (12-13), Море (12-03), Лес
// (12-02), Полёт (12-01). The tests below depend on this: row 2 is Лес, and Горы comes first both
// by date and by title.
const Dream kDreams[] = {
    {"45000.1", "Полёт", "2026-12-01 07:00"},
    {"45000.2", "Море", "2026-12-03 06:30"},
    {"45000.3", "Лес", "2026-12-02 05:00"},
    {"45000.4", "Горы", "2026-12-13 12:00"},
};

// Every record gets the same kind and the same text, "Сон", which is what the focus case later
// expects in the text pane.
void writeDreams(const ProgramFolder &folder)
{
    for (const Dream &d : kDreams)
        folder.writeRecord(QString::fromLatin1(d.stamp),
                           settingsFile(QString::fromUtf8(d.title), QStringLiteral("1 - Обычный сон"),
                                        QString::fromUtf8(d.date)),
                           QByteArray("Сон"));
}

QSplitter *splitterOf(const MainWindow &w)
{
    return partNamed<QSplitter>(w, "splitter");
}

// All size and placement checks are made against the primary screen's available area, so the
// window is assumed to open on that screen.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestWindowLayout : public WindowTest
{
    Q_OBJECT

private slots:
    void firstStartFitsTheScreen();
    void restartBringsBack_data();
    void restartBringsBack();
    void eachJournalHasItsFocusedRecord();
    void largeFontKeepsDatesWhole();
};

// A new folder holds only the four records. The expected size comes from the same windowmemory
// function the window uses, so this check follows any change to that rule.
void TestWindowLayout::firstStartFitsTheScreen()
{
    ProgramFolder folder;
    writeDreams(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    const QSize expected = windowmemory::firstStartSize(available());
    QCOMPARE(w->size(), expected);
    QVERIFY(w->width() >= 558 && w->height() >= 447);
    QVERIFY(available().contains(w->frameGeometry().center()));
    // On a first start the focus lands on the newest record, Горы, which is row 0 in date order.
    QCOMPARE(currentTitle(*w), QStringLiteral("Горы"));
}

// Each row names one kind of change, and restartBringsBack picks its branches by that string.
void TestWindowLayout::restartBringsBack_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("place and size") << "geometry";
    QTest::newRow("maximised") << "maximised";
    QTest::newRow("splitter") << "splitter";
    QTest::newRow("columns") << "columns";
    QTest::newRow("order") << "order";
    QTest::newRow("focused record") << "focus";
    QTest::newRow("focused record deleted since") << "focus deleted";
    QTest::newRow("place on a screen that is gone") << "screen gone";
    QTest::newRow("size larger than the screen") << "screen smaller";
}

// The test has three steps. It applies one change in a first window, closes that window and
// destroys it. It may then alter the files or the stored settings. Finally it reopens the window
// on the same folder and checks that the change came back, or that the window recovered.
void TestWindowLayout::restartBringsBack()
{
    QFETCH(QString, change);
    ProgramFolder folder;
    writeDreams(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    QTreeView *list = recordList(*w);

    const QRect placed(40, 30, 600, 480);
    if (change == QLatin1String("geometry")) {
        w->setGeometry(placed);
        QTRY_COMPARE(w->geometry(), placed);
    } else if (change == QLatin1String("maximised")) {
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
    } else if (change == QLatin1String("splitter")) {
        splitterOf(*w)->setSizes({90, 250});
    } else if (change == QLatin1String("columns")) {
        list->setColumnWidth(0, 123);
        list->setColumnWidth(1, 77);
    } else if (change == QLatin1String("order")) {
        // Ctrl+F1 switches to title order, which puts Горы first.
        pressKey(Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(columnTexts(*w, 0).first(), QStringLiteral("Горы"));
    } else if (change.startsWith(QLatin1String("focus"))) {
        // Row 2 in date order is Лес (Горы, Море, Лес, Полёт). Both focus cases remember this
        // record.
        clickRow(*w, 2);
        QCOMPARE(currentTitle(*w), QStringLiteral("Лес"));
    }
    // These values are read before closing, so each check after the restart compares against what
    // the first window actually applied.
    const QList<int> splitterSizes = splitterOf(*w)->sizes();
    const QList<int> widths = {list->columnWidth(0), list->columnWidth(1)};
    QVERIFY(w->close());
    w.reset();

    // Removing both files of 45000.3 (Лес) means the remembered focused record no longer exists
    // when the window starts again.
    if (change == QLatin1String("focus deleted")) {
        QVERIFY(QFile::remove(folder.dataPath() + QStringLiteral("45000.3.ini")));
        QVERIFY(QFile::remove(folder.dataPath() + QStringLiteral("45000.3.txt")));
    } else if (change == QLatin1String("screen gone")) {
        userSettings().setValue(QStringLiteral("Window/Geometry"), QRect(5000, 4000, 600, 480));
    } else if (change == QLatin1String("screen smaller")) {
        // A 4000 by 3000 remembered size must be reduced to fit the available area. Only the
        // bounds are checked, not an exact size.
        userSettings().setValue(QStringLiteral("Window/Geometry"), QRect(10, 10, 4000, 3000));
    }

    w = reopenWindow(folder.basePath());
    QVERIFY(w);
    list = recordList(*w);
    if (change == QLatin1String("geometry")) {
        QCOMPARE(w->geometry(), placed);
    } else if (change == QLatin1String("maximised")) {
        QTRY_VERIFY(w->isMaximized());
    } else if (change == QLatin1String("splitter")) {
        QCOMPARE(splitterOf(*w)->sizes(), splitterSizes);
    } else if (change == QLatin1String("columns")) {
        QCOMPARE((QList<int>{list->columnWidth(0), list->columnWidth(1)}), widths);
        // Pinning the exact widths catches a view that ignored setColumnWidth, even if its own
        // widths survived the restart.
        QCOMPARE(widths, (QList<int>{123, 77}));
    } else if (change == QLatin1String("order")) {
        QCOMPARE(w->order(), journal::Order::ByTitle);
        QCOMPARE(columnTexts(*w, 0),
                 (QStringList{QStringLiteral("Горы"), QStringLiteral("Лес"), QStringLiteral("Море"),
                              QStringLiteral("Полёт")}));
        QCOMPARE(list->header()->sortIndicatorSection(), 0);
    } else if (change == QLatin1String("focus")) {
        QCOMPARE(currentTitle(*w), QStringLiteral("Лес"));
        QCOMPARE(textPane(*w)->toPlainText(), QStringLiteral("Сон"));
    } else if (change == QLatin1String("focus deleted")) {
        // With the focused record gone, the focus falls back to row 0, the newest record.
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(currentTitle(*w), QStringLiteral("Горы"));
    } else if (change == QLatin1String("screen gone")) {
        QCOMPARE(w->size(), windowmemory::firstStartSize(available()));
        QVERIFY(available().contains(w->frameGeometry().center()));
    } else if (change == QLatin1String("screen smaller")) {
        QVERIFY(w->width() <= available().width());
        QVERIFY(w->height() <= available().height());
    }
}

// Both folders hold the same records. Row 1 (Море) is focused in the first and row 3 (Полёт) in
// the second. If the focus were stored once for all journals, reopening the first would show row
// 3.
void TestWindowLayout::eachJournalHasItsFocusedRecord()
{
    ProgramFolder first, second;
    writeDreams(first);
    writeDreams(second);
    auto w = openWindow(first);
    QVERIFY(w);
    clickRow(*w, 1);
    QVERIFY(w->close());
    w = reopenWindow(second.basePath());
    QVERIFY(w);
    clickRow(*w, 3);
    QVERIFY(w->close());

    w = reopenWindow(first.basePath());
    QVERIFY(w);
    QCOMPARE(recordList(*w)->currentIndex().row(), 1);
    w.reset();
    w = reopenWindow(second.basePath());
    QVERIFY(w);
    QCOMPARE(recordList(*w)->currentIndex().row(), 3);
}

void TestWindowLayout::largeFontKeepsDatesWhole()
{
    // The large font is in effect only while the window is built and is restored before any
    // QVERIFY. A failed check returns from the slot, so restoring later could leave the font set
    // for the tests that follow.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(15);
    QApplication::setFont(large);
    ProgramFolder folder;
    folder.writeRecord(QStringLiteral("45000.1"),
                       settingsFile(QStringLiteral("Полёт"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("13.12.2026 12:00:00")));
    auto w = openWindow(folder);
    QApplication::setFont(before);
    QVERIFY(w);
    QTreeView *list = recordList(*w);
    // Column 2 holds the date. The check uses row 0's cell as laid out, not only the column width.
    const QRect cell = list->visualRect(list->model()->index(0, 2));
    const int text = QFontMetrics(large).horizontalAdvance(QStringLiteral("13.12.2026 12:00:00"));
    // The cell must exceed the date's advance width in the large font by more than 6 pixels.
    QVERIFY2(cell.width() > text + 6, qPrintable(QStringLiteral("%1 for %2").arg(cell.width()).arg(text)));
    QVERIFY(list->columnWidth(2) > text + 6);
    // The date column must also end inside the viewport, so the date is not cut off at the right
    // edge.
    QVERIFY2(list->header()->sectionViewportPosition(2) + list->columnWidth(2) <= list->viewport()->width(),
             qPrintable(QStringLiteral("%1+%2 in %3, window %4").arg(list->header()->sectionViewportPosition(2)).arg(list->columnWidth(2)).arg(list->viewport()->width()).arg(w->width())));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestWindowLayout)
#include "window_layout.moc"
