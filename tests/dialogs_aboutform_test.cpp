/*
 * Checks TAboutForm, whose widgets the tests reach directly as public members rather than by name.
 * It covers the texts shown, with rows that say нет where there is no contact detail, closing by
 * Enter, Escape and the close box, OK as the one focusable control, opening the journal folder,
 * and the layout at three font sizes. initTestCase installs a recording opener for the whole run,
 * and init empties its record before each test, so each test sees only the URLs its own clicks
 * asked for.
 */
#include "dialogs_layout.h"

#include "aboutform.h"
#include "launcher.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {
// A per-user folder with Cyrillic in its path and a separator at the end; the link is expected to
// show it without that separator.
const QString kJournal = QStringLiteral("/home/мария/.local/share/Morvanta/");
}

class AboutFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void texts();
    void enterCloses_data();
    void enterCloses();
    void escapeKeepsDialogOpen();
    void closeBoxCloses();
    void okIsTheOnlyFocusableControl();
    void urlWithoutAddressOpensNothing();
    void journalLinkOpensTheFolder_data();
    void journalLinkOpensTheFolder();
    void layoutFitsFont_data();
    void layoutFitsFont();

private:
    // URLs given to the launcher's opener, in call order; cleared before every test function.
    QList<QUrl> opened;
};

// Runs once, so every test in the run goes through the recording lambda; it keeps this, which
// lives as long as the run.
void AboutFormTest::initTestCase()
{
    // Nothing is ever started for real.
    launcher::setOpener([this](const QUrl &url) { opened.append(url); });
}

// Runs before each function and each data row, so one row's clicks cannot leak into the next.
void AboutFormTest::init()
{
    opened.clear();
}

void AboutFormTest::texts()
{
    TAboutForm form(kJournal);
    QCOMPARE(form.windowTitle(), QStringLiteral("О программе"));
    // The version text is compared as a fixed string.
    QCOMPARE(form.Label1->text(), QStringLiteral("Morvanta версия 1.4"));
    QCOMPARE(form.Label2->text(), QStringLiteral("Автор: разработчики Morvanta"));
    // Missing contact details are shown as rows that read нет rather than being hidden.
    QCOMPARE(form.Label3->text(), QStringLiteral("ICQ: нет"));
    QCOMPARE(form.Label4->text(), QStringLiteral("E-Mail: нет"));
    // The project has no web page: the link says so instead of staying blank.
    QCOMPARE(form.URL->text(), QStringLiteral("нет веб-страницы"));
    // OK's caption and the picture's 32 by 32 size are checked; the picture's content is not.
    QCOMPARE(form.Button1->text(), QStringLiteral("OK"));
    QCOMPARE(form.Image1->pixmap().size(), QSize(32, 32));
    QCOMPARE(form.journalCaption->text(), QStringLiteral("Папка журнала:"));
}

void AboutFormTest::enterCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // Keypad Enter arrives as Key_Enter with KeypadModifier, which is how the hardware key reaches
    // a widget.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void AboutFormTest::enterCloses()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    TAboutForm form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);

    // The key goes to whichever widget has focus after opening, as it would from a user.
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    QVERIFY(!form.isVisible());
    // The result must be Accepted, not just a hidden window.
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void AboutFormTest::escapeKeepsDialogOpen()
{
    TAboutForm form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);

    // Escape would reject and hide a QDialog by default; staying visible shows that the form stops
    // the key.
    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY(form.isVisible());
}

void AboutFormTest::closeBoxCloses()
{
    TAboutForm form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // close() goes through the same close event as the title bar button; true means the form did
    // not ignore it.
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
}

void AboutFormTest::okIsTheOnlyFocusableControl()
{
    TAboutForm form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Button1);

    // Every child except Button1 must refuse focus; a failure prints the offending widget's object
    // name.
    for (const QWidget *w : form.findChildren<QWidget *>()) {
        if (w != form.Button1)
            QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
    }
    // Tab stays on Button1, since no other control can take focus.
    QTest::keyClick(form.Button1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Button1);
    // A click on URL must not take focus from Button1.
    QTest::mouseClick(form.URL, Qt::LeftButton, Qt::NoModifier, form.URL->rect().center());
    QCOMPARE(QApplication::focusWidget(), form.Button1);
}

