#pragma once

#include <QDialog>

// A dialog without a cancel: a frame with the close box alone (on Windows
// also without an icon), and Esc, which would look like a way out, does
// nothing.
class NoCancelDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NoCancelDialog(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
