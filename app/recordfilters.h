#pragma once

#include "recordfilter.h"

#include <QDate>
#include <QObject>

#include <functional>

class CalendarPanel;
class QAction;
class QDockWidget;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QWidget;
class RecordListView;
class RecordModel;

// The filters beside the search line: "Календарь" (a dock with the month,
// a range and the awareness values), "В этот день", the bar above the list
// that shows each active filter with a click to clear it, and the status
// panel that counts the records held back for an unreadable date. The list
// shows what the search finds and every filter passes.
class RecordFilters : public QObject
{
    Q_OBJECT

public:
    RecordFilters(QMainWindow *window, RecordModel *model, RecordListView *list);

    void addTo(QMenu *menu) const;
    // The bar of active filters, to stand above the list.
    QWidget *bar() const { return filterBar; }
    // "и 3 без даты", for the status bar; empty while there are none.
    QLabel *undatedPanel() const { return undatedLabel; }
    // While a text is edited the filters stay as they are.
    void setEditing(bool on);
    // Today's date, asked each time "В этот день" is chosen; tests set their own.
    void useClock(std::function<QDate()> today);

    const journal::RecordFilter &filter() const { return current; }
    void setFilter(journal::RecordFilter filter);
    void clear();
    // After the count panel has been written: the panel of undated records.
    void showCount();
    // The calendar's marks and awareness values counted anew from the rows
    // in memory.
    void refreshCalendar();

signals:
    // The list shows other rows.
    void rowsShown();
    // Another record is focused: the window shows its text.
    void shownRecordChanged();
    // "В этот день" lists the newest first.
    void newestFirstWanted();

private:
    // The calendar in its dock, with the commands that show it and filter by today.
    void createCalendarDock();
    // The bar under the search line, and the status bar's link to the undated.
    void createFilterBar();
    void apply();
    void showOnThisDay();
    void showBar();
    void tallyRows(int first, int last, void (journal::CalendarTally::*count)(const journal::RecordList &, int));
    void calendarDue(bool recount);
    void showTally();

    QMainWindow *window;
    RecordModel *model;
    RecordListView *list;
    journal::RecordFilter current;
    std::function<QDate()> today;

    QDockWidget *dock = nullptr;
    CalendarPanel *calendar = nullptr;
    QAction *calendarAction = nullptr;
    QAction *onThisDayAction = nullptr;
    QWidget *filterBar = nullptr;
    QHBoxLayout *barLayout = nullptr;
    QLabel *undatedLabel = nullptr;
    journal::CalendarTally tally;
    bool calendarQueued = false;
    bool recountDue = false;
    bool editing = false;
};
