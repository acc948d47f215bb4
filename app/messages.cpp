/*
 * Wraps Qt message boxes so that each box made here shows its text as plain text and gives back
 * its answer in one form. showError and showInformation only inform the user. askYesNo uses the
 * private Question box, which the user can leave only through Yes or No. askYesNoCancel maps Esc
 * and anything other than Yes or No to Cancel.
 */
#include "messages.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace messages {

namespace {

// A message box that neither Esc nor the window's close request can dismiss before a button is
// clicked.
class Question : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Esc is consumed here, so it never reaches QMessageBox's own key handling.
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent *event) override
    {
        // A close request before any button was clicked is refused. After a click it goes through,
        // so exec can still end.
        if (!clickedButton()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

} // namespace

QString errorText(const QString &message)
{
    // Compares UTF-16 code units. "Disk full" ends in 'l', which sorts above '.', so it becomes
    // "Disk full.". "(see log)" ends in ')', which sorts below '.', so it stays as it is; so does
    // a message ending in '!'.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showError(QWidget *parent, const QString &message, const QString &details)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Morvanta"), errorText(message),
                    QMessageBox::Ok, parent);
    // Messages carry file names and stored values: markup in them is text.
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(details);
    box.exec();
}

void showInformation(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Morvanta"), message, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool askYesNo(QWidget *parent, const QString &caption, const QString &text, Default answer)
{
    Question box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(answer == Default::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    return box.exec() == QMessageBox::Yes;
}

Answer askYesNoCancel(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel, and any other result exec may return, counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

} // namespace messages
