#pragma once

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QCalendarWidget;
class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class MarkedCalendar;

// "Календарь": a month in which the days that have records are marked, with
// their count in the tooltip, two date fields for a range, and the awareness
// values to check. It tells what the user chose and shows what is chosen; it
// knows nothing of the list.
class CalendarPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarPanel(QWidget *parent = nullptr);

    // Records per day, by Julian day number.
    void setDayCounts(QHash<qint64, int> counts);
    // The values the records hold, and those checked among them.
    void setAwarenessValues(const QStringList &values, const QSet<QString> &checked);
    // The range the list shows, both null for none.
    void showRange(QDate from, QDate to);
    // Turns to the day's month and selects it, choosing nothing.
    void showDay(QDate day);
    // Where a day's cell is on screen, in the calendar view's viewport; empty
    // while it is not shown.
    QRect cellOf(QDate day) const;
    QWidget *calendarViewport() const;

signals:
    // Both days included.
    void rangeChosen(QDate from, QDate to);
    void datesCleared();
    void awarenessChosen(const QSet<QString> &values);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createTitle();
    void createCalendar();
    void createFields();
    void layOut();
    void connectParts();
    void showPage();
    void markPage();
    void rangeEdited();
    void awarenessEdited();
    QSet<QString> checkedAwareness() const;
    void followLocale();

    MarkedCalendar *calendar = nullptr;
    QToolButton *previousButton = nullptr;
    QToolButton *monthButton = nullptr;
    QToolButton *nextButton = nullptr;
    QPushButton *allDatesButton = nullptr;
    QDateEdit *fromEdit = nullptr;
    QDateEdit *toEdit = nullptr;
    QTreeWidget *awarenessTree = nullptr;
    QHash<qint64, int> counts;
    bool awarenessQueued = false;
    bool filling = false;
};
