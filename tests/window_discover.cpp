// How a new user finds the edit: a double click or Enter on a row begins it,
// typing into the pane while it only shows the text says which key edits,
// both parts of the window have their menus of record commands, the count
// and the title follow the typing, and an empty journal says how to begin.

#include "launcher.h"
#include "mainwindow.h"
#include "recordmodel.h"
#include "window_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

using namespace windowtest;

namespace {

// The tests below expect the later-dated record Лес in row 0 and shown when the window opens, with
// Полёт in row 1; both share one awareness so that only the title, date and text tell them apart.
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
    // Items are named by object name where they have one, so the callers can check for names such
    // as editAction whatever the menu's text reads.
    QStringList names;
    // sendEvent below does not return while the menu is open, so the menu can only be read from a
    // timer that fires inside the menu's own loop; every 10 ms it looks for the active popup.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Until the popup is up and shown the tick does nothing; if no menu ever opens, sendEvent
        // returns at once and the list comes back empty.
        if (!menu || !menu->isVisible())
            return;
        // Stopped before reading, so a later tick while the menu closes cannot append the same
        // items a second time.
        poll.stop();
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                names.append(a->objectName().isEmpty() ? a->text() : a->objectName());
        }
        // Closing without choosing lets the blocked sendEvent return, and no command is run.
        menu->close();
    });
    poll.start();
    // The event carries the centre both in the widget's own coordinates and on the screen, as a
    // real right click would.
    const QPoint pos = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(receiver, &event);
    // The menu's exec() returned: it is closed.
    return names;
}

} // namespace

// The watcher used below for modal dialogs comes from WindowTest, not from this class.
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
    void missingAwarenessListIsMadeFromTheLink_data();
    void missingAwarenessListIsMadeFromTheLink();
};

// Each row names one way to begin the edit; the keypad row's value is Enter, which is sent with
// the keypad modifier.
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
    // A click first makes row 1 current; a double-click event alone, with no press before it, is
    // not what the system sends.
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
        // Return goes without a modifier; the keypad's Enter carries KeypadModifier, as a real
        // keypad key does.
        pressKey(how == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Enter,
                 how == QLatin1String("Return") ? Qt::NoModifier : Qt::KeypadModifier);
    }
    QVERIFY(w->isEditing());
    QCOMPARE(currentTitle(*w), QStringLiteral("Полёт"));
    QCOMPARE(w->editorText(), QStringLiteral("Летал над морем"));
    // Focus must be in the text pane, or the first keys typed after beginning the edit would go to
    // the list.
    QCOMPARE(QApplication::focusWidget(), textPane(*w));
}

void TestWindowDiscover::typingWhileViewingHints()
{
    ProgramFolder folder;
    writeTwoRecords(folder);
    const auto w = openWindow(folder);
    QVERIFY(w);
    // The pane gets focus without F2, so it only shows the text: the X must not reach it.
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
    // The title carries no asterisk until the text is changed.
    QCOMPARE(w->windowHandle()->title(), QStringLiteral("Morvanta"));
    pressKey(Qt::Key_F2);
    QVERIFY(!w->isWindowModified());
    // Ctrl+End puts the cursor after the last letter, so the typed marks are appended to "Шёл по
    // лесу" (11 characters): 13 after "!!", 12 after one Backspace.
    pressKey(Qt::Key_End, Qt::ControlModifier);
    typeText(QStringLiteral("!!"));
    QCOMPARE(characterCountLabel(*w)->text(), QStringLiteral(" Символов в тексте: 13"));
    QVERIFY(w->isWindowModified());
    QCOMPARE(w->windowHandle()->title(), QStringLiteral("Morvanta*"));
    pressKey(Qt::Key_Backspace);
    QCOMPARE(characterCountLabel(*w)->text(), QStringLiteral(" Символов в тексте: 12"));
    // A second F2 ends the edit; the file then holds the text with one "!" and the window is no
    // longer modified.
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
    // An empty folder shows the hint in the pane, and opening it alone writes no data file.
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
    // Only whether each command is offered is checked, not whether it is enabled, so
    // resolveConflictAction is listed even with no conflict here.
    const QStringList rowMenu = menuOf(list->viewport(), list->viewport());
    for (const char *name : {"addRecordAction", "editAction", "propertiesAction", "copyAction", "deleteAction",
                             "undoDeleteAction", "resolveConflictAction"})
        QVERIFY2(rowMenu.contains(QLatin1String(name)), name);
    const QStringList paneMenu = menuOf(textPane(*w)->viewport(), textPane(*w)->viewport());
    for (const char *name : {"editAction", "copyAction", "propertiesAction", "spellingAction"})
        QVERIFY2(paneMenu.contains(QLatin1String(name)), qPrintable(paneMenu.join(u',')));
    // Delete is offered from the list only, never from the text pane.
    QVERIFY(!paneMenu.contains(QStringLiteral("deleteAction")));
}

