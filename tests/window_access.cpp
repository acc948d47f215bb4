// The main window for everyone: a count that is never cut at any size of
// journal or font, cells that can be read whole, names for screen readers,
// a focus that can be seen, and the properties dialog's link by keyboard.

#include "dialogs_layout.h"
#include "window_support.h"

#include "launcher.h"
#include "mainwindow.h"
#include "propertiesdialog.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include <map>

using namespace windowtest;

namespace {

const QString kLongTitle =
    QStringLiteral("Полёт над ночным городом, потом лестница в подвал и долгий разговор с братом у реки");
const QString kLongAwareness = QStringLiteral("3 - Смутное осознание, с полётом над городом");

// Journals of each size the table needs, written once: the large ones take
// a while, and no row changes them.
class Journals
{
public:
    const ProgramFolder &withRecords(int count)
    {
        auto found = folders.find(count);
        if (found != folders.end())
            return *found->second;
        auto folder = std::make_unique<ProgramFolder>();
        for (int i = 0; i < count; ++i) {
            // A thousandth of a day apart, as the program would name them.
            const QString stamp = QString::number(45000 + i / 1000.0, 'f', 3);
            const QString title = i == 0 ? kLongTitle : QStringLiteral("Сон %1").arg(i);
            folder->writeRecord(stamp,
                                settingsFile(title, i == 0 ? kLongAwareness : QStringLiteral("2 - Яркий сон"),
                                             QStringLiteral("2023-05-%1 07:30:00").arg(1 + i % 28, 2, 10, QChar(u'0'))),
                                // The list needs no texts; a few records have one to show.
                                i < 5 ? std::optional(QByteArray("Текст сна номер ") + QByteArray::number(i))
                                      : std::nullopt);
        }
        return *folders.emplace(count, std::move(folder)).first->second;
    }

private:
    std::map<int, std::unique_ptr<ProgramFolder>> folders;
};

// What the tooltip over a cell of the list says, as plain text; empty when
// none shows.
QString tipOver(MainWindow &window, int row, int column)
{
    QTreeView *list = recordList(window);
    const QRect cell = list->visualRect(list->model()->index(row, column));
    QHelpEvent event(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(list->viewport(), &event);
    return shownToolTip();
}

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *found = QAccessible::queryAccessibleInterface(object);
    if (!found)
        qFatal("%s has no accessible interface", qPrintable(object->objectName()));
    return found;
}

// Every object a screen reader can reach in the window, depth first, which is
// the order it reads them in.
void walk(QAccessibleInterface *node, QList<QAccessibleInterface *> &out)
{
    out.append(node);
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i))
            walk(child, out);
    }
}

// Switches the application's style for the life of the object.
class ScopedStyle
{
public:
    explicit ScopedStyle(const QString &name) : saved(QApplication::style()->name())
    {
        if (!name.isEmpty())
            QApplication::setStyle(name);
    }
    ~ScopedStyle() { QApplication::setStyle(saved); }
    ScopedStyle(const ScopedStyle &) = delete;
    ScopedStyle &operator=(const ScopedStyle &) = delete;

private:
    QString saved;
};

} // namespace

class AccessTest : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();

    void countIsWhole_data();
    void countIsWhole();
    void cutCellsTellTheirText();
    void screenReadersNameEachControl();
    void listIsReadBeforeText();
    void paneShowsFocusInViewMode_data();
    void paneShowsFocusInViewMode();
    void propertiesLinkByKeyboard_data();
    void propertiesLinkByKeyboard();

private:
    void setUp() override;

    Journals journals;
    QList<QUrl> opened;
};

