#include "panemode.h"

#include <QApplication>
#include <QPalette>
#include <QPlainTextEdit>

namespace {

void setBase(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, colour);
    widget->setPalette(p);
}

} // namespace

void panemode::show(QPlainTextEdit *pane, QWidget *list, bool editing)
{
    // The part that takes the keys is white, the other one greyed.
    const QColor white = QApplication::palette().color(QPalette::Base);
    const QColor grey = QApplication::palette().color(QPalette::Button);
    setBase(pane, editing ? white : grey);
    setBase(list, editing ? grey : white);

    pane->setReadOnly(!editing);
    // Read-only, the pane still shows a caret when it has the focus, so a
    // person can tell where the keys go, and a screen reader can read the
    // text line by line with the arrow keys.
    if (!editing)
        pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pane->setAccessibleDescription(editing ? QCoreApplication::translate("PaneMode", "Editing: F2 saves the text")
                                           : QCoreApplication::translate("PaneMode", "Viewing: F2 starts editing"));
}
