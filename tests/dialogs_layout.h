#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

// What a person would see wrong in a shown dialog: a caption cut short, a
// control squeezed below its smallest size, two controls on top of each
// other, a control outside the window, or a window that can be resized.
// Empty when there is nothing.
inline QString layoutProblem(const QWidget &dialog)
{
    if (dialog.minimumSize() != dialog.maximumSize() || dialog.size() != dialog.minimumSize())
        return QStringLiteral("the dialog can be resized");

    const QList<QWidget *> children = dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *w : children) {
        if (!w->isVisible())
            continue;
        const QString name = w->objectName();
        if (!dialog.rect().contains(w->geometry()))
            return name + QStringLiteral(" lies outside the dialog");

        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            // A wrapped label cuts its text only when its lines do not fit.
            if (label->wordWrap()) {
                if (label->height() < label->heightForWidth(label->width()))
                    return name + QStringLiteral(" cuts its text");
            } else {
                text = label->text();
            }
        }
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            text = button->text();
        const QFontMetrics fm = w->fontMetrics();
        if (!text.isEmpty() && (w->contentsRect().width() < fm.horizontalAdvance(text)
                                || w->contentsRect().height() < fm.height()))
            return name + QStringLiteral(" cuts its text");
        if (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height())
            return name + QStringLiteral(" is squeezed");

        for (const QWidget *other : children) {
            if (other != w && other->isVisible() && w->geometry().intersects(other->geometry()))
                return name + QStringLiteral(" overlaps ") + other->objectName();
        }
    }
    return {};
}

// Empty when the label shows its whole text on one line, or else how much
// of it is cut.
inline QString textCut(const QLabel *label)
{
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    const int room = label->contentsRect().width();
    if (room < needed)
        return QStringLiteral("\"%1\" has %2 pixels for %3").arg(label->text()).arg(room).arg(needed);
    if (label->contentsRect().height() < label->fontMetrics().height())
        return label->text() + QStringLiteral(" is cut at the bottom");
    return {};
}

// Runs what changes to shown widgets have queued, the layouts they asked for
// last, as the event loop would next: a test then looks at the widgets as
// they settle, not at a moment a timer happened to choose.
inline void settleLayouts()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// What the tooltip on screen says, as plain text; empty when none shows.
inline QString shownToolTip()
{
    if (!QToolTip::isVisible())
        return {};
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    return shown.toPlainText();
}

// Switches the application font for the life of the object, so that a dialog
// built meanwhile takes it.
class ScopedAppFont
{
public:
    explicit ScopedAppFont(qreal pointSize) : saved(QApplication::font())
    {
        QFont font = saved;
        font.setPointSizeF(pointSize);
        QApplication::setFont(font);
    }
    ~ScopedAppFont() { QApplication::setFont(saved); }
    ScopedAppFont(const ScopedAppFont &) = delete;
    ScopedAppFont &operator=(const ScopedAppFont &) = delete;

private:
    QFont saved;
};
