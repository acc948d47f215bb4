#pragma once

#include "nocanceldialog.h"

class QLabel;
class QPushButton;

// The About dialog: name, version, the project's contacts and its web page,
// and the folder the journal lives in.
class AboutDialog : public NoCancelDialog
{
    Q_OBJECT

public:
    // journalFolder holds the Data folder and the awareness list.
    explicit AboutDialog(const QString &journalFolder, QWidget *parent = nullptr);

private:
    void createWidgets();
    void nameWidgets();
    void layOutWidgets();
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
