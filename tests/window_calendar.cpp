// The calendar and the filters beside the search line, in the real window:
// which rows a filter leaves (alone, together, with a query, with dates that
// cannot be read), the count and the panel of undated records, the bar of
// active filters, the calendar driven by keys and clicks under the user's
// locale, and "В этот день" on a day given by the test.

#include "calendarpanel.h"
#include "journalwatcher.h"
#include "mainwindow.h"
#include "recordfilters.h"
#include "window_support.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDockWidget>
#include <QHelpEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>

using namespace windowtest;

// Registers the filter type, so it can be a column of test data and be fetched with QFETCH.
Q_DECLARE_METATYPE(journal::RecordFilter)

namespace {

// The leading number of each value groups it in the awareness tree: these three values give its
// three top-level items.
const QString kOrdinary = QStringLiteral("1 - Обычный сон");
const QString kVivid = QStringLiteral("2 - Яркий сон");
const QString kLucid = QStringLiteral("4 - Осознанный сон");

// Listed in stamp order, so that the two undated records keep it.
void writeJournal(const ProgramFolder &folder)
{
    // Writes one record under the stamp "45000.n", with its settings and its text as UTF-8. The
    // text is empty unless one is given.
    const auto record = [&](int n, const char16_t *title, const QString &awareness, const char16_t *date,
                            const char16_t *text = u"") {
        folder.writeRecord(QStringLiteral("45000.%1").arg(n),
                           settingsFile(QString::fromUtf16(title), awareness, QString::fromUtf16(date)),
                           QString::fromUtf16(text).toUtf8());
    };
    // Seven records have dates that can be read, including a leap day and two on 2024-01-01.
    // "вчера" cannot be read as a date, and the last record has none, so those two are the undated
    // ones.
    record(1, u"Канун", kOrdinary, u"2023-12-30");
    record(2, u"Полночь", kVivid, u"2023-12-31 23:00");
    record(3, u"Новый год", kLucid, u"2024-01-01", u"шли на море");
    record(4, u"Салют", kOrdinary, u"2024-01-01 10:00");
    record(5, u"Январь", kOrdinary, u"2024-01-15 10:30", u"снова море");
    record(6, u"Високосный", kLucid, u"2024-02-29");
    record(7, u"Февраль", kVivid, u"2023-02-28");
    record(8, u"Вчерашний", kLucid, u"вчера", u"море во сне");
    record(9, u"Без даты", kOrdinary, u"");
}

// Newest first. A date with no time sorts below a later time on the same day, as Новый год does
// under Салют at 10:00. The two undated records come last, in stamp order.
const QStringList kAllByDate{
    QStringLiteral("Високосный"), QStringLiteral("Январь"), QStringLiteral("Салют"),
    QStringLiteral("Новый год"),  QStringLiteral("Полночь"), QStringLiteral("Канун"),
    QStringLiteral("Февраль"),    QStringLiteral("Вчерашний"), QStringLiteral("Без даты")};

RecordFilters *filtersOf(const MainWindow &window)
{
    return partNamed<RecordFilters>(window, "recordFilters");
}

CalendarPanel *calendarPanel(const MainWindow &window)
{
    return partNamed<CalendarPanel>(window, "calendarPanel");
}

QCalendarWidget *calendar(const MainWindow &window)
{
    return partNamed<QCalendarWidget>(window, "calendar");
}

// What the panel of undated records says, empty while it is hidden.
QString undatedText(const MainWindow &window)
{
    const QLabel *label = partNamed<QLabel>(window, "undatedLabel");
    // The label holds a link as HTML, so its text is compared as plain text. A hidden panel counts
    // as empty.
    return label->isVisible() ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : QString();
}

bool searching(const MainWindow &window)
{
    // A search still running shows in the character count's panel as a text starting with
    // "Поиск…".
    return characterCountLabel(window)->text().startsWith(QStringLiteral("Поиск…"));
}

// A default QDate is left as it comes. The rows built with no dates expect undated records in the
// list and no undated panel.
journal::RecordFilter filterOf(QDate from, QDate to, QStringList awareness = {}, bool undatedShown = false)
{
    journal::RecordFilter filter;
    filter.from = from;
    filter.to = to;
    // Duplicate values collapse in the set.
    filter.awareness = QSet<QString>(awareness.begin(), awareness.end());
    filter.undatedShown = undatedShown;
    return filter;
}

QDate day(int y, int m, int d)
{
    return QDate(y, m, d);
}

// Asks for the tooltip over a day, as the mouse resting there does; false
// when the day is not on the page.
bool hoverDay(const MainWindow &window, QDate date)
{
    CalendarPanel *panel = calendarPanel(window);
    // An empty rect means the day is not on the page shown, so no event is sent.
    const QRect cell = panel->cellOf(date);
    if (cell.isEmpty())
        return false;
    QWidget *viewport = panel->calendarViewport();
    // The help event goes to the calendar's viewport, with the cell's centre in its coordinates,
    // as a resting mouse would send it.
    QHelpEvent help(QEvent::ToolTip, cell.center(), viewport->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(viewport, &help);
    return true;
}

// The tooltip over a day with records, empty over one without.
QString dayTip(const MainWindow &window, QDate date)
{
    // Only days drawn bold have records. Any other day gives an empty tip without being hovered,
    // so a tip left over from another day is never read as its own.
    if (!calendar(window)->dateTextFormat(date).font().bold() || !hoverDay(window, date))
        return {};
    // The tip's text counts only while the tip is showing.
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// What another program does to the journal, as the window's watch sees it.
void lookAgain(const MainWindow &window)
{
    auto *watch = window.findChild<JournalWatcher *>();
    QVERIFY(watch);
    // The window's own watch is made to look now, so files the test writes reach the window as an
    // outside change.
    watch->lookAndWait();
}

} // namespace

class TestWindowCalendar : public WindowTest
{
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void undatedAreShownOnAClick();
    void eachActiveFilterClearsAlone();
    void calendarByKeyboard();
    void dayClickAndMonthTitle();
    void awarenessNarrowsTheDay();
    void marksFollowOutsideChanges();
    void onThisDay_data();
    void onThisDay();
    void shownOrHiddenIsRemembered();
    void datePickerWritesTheShortForm();

private:
    void setUp() override;
    void tearDown() override;

    // A fresh folder and window are made for every test in setUp.
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
};

void TestWindowCalendar::setUp()
{
    // What the program remembers goes to a folder of the test's own.
    static QTemporaryDir config;
    // The configuration folder is static, so one folder serves the whole run. Clearing the
    // settings there makes each test start from nothing remembered.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvanta"), QStringLiteral("Morvanta"))
        .clear();
    folder = std::make_unique<ProgramFolder>();
    QVERIFY(folder->isValid());
    writeJournal(*folder);
    window = openWindow(*folder);
    QVERIFY(window);
    // Each test starts from the full list in date order.
    QCOMPARE(columnTexts(*window, 0), kAllByDate);
}

void TestWindowCalendar::tearDown()
{
    // The window is destroyed before its folder.
    window.reset();
    folder.reset();
    // Anything the watcher still holds fails the test, with its summaries joined one per line as
    // the message.
    QVERIFY2(watcher->seen().isEmpty(), qPrintable(watcher->summaries().join(u'\n')));
}

void TestWindowCalendar::filters_data()
{
    QTest::addColumn<journal::RecordFilter>("filter");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("undated");
    const QString none;
    // The texts of the undated panel. It counts the undated records that the date range hides.
    const QString twoUndated = QStringLiteral("и 2 без даты");
    const QString oneUndated = QStringLiteral("и 1 без даты");
    const auto titles = [](std::initializer_list<const char16_t *> list) {
        QStringList result;
        for (const char16_t *t : list)
            result.append(QString::fromUtf16(t));
        return result;
    };
    // Both records of 2024-01-01 are shown, with Салют at 10:00 above the one with no time.
    QTest::newRow("day") << filterOf(day(2024, 1, 1), day(2024, 1, 1)) << none
                         << titles({u"Салют", u"Новый год"}) << twoUndated;
    QTest::newRow("month") << filterOf(day(2024, 1, 1), day(2024, 1, 31)) << none
                           << titles({u"Январь", u"Салют", u"Новый год"}) << twoUndated;
    // A range ending on a date with no time takes that whole day, and starting on the 31st it
    // keeps Полночь at 23:00.
    QTest::newRow("range across a year end")
        << filterOf(day(2023, 12, 31), day(2024, 1, 1)) << none << titles({u"Салют", u"Новый год", u"Полночь"})
        << twoUndated;
    QTest::newRow("range without a record") << filterOf(day(2022, 1, 1), day(2022, 12, 31)) << none << QStringList()
                                            << twoUndated;
    // With no dates, the undated records are filtered like the rest: Вчерашний is lucid, so it is
    // listed and no panel shows.
    QTest::newRow("one awareness value") << filterOf({}, {}, {kLucid}) << none
                                         << titles({u"Високосный", u"Новый год", u"Вчерашний"}) << none;
    QTest::newRow("two awareness values")
        << filterOf({}, {}, {kOrdinary, kVivid}) << none
        << titles({u"Январь", u"Салют", u"Полночь", u"Канун", u"Февраль", u"Без даты"}) << none;
    // Of the two undated records, only Вчерашний is lucid, so the panel counts one.
    QTest::newRow("awareness and month") << filterOf(day(2024, 1, 1), day(2024, 1, 31), {kLucid}) << none
                                         << titles({u"Новый год"}) << oneUndated;
    // "море" is in the texts of Новый год, Январь and Вчерашний. The range keeps the first two,
    // and Вчерашний is counted in the panel.
    QTest::newRow("query and range") << filterOf(day(2023, 12, 1), day(2024, 12, 31)) << QStringLiteral("море")
                                     << titles({u"Январь", u"Новый год"}) << oneUndated;
    // Вчерашний has the sea but is lucid, so the undated panel stays empty.
    QTest::newRow("query and awareness") << filterOf({}, {}, {kOrdinary}) << QStringLiteral("море")
                                         << titles({u"Январь"}) << none;
    // The query finds Салют by its title, which has no text, in lower case.
    QTest::newRow("query, awareness and day")
        << filterOf(day(2024, 1, 1), day(2024, 1, 1), {kOrdinary}) << QStringLiteral("салют") << titles({u"Салют"})
        << none;
    // With undated records shown, both follow the dated ones and the panel is empty.
    QTest::newRow("undated shown") << filterOf(day(2024, 1, 1), day(2024, 1, 31), {}, true) << none
                                   << titles({u"Январь", u"Салют", u"Новый год", u"Вчерашний", u"Без даты"}) << none;
}

void TestWindowCalendar::filters()
{
    QFETCH(journal::RecordFilter, filter);
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    QFETCH(QString, undated);

    if (!query.isEmpty()) {
        // The query is typed before the filter is set, so both narrow the list together.
        pressKey(Qt::Key_F, Qt::ControlModifier);
        typeText(query);
    }
    filtersOf(*window)->setFilter(filter);
    // The texts are read on their own time; the list grows as they are.
    QTRY_COMPARE(columnTexts(*window, 0), titles);
    QTRY_VERIFY(!searching(*window));
    QCOMPARE(columnTexts(*window, 0), titles);
    // For example, two titles give "Найдено: 2 из 9".
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: %1 из 9").arg(titles.size()));
    QCOMPARE(undatedText(*window), undated);
    QVERIFY(partNamed<QWidget>(*window, "filterBar")->isVisible());
    // The current record stays one of those shown.
    if (!titles.isEmpty())
        QVERIFY(titles.contains(currentTitle(*window)));

    // Cleared, the list shows what the query alone finds, in the same order.
    filtersOf(*window)->clear();
    QTRY_VERIFY(!searching(*window));
    QVERIFY(!partNamed<QWidget>(*window, "filterBar")->isVisible());
    QCOMPARE(undatedText(*window), QString());
    // With a query the cleared list is the query's own result, so only the unfiltered case is
    // compared with the full list.
    if (query.isEmpty()) {
        QCOMPARE(columnTexts(*window, 0), kAllByDate);
        QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Всего записей: 9"));
    }
}

void TestWindowCalendar::undatedAreShownOnAClick()
{
    // February 2024 holds only Високосный, and both undated records are hidden.
    filtersOf(*window)->setFilter(filterOf(day(2024, 2, 1), day(2024, 2, 29)));
    QCOMPARE(columnTexts(*window, 0), QStringList{QStringLiteral("Високосный")});
    QCOMPARE(undatedText(*window), QStringLiteral("и 2 без даты"));
    QLabel *label = partNamed<QLabel>(*window, "undatedLabel");
    // The link is the whole text of the panel.
    QTest::mouseClick(label, Qt::LeftButton, {}, label->contentsRect().center());
    // The undated records join after the dated one, making three of nine.
    QTRY_COMPARE(columnTexts(*window, 0),
                 (QStringList{QStringLiteral("Високосный"), QStringLiteral("Вчерашний"), QStringLiteral("Без даты")}));
    QCOMPARE(undatedText(*window), QString());
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: 3 из 9"));
}

void TestWindowCalendar::eachActiveFilterClearsAlone()
{
    // January and ordinary leave two records. Новый год is lucid.
    filtersOf(*window)->setFilter(filterOf(day(2024, 1, 1), day(2024, 1, 31), {kOrdinary}));
    QCOMPARE(columnTexts(*window, 0), (QStringList{QStringLiteral("Январь"), QStringLiteral("Салют")}));
    auto *dates = partNamed<QToolButton>(*window, "datesChip");
    QVERIFY(dates->text().startsWith(QStringLiteral("Месяц: ")));
    auto *awareness = partNamed<QToolButton>(*window, "awarenessChip");
    // The chip's text ends with two spaces and ✕. Its tooltip starts with the same words and goes
    // on after a line break.
    QCOMPARE(awareness->text(), QStringLiteral("Осознание: 1 - Обычный сон  ✕"));
    QVERIFY(awareness->toolTip().startsWith(QStringLiteral("Осознание: 1 - Обычный сон\n")));
    QTest::mouseClick(awareness, Qt::LeftButton);
    // Only the awareness filter goes: January's lucid Новый год comes back, and its chip is
    // removed.
    QTRY_COMPARE(columnTexts(*window, 0),
                 (QStringList{QStringLiteral("Январь"), QStringLiteral("Салют"), QStringLiteral("Новый год")}));
    QVERIFY(!window->findChild<QToolButton *>(QStringLiteral("awarenessChip")));
    // The dates chip is looked up again.
    QTest::mouseClick(partNamed<QToolButton>(*window, "datesChip"), Qt::LeftButton);
    QTRY_COMPARE(columnTexts(*window, 0), kAllByDate);
    QTRY_VERIFY(!partNamed<QWidget>(*window, "filterBar")->isVisible());
}

void TestWindowCalendar::calendarByKeyboard()
{
    // The week and the month names as the user's locale has them.
    struct Expected
    {
        Qt::DayOfWeek firstDay;
        QString december;
        QString january;
    };
    // The regional settings, whatever the language of the texts.
    const QString locale = qEnvironmentVariable("LC_ALL").section(u'.', 0, 0);
    Expected expected;
    if (locale == u"ru_RU")
        expected = {Qt::Monday, QStringLiteral("декабрь 2023"), QStringLiteral("январь 2024")};
    else if (locale == u"en_US")
        expected = {Qt::Sunday, QStringLiteral("December 2023"), QStringLiteral("January 2024")};
    else if (locale == u"C" || locale.isEmpty())
        expected = {Qt::Monday, QStringLiteral("December 2023"), QStringLiteral("January 2024")};
    else
        QSKIP("no expectations for this locale");

    // The calendar opens at the focused record's month, with the keys.
    clickRow(*window, kAllByDate.indexOf(QStringLiteral("Новый год")));
    // Ctrl+L opens the calendar's dock and puts the focus in the calendar.
    pressKey(Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(partNamed<QDockWidget>(*window, "calendarDock")->isVisible());
    QCalendarWidget *cal = calendar(*window);
    QTRY_VERIFY(cal->hasFocus() || cal->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(cal->firstDayOfWeek(), expected.firstDay);
    QCOMPARE(partNamed<QToolButton>(*window, "monthButton")->text(), expected.january);
    // The calendar opens at the clicked record's day.
    QCOMPARE(cal->selectedDate(), day(2024, 1, 1));
    // The marks and their counts.
    QTRY_VERIFY(hoverDay(*window, day(2024, 1, 1)));
    QVERIFY(QToolTip::isVisible());
    // Two records fall on 2024-01-01.
    QCOMPARE(QToolTip::text(), QStringLiteral("Записей: 2"));
    // A day without records has none.
    QVERIFY(hoverDay(*window, day(2024, 1, 2)));
    QTRY_VERIFY(!QToolTip::isVisible());
    // The 15th holds Январь and is bold. The 16th holds nothing.
    QVERIFY(cal->dateTextFormat(day(2024, 1, 15)).fontWeight() == QFont::Bold);
    QVERIFY(cal->dateTextFormat(day(2024, 1, 16)).fontWeight() != QFont::Bold);

    // The arrows move the day, over the month's end too, without choosing it.
    pressKey(Qt::Key_Left);
    QCOMPARE(cal->selectedDate(), day(2023, 12, 31));
    QCOMPARE(partNamed<QToolButton>(*window, "monthButton")->text(), expected.december);
    QCOMPARE(columnTexts(*window, 0), kAllByDate);
    // Enter shows the day.
    pressKey(Qt::Key_Return);
    // Return chooses 2023-12-31, which holds Полночь alone.
    QTRY_COMPARE(columnTexts(*window, 0), QStringList{QStringLiteral("Полночь")});
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: 1 из 9"));
    pressKey(Qt::Key_Right);
    // Right goes back to 2024-01-01, and the keypad's Enter chooses it as Return does.
    pressKey(Qt::Key_Enter);
    QTRY_COMPARE(columnTexts(*window, 0), (QStringList{QStringLiteral("Салют"), QStringLiteral("Новый год")}));
    // "Все даты" is the next stop of Tab.
    pressKey(Qt::Key_Tab);
    QPushButton *all = partNamed<QPushButton>(*window, "allDatesButton");
    QTRY_VERIFY(all->hasFocus());
    QCOMPARE(all->text(), QStringLiteral("Все даты"));
    // Space presses the focused button and brings every date back.
    pressKey(Qt::Key_Space);
    QTRY_COMPARE(columnTexts(*window, 0), kAllByDate);
}

void TestWindowCalendar::dayClickAndMonthTitle()
{
    clickRow(*window, kAllByDate.indexOf(QStringLiteral("Январь")));
    pressKey(Qt::Key_L, Qt::ControlModifier);
    // Retried until the 15th is on the page, so the click has a cell to hit.
    QTRY_VERIFY(!calendarPanel(*window)->cellOf(day(2024, 1, 15)).isEmpty());
    QTest::mouseClick(calendarPanel(*window)->calendarViewport(), Qt::LeftButton, {},
                      calendarPanel(*window)->cellOf(day(2024, 1, 15)).center());
    QTRY_COMPARE(columnTexts(*window, 0), QStringList{QStringLiteral("Январь")});
    // One clicked day sets both date fields to that day.
    QCOMPARE(partNamed<QDateEdit>(*window, "fromDateEdit")->date(), day(2024, 1, 15));
    QCOMPARE(partNamed<QDateEdit>(*window, "toDateEdit")->date(), day(2024, 1, 15));
    // A click on the month's title widens the range to the whole month, so the end field becomes
    // the 31st.
    QTest::mouseClick(partNamed<QToolButton>(*window, "monthButton"), Qt::LeftButton);
    QTRY_COMPARE(columnTexts(*window, 0),
                 (QStringList{QStringLiteral("Январь"), QStringLiteral("Салют"), QStringLiteral("Новый год")}));
    QCOMPARE(partNamed<QDateEdit>(*window, "toDateEdit")->date(), day(2024, 1, 31));
    // The next month's arrow turns the page; its title shows that month.
    QTest::mouseClick(partNamed<QToolButton>(*window, "nextMonthButton"), Qt::LeftButton);
    // After the arrow, the title is February 2024, whose only record is Високосный.
    QTest::mouseClick(partNamed<QToolButton>(*window, "monthButton"), Qt::LeftButton);
    QTRY_COMPARE(columnTexts(*window, 0), QStringList{QStringLiteral("Високосный")});
    // A range typed in the date fields, over the year's end.
    QDateEdit *from = partNamed<QDateEdit>(*window, "fromDateEdit");
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());
    // The start moves to 2023-12-30 and the end stays at 2024-02-29, which takes in six records.
    from->setDate(day(2023, 12, 30));
    QTRY_COMPARE(columnTexts(*window, 0),
                 (QStringList{QStringLiteral("Високосный"), QStringLiteral("Январь"), QStringLiteral("Салют"),
                              QStringLiteral("Новый год"), QStringLiteral("Полночь"), QStringLiteral("Канун")}));
    QTest::mouseClick(partNamed<QPushButton>(*window, "allDatesButton"), Qt::LeftButton);
    QTRY_COMPARE(columnTexts(*window, 0), kAllByDate);
}

void TestWindowCalendar::awarenessNarrowsTheDay()
{
    clickRow(*window, kAllByDate.indexOf(QStringLiteral("Салют")));
    pressKey(Qt::Key_L, Qt::ControlModifier);
    // Return chooses the day the calendar opened at, that of Салют, 2024-01-01.
    pressKey(Qt::Key_Return);
    QTRY_COMPARE(columnTexts(*window, 0), (QStringList{QStringLiteral("Салют"), QStringLiteral("Новый год")}));
    // The values are grouped by their leading number; Space checks one.
    auto *tree = partNamed<QTreeWidget>(*window, "awarenessTree");
    // The values 1, 2 and 4 give three groups, and the lucid one is third.
    QTRY_COMPARE(tree->topLevelItemCount(), 3);
    QTreeWidgetItem *lucid = tree->topLevelItem(2);
    QCOMPARE(lucid->text(0), kLucid);
    tree->setFocus();
    tree->setCurrentItem(lucid);
    QTRY_VERIFY(tree->hasFocus());
    // Checking lucid leaves Новый год, and the second Space unchecks it again.
    pressKey(Qt::Key_Space);
    QTRY_COMPARE(columnTexts(*window, 0), QStringList{QStringLiteral("Новый год")});
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: 1 из 9"));
    QTRY_VERIFY(partNamed<QToolButton>(*window, "awarenessChip")->isVisible());
    pressKey(Qt::Key_Space);
    QTRY_COMPARE(columnTexts(*window, 0), (QStringList{QStringLiteral("Салют"), QStringLiteral("Новый год")}));
}

void TestWindowCalendar::marksFollowOutsideChanges()
{
    clickRow(*window, kAllByDate.indexOf(QStringLiteral("Январь")));
    pressKey(Qt::Key_L, Qt::ControlModifier);
    // Retried while the marks are still being counted.
    QTRY_COMPARE(dayTip(*window, day(2024, 1, 15)), QStringLiteral("Записей: 1"));
    auto *tree = partNamed<QTreeWidget>(*window, "awarenessTree");
    QTRY_COMPARE(tree->topLevelItemCount(), 3);

    // A record comes on the marked day, with a value no other holds.
    folder->writeRecord(QStringLiteral("45000.10"),
                        settingsFile(QStringLiteral("Пришедший"), QStringLiteral("5 - Вещий сон"),
                                     QStringLiteral("2024-01-15 21:00")));
    lookAgain(*window);
    QTRY_VERIFY(columnTexts(*window, 0).contains(QStringLiteral("Пришедший")));
    QTRY_COMPARE(dayTip(*window, day(2024, 1, 15)), QStringLiteral("Записей: 2"));
    QTRY_COMPARE(tree->topLevelItemCount(), 4);

    // Another moves to the next day: it leaves its old day's count.
    folder->writeRecord(QStringLiteral("45000.5"),
                        settingsFile(QStringLiteral("Январь"), kOrdinary, QStringLiteral("2024-01-16 10:30")),
                        QByteArray("снова море"));
    lookAgain(*window);
    QTRY_COMPARE(dayTip(*window, day(2024, 1, 16)), QStringLiteral("Записей: 1"));
    QTRY_COMPARE(dayTip(*window, day(2024, 1, 15)), QStringLiteral("Записей: 1"));

    // The record that came goes again, and its value with it.
    QVERIFY(QFile::remove(folder->dataPath() + QStringLiteral("45000.10.ini")));
    QVERIFY(QFile::remove(folder->dataPath() + QStringLiteral("45000.10.txt")));
    lookAgain(*window);
    QTRY_VERIFY(!columnTexts(*window, 0).contains(QStringLiteral("Пришедший")));
    // The 15th is left with no record, so it is no longer bold and has no tip.
    QTRY_COMPARE(dayTip(*window, day(2024, 1, 15)), QString());
    QTRY_COMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(dayTip(*window, day(2024, 1, 16)), QStringLiteral("Записей: 1"));
    QCOMPARE(dayTip(*window, day(2024, 1, 1)), QStringLiteral("Записей: 2"));
}

void TestWindowCalendar::onThisDay_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("titles");
    // A year without a 29th February shows it on the 28th, newest first.
    QTest::newRow("28 February of a common year")
        << day(2025, 2, 28) << QStringList{QStringLiteral("Високосный"), QStringLiteral("Февраль")};
    // In a leap year the 29th shows only its own record, not the 28th's.
    QTest::newRow("29 February") << day(2028, 2, 29) << QStringList{QStringLiteral("Високосный")};
    // The year of the record itself is not an earlier one.
    QTest::newRow("28 February of the record's year") << day(2023, 2, 28) << QStringList();
    QTest::newRow("no match") << day(2025, 7, 4) << QStringList();
    // Полночь, dated 2023-12-31, matches the 31st of December of a later year.
    QTest::newRow("over the year's end") << day(2024, 12, 31) << QStringList{QStringLiteral("Полночь")};
}

void TestWindowCalendar::onThisDay()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, titles);

