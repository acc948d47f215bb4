#include "elidedcelltipdelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

namespace {

// How wide a tooltip line may grow, in average characters, before it wraps.
constexpr int kLineChars = 80;

} // namespace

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
    // never read as markup. Markup would let the tooltip wrap a short text
    // into a narrow column, so a text of a line's length keeps to one line;
    // only a longer one wraps at word boundaries.
    const QFontMetrics metrics(QToolTip::font());
    const auto paragraph = [&metrics](const QString &text) {
        const bool oneLine = metrics.horizontalAdvance(text) <= kLineChars * metrics.averageCharWidth();
        return Qt::convertFromPlainText(text, oneLine ? Qt::WhiteSpacePre : Qt::WhiteSpaceNormal);
    };
    QString tip = paragraph(index.data(Qt::DisplayRole).toString());
    const QString own = index.data(Qt::ToolTipRole).toString();
    if (!own.isEmpty())
        tip += paragraph(own);
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}
