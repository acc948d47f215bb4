/*
 * Builds a side panel around a calendar whose own navigation bar is hidden and replaced by two
 * arrows and a clickable month title, with two date fields, an "All dates" button and a checkable
 * tree of awareness values. Days with records are drawn bold on the visible page, and the tooltip
 * gives their count. The calendar subclass records the rect of each painted cell so that a point
 * can be mapped to a day and back; showPage clears those rects whenever the page turns. User
 * actions come out as rangeChosen, datesCleared or awarenessChosen, while the public setters push
 * state back in with signals blocked so that nothing echoes.
 */
#include "calendarpanel.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

// The calendar notes where it painted each day, which is where a tooltip or
// a test finds the day under a point.
class MarkedCalendar : public QCalendarWidget
{
public:
    using QCalendarWidget::QCalendarWidget;

    // Searches linearly through the rects recorded while painting; returns an invalid QDate for a
    // point outside every painted cell, such as before the first paint.
    QDate dayAt(QPoint at) const
    {
        for (const auto &[rect, day] : cells) {
            if (rect.contains(at))
                return day;
        }
        return {};
    }
    // This is the reverse of dayAt; it returns an empty QRect when the day has not been painted
    // since the last forgetCells.
    QRect cellOf(QDate day) const
    {
        for (const auto &[rect, date] : cells) {
            if (date == day)
                return rect;
        }
        return {};
    }
    // Called on a page turn so that dates from the previous month stop answering until the cells
    // are repainted.
    void forgetCells() { cells.clear(); }

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        // Entries are keyed by rect, so repainting a cell for another month overwrites its date
        // and the vector holds one entry per cell position.
        auto known = std::find_if(cells.begin(), cells.end(), [&](const auto &cell) { return cell.first == rect; });
        if (known == cells.end())
            cells.emplace_back(rect, date);
        else
            known->second = date;
        QCalendarWidget::paintCell(painter, rect, date);
    }

private:
    // Declared mutable because paintCell is const.
    mutable std::vector<std::pair<QRect, QDate>> cells;
};

namespace {

// The group of an awareness value: its leading number, so that "1 - …" and
// "1a - …" go together and "10 - …" does not join them; values without one
// go together last.
QString groupOf(const QString &value)
{
    // Counts the leading digits, for example "12b - x" gives "12" and "abc" gives "", which is the
    // group shown as "Other".
    qsizetype n = 0;
    while (n < value.size() && value.at(n).isDigit())
        ++n;
    return value.left(n);
}

} // namespace

// followLocale runs last because it calls showPage, which needs the calendar and the month button
// already made; setTabOrder needs both of its widgets to exist.
CalendarPanel::CalendarPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarPanel"));
    createTitle();
    createCalendar();
    createFields();
    layOut();
    connectParts();
    setTabOrder(calendar, allDatesButton);
    setFocusProxy(calendar);
    followLocale();
}

// The month's title between its arrows: a click on it shows the month.
void CalendarPanel::createTitle()
{
    previousButton = new QToolButton;
    previousButton->setObjectName(QStringLiteral("previousMonthButton"));
    previousButton->setArrowType(Qt::LeftArrow);
    previousButton->setAutoRaise(true);
    previousButton->setAccessibleName(tr("Previous month"));
    // Without focus the arrows never take the keyboard away from the calendar.
    previousButton->setFocusPolicy(Qt::NoFocus);
    nextButton = new QToolButton;
    nextButton->setObjectName(QStringLiteral("nextMonthButton"));
    nextButton->setArrowType(Qt::RightArrow);
    nextButton->setAutoRaise(true);
    nextButton->setAccessibleName(tr("Next month"));
    nextButton->setFocusPolicy(Qt::NoFocus);
    monthButton = new QToolButton;
    monthButton->setObjectName(QStringLiteral("monthButton"));
    monthButton->setAutoRaise(true);
    monthButton->setToolTip(tr("Show the records of this month"));
    monthButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont titleFont = monthButton->font();
    titleFont.setBold(true);
    monthButton->setFont(titleFont);
}

void CalendarPanel::createCalendar()
{
    calendar = new MarkedCalendar;
    calendar->setObjectName(QStringLiteral("calendar"));
    // The title above is ours: a click on it shows the month.
    calendar->setNavigationBarVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    // Day tooltips arrive at the calendar's internal table view's viewport, so the filter goes
    // there; if no table view is found, no record tooltips appear.
    if (auto *view = calendar->findChild<QTableView *>())
        view->viewport()->installEventFilter(this);
}