void AccessTest::initTestCase()
{
    // Nothing is ever started for real.
    launcher::setOpener([this](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // A caret that does not blink is on whenever a picture is taken.
    QApplication::setCursorFlashTime(0);
}

void AccessTest::setUp()
{
    opened.clear();
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

void AccessTest::countIsWhole_data()
{
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<int>("count");

    for (const qreal size : {7.0, 9.0, 16.0}) {
        for (const int count : {0, 5, 12345, 100000})
            QTest::addRow("%g pt, %d records", size, count) << size << count;
    }
}

void AccessTest::countIsWhole()
{
    QFETCH(qreal, pointSize);
    QFETCH(int, count);

    const ProgramFolder &folder = journals.withRecords(count);
    ScopedAppFont font(pointSize);
    const auto window = openWindow(folder);
    QVERIFY(window);
    QLabel *countPanel = recordCountLabel(*window);
    QLabel *textPanel = characterCountLabel(*window);
    QCOMPARE(countPanel->text(), QStringLiteral("Всего записей: %1").arg(count));

    QCOMPARE(textCut(countPanel), QString());
    QCOMPARE(textCut(textPanel), QString());
    QVERIFY(countPanel->width() >= 120);
    QVERIFY(countPanel->geometry().right() < textPanel->geometry().left());
    QVERIFY(window->statusBar()->rect().contains(textPanel->geometry()));

    // A longer text in the count's place, as a search shows it, fits too.
    countPanel->setText(QStringLiteral("Найдено: 99999 из 100000"));
    QTRY_COMPARE(textCut(countPanel), QString());
    QCOMPARE(textCut(textPanel), QString());
}

void AccessTest::cutCellsTellTheirText()
{
    const auto window = openWindow(journals.withRecords(5));
    QVERIFY(window);
    QHeaderView *header = recordList(*window)->header();
    // The columns start as wide as the font asks, the dates whole; the last
    // one takes what the window has to spare.
    const QFontMetrics metrics = recordList(*window)->fontMetrics();
    QVERIFY(header->sectionSize(0) >= metrics.averageCharWidth() * 20);
    QVERIFY(header->sectionSize(1) >= metrics.averageCharWidth() * 14);
    QVERIFY(header->sectionSize(2) > metrics.horizontalAdvance(QStringLiteral("13.12.2026 12:00")));

    const int longRow = columnTexts(*window, 0).indexOf(kLongTitle);
    QVERIFY(longRow >= 0);
    QCOMPARE(tipOver(*window, longRow, 0), kLongTitle);
    QCOMPARE(tipOver(*window, longRow, 1), kLongAwareness);
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    // A cell shown whole has nothing more to tell.
    const int shortRow = longRow == 0 ? 1 : 0;
    QCOMPARE(tipOver(*window, shortRow, 0), QString());
}

void AccessTest::screenReadersNameEachControl()
{
    const auto window = openWindow(journals.withRecords(5));
    QVERIFY(window);
    QAccessibleInterface *list = accessible(recordList(*window));
    QAccessibleInterface *pane = accessible(textPane(*window));
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Записи"));
    QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("Текст записи"));
    QVERIFY(pane->text(QAccessible::Description).startsWith(QStringLiteral("Просмотр")));

    // The panels are read as they show, and say what they count.
    for (QLabel *panel : {recordCountLabel(*window), characterCountLabel(*window)}) {
        QAccessibleInterface *a = accessible(panel);
        QCOMPARE(a->text(QAccessible::Name), panel->text());
        QVERIFY(!a->text(QAccessible::Description).isEmpty());
    }
    QVERIFY(!accessible(window->findChild<QSplitter *>())->text(QAccessible::Name).isEmpty());

    // Whatever takes the focus or shows a text has a name a screen reader
    // can say: the list's cells their texts, the rest their own.
    QList<QAccessibleInterface *> all;
    walk(accessible(window.get()), all);
    for (QAccessibleInterface *a : all) {
        const QAccessible::State state = a->state();
        if (state.invisible || !state.focusable)
            continue;
        QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(QStringLiteral("role %1 of %2").arg(a->role()).arg(a->object() ? a->object()->objectName()
                                                                                          : QStringLiteral("a cell"))));
    }

    // The pane's mode is told with it.
    pressKey(Qt::Key_F2);
    QVERIFY(window->isEditing());
    QVERIFY(pane->text(QAccessible::Description).startsWith(QStringLiteral("Правка")));
    pressKey(Qt::Key_F2);
    QVERIFY(!window->isEditing());
    QVERIFY(pane->text(QAccessible::Description).startsWith(QStringLiteral("Просмотр")));
}

void AccessTest::listIsReadBeforeText()
{
    const auto window = openWindow(journals.withRecords(5));
    QVERIFY(window);
    QList<QAccessibleInterface *> all;
    walk(accessible(window.get()), all);
    const qsizetype list = all.indexOf(accessible(recordList(*window)));
    const qsizetype pane = all.indexOf(accessible(textPane(*window)));
    QVERIFY(list >= 0 && pane >= 0);
    QVERIFY2(list < pane, "the text is read before the list");
}

void AccessTest::paneShowsFocusInViewMode_data()
{
    QTest::addColumn<QString>("styleName");

    QTest::newRow("default") << QString();
    for (const QString &name : QStyleFactory::keys())
        QTest::newRow(qPrintable(name)) << name;
}

void AccessTest::paneShowsFocusInViewMode()
{
    QFETCH(QString, styleName);

    ScopedStyle style(styleName);
    const ProgramFolder &folder = journals.withRecords(5);
    const auto window = openWindow(folder);
    QVERIFY(window);
    QPlainTextEdit *pane = textPane(*window);
    QVERIFY(!pane->toPlainText().isEmpty());
    QCOMPARE(QApplication::focusWidget(), recordList(*window));
    const QImage unfocused = pane->grab().toImage();

    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pane);
    QVERIFY(!window->isEditing());
    QVERIFY2(pane->grab().toImage() != unfocused, "the pane looks the same with the focus as without");

    // Still only a view: keys move the caret and change nothing.
    const QString shown = pane->toPlainText();
    typeText(QStringLiteral("x\n"));
    pressKey(Qt::Key_Delete);
    pressKey(Qt::Key_Backspace);
    QCOMPARE(pane->toPlainText(), shown);
    QVERIFY(!window->isEditing());
}

void AccessTest::propertiesLinkByKeyboard_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void AccessTest::propertiesLinkByKeyboard()
{
    QFETCH(int, key);

    const ProgramFolder &folder = journals.withRecords(5);
    const auto window = openWindow(folder);
    QVERIFY(window);
    // The dialog is gone when the window looks: only names are kept.
    QString focusOnLink;
    QString focusAfterLink;
    bool stillOpen = false;
    watcher->answer([&](QWidget *modal) {
        (void)QTest::qWaitForWindowActive(modal);
        pressKey(Qt::Key_Tab); // from the title to the awareness list
        pressKey(Qt::Key_Tab);
        focusOnLink = QApplication::focusWidget()->objectName();
        pressKey(key);
        stillOpen = modal->isVisible();
        pressKey(Qt::Key_Tab);
        focusAfterLink = QApplication::focusWidget()->objectName();
        pressKey(Qt::Key_Return); // OK
    });
    pressKey(Qt::Key_F4);
    QVERIFY(reactivate(*window));

    QCOMPARE(focusOnLink, QStringLiteral("listFileLink"));
    QVERIFY(stillOpen);
    QCOMPARE(focusAfterLink, QStringLiteral("okButton"));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path(QStringLiteral("Perception.txt")))});
}

QTEST_MAIN(AccessTest)
#include "window_access.moc"
