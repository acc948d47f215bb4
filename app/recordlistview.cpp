#include "recordlistview.h"

#include "elidedcelltipdelegate.h"
#include "recordmodel.h"

#include <QHeaderView>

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
    setColumnWidth(RecordModel::TitleColumn, 200);
    setColumnWidth(RecordModel::AwarenessColumn, 180);
    setColumnWidth(RecordModel::DateColumn, 120);
    showOrder(journal::Order::ByDate);

    // The selection stays as visible when the list loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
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