// "Все даты", the range's two dates and the awareness values.
void CalendarPanel::createFields()
{
    allDatesButton = new QPushButton(tr("All dates"));
    allDatesButton->setObjectName(QStringLiteral("allDatesButton"));

    fromEdit = new QDateEdit;
    fromEdit->setObjectName(QStringLiteral("fromDateEdit"));
    toEdit = new QDateEdit;
    toEdit->setObjectName(QStringLiteral("toDateEdit"));
    for (QDateEdit *edit : {fromEdit, toEdit}) {
        edit->setCalendarPopup(true);
        // The date is set before the connect, so this initial date emits no rangeChosen.
        edit->setDate(QDate::currentDate());
        connect(edit, &QDateEdit::dateChanged, this, &CalendarPanel::rangeEdited);
    }

    awarenessTree = new QTreeWidget;
    awarenessTree->setObjectName(QStringLiteral("awarenessTree"));
    awarenessTree->setHeaderHidden(true);
    awarenessTree->setAccessibleName(tr("Awareness"));
    awarenessTree->setRootIsDecorated(true);
    // A tristate group fires itemChanged once for each child it changes; awarenessEdited folds
    // these into a single emit.
    connect(awarenessTree, &QTreeWidget::itemChanged, this, &CalendarPanel::awarenessEdited);
}

void CalendarPanel::layOut()
{
    auto *title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 0);
    title->addWidget(previousButton);
    title->addWidget(monthButton, 1);
    title->addWidget(nextButton);

    auto *range = new QFormLayout;
    range->addRow(tr("From:"), fromEdit);
    range->addRow(tr("To:"), toEdit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addWidget(calendar);
    layout->addWidget(allDatesButton);
    layout->addLayout(range);
    auto *awarenessLabel = new QLabel(tr("Awareness:"));
    awarenessLabel->setBuddy(awarenessTree);
    layout->addWidget(awarenessLabel);
    layout->addWidget(awarenessTree, 1);
}

void CalendarPanel::connectParts()
{
    connect(previousButton, &QToolButton::clicked, calendar, &QCalendarWidget::showPreviousMonth);
    connect(nextButton, &QToolButton::clicked, calendar, &QCalendarWidget::showNextMonth);
    connect(calendar, &QCalendarWidget::currentPageChanged, this, &CalendarPanel::showPage);
    // A click or Enter shows the day; the arrows alone only move to it.
    connect(calendar, &QCalendarWidget::clicked, this, [this](QDate day) { emit rangeChosen(day, day); });
    connect(calendar, &QCalendarWidget::activated, this, [this](QDate day) { emit rangeChosen(day, day); });
    connect(monthButton, &QToolButton::clicked, this, [this] {
        // For April 2024 the range is 1 April to 30 April, because the first of May minus one day
        // is the last day of April.
        const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
        emit rangeChosen(first, first.addMonths(1).addDays(-1));
    });
    connect(allDatesButton, &QPushButton::clicked, this, &CalendarPanel::datesCleared);
}

void CalendarPanel::followLocale()
{
    // The week starts and the days and months are named as the user's
    // locale has them.
    const QLocale here;
    calendar->setLocale(here);
    // The first day of the week is set explicitly, because setLocale alone is not relied on to
    // change it.
    calendar->setFirstDayOfWeek(here.firstDayOfWeek());
    // Renames the title in the new locale's month names and remarks the page.
    showPage();
}

void CalendarPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        followLocale();
    QWidget::changeEvent(event);
}

void CalendarPanel::showPage()
{
    const QLocale here = calendar->locale();
    // The standalone month name is the form used without a day, which differs from the date form
    // in some languages.
    monthButton->setText(
        QStringLiteral("%1 %2").arg(here.standaloneMonthName(calendar->monthShown()), QString::number(calendar->yearShown())));
    calendar->forgetCells();
    markPage();
}

void CalendarPanel::setDayCounts(QHash<qint64, int> newCounts)
{
    counts = std::move(newCounts);
    markPage();
}

void CalendarPanel::markPage()
{
    // Only the days on the page get a format: the whole journal's days would
    // each cost the calendar a change of its own.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setBackground(palette().brush(QPalette::Inactive, QPalette::Highlight).color().lighter(160));
    // Covers 14 days before the first of the month through 45 days after it, 60 days in all, which
    // is enough for the neighbouring months' days that the grid can show.
    for (QDate day = first.addDays(-14); day <= first.addDays(45); day = day.addDays(1)) {
        if (counts.contains(day.toJulianDay()))
            calendar->setDateTextFormat(day, marked);
    }
}

bool CalendarPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QDate day = calendar->dayAt(help->pos());
        // A day without records reads as 0 from the hash.
        const int count = day.isValid() ? counts.value(day.toJulianDay()) : 0;
        if (count > 0)
            QToolTip::showText(help->globalPos(), tr("Records: %1").arg(count), static_cast<QWidget *>(watched));
        else
            QToolTip::hideText();
        // Every tooltip event on the viewport is consumed, so the base widget never shows its own
        // tooltip; hideText removes an old tooltip when the pointer moves onto an unmarked day.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QRect CalendarPanel::cellOf(QDate day) const
{
    return calendar->cellOf(day);
}

QWidget *CalendarPanel::calendarViewport() const
{
    const auto *view = calendar->findChild<QTableView *>();
    return view ? view->viewport() : nullptr;
}

