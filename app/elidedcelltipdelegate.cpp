#include "elidedcelltipdelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

bool ElidedCellTipDelegate::isCut(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The size the style asks for the whole text (its margins, the model's
    // font included) against the room the cell has.
    return sizeHint(option, index).width() > option.rect.width();
}

bool ElidedCellTipDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid() || !isCut(option, index))
        return QStyledItemDelegate::helpEvent(event, view, option, index);

    // Titles are the user's own text: a "<b>" in one is shown as typed,
    // never read as markup. Long texts wrap at word boundaries.
    QString tip = Qt::convertFromPlainText(index.data(Qt::DisplayRole).toString(), Qt::WhiteSpaceNormal);
    const QString own = index.data(Qt::ToolTipRole).toString();
    if (!own.isEmpty())
        tip += Qt::convertFromPlainText(own, Qt::WhiteSpaceNormal);
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}
