#include "recordlistview.h"

#include "elidedcelltipdelegate.h"
#include "recordmodel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

RecordListView::RecordListView(RecordModel *model, QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("recordList"));
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns keep their widths; a cell they cut tells its whole text
    // in a tooltip.
    setItemDelegate(new ElidedCellTipDelegate(this));
    setAccessibleName(tr("Records"));
    // The date column takes what the window has to spare, so a date with its
    // time is not cut.
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    fitColumns(0);
    showOrder(journal::Order::ByDate);

    // The selection stays as visible when the list loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void RecordListView::fitColumns(int width)
{
    if (width <= 0) {
        fitInto(0);
        return;
    }
    fitInto(width - 2 * frameWidth() - verticalScrollBar()->sizeHint().width());
    // The window's width is a guess at the list's until the layout has
    // placed it: the shown list measures its own.
    fitWhenShown = !isVisible();
}

void RecordListView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    if (fitWhenShown) {
        fitWhenShown = false;
        // Room for the scroll bar that the rows, read later, may bring.
        fitInto(width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width());
    }
}

void RecordListView::fitInto(int room)
{
    // Measured, not counted in pixels: a large font must not cut a date
    // with its time, nor a header's caption with its sort arrow.
    const QFontMetrics cells = fontMetrics();
    const QFontMetrics captions = header()->fontMetrics();
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1)
        + cells.averageCharWidth() * 2;
    const auto captionWidth = [&](int column) {
        return captions.horizontalAdvance(model()->headerData(column, Qt::Horizontal).toString())
            + 2 * captions.height() + padding;
    };
    // A new record's date has its seconds.
    const int date = std::max(captionWidth(RecordModel::DateColumn),
                              cells.horizontalAdvance(QStringLiteral("13.12.2026 12:00:00")) + padding);
    int title = std::max(captionWidth(RecordModel::TitleColumn), cells.averageCharWidth() * 28 + padding);
    int awareness = std::max(captionWidth(RecordModel::AwarenessColumn), cells.averageCharWidth() * 20 + padding);
    // The date comes whole first; the title and the awareness share what is
    // left, and cut their texts with a tooltip where it is not enough.
    const int spare = room - date;
    if (room > 0 && title + awareness > spare) {
        // However narrow, each keeps room for a few letters.
        const int both = std::max(spare, 2 * (cells.averageCharWidth() * 4 + padding));
        title = both * title / (title + awareness);
        awareness = both - title;
    } else if (room > 0) {
        // Room to spare goes to the texts that are cut, not to the date:
        // two parts to the title, one to the awareness.
        const int extra = spare - title - awareness;
        title += extra * 2 / 3;
        awareness += extra - extra * 2 / 3;
    }
    setColumnWidth(RecordModel::TitleColumn, title);
    setColumnWidth(RecordModel::AwarenessColumn, awareness);
    setColumnWidth(RecordModel::DateColumn, date);
}

void RecordListView::showOrder(journal::Order order)
{
    // Titles ascend; awareness and dates descend.
    header()->setSortIndicator(int(order),
                               order == journal::Order::ByTitle ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void RecordListView::focusRow(int row)
{
    selectionModel()->setCurrentIndex(model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
