#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About dialog: name, version, the project's contacts and its web page.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openWebPage();

    QLabel *pictureLabel = nullptr;
    QLabel *versionLabel = nullptr;
    QLabel *authorLabel = nullptr;
    QLabel *icqLabel = nullptr;
    QLabel *emailLabel = nullptr;
    QLabel *webLink = nullptr;
    QPushButton *okButton = nullptr;
};
