// Spell checking in the text pane: marks while editing and none while
// viewing, the pane's menu on a marked word (replacements, the personal
// dictionary, skipping), and a window without any dictionary.

#include "mainwindow.h"
#include "panespelling.h"
#include "window_support.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace windowtest;

namespace {

// Two lines of text, each with one misspelt word: a Russian line and an English line. Most tests
// below expect exactly these two words to be marked, in this order.
const QString kText = QStringLiteral("Потом я увидел карабль у причала.\nThere was a strnage dog.");

// The words the pane shows with the wavy line, in order.
QStringList markedWords(const QPlainTextEdit *pane)
{
    QStringList words;
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next()) {
        for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                words.append(b.text().mid(r.start, r.length));
        }
    }
    return words;
}

// Opens the pane's menu with a right click on the character at position and
// clicks the item with the given text (none: closes the menu); the texts of
// the menu's items, separators left out.
QStringList chooseInPaneMenu(QPlainTextEdit *pane, int position, const QString &item = QString())
{
    QStringList texts;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The popup may not be shown yet on the first ticks. Those ticks return and wait for a
        // later one.
        if (!menu || !menu->isVisible())
            return;
        // The timer is stopped first, so the click cannot be handled a second time while the menu
        // is closing.
        poll.stop();
        QAction *target = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            texts.append(a->text());
            // When several items share the text, the last one wins. With an empty item nothing
            // matches, so the menu is closed.
            if (a->text() == item)
                target = a;
        }
        if (target)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
        else
            menu->close();
    });
    poll.start();
    // The point is taken from the cursor rectangle at the position, shifted 2 px to the right, so
    // that it lands on the character after the position rather than on the boundary before it.
    QTextCursor at(pane->document());
    at.setPosition(position);
    const QPoint pos = pane->cursorRect(at).center() + QPoint(2, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, pane->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(pane->viewport(), &event);
    // The texts are empty if no popup ever appeared, because the timer is destroyed when this
    // function returns.
    return texts;
}

// This returns the index of the word plus one, so a click lands inside the word. For example,
// "карабль" at index 15 gives position 16, its second letter. A missing word gives 0, the start of
// the text.
int positionOf(const QPlainTextEdit *pane, const QString &word)
{
    return int(pane->toPlainText().indexOf(word)) + 1;
}

} // namespace

// Each test runs against its own temporary settings and data folders. The spelling folders are
// reset around each test, and cleanup fails the test if the watcher reports problems with modal
// dialogs.
class TestWindowSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void marksOnlyWhileEditing();
    void suggestionReplacesAsOneUndoStep();
    void addedWordStaysRightAfterRestart();
    void skippedWordAndTheSwitch();
    void marksFollowTypingDeletionAndPaste();
    void noDictionary();

private:
    // This writes one record and opens the window on it, then presses F2 to start editing. It
    // returns null when the window failed to open or did not enter editing, so a caller's single
    // QVERIFY covers both cases.
    std::unique_ptr<MainWindow> editedWindow(ProgramFolder &folder, const QString &text = kText);

    // The watcher is recreated in init and reset in cleanup. Its problems are read before the
    // reset, because they are gone afterwards.
    std::unique_ptr<ModalWatcher> watcher;
    // Both temporary folders live as long as the test object, so the paths set in initTestCase
    // stay valid for every test.
    QTemporaryDir config;
    QTemporaryDir data;
};

void TestWindowSpelling::initTestCase()
{
    // Settings and the personal dictionary go to folders of the test's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
}

// The settings file and the personal dictionary are deleted before each test. This way a word
// added, or a switch turned off, in one test cannot affect the next.
void TestWindowSpelling::init()
{
    watcher = std::make_unique<ModalWatcher>();
    // The list is reset here and again in cleanup, because noDictionary sets a folder list of its
    // own.
    PaneSpelling::useDictionaryFolders({});
    QFile::remove(config.filePath(QStringLiteral("Morvanta/Morvanta.ini")));
    QFile::remove(data.filePath(QStringLiteral("Morvanta/dictionary.txt")));
}

