/*
 * Turns a QLabel into a clickable link: the press records whether the left button went down, and
 * the release runs onClick only if that press was left and the cursor is still inside the label.
 */
#include "linklabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, std::function<void()> onClick, QWidget *parent)
    : QLabel(text, parent), onClick(std::move(onClick))
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed = false;
    event->accept();
    if (click)
        onClick();
}
