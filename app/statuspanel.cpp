/*
 * Widens a label's size hint to a fixed least width and makes its minimum hint the same.
 */
#include "statuspanel.h"

#include <algorithm>

StatusPanel::StatusPanel(int minimumWidth, Qt::Alignment alignment, QWidget *parent)
    : QLabel(parent), leastWidth(minimumWidth)
{
    setAlignment(alignment);
}

QSize StatusPanel::sizeHint() const
{
    const QSize text = QLabel::sizeHint();
    return {std::max(leastWidth, text.width()), text.height()};
}

QSize StatusPanel::minimumSizeHint() const
{
    return sizeHint();
}
