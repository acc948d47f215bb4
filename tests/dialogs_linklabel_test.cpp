/*
 * Checks LinkLabel, a label that runs a callback when activated. Host places it between a line
 * edit and a button, the same Tab order the properties dialog uses. The tests cover focus: Tab
 * reaches the link, but a click opens it without taking focus. They check which keys open it, and
 * that Return on the link inside a dialog does not also press the default button. They also check
 * that it draws a focus frame under every available style, paints in the palette's Link colour,
 * and is seen by accessibility tools as a pressable link.
 */
#include "linklabel.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

// A field, the link and a button, in that Tab order, as in the properties
// dialog.
struct Host
{
    // The window owns the layout and all three widgets, so Host keeps plain pointers that stay
    // valid as long as the window lives.
    explicit Host(QWidget *window)
    {
        auto *layout = new QVBoxLayout(window);
        before = new QLineEdit(window);
        // The callback only counts activations in opened, which each test compares with the number
        // it expects.
        link = new LinkLabel(QStringLiteral("Perception.txt"), [this] { ++opened; }, window);
        // Qt::TabFocus lets the keyboard reach the link but gives it no focus on a click, which
        // tabReachesItButClickLeavesFocus relies on.
        link->setFocusPolicy(Qt::TabFocus);
        after = new QPushButton(QStringLiteral("OK"), window);
        layout->addWidget(before);
        layout->addWidget(link);
        layout->addWidget(after);
    }

    QLineEdit *before = nullptr;
    LinkLabel *link = nullptr;
    QPushButton *after = nullptr;
    int opened = 0;
};

// Looks for an exact colour match anywhere in the image and stops at the first hit. Antialiased
// text gives pure colour only in thick strokes, which is why the link's font is enlarged before
// grabbing.
bool hasColour(const QImage &image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

class LinkLabelTest : public QObject
{
    Q_OBJECT

private slots:
    void tabReachesItButClickLeavesFocus();
    void keysOpen_data();
    void keysOpen();
    void enterInDialogOpensLinkOnly();
    void drawsFocus_data();
    void drawsFocus();
    void followsPaletteLinkColour();
    void screenReaderMeetsALink();
};

void LinkLabelTest::tabReachesItButClickLeavesFocus()
{
    QWidget window;
    Host host(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    host.before->setFocus();

    QTest::keyClick(host.before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), host.link);
    QTest::keyClick(host.link, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), host.after);
    // Shift+Backtab from the button returns to the link, so the link sits in the focus chain both
    // ways.
    QTest::keyClick(host.after, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), host.link);
    // Passing through by Tab must not open the link.
    QCOMPARE(host.opened, 0);

    // A click opens the link but leaves the focus in the field being filled.
    host.before->setFocus();
    QTest::mouseClick(host.link, Qt::LeftButton, Qt::NoModifier, host.link->rect().center());
    // One click is one activation, and focus stays with the field that had it.
    QCOMPARE(host.opened, 1);
    QCOMPARE(QApplication::focusWidget(), host.before);
}

// opened is how many times one press should run the callback: once for Return, keypad Enter and
// Space, and not at all for Ctrl+Return, a letter or Escape.
void LinkLabelTest::keysOpen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("opened");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 0;
}

void LinkLabelTest::keysOpen()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, opened);

    QWidget window;
    Host host(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    host.link->setFocus();
    QCOMPARE(QApplication::focusWidget(), host.link);

    // The key goes straight to the focused link, so the count reflects the link's own key
    // handling.
    QTest::keyClick(host.link, Qt::Key(key), modifiers);
    QCOMPARE(host.opened, opened);
}

void LinkLabelTest::enterInDialogOpensLinkOnly()
{
    QDialog dialog;
    Host host(&dialog);
    // The button is made default and wired to accept, so any Return the link let through would
    // close the dialog.
    host.after->setDefault(true);
    QObject::connect(host.after, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    host.link->setFocus();

    QTest::keyClick(host.link, Qt::Key_Return);
    QCOMPARE(host.opened, 1);
    QVERIFY(dialog.isVisible());
    // Elsewhere Enter is the default button's again.
    host.before->setFocus();
    QTest::keyClick(host.before, Qt::Key_Return);
    // Return in the line edit reaches the default button, which accepts and hides the dialog
    // without running the link's callback.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(host.opened, 1);
}

// One row for the application's default style, plus one per style QStyleFactory can create, so the
// rows differ between platforms.
void LinkLabelTest::drawsFocus_data()
{
    QTest::addColumn<QString>("styleName");

    QTest::newRow("default") << QString();
    for (const QString &name : QStyleFactory::keys())
        QTest::newRow(qPrintable(name)) << name;
}

void LinkLabelTest::drawsFocus()
{
    QFETCH(QString, styleName);

    QWidget window;
    // The created style is held here because setStyle does not take ownership of it.
    std::unique_ptr<QStyle> style(styleName.isEmpty() ? nullptr : QStyleFactory::create(styleName));
    if (style)
        window.setStyle(style.get());
    Host host(&window);
    // The link gets the style directly, since a style set on a widget is not passed to its
    // children.
    if (style)
        host.link->setStyle(style.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    host.before->setFocus();
    // Grabbed while focus is in the field, so this image shows the link without focus.
    const QImage plain = host.link->grab().toImage();

    QTest::keyClick(host.before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), host.link);
    // Once the link has focus its image must differ from the plain one.
    QVERIFY(host.link->grab().toImage() != plain);

    // Only the focus frame was added: the text itself is where it was.
    QTest::keyClick(host.link, Qt::Key_Tab);
    // After focus moves on, the link must look exactly as it did before it had focus.
    QCOMPARE(host.link->grab().toImage(), plain);
}

void LinkLabelTest::followsPaletteLinkColour()
{
    QWidget window;
    Host host(&window);
    // A 20-point font makes strokes wide enough that some pixels carry the exact palette colour
    // despite antialiasing.
    QFont large = host.link->font();
    large.setPointSize(20);
    host.link->setFont(large);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Two colours in turn, so a link that kept the colour of the first palette would fail on the
    // second.
    for (const QColor colour : {QColor(255, 0, 255), QColor(0, 160, 0)}) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Link, colour);
        // WindowText is black, so a match cannot come from the ordinary text colour.
        palette.setColor(QPalette::WindowText, Qt::black);
        window.setPalette(palette);
        const QImage image = host.link->grab().toImage();
        QVERIFY2(hasColour(image, colour), qPrintable(colour.name()));
        // No pure blue pixel may appear, so a fixed blue link colour is caught.
        QVERIFY(!hasColour(image, Qt::blue));
    }
}

void LinkLabelTest::screenReaderMeetsALink()
{
    QWidget window;
    Host host(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *link = QAccessible::queryAccessibleInterface(host.link);
    QVERIFY(link);
    // Accessibility tools must see a Link named by its text that can take focus and offers a press
    // action.
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(link->text(QAccessible::Name), QStringLiteral("Perception.txt"));
    QVERIFY(link->state().focusable);
    QVERIFY(link->actionInterface());
    QVERIFY(link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Pressing through the accessibility action runs the same callback a click does.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(host.opened, 1);
}

QTEST_MAIN(LinkLabelTest)
#include "dialogs_linklabel_test.moc"
