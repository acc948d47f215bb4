// How a new user finds the edit: a double click or Enter on a row begins it,
// typing into the pane while it only shows the text says which key edits,
// both parts of the window have their menus of record commands, the count
// and the title follow the typing, and an empty journal says how to begin.

#include "mainwindow.h"
#include "recordmodel.h"
#include "window_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

using namespace windowtest;

namespace {

void writeTwoRecords(const ProgramFolder &folder)
{
    folder.writeRecord(QStringLiteral("45000.1"),
                       settingsFile(QStringLiteral("Полёт"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("2026-12-01 07:00")),
                       QByteArray("Летал над морем"));
    folder.writeRecord(QStringLiteral("45000.2"),
                       settingsFile(QStringLiteral("Лес"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("2026-12-02 05:00")),
                       QByteArray("Шёл по лесу"));
}

// The names of a context menu's items as it opens on the widget, separators
// left out; the menu is closed unchosen.
QStringList menuOf(QWidget *target, QWidget *receiver)
{
    QStringList names;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                names.append(a->objectName().isEmpty() ? a->text() : a->objectName());
        }
        menu->close();
    });
    poll.start();
    const QPoint pos = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(receiver, &event);
    // The menu's exec() returned: it is closed.
    return names;
}

} // namespace

class TestWindowDiscover : public WindowTest
{
    Q_OBJECT

private slots:
    void rowBeginsTheEdit_data();
    void rowBeginsTheEdit();
    void typingWhileViewingHints();
    void countAndTitleFollowTheTyping();
    void emptyJournalSaysHowToBegin();
    void menusOfferTheRecordCommands();
};

void TestWindowDiscover::rowBeginsTheEdit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("double click") << QStringLiteral("double click");
    QTest::newRow("Return") << QStringLiteral("Return");
    QTest::newRow("keypad Enter") << QStringLiteral("Enter");
}

void TestWindowDiscover::rowBeginsTheEdit()
{
    QFETCH(QString, how);
    ProgramFolder folder;
    writeTwoRecords(folder);
    const auto w = openWindow(folder);
    QVERIFY(w);
    QTreeView *list = recordList(*w);
    if (how == QLatin1String("double click")) {
        // As the system delivers one: press, release, double click, release.
        const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &twice);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        clickRow(*w, 1);
        pressKey(how == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Enter,
                 how == QLatin1String("Return") ? Qt::NoModifier : Qt::KeypadModifier);
    }
    QVERIFY(w->isEditing());
    QCOMPARE(currentTitle(*w), QStringLiteral("Полёт"));
    QCOMPARE(w->editorText(), QStringLiteral("Летал над морем"));
    QCOMPARE(QApplication::focusWidget(), textPane(*w));
}

void TestWindowDiscover::typingWhileViewingHints()
{
    ProgramFolder folder;
    writeTwoRecords(folder);
    const auto w = openWindow(folder);
    QVERIFY(w);
    textPane(*w)->setFocus();
    QTest::keyClick(textPane(*w), Qt::Key_X);
    QCOMPARE(w->editorText(), QStringLiteral("Шёл по лесу"));
    QVERIFY(!w->isEditing());
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Чтобы править текст, нажмите F2"));
    // Moving about the text is no typing.
    w->statusBar()->clearMessage();
    QTest::keyClick(textPane(*w), Qt::Key_Down);
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

void TestWindowDiscover::countAndTitleFollowTheTyping()
{
    ProgramFolder folder;
    writeTwoRecords(folder);
    const auto w = openWindow(folder);
    QVERIFY(w);
    QCOMPARE(w->windowHandle()->title(), QStringLiteral("Morvanta"));
    pressKey(Qt::Key_F2);
    QVERIFY(!w->isWindowModified());
    pressKey(Qt::Key_End, Qt::ControlModifier);
    typeText(QStringLiteral("!!"));
    QCOMPARE(characterCountLabel(*w)->text(), QStringLiteral(" Символов в тексте: 13"));
    QVERIFY(w->isWindowModified());
    QCOMPARE(w->windowHandle()->title(), QStringLiteral("Morvanta*"));
    pressKey(Qt::Key_Backspace);
    QCOMPARE(characterCountLabel(*w)->text(), QStringLiteral(" Символов в тексте: 12"));
    pressKey(Qt::Key_F2);
    QVERIFY(!w->isEditing());
    QVERIFY(!w->isWindowModified());
    QCOMPARE(w->windowHandle()->title(), QStringLiteral("Morvanta"));
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.2.txt")), std::optional(QByteArray("Шёл по лесу!")));
}

void TestWindowDiscover::emptyJournalSaysHowToBegin()
{
    ProgramFolder folder;
    const auto w = openWindow(folder);
    QVERIFY(w);
    QCOMPARE(textPane(*w)->placeholderText(), QStringLiteral("Нажмите F1, чтобы записать первый сон"));
    QCOMPARE(w->editorText(), QString());
    QCOMPARE(folder.dataFiles(), QStringList());

    // Once there is a record, the pane shows texts only.
    watcher->answer([](QWidget *dialog) { okButton(*dialog)->click(); });
    pressKey(Qt::Key_F1);
    QVERIFY(w->isEditing());
    QCOMPARE(textPane(*w)->placeholderText(), QString());
}

void TestWindowDiscover::menusOfferTheRecordCommands()
{
    ProgramFolder folder;
    writeTwoRecords(folder);
    const auto w = openWindow(folder);
    QVERIFY(w);
    QTreeView *list = recordList(*w);
    const QStringList rowMenu = menuOf(list->viewport(), list->viewport());
    for (const char *name : {"addRecordAction", "editAction", "propertiesAction", "copyAction", "deleteAction",
                             "undoDeleteAction", "resolveConflictAction"})
        QVERIFY2(rowMenu.contains(QLatin1String(name)), name);
    const QStringList paneMenu = menuOf(textPane(*w)->viewport(), textPane(*w)->viewport());
    for (const char *name : {"editAction", "copyAction", "propertiesAction", "spellingAction"})
        QVERIFY2(paneMenu.contains(QLatin1String(name)), qPrintable(paneMenu.join(u',')));
    QVERIFY(!paneMenu.contains(QStringLiteral("deleteAction")));
}

QTEST_MAIN(TestWindowDiscover)
#include "window_discover.moc"
