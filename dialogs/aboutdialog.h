#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About dialog: name, version, the project's contacts and its web page,
// and the folder the journal lives in.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    // journalFolder holds the Data folder and the awareness list.
    explicit AboutDialog(const QString &journalFolder, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openWebPage();
    // In the desktop's file manager.
    void openJournalFolder();

    QString journalFolder;

    QLabel *pictureLabel = nullptr;
    QLabel *versionLabel = nullptr;
    QLabel *authorLabel = nullptr;
    QLabel *icqLabel = nullptr;
    QLabel *emailLabel = nullptr;
    QLabel *webLink = nullptr;
    QLabel *journalFolderLabel = nullptr;
    QLabel *journalFolderLink = nullptr;
    QPushButton *okButton = nullptr;
};
