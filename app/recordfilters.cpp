/*
 * Narrows the record list by a date range, an on-this-day date and a set of awareness values, and
 * keeps the calendar dock's day marks and awareness counts in step with the rows. The calendar's
 * signals, the on-this-day command and the bar's buttons each change the filter held in current,
 * then call apply, which narrows or widens the model, rebuilds the bar and refocuses the list.
 * Model signals adjust the tally row by row while the dock is seen. When the tally is stale, or a
 * change needs a recount, calendarDue queues one recount and redraw for the next loop turn.
 */
#include "recordfilters.h"

#include "calendarpanel.h"
#include "command.h"
#include "recordlistview.h"
#include "recordmodel.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// What the program remembers lives in the user's configuration folder, never
// in the journal's, which may be synced between machines.
QSettings userSettings()
{
    // INI format in the user scope, whatever the platform's native store; a new object is built on
    // each call.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvanta"),
                     QStringLiteral("Morvanta"));
}

const QString kCalendarKey = QStringLiteral("Calendar/Shown");

QString dayText(QDate day)
{
    // The default locale's short format, so the bar's texts follow the user's locale.
    return QLocale().toString(day, QLocale::ShortFormat);
}

} // namespace

// The clock is the system date until useClock replaces it.
RecordFilters::RecordFilters(QMainWindow *window, RecordModel *model, RecordListView *list)
    : QObject(window), window(window), model(model), list(list), today([] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("recordFilters"));

    createCalendarDock();
    createFilterBar();

    // A range replaces an on-this-day date, and the bar shows only one of the two.
    connect(calendar, &CalendarPanel::rangeChosen, this, [this](QDate from, QDate to) {
        current.from = from;
        current.to = to;
        current.onThisDay = {};
        apply();
    });
    connect(calendar, &CalendarPanel::datesCleared, this, [this] {
        // Clearing the dates also hides the undated records again.
        current.from = current.to = current.onThisDay = {};
        current.undatedShown = false;
        apply();
    });
    connect(calendar, &CalendarPanel::awarenessChosen, this, [this](const QSet<QString> &values) {
        // An unchanged set returns early, so the list is not narrowed and refocused for nothing.
        if (values == current.awareness)
            return;
        current.awareness = values;
        apply();
    });

    // A list read anew holds no verdicts. While the calendar is seen, its
    // numbers follow the list record by record: a record is taken out of
    // them before it changes or goes, and counted once it has changed or
    // come.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (current.isActive())
            apply();
        calendarDue(true);
    });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { tallyRows(first, last, &journal::CalendarTally::add); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        tallyRows(first, last, &journal::CalendarTally::take);
    });
    connect(model, &RecordModel::rowAboutToChange, this,
            [this](int row) { tallyRows(row, row, &journal::CalendarTally::take); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // DisplayRole among the roles means the row's fields were replaced: it is counted
                // back in, matching the take done on rowAboutToChange.
                if (roles.contains(Qt::DisplayRole))
                    tallyRows(topLeft.row(), bottomRight.row(), &journal::CalendarTally::add);
                else if (topLeft.column() <= RecordModel::DateColumn && bottomRight.column() >= RecordModel::DateColumn)
                    calendarDue(true); // the dates read under other settings
            });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this](const QList<QPersistentModelIndex> &,
                                                                 QAbstractItemModel::LayoutChangeHint hint) {
        // A sort may read the dates under other settings.
        if (hint == QAbstractItemModel::VerticalSortHint && tally.isStale(this->model->recordList()))
            calendarDue(true);
    });
}

