#include "aboutform.h"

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

TAboutForm::TAboutForm(const QString &journalFolder, QWidget *parent)
    : QDialog(parent), journalPath(QDir::cleanPath(journalFolder))
{
    // A dialog frame with the close box alone; on Windows this frame also has
    // no icon.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("О программе"));

    Image1 = new QLabel(this);
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(QPixmap(QStringLiteral(":/about.png")));

    Label1 = new QLabel(projectinfo::kVersionLine, this);
    Label2 = new QLabel(QStringLiteral("Автор: ") + projectinfo::kAuthor, this);
    Label3 = new QLabel(QStringLiteral("ICQ: ") + projectinfo::kIcq, this);
    Label4 = new QLabel(QStringLiteral("E-Mail: ") + projectinfo::kEmail, this);

    const bool hasAddress = !projectinfo::kWebAddress.isEmpty();
    URL = new LinkLabel(hasAddress ? projectinfo::kWebAddress : QStringLiteral("нет веб-страницы"),
                        [this] { URLClick(); }, this);
    // The hand would promise a page that is not there.
    if (hasAddress)
        URL->setCursor(Qt::PointingHandCursor);

    journalCaption = new QLabel(QStringLiteral("Папка журнала:"), this);
    const QString shownFolder = QDir::toNativeSeparators(journalPath);
    // A deep folder would stretch the dialog across the screen; its full
    // name is in the tip.
    const QString elided = fontMetrics().elidedText(shownFolder, Qt::ElideMiddle,
                                                    fontMetrics().averageCharWidth() * 48);
    journalLink = new LinkLabel(elided, [this] { launcher::open(QUrl::fromLocalFile(journalPath)); }, this);
    journalLink->setToolTip(shownFolder);
    journalLink->setCursor(Qt::PointingHandCursor);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);

    // Named as the members, so that messages and tools can tell them apart.
    const std::pair<QWidget *, const char *> names[] = {
        {Image1, "Image1"}, {Label1, "Label1"}, {Label2, "Label2"}, {Label3, "Label3"},
        {Label4, "Label4"}, {URL, "URL"},       {journalCaption, "journalCaption"},
        {journalLink, "journalLink"}, {Button1, "Button1"},
    };
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1StringView(name));

    // The gaps follow the font so that the groups stay apart at any size.
    const int line = fontMetrics().lineSpacing();

    auto *root = new QHBoxLayout(this);
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(16);
    root->addWidget(Image1, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(Label1);
    texts->addSpacing(line + line / 2);
    texts->addWidget(Label2);
    texts->addWidget(Label3);
    texts->addWidget(Label4);
    texts->addSpacing(line / 2);
    // Only the address itself is clickable, not the empty space beside it.
    texts->addWidget(URL, 0, Qt::AlignLeft);
    texts->addSpacing(line / 2);
    texts->addWidget(journalCaption);
    texts->addWidget(journalLink, 0, Qt::AlignLeft);
    texts->addStretch(1);
    root->addLayout(texts, 1);

    root->addWidget(Button1, 0, Qt::AlignTop);

    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &TAboutForm::Button1Click);
}

void TAboutForm::keyPressEvent(QKeyEvent *event)
{
    // The dialog has no cancel; Esc is not a way to close it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutForm::URLClick()
{
    if (projectinfo::kWebAddress.isEmpty())
        return;
    launcher::open(QUrl::fromUserInput(projectinfo::kWebAddress));
}

void TAboutForm::Button1Click()
{
    accept();
}
