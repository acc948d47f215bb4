/*
 * Checks the about dialog that is built from a journal folder path: its texts, which keys close
 * it, that OK is the one control that takes focus, that the folder link opens the cleaned path,
 * and that the layout holds at small and large fonts. initTestCase replaces the launcher's opener
 * once for the whole run with a lambda that records each URL in opened. init empties that list
 * before every test function, so each test sees only the URLs its own clicks asked for. Layout
 * checks go through layoutProblem and ScopedAppFont from dialogs_layout.h.
 */
#include "dialogs_layout.h"

#include "aboutdialog.h"
#include "launcher.h"
#include "windowparts.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {
// A per-user folder with Cyrillic in its path and a separator at the end; the folder link is
// expected to show it without that final separator.
const QString kJournal = QStringLiteral("/home/мария/.local/share/Morvanta/");
}

class AboutDialogTest : public QObject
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
    // URLs handed to the launcher's opener, in call order. The lambda installed in initTestCase
    // fills it, and init clears it before each test.
    QList<QUrl> opened;
};

// Runs once before all test functions, so the opener stays replaced for the whole run. The lambda
// captures this, and the test object outlives every test.
void AboutDialogTest::initTestCase()
{
    // Nothing is ever started for real.
    launcher::setOpener([this](const QUrl &url) {
        opened.append(url);
        return true;
    });
}

// Runs before each test function and before each data row, so opened holds only what the current
// row asked to open.
void AboutDialogTest::init()
{
    opened.clear();
}

void AboutDialogTest::texts()
{
    AboutDialog form(kJournal);
    QCOMPARE(form.windowTitle(), QStringLiteral("О программе"));
    // MORVANTA_VERSION is pasted as a literal next to the text, so the expected caption follows
    // whatever the build defines.
    QCOMPARE(labelNamed(form, "versionLabel")->text(), QStringLiteral("Morvanta версия " MORVANTA_VERSION));
    QCOMPARE(labelNamed(form, "authorLabel")->text(), QStringLiteral("Автор: разработчики Morvanta"));
    // The project has no ICQ number, e-mail address or web page: their rows
    // are left out rather than show "нет", or a link to nothing.
    form.show();
    // Waiting for exposure makes isVisible meaningful. Before show, every child of a hidden window
    // reports false, so the check on the three rows would pass whatever the dialog did.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const char *row : {"icqLabel", "emailLabel", "webLink"})
        QVERIFY2(!labelNamed(form, row)->isVisible(), row);
    QCOMPARE(okButton(form)->text(), QStringLiteral("OK"));
    // The picture is compared by its pixmap size, 32 by 32, not by its content.
    QCOMPARE(labelNamed(form, "pictureLabel")->pixmap().size(), QSize(32, 32));
    QCOMPARE(labelNamed(form, "journalFolderLabel")->text(), QStringLiteral("Папка журнала:"));
}

// Two rows: the main Return key, and keypad Enter, which Qt reports as Key_Enter with
// KeypadModifier set.
void AboutDialogTest::enterCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void AboutDialogTest::enterCloses()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    AboutDialog form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The key goes to whatever widget holds focus after opening, as a user's key would, rather
    // than to a chosen button.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);

    QTest::keyClick(focus, Qt::Key(key), modifiers);
    QVERIFY(!form.isVisible());
    // Accepted as well as hidden: a dialog closed by another path would report a different result.
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

// QDialog rejects and hides on Escape by default, so the dialog staying visible shows that the key
// is stopped before that default runs.
void AboutDialogTest::escapeKeepsDialogOpen()
{
    AboutDialog form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);

    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY(form.isVisible());
}

void AboutDialogTest::closeBoxCloses()
{
    AboutDialog form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // close() sends the same close event as the title bar's close box; a true return means the
    // dialog let that event through.
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
}

void AboutDialogTest::okIsTheOnlyFocusableControl()
{
    AboutDialog form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), okButton(form));

    // Every child other than OK must have NoFocus; the object name is printed so a failure names
    // the widget.
    for (const QWidget *w : form.findChildren<QWidget *>()) {
        if (w != okButton(form))
            QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
    }
    // With one focusable control, Tab has nowhere else to go and leaves focus on OK.
    QTest::keyClick(okButton(form), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), okButton(form));
    // Clicking the web link's place must not pull focus away from OK.
    QTest::mouseClick(labelNamed(form, "webLink"), Qt::LeftButton, Qt::NoModifier, labelNamed(form, "webLink")->rect().center());
    QCOMPARE(QApplication::focusWidget(), okButton(form));
}