    // The filters read "today" from this clock, so each row picks its own day.
    filtersOf(*window)->useClock([today] { return today; });
    // Set by title first, so switching the order back to by date is seen.
    window->setOrder(journal::Order::ByTitle);
    QAction *action = actionNamed(*window, "onThisDayAction");
    QCOMPARE(action->text(), QStringLiteral("В этот день"));
    QVERIFY(clickMenuItem(*window, action));
    QTRY_COMPARE(columnTexts(*window, 0), titles);
    QCOMPARE(window->order(), journal::Order::ByDate);
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: %1 из 9").arg(titles.size()));
    // Both undated records are outside any day.
    QCOMPARE(undatedText(*window), QStringLiteral("и 2 без даты"));
    QToolButton *chip = partNamed<QToolButton>(*window, "onThisDayChip");
    QCOMPARE(chip->text(), QStringLiteral("В этот день  ✕"));
    QTest::mouseClick(chip, Qt::LeftButton);
    QTRY_COMPARE(columnTexts(*window, 0), kAllByDate);
}

void TestWindowCalendar::shownOrHiddenIsRemembered()
{
    QAction *action = actionNamed(*window, "calendarAction");
    QCOMPARE(action->text(), QStringLiteral("Календарь"));
    QVERIFY(menuNamed(*window, "journalMenu")->actions().contains(action));
    QVERIFY(!partNamed<QDockWidget>(*window, "calendarDock")->isVisible());
    QVERIFY(clickMenuItem(*window, action));
    QTRY_VERIFY(partNamed<QDockWidget>(*window, "calendarDock")->isVisible());
    QCOMPARE(partNamed<QDockWidget>(*window, "calendarDock")->windowTitle(), QStringLiteral("Календарь"));
    // The window is closed and opened again on the same folder. The dock comes back as it was
    // left, after setUp cleared the remembered state.
    window.reset();
    window = openWindow(*folder);
    QVERIFY(window);
    QVERIFY(partNamed<QDockWidget>(*window, "calendarDock")->isVisible());
    pressKey(Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(!partNamed<QDockWidget>(*window, "calendarDock")->isVisible());
    window.reset();
    window = openWindow(*folder);
    QVERIFY(window);
    QVERIFY(!partNamed<QDockWidget>(*window, "calendarDock")->isVisible());
}

void TestWindowCalendar::datePickerWritesTheShortForm()
{
    // A new record's date as the user's settings write it.
    const QString locale = qEnvironmentVariable("LC_ALL").section(u'.', 0, 0);
    QString expected;
    if (locale == u"ru_RU")
        expected = QStringLiteral("16.01.2024 10:30:00");
    else if (locale == u"en_US")
        expected = QStringLiteral("1/16/2024 10:30:00 AM");
    else if (locale == u"C" || locale.isEmpty())
        expected = QStringLiteral("2024-01-16 10:30:00");
    else
        QSKIP("no expectations for this locale");

    clickRow(*window, kAllByDate.indexOf(QStringLiteral("Январь")));
    // Tabs from where the record's dialog starts, through its stops, to the date field.
    const auto toDateField = [] {
        pressKey(Qt::Key_Tab); // the awareness list
        pressKey(Qt::Key_Tab); // the link to the list file
        pressKey(Qt::Key_Tab); // OK
        pressKey(Qt::Key_Tab); // Cancel
        pressKey(Qt::Key_Tab); // the date
    };
    QString picked;
    bool popupOpened = false;
    // The answer is set before F4 opens the dialog. What it sees is kept in locals that are
    // checked afterwards.
    watcher->answer([&](QWidget *) {
        toDateField();
        // The picker opens at the field's day and time; a day on, Enter.
        pressKey(Qt::Key_Down, Qt::AltModifier);
        popupOpened = QApplication::activePopupWidget() != nullptr;
        // One day on: from 2024-01-15 10:30 to the 16th, with the time kept.
        pressKey(Qt::Key_Right);
        pressKey(Qt::Key_Return);
        // The field is read after the picker closes and before the second Return accepts the
        // dialog.
        picked = partNamed<QLineEdit>(*QApplication::activeModalWidget(), "dateEdit")->text();
        pressKey(Qt::Key_Return);
    });
    pressKey(Qt::Key_F4);
    QVERIFY(popupOpened);
    QCOMPARE(picked, expected);
    // The record's settings file holds the date as shown, followed by CRLF.
    QVERIFY(folder->readFile(QStringLiteral("Data/45000.5.ini"))->contains("Date=" + expected.toUtf8() + "\r\n"));
    QVERIFY(columnTexts(*window, 2).contains(expected));

    // Typed, the date is stored as typed, whether it can be read or not.
    QVERIFY(reactivate(*window));
    clickRow(*window, kAllByDate.indexOf(QStringLiteral("Январь")));
    watcher->answer([&](QWidget *) {
        toDateField();
        // Ctrl+A selects the whole date, and the text typed after it ends with Enter, which
        // accepts.
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("прошлой ночью\n"));
    });
    pressKey(Qt::Key_F4);
    // Retried until the file is written. A date that cannot be read is kept as typed.
    QTRY_VERIFY(folder->readFile(QStringLiteral("Data/45000.5.ini"))->contains("Date=" + QStringLiteral("прошлой ночью").toUtf8() + "\r\n"));
    // Waits until the second answer has run before the watcher's record is dropped.
    QTRY_VERIFY(watcher->allAnswered());
    watcher->forget();
}

QTEST_MAIN(TestWindowCalendar)
#include "window_calendar.moc"