void RecordFilters::createCalendarDock()
{
    // Made without a parent; setWidget gives it to the dock.
    calendar = new CalendarPanel;
    dock = new QDockWidget(tr("Calendar"), window);
    dock->setObjectName(QStringLiteral("calendarDock"));
    dock->setWidget(calendar);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    // At first the window looks as it always did.
    dock->setVisible(userSettings().value(kCalendarKey, false).toBool());

    // The dock's own toggle action, so the menu's check mark follows the dock even when it is
    // closed from its title bar.
    calendarAction = dock->toggleViewAction();
    calendarAction->setObjectName(QStringLiteral("calendarAction"));
    calendarAction->setText(tr("Calendar"));
    // Ctrl+L: no common command, and neither the search line nor the text
    // pane takes it; the function keys are the program's own.
    calendarAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    calendarAction->setStatusTip(tr("Show or hide the calendar and the filters by date and awareness"));
    connect(calendarAction, &QAction::toggled, this, [this](bool on) {
        // Hidden with the window as it closes is not hidden by the user.
        if (window->isVisible())
            userSettings().setValue(kCalendarKey, on);
        if (!on)
            tally.forget();
        if (on) {
            refreshCalendar();
            // The calendar opens at the focused record's day.
            double moment = 0;
            const QModelIndex focused = list->currentIndex();
            // Only without a date filter, so an active range keeps its own month in view.
            if (!current.hasDates() && focused.isValid()
                && model->recordList().momentOf(model->recordList().recordAt(focused.row()), moment))
                calendar->showDay(journal::dayOfMoment(moment));
            calendar->setFocus(Qt::ShortcutFocusReason);
        }
    });

    // No default shortcut.
    onThisDayAction = command::add(window, "onThisDayAction", tr("On this day"), QKeySequence(),
                                 tr("The records dated on today's day and month in earlier years"),
                                 [this] { showOnThisDay(); });
}

