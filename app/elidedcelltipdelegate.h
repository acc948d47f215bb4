#pragma once

#include <QStyledItemDelegate>

// Draws cells as usual; a cell whose text is cut at its column's width shows
// the whole text as its tooltip, followed by the model's own tooltip when
// there is one. A cell shown whole keeps the model's tooltip alone.
class ElidedCellTipDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Whether the cell's text does not fit the cell's rectangle.
    bool isCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
