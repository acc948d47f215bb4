/*
 * Builds a frame with only a title and close box, and stops the cancel key before QDialog would
 * reject the dialog.
 */
#include "nocanceldialog.h"

#include <QKeyEvent>

NoCancelDialog::NoCancelDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
}

void NoCancelDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