void RecordFilters::createFilterBar()
{
    filterBar = new QWidget;
    filterBar->setObjectName(QStringLiteral("filterBar"));
    barLayout = new QHBoxLayout(filterBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(4);
    // The stretch stays the last item: chips go in before it, and showBar removes everything but
    // it.
    barLayout->addStretch(1);
    filterBar->hide();

    undatedLabel = new QLabel;
    undatedLabel->setObjectName(QStringLiteral("undatedLabel"));
    // Rich text so the count can be a link; activating it shows the undated rows.
    undatedLabel->setTextFormat(Qt::RichText);
    undatedLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    undatedLabel->setToolTip(tr("Records whose date cannot be read: click to show them too"));
    undatedLabel->hide();
    connect(undatedLabel, &QLabel::linkActivated, this, [this] {
        current.undatedShown = true;
        apply();
    });
}

void RecordFilters::addTo(QMenu *menu) const
{
    menu->addAction(calendarAction);
    menu->addAction(onThisDayAction);
}

void RecordFilters::useClock(std::function<QDate()> clock)
{
    today = std::move(clock);
}

void RecordFilters::setEditing(bool on)
{
    // Only the controls change; the filter and the shown rows stay, and apply leaves the focus
    // alone meanwhile.
    editing = on;
    calendar->setEnabled(!on);
    filterBar->setEnabled(!on);
    undatedLabel->setEnabled(!on);
    onThisDayAction->setEnabled(!on);
}

void RecordFilters::setFilter(journal::RecordFilter filter)
{
    current = std::move(filter);
    apply();
}

void RecordFilters::clear()
{
    setFilter({});
}

void RecordFilters::showOnThisDay()
{
    // Does nothing while a text is edited, like the disabled controls.
    if (editing)
        return;
    current.from = current.to = {};
    // today() is asked on each call, so a program left open past midnight uses the new day.
    current.onThisDay = today();
    current.undatedShown = false;
    apply();
    // Sent after the rows are narrowed, so the window sorts the rows already shown.
    emit newestFirstWanted();
}

void RecordFilters::apply()
{
    if (current.isActive())
        model->narrow(current.verdicts(model->recordList()));
    else
        model->widen();
    calendar->showRange(current.from, current.to);
    showBar();
    // The focused record stays focused while it is shown; otherwise the
    // first shown takes its place, as after a search.
    if (!list->currentIndex().isValid() && model->rowCount() > 0 && !editing) {
        list->focusRow(0);
        emit shownRecordChanged();
    }
    if (list->currentIndex().isValid())
        list->scrollTo(list->currentIndex());
    emit rowsShown();
}

void RecordFilters::showCount()
{
    // Records with an unreadable date are counted as held only while a date condition is set; with
    // none, the label hides. With a range and three unreadable dates, the link says "and 3 without
    // a date".
    const int held = current.hasDateCondition() ? model->heldUndated() : 0;
    undatedLabel->setVisible(held > 0);
    if (held > 0)
        undatedLabel->setText(QStringLiteral("<a href=\"undated\">%1</a>").arg(tr("and %1 without a date").arg(held)));
}

void RecordFilters::showBar()
{
    // One button per active filter; a click clears that filter alone.
    while (barLayout->count() > 1) {
        // Taking index 0 each time shifts the rest down until only the stretch is left. The item
        // does not own its widget, so the chip is deleted first.
        QLayoutItem *item = barLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    // clear changes only current; the click runs it and then apply.
    const auto addChip = [this](const char *name, const QString &text, auto clear) {
        auto *chip = new QToolButton;
        chip->setObjectName(QLatin1String(name));
        // Many values would widen the window: the whole text is in the tip.
        const QString shown = chip->fontMetrics().elidedText(text, Qt::ElideRight,
                                                              30 * chip->fontMetrics().horizontalAdvance(u'M'));
        chip->setText(shown + QStringLiteral("  ✕"));
        chip->setToolTip(text + u'\n' + tr("Click to clear this filter"));
        chip->setAutoRaise(false);
        connect(chip, &QToolButton::clicked, this, [this, clear] {
            // The button goes with the bar it stands in.
            QTimer::singleShot(0, this, [this, clear] {
                clear();
                apply();
            });
        });
        // count() - 1 puts each chip just before the stretch, in the order added.
        barLayout->insertWidget(barLayout->count() - 1, chip);
    };
    const auto clearDates = [this] {
        current.from = current.to = current.onThisDay = {};
        current.undatedShown = false;
    };
    // On this day takes the bar over any range; both chips clear every date field together.
    if (!current.onThisDay.isNull()) {
        addChip("onThisDayChip", tr("On this day"), clearDates);
    } else if (current.hasDates()) {
        const QDate from = current.from;
        const QDate to = current.to;
        QString text;
        // Equal ends show one day. A range from the first of a month to that month's last day
        // shows the locale's month name and the year. Otherwise either end may be null and shows
        // as an empty side of the dash.
        if (from == to)
            text = tr("Date: %1").arg(dayText(from));
        else if (!from.isNull() && !to.isNull() && from.day() == 1 && to == from.addMonths(1).addDays(-1))
            text = tr("Month: %1 %2").arg(QLocale().standaloneMonthName(from.month())).arg(from.year());
        else
            text = tr("Dates: %1 – %2").arg(from.isNull() ? QString() : dayText(from),
                                            to.isNull() ? QString() : dayText(to));
        addChip("datesChip", text, clearDates);
    }
    if (!current.awareness.isEmpty()) {
        QStringList values(current.awareness.begin(), current.awareness.end());
        // Sorted, so the text does not depend on the set's order.
        values.sort();
        addChip("awarenessChip", tr("Awareness: %1").arg(values.join(QStringLiteral(", "))), [this] {
            current.awareness.clear();
            // The calendar's values are shown again with none chosen.
            calendar->setAwarenessValues(journal::awarenessValues(model->recordList()), {});
        });
    }
    filterBar->setVisible(current.isActive());
}

void RecordFilters::tallyRows(int first, int last, void (journal::CalendarTally::*count)(const journal::RecordList &, int))
{
    // While hidden, rows are not followed; the tally was forgotten and is recounted on the next
    // show.
    if (!dock->isVisible())
        return;
    const journal::RecordList &records = model->recordList();
    // A stale tally cannot be adjusted row by row, so a full recount is queued instead.
    if (tally.isStale(records)) {
        calendarDue(true);
        return;
    }
    for (int row = first; row <= last; ++row)
        (tally.*count)(records, records.recordAt(row));
    // Counts are up to date, so only a redraw is queued.
    calendarDue(false);
}

void RecordFilters::calendarDue(bool recount)
{
    // Many changes come at once (a list read anew, then sorted): the marks
    // are shown once after them, and only while the calendar is seen.
    if (!dock->isVisible()) {
        tally.forget();
        return;
    }
    // A recount asked for by any call in the batch holds until the queued run.
    recountDue = recountDue || recount;
    if (calendarQueued)
        return;
    // One run serves every call until it happens: a list read anew, then sorted, queues a single
    // recount and a single redraw.
    calendarQueued = true;
    QTimer::singleShot(0, this, [this] {
        calendarQueued = false;
        // Hidden before the run: nothing is drawn and recountDue stays set.
        if (!dock->isVisible())
            return;
        if (std::exchange(recountDue, false) || tally.isStale(model->recordList()))
            tally.recount(model->recordList());
        showTally();
    });
}

void RecordFilters::refreshCalendar()
{
    tally.recount(model->recordList());
    showTally();
}

void RecordFilters::showTally()
{
    calendar->setDayCounts(tally.days());
    calendar->setAwarenessValues(tally.awarenessValues(), current.awareness);
    // Without a date filter the calendar shows no range.
    if (!current.hasDates())
        calendar->showRange({}, {});
}