void AboutDialogTest::urlWithoutAddressOpensNothing()
{
    AboutDialog form(kJournal);
    form.open();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // A click where the web link sits must neither call the opener nor close the dialog.
    QTest::mouseClick(labelNamed(form, "webLink"), Qt::LeftButton, Qt::NoModifier, labelNamed(form, "webLink")->rect().center());
    QVERIFY(opened.isEmpty());
    QVERIFY(form.isVisible());
}

// cut says whether the path is too long to show whole. The deep row repeats a 24-character segment
// twelve times, 306 characters in all, and expects a shortened display.
void AboutDialogTest::journalLinkOpensTheFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("cut");

    QTest::newRow("per-user folder") << kJournal << false;
    // No separator at the end, so cleanPath leaves this text as it is.
    QTest::newRow("folder named with --data, no separator at the end") << QStringLiteral("/media/флешка/сны") << false;
    QTest::newRow("deep folder")
        << QStringLiteral("/home/user/") + QStringLiteral("очень длинное имя папки/").repeated(12) + QStringLiteral("журнал/")
        << true;
}

void AboutDialogTest::journalLinkOpensTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, cut);

    AboutDialog form(folder);
    form.open();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The layout must stay sound for every row, including the one whose path is cut.
    QCOMPARE(layoutProblem(form), QString());

    // cleanPath drops the final separator, so kJournal shows ending in Morvanta and the deep row
    // ends in журнал, not журнал/. The tooltip carries the whole cleaned path even when the text
    // is cut.
    const QString shown = QDir::cleanPath(folder);
    QCOMPARE(labelNamed(form, "journalFolderLink")->toolTip(), shown);
    if (cut) {
        // Cut in the middle, so both ends of the name stay readable.
        const QString text = labelNamed(form, "journalFolderLink")->text();
        QVERIFY(text.startsWith(QStringLiteral("/home/user/")) && text.endsWith(QStringLiteral("журнал")));
        // The horizontal ellipsis character marks where the middle of the path was taken out.
        QVERIFY(text.contains(QChar(0x2026)));
        // Cutting keeps the window narrower than the screen's available width.
        QVERIFY(form.width() < form.screen()->availableGeometry().width());
    } else {
        QCOMPARE(labelNamed(form, "journalFolderLink")->text(), shown);
    }

    QTest::mouseClick(labelNamed(form, "journalFolderLink"), Qt::LeftButton, Qt::NoModifier, labelNamed(form, "journalFolderLink")->rect().center());
    // Exactly one URL is opened: a local-file URL of the cleaned path, not of the folder text as
    // passed in.
    QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(shown)}));
    QVERIFY(form.isVisible());
    // Following the link leaves the dialog open, with focus still on OK.
    QCOMPARE(QApplication::focusWidget(), okButton(form));
}

// Point sizes 7 and 16 bracket the usual 9 from both sides.
void AboutDialogTest::layoutFitsFont_data()
{
    QTest::addColumn<qreal>("pointSize");

    QTest::newRow("small font") << 7.0;
    QTest::newRow("usual font") << 9.0;
    QTest::newRow("large font") << 16.0;
}

void AboutDialogTest::layoutFitsFont()
{
    QFETCH(qreal, pointSize);

    // The font is switched before the dialog is built, so its widgets take it; the saved font
    // comes back when the function returns.
    ScopedAppFont font(pointSize);
    AboutDialog form(kJournal);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(layoutProblem(form), QString());

    // Picture, then the texts in their order, then OK at the top right.
    const auto g = [](const QWidget *w) { return w->geometry(); };
    QVERIFY(g(labelNamed(form, "pictureLabel")).right() < g(labelNamed(form, "versionLabel")).left());
    // Each later label in the column must share versionLabel's left edge and start below the
    // bottom of the label before it.
    const QList<QLabel *> column = {labelNamed(form, "versionLabel"), labelNamed(form, "authorLabel"),
                                    labelNamed(form, "journalFolderLabel"), labelNamed(form, "journalFolderLink")};
    for (qsizetype i = 1; i < column.size(); ++i) {
        QCOMPARE(g(column.at(i)).left(), g(labelNamed(form, "versionLabel")).left());
        QVERIFY(g(column.at(i - 1)).bottom() < g(column.at(i)).top());
    }
    // authorLabel ends left of OK, so the button sits beside the text column, and its top lines up
    // with the picture's.
    QVERIFY(g(labelNamed(form, "authorLabel")).right() < g(okButton(form)).left());
    QCOMPARE(g(okButton(form)).top(), g(labelNamed(form, "pictureLabel")).top());

    // The title bar offers close only: no minimize, maximize or context-help button.
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testAnyFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
}

QTEST_MAIN(AboutDialogTest)
#include "dialogs_about_test.moc"