void TestWindowSpelling::cleanup()
{
    PaneSpelling::useDictionaryFolders({});
    const QString problems = watcher->problems();
    watcher.reset();
    // Problems are checked after the watcher is reset, so a failure still leaves a fresh state for
    // the next test.
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

std::unique_ptr<MainWindow> TestWindowSpelling::editedWindow(ProgramFolder &folder, const QString &text)
{
    folder.writeRecord(QStringLiteral("46000.5"),
                       settingsFile(QStringLiteral("Маяк"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("2026-12-13")),
                       text.toUtf8());
    auto w = openWindow(folder);
    if (!w)
        return nullptr;
    pressKey(Qt::Key_F2);
    return w->isEditing() ? std::move(w) : nullptr;
}

void TestWindowSpelling::marksOnlyWhileEditing()
{
    ProgramFolder folder;
    auto w = editedWindow(folder);
    QVERIFY(w);
    QPlainTextEdit *pane = textPane(*w);
    int changes = 0;
    connect(pane, &QPlainTextEdit::textChanged, this, [&changes] { ++changes; });
    const QStringList wrong{QStringLiteral("карабль"), QStringLiteral("strnage")};
    // This is polled because marks may appear after the window shows. The order follows the
    // blocks: the Russian line first.
    QTRY_COMPARE(markedWords(pane), wrong);
    // Marks are no change of the text (which would write the edit's draft).
    QCOMPARE(changes, 0);
    QCOMPARE(pane->document()->isModified(), false);

    // The second F2 saves the text and leaves editing mode. All marks must vanish at once, with no
    // polling.
    pressKey(Qt::Key_F2); // saved: viewing
    QVERIFY(!w->isEditing());
    QCOMPARE(markedWords(pane), QStringList());
    // The view's menu has no replacements, only the usual commands.
    const QStringList viewMenu = chooseInPaneMenu(pane, positionOf(pane, QStringLiteral("карабль")));
    QVERIFY(!viewMenu.contains(QStringLiteral("Добавить в словарь")));
    // When viewing, the spelling switch is still the last item of the pane's menu, but there are
    // no dictionary items.
    QCOMPARE(viewMenu.last(), QStringLiteral("Проверять орфографию"));

    // The window is made active again after the menu. Without that, the F2 below may not reach it.
    QVERIFY(reactivate(*w));
    pressKey(Qt::Key_F2);
    QVERIFY(w->isEditing());
    QTRY_COMPARE(markedWords(pane), wrong);
}

void TestWindowSpelling::suggestionReplacesAsOneUndoStep()
{
    ProgramFolder folder;
    auto w = editedWindow(folder);
    QVERIFY(w);
    QPlainTextEdit *pane = textPane(*w);
    QTRY_VERIFY(markedWords(pane).contains(QStringLiteral("карабль")));

    const QStringList items = chooseInPaneMenu(pane, positionOf(pane, QStringLiteral("карабль")),
                                               QStringLiteral("корабль"));
    // Replacements first, then the two commands, then the usual ones.
    const qsizetype add = items.indexOf(QStringLiteral("Добавить в словарь"));
    // At least one replacement must come before the add item, and at most seven. The joined list
    // is printed if the check fails.
    QVERIFY2(add >= 1 && add <= 7, qPrintable(items.join(u'|')));
    QVERIFY(items.mid(0, add).contains(QStringLiteral("корабль")));
    QCOMPARE(items.value(add + 1), QStringLiteral("Пропустить"));
    QVERIFY(items.indexOf(QStringLiteral("Проверять орфографию")) > add + 1);

    QVERIFY(w->editorText().startsWith(QStringLiteral("Потом я увидел корабль у причала.")));
    QTRY_COMPARE(markedWords(pane), QStringList{QStringLiteral("strnage")});
    QVERIFY(reactivate(*w));
    QCOMPARE(QApplication::focusWidget(), pane);
    // One Ctrl+Z must bring back the whole original text. This shows the replacement was a single
    // undo step and not a deletion followed by a typed insertion.
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->editorText(), kText);
    QTRY_COMPARE(markedWords(pane), (QStringList{QStringLiteral("карабль"), QStringLiteral("strnage")}));
    // Ctrl+Shift+Z redoes the replacement.
    pressKey(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(w->editorText().contains(QStringLiteral("корабль")));
}

void TestWindowSpelling::addedWordStaysRightAfterRestart()
{
    ProgramFolder folder;
    {
        auto w = editedWindow(folder);
        QVERIFY(w);
        QPlainTextEdit *pane = textPane(*w);
        QTRY_VERIFY(markedWords(pane).contains(QStringLiteral("strnage")));
        chooseInPaneMenu(pane, positionOf(pane, QStringLiteral("strnage")), QStringLiteral("Добавить в словарь"));
        QTRY_COMPARE(markedWords(pane), QStringList{QStringLiteral("карабль")});
        pressKey(Qt::Key_F2);
    }
    QFile file(data.filePath(QStringLiteral("Morvanta/dictionary.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArrayLiteral("strnage\n"));
    // The 0x7077 mask keeps the owner, group and other permission bits and drops the QFile user
    // bits. Only the owner's read and write may remain.
    QCOMPARE(file.permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // Nothing of it in the journal's folder.
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("dictionary.txt"))));

    // Another journal of the same user.
    ProgramFolder other;
    auto w = editedWindow(other);
    QVERIFY(w);
    QTRY_COMPARE(markedWords(textPane(*w)), QStringList{QStringLiteral("карабль")});
}

void TestWindowSpelling::skippedWordAndTheSwitch()
{
    ProgramFolder folder;
    {
        auto w = editedWindow(folder);
        QVERIFY(w);
        QPlainTextEdit *pane = textPane(*w);
        QTRY_VERIFY(markedWords(pane).contains(QStringLiteral("карабль")));
        // Skipping removes the mark for this run only. Unlike adding, nothing is written to the
        // personal dictionary file.
        chooseInPaneMenu(pane, positionOf(pane, QStringLiteral("карабль")), QStringLiteral("Пропустить"));
        QTRY_COMPARE(markedWords(pane), QStringList{QStringLiteral("strnage")});
        QVERIFY(!QFile::exists(data.filePath(QStringLiteral("Morvanta/dictionary.txt"))));

        // Switched off from the record menu, the marks go; it is remembered.
        QAction *check = actionNamed(*w, "spellingAction");
        // The spelling switch is an item of the record menu, and it starts enabled and checked.
        QVERIFY(check->isEnabled() && check->isChecked());
        QVERIFY(menuNamed(*w, "recordMenu")->actions().contains(check));
        QVERIFY(clickMenuItem(*w, check));
        QVERIFY(!check->isChecked());
        QCOMPARE(markedWords(pane), QStringList());
        pressKey(Qt::Key_F2);
    }
    // The switch's state is stored in the user's settings folder, never in the journal's folder.
    QVERIFY(QFile::exists(config.filePath(QStringLiteral("Morvanta/Morvanta.ini"))));
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("Morvanta.ini"))));
    {
        // The same record is reopened here without editedWindow, because the record already exists
        // in the folder.
        auto w = openWindow(folder);
        QVERIFY(w);
        QVERIFY(!actionNamed(*w, "spellingAction")->isChecked());
        pressKey(Qt::Key_F2);
        QVERIFY(w->isEditing());
        // Switched on again from the pane's menu: a skipped word is marked
        // in a new run.
        chooseInPaneMenu(textPane(*w), 1, QStringLiteral("Проверять орфографию"));
        QVERIFY(actionNamed(*w, "spellingAction")->isChecked());
        // Both words are marked again. The skipped word was not remembered across the window's
        // restart.
        QTRY_COMPARE(markedWords(textPane(*w)), (QStringList{QStringLiteral("карабль"), QStringLiteral("strnage")}));
    }
}