void TestWindowDiscover::missingAwarenessListIsMadeFromTheLink_data()
{
    QTest::addColumn<bool>("opens"); // whether a program takes the file

    QTest::newRow("an editor opens it") << true;
    QTest::newRow("no program can open it") << false;
}

void TestWindowDiscover::missingAwarenessListIsMadeFromTheLink()
{
    QFETCH(bool, opens);
    ProgramFolder folder;
    writeTwoRecords(folder);
    // The list file is removed so that the dialog has to offer to make it.
    const QString list = folder.path(QStringLiteral("Perception.txt"));
    QVERIFY(QFile::remove(list));
    QList<QUrl> opened;
    // The opener is replaced, so nothing is launched: each URL is recorded and the row's value
    // decides whether opening succeeds.
    launcher::setOpener([&](const QUrl &url) {
        opened.append(url);
        return opens;
    });
    const auto w = openWindow(folder);
    QVERIFY(w);

    QStringList before, after;
    QString link, message;
    // Inside the dialog the options are read before and after Return is pressed on the focused
    // link, and then OK is clicked.
    watcher->answer([&](QWidget *dialog) {
        (void)QTest::qWaitForWindowActive(dialog);
        QListWidget *options = awarenessList(*dialog);
        for (int i = 0; i < options->count(); ++i)
            before << options->item(i)->text();
        QLabel *linkLabel = labelNamed(*dialog, "listFileLink");
        link = linkLabel->text();
        linkLabel->setFocus();
        QTest::keyClick(linkLabel, Qt::Key_Return);
        for (int i = 0; i < options->count(); ++i)
            after << options->item(i)->text();
        okButton(*dialog)->click();
    });
    // The box that says where the file is opens over the dialog.
    if (!opens)
        watcher->answer(QMessageBox::Ok);
    pressKey(Qt::Key_F4);
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));
    // The real opener is put back before the comparisons below, which leave the test at the first
    // failure.
    launcher::setOpener({});
    // One modal (the dialog) when the file opens, two when the message box follows; the message is
    // taken from the second.
    QCOMPARE(watcher->seen().size(), opens ? 1 : 2);
    message = watcher->seen().size() > 1 ? watcher->seen().at(1).text : QString();

    QCOMPARE(link, QStringLiteral("Perception.txt"));
    // The record's own awareness first, then what to do.
    QCOMPARE(before, (QStringList{QStringLiteral("1 - Обычный сон"), QStringLiteral("Список не найден или пуст!"),
                                  QStringLiteral("Щёлкните Perception.txt внизу, чтобы создать его.")}));
    const QStringList levels = {QStringLiteral("1 - Обычный сон"), QStringLiteral("2 - Яркий сон"),
                                QStringLiteral("3 - Смутное осознание"), QStringLiteral("4 - Осознанный сон"),
                                QStringLiteral("5 - Полный контроль")};
    QCOMPARE(after, levels);
    // The record's awareness stayed as it was: nothing was written for it.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.1.ini")),
             std::optional(settingsFile(QStringLiteral("Полёт"), QStringLiteral("1 - Обычный сон"),
                                        QStringLiteral("2026-12-01 07:00"))));
    // The file is opened once, by its local path as a file URL.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(list)});
    QFile made(list);
    QVERIFY(made.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(made.readAll()).split(u'\n', Qt::SkipEmptyParts), levels);
    // Only read and write bits for the owner are expected; group and others get none.
    QCOMPARE(made.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(message, opens ? QString()
                            : QStringLiteral("Не нашлось программы, чтобы открыть список вариантов. Это файл ") + list);
}

QTEST_MAIN(TestWindowDiscover)
#include "window_discover.moc"
