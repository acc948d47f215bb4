#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About dialog: name, version, the project's contacts and its web page,
// and the folder the journal lives in.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    // journalFolder holds the Data folder and the awareness list.
    explicit TAboutForm(const QString &journalFolder, QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *URL = nullptr;
    QLabel *journalCaption = nullptr;
    QLabel *journalLink = nullptr; // opens the folder in the file manager
    QPushButton *Button1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void URLClick();
    void Button1Click();

    QString journalPath;
};
