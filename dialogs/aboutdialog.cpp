/*
 * Builds the About dialog in three steps that must run in this order: createWidgets makes every
 * child, nameWidgets gives them object names, and layOutWidgets places them, each later step
 * reading the pointers the first one set. Rows for the contacts and the web address are left out
 * of the layout when projectinfo leaves their value empty. Two link labels call back into
 * openWebPage and openJournalFolder, which hand a URL to launcher::open. The folder link uses the
 * path cleaned in the constructor's initializer.
 */
#include "aboutdialog.h"

#include "launcher.h"
#include "linklabel.h"
#include "projectinfo.h"

#include <QBoxLayout>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include <functional>
#include <utility>

// journalFolder is cleaned here, before createWidgets runs, so the shown text, its tip and the
// opened URL all use one form; a path such as a/b/../c/ becomes a/c.
AboutDialog::AboutDialog(const QString &journalFolder, QWidget *parent)
    : NoCancelDialog(parent), journalFolder(QDir::cleanPath(journalFolder))
{
    setWindowTitle(tr("About"));
    createWidgets();
    nameWidgets();
    layOutWidgets();
    okButton->setFocus();
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutDialog::createWidgets()
{
    pictureLabel = new QLabel(this);
    pictureLabel->setFixedSize(32, 32);
    pictureLabel->setPixmap(QPixmap(QStringLiteral(":/about.png")));

    versionLabel = new QLabel(projectinfo::versionLine(), this);
    authorLabel = new QLabel(tr("Author: %1").arg(projectinfo::author()), this);
    icqLabel = new QLabel(tr("ICQ: %1").arg(projectinfo::kIcq), this);
    emailLabel = new QLabel(tr("E-Mail: %1").arg(projectinfo::kEmail), this);

    // The label is made even without an address, so layOutWidgets can hide it rather than test for
    // null.
    webLink = new LinkLabel(projectinfo::kWebAddress,
                            [this] { openWebPage(); }, this);
    // The hand would promise a page that is not there.
    if (!projectinfo::kWebAddress.isEmpty())
        webLink->setCursor(Qt::PointingHandCursor);

    journalFolderLabel = new QLabel(tr("Journal folder:"), this);
    const QString shownFolder = QDir::toNativeSeparators(journalFolder);
    // A deep folder would stretch the dialog across the screen; its full
    // name is in the tip.
    const QString elided = fontMetrics().elidedText(shownFolder, Qt::ElideMiddle,
                                                    fontMetrics().averageCharWidth() * 48);
    // The link shows the shortened text but opens journalFolder itself, so the ellipsis never
    // reaches the URL; the limit is about 48 average characters, e.g. 336 pixels at 7 pixels a
    // character.
    journalFolderLink = new LinkLabel(elided, [this] { openJournalFolder(); }, this);
    journalFolderLink->setToolTip(shownFolder);
    journalFolderLink->setCursor(Qt::PointingHandCursor);

    okButton = new QPushButton(tr("OK"), this);
    okButton->setDefault(true);
}

void AboutDialog::nameWidgets()
{
    // Named as the members, so that tests and tools can find them.
    setObjectName(QStringLiteral("AboutDialog"));
    // Each pair reads a pointer set by createWidgets; run earlier, the loop would call
    // setObjectName on nullptr.
    const std::pair<QWidget *, const char *> names[] = {
        {pictureLabel, "pictureLabel"},
        {versionLabel, "versionLabel"},
        {authorLabel, "authorLabel"},
        {icqLabel, "icqLabel"},
        {emailLabel, "emailLabel"},
        {webLink, "webLink"},
        {journalFolderLabel, "journalFolderLabel"},
        {journalFolderLink, "journalFolderLink"},
        {okButton, "okButton"},
    };
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1StringView(name));
}

void AboutDialog::layOutWidgets()
{
    // The gaps follow the font so that the groups stay apart at any size.
    const int line = fontMetrics().lineSpacing();

    auto *root = new QHBoxLayout(this);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it and it
    // shrinks with the hidden rows.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(16);
    root->addWidget(pictureLabel, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(versionLabel);
    // With a 16-pixel line spacing this gap is 24 pixels and the later half-line gaps are 8.
    texts->addSpacing(line + line / 2);
    texts->addWidget(authorLabel);
    // A contact the project does not have gets no row at all.
    const std::pair<QLabel *, const QString &> contacts[] = {{icqLabel, projectinfo::kIcq},
                                                             {emailLabel, projectinfo::kEmail}};
    for (const auto &[contact, value] : contacts) {
        // A hidden label stays a child of the dialog but never enters the layout, so it takes no
        // room.
        if (value.isEmpty())
            contact->hide();
        else
            texts->addWidget(contact);
    }
    texts->addSpacing(line / 2);
    if (!projectinfo::kWebAddress.isEmpty()) {
        // Only the address itself is clickable, not the empty space beside it.
        texts->addWidget(webLink, 0, Qt::AlignLeft);
        texts->addSpacing(line / 2);
    } else {
        webLink->hide();
    }
    texts->addWidget(journalFolderLabel);
    texts->addWidget(journalFolderLink, 0, Qt::AlignLeft);
    texts->addStretch(1);
    root->addLayout(texts, 1);

    root->addWidget(okButton, 0, Qt::AlignTop);
}

void AboutDialog::openWebPage()
{
    // The link is hidden when the address is empty, but this check keeps an empty string from
    // becoming a URL should the callback run anyway.
    if (projectinfo::kWebAddress.isEmpty())
        return;
    // fromUserInput adds a scheme to an address written without one, such as a bare host name.
    launcher::open(QUrl::fromUserInput(projectinfo::kWebAddress));
}

void AboutDialog::openJournalFolder()
{
    // fromLocalFile makes a file URL from the cleaned path; the native separators are for display
    // only.
    launcher::open(QUrl::fromLocalFile(journalFolder));
}