void TestWindowSpelling::marksFollowTypingDeletionAndPaste()
{
    ProgramFolder folder;
    // The record starts as "Сон", so the words typed below are the only source of marks.
    auto w = editedWindow(folder, QStringLiteral("Сон"));
    QVERIFY(w);
    QPlainTextEdit *pane = textPane(*w);
    pane->moveCursor(QTextCursor::End);
    typeText(QStringLiteral(" про карабль"));
    QTRY_COMPARE(markedWords(pane), QStringList{QStringLiteral("карабль")});
    // Two letters deleted and one typed: "карабь", still marked.
    pressKey(Qt::Key_Backspace);
    pressKey(Qt::Key_Backspace);
    typeText(QStringLiteral("ь"));
    QCOMPARE(markedWords(pane), QStringList{QStringLiteral("карабь")});
    pressKey(Qt::Key_Backspace);
    typeText(QStringLiteral("ль"));
    // Backspace and "ль" have restored "карабль". The cursor then goes to the word's start. Right
    // moves past "к", Delete removes "а", and "о" gives "корабль", which leaves no mark.
    pane->moveCursor(QTextCursor::StartOfWord);
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Delete);
    typeText(QStringLiteral("о"));
    QCOMPARE(w->editorText(), QStringLiteral("Сон про корабль"));
    QCOMPARE(markedWords(pane), QStringList());

    // The clipboard text starts with a newline, so pasting at the end adds two new lines: "strnage
    // и маяк" and "прчал".
    QApplication::clipboard()->setText(QStringLiteral("\nstrnage и маяк\nпрчал"));
    pane->moveCursor(QTextCursor::End);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(markedWords(pane), (QStringList{QStringLiteral("strnage"), QStringLiteral("прчал")}));
    // A letter typed into a marked word of another line mends it.
    typeText(QStringLiteral("\n"));
    pane->moveCursor(QTextCursor::PreviousBlock);
    pane->moveCursor(QTextCursor::StartOfBlock);
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Right);
    typeText(QStringLiteral("и"));
    QCOMPARE(markedWords(pane), QStringList{QStringLiteral("strnage")});
}

void TestWindowSpelling::noDictionary()
{
    QTemporaryDir empty;
    // The only folder given to spell checking is empty, so no dictionary can be found.
    PaneSpelling::useDictionaryFolders({empty.path()});
    ProgramFolder folder;
    auto w = editedWindow(folder);
    QVERIFY(w);
    QAction *check = actionNamed(*w, "spellingAction");
    QVERIFY(!check->isEnabled());
    // The disabled switch's tooltip names the hunspell-ru package.
    QVERIFY(check->toolTip().contains(QStringLiteral("hunspell-ru")));
    // The record menu shows the tooltip of the disabled item.
    QVERIFY(menuNamed(*w, "recordMenu")->toolTipsVisible());
    // The trailing space completes the word. Even so, without a dictionary nothing is marked.
    typeText(QStringLiteral("карабль "));
    QCOMPARE(markedWords(textPane(*w)), QStringList());
    const QStringList items = chooseInPaneMenu(textPane(*w), 2);
    QVERIFY(!items.contains(QStringLiteral("Добавить в словарь")));
    // A missing dictionary is shown only by the disabled switch, with no message box.
    QVERIFY(watcher->seen().isEmpty());
}

QTEST_MAIN(TestWindowSpelling)
#include "window_spelling.moc"