void AboutFormTest::urlWithoutAddressOpensNothing()
{
    TAboutForm form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // URL has no address behind it: clicking it calls no opener and leaves the form open.
    QTest::mouseClick(form.URL, Qt::LeftButton, Qt::NoModifier, form.URL->rect().center());
    QVERIFY(opened.isEmpty());
    QVERIFY(form.isVisible());
}

// The deep row is 306 characters long: "/home/user/", twelve 24-character segments, then
// "журнал/". It expects the shown text to be shortened.
void AboutFormTest::journalLinkOpensTheFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("cut");

    QTest::newRow("per-user folder") << kJournal << false;
    // Without a final separator cleanPath changes nothing, so the link text equals the folder
    // text.
    QTest::newRow("folder named with --data, no separator at the end") << QStringLiteral("/media/флешка/сны") << false;
    QTest::newRow("deep folder")
        << QStringLiteral("/home/user/") + QStringLiteral("очень длинное имя папки/").repeated(12) + QStringLiteral("журнал/")
        << true;
}

void AboutFormTest::journalLinkOpensTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, cut);

    TAboutForm form(folder);
    form.open();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The layout must hold for each row, the cut one included.
    QCOMPARE(layoutProblem(form), QString());

    // cleanPath strips the final separator; the tooltip shows the whole cleaned path, cut or not.
    const QString shown = QDir::cleanPath(folder);
    QCOMPARE(form.journalLink->toolTip(), shown);
    if (cut) {
        // Cut in the middle, so both ends of the name stay readable.
        const QString text = form.journalLink->text();
        QVERIFY(text.startsWith(QStringLiteral("/home/user/")) && text.endsWith(QStringLiteral("журнал")));
        // The ellipsis character marks the cut made in the middle of the path.
        QVERIFY(text.contains(QChar(0x2026)));
        // The form stays narrower than the screen's available area.
        QVERIFY(form.width() < form.screen()->availableGeometry().width());
    } else {
        QCOMPARE(form.journalLink->text(), shown);
    }

    QTest::mouseClick(form.journalLink, Qt::LeftButton, Qt::NoModifier, form.journalLink->rect().center());
    // One call to the opener, with a local-file URL of the cleaned path.
    QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(shown)}));
    QVERIFY(form.isVisible());
    // After the click the form stays open and Button1 keeps focus.
    QCOMPARE(QApplication::focusWidget(), form.Button1);
}

void AboutFormTest::layoutFitsFont_data()
{
    QTest::addColumn<qreal>("pointSize");

    QTest::newRow("small font") << 7.0;
    QTest::newRow("usual font") << 9.0;
    QTest::newRow("large font") << 16.0;
}

void AboutFormTest::layoutFitsFont()
{
    QFETCH(qreal, pointSize);

    // The font is switched before the form is built, so the form picks it up; the old font is
    // restored on return.
    ScopedAppFont font(pointSize);
    TAboutForm form(kJournal);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(layoutProblem(form), QString());

    // Picture, then the texts in their order, then OK at the top right.
    const auto g = [](const QWidget *w) { return w->geometry(); };
    QVERIFY(g(form.Image1).right() < g(form.Label1).left());
    // Seven labels form one column, the contact rows and journal rows included. Each must start at
    // Label1's left edge and below the bottom of the one before it.
    const QList<QLabel *> column = {form.Label1, form.Label2,         form.Label3,     form.Label4,
                                    form.URL,    form.journalCaption, form.journalLink};
    for (qsizetype i = 1; i < column.size(); ++i) {
        QCOMPARE(g(column.at(i)).left(), g(form.Label1).left());
        QVERIFY(g(column.at(i - 1)).bottom() < g(column.at(i)).top());
    }
    // Button1 sits right of Label2 and level with the picture's top.
    QVERIFY(g(form.Label2).right() < g(form.Button1).left());
    QCOMPARE(g(form.Button1).top(), g(form.Image1).top());

    // Only the close button is offered in the title bar.
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testAnyFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
}

QTEST_MAIN(AboutFormTest)
#include "dialogs_aboutform_test.moc"