void CalendarPanel::showRange(QDate from, QDate to)
{
    // The blockers stop setDate from reaching rangeEdited and sending the range back as a new
    // choice.
    const QSignalBlocker blockFrom(fromEdit);
    const QSignalBlocker blockTo(toEdit);
    // With no range, the fields show the month on the page (for a May page, 1 May to 31 May), and
    // nothing is emitted.
    if (from.isNull() && to.isNull()) {
        // The fields offer the month on the page.
        const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
        fromEdit->setDate(first);
        toEdit->setDate(first.addMonths(1).addDays(-1));
        return;
    }
    // A one-sided range fills the open end with the edit's minimum or maximum date.
    fromEdit->setDate(from.isNull() ? fromEdit->minimumDate() : from);
    toEdit->setDate(to.isNull() ? toEdit->maximumDate() : to);
    const QDate shown = from.isNull() ? to : from;
    if (shown.year() != calendar->yearShown() || shown.month() != calendar->monthShown())
        calendar->setCurrentPage(shown.year(), shown.month());
    // The blocker is made after the page turn, so it silences only the selection.
    const QSignalBlocker blockCalendar(calendar);
    calendar->setSelectedDate(shown);
}

void CalendarPanel::showDay(QDate day)
{
    if (!day.isValid())
        return;
    const QSignalBlocker blockCalendar(calendar);
    calendar->setSelectedDate(day);
    calendar->setCurrentPage(day.year(), day.month());
    // Calendar signals are blocked above, so the page change never reaches showPage; it is called
    // here instead.
    showPage();
    showRange({}, {});
}

void CalendarPanel::rangeEdited()
{
    QDate from = fromEdit->date();
    QDate to = toEdit->date();
    // Reversed fields are put in order before emitting: 10 May and 3 May emit 3 May to 10 May,
    // while the fields keep what the user typed.
    if (from > to)
        std::swap(from, to);
    emit rangeChosen(from, to);
}

void CalendarPanel::setAwarenessValues(const QStringList &values, const QSet<QString> &checked)
{
    // Together with the signal blocker, this keeps the rebuild from emitting awarenessChosen.
    filling = true;
    const QSignalBlocker block(awarenessTree);
    awarenessTree->clear();
    QHash<QString, QTreeWidgetItem *> groups;
    QStringList order;
    for (const QString &value : values) {
        const QString group = groupOf(value);
        if (!groups.contains(group)) {
            auto *item = new QTreeWidgetItem(QStringList(group.isEmpty() ? tr("Other") : group));
            // A group is tristate and checkable but not selectable: checking it checks all its
            // children.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            groups.insert(group, item);
            order.append(group);
        }
        // Children hang under group items that are not yet in the tree; the groups are added after
        // sorting.
        auto *child = new QTreeWidgetItem(groups.value(group), QStringList(value.isEmpty() ? tr("(none)") : value));
        // The real value is kept in UserRole, because the shown text can be "(none)" or can be
        // shared with the group.
        child->setData(0, Qt::UserRole, value);
        child->setToolTip(0, value);
        child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        child->setCheckState(0, checked.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    // Numbers in their order, the values without one last.
    std::sort(order.begin(), order.end(), [](const QString &a, const QString &b) {
        // Empty groups sort last, and numbers compare by length first, so "2" comes before "10";
        // for example "10", "", "2" sorts as "2", "10", "".
        if (a.isEmpty() != b.isEmpty())
            return b.isEmpty();
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString &group : order) {
        QTreeWidgetItem *item = groups.value(group);
        // The item goes into the tree before setExpanded, which has no effect on an item outside a
        // view.
        awarenessTree->addTopLevelItem(item);
        // A group of one value is that value: no need to open it.
        item->setExpanded(item->childCount() > 1);
        if (item->childCount() == 1)
            item->setText(0, item->child(0)->text(0));
    }
    filling = false;
}

QSet<QString> CalendarPanel::checkedAwareness() const
{
    QSet<QString> values;
    // Only children are read; a group's own check state is derived from them.
    for (int g = 0; g < awarenessTree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = awarenessTree->topLevelItem(g);
        for (int c = 0; c < group->childCount(); ++c) {
            if (group->child(c)->checkState(0) == Qt::Checked)
                values.insert(group->child(c)->data(0, Qt::UserRole).toString());
        }
    }
    return values;
}

void CalendarPanel::awarenessEdited()
{
    // A group checked checks each of its values, one change at a time: the
    // list is narrowed once they all are.
    if (filling || awarenessQueued)
        return;
    // Every itemChanged from one group check lands here, and only the first schedules the timer;
    // the zero timeout runs after all of them, so the checked set is emitted once.
    awarenessQueued = true;
    QTimer::singleShot(0, this, [this] {
        awarenessQueued = false;
        emit awarenessChosen(checkedAwareness());
    });
}
