/*
 * Adds spell checking to a plain-text pane: a checkable action stored in the user settings, a
 * highlighter that marks misspelt words, and the pane's context menu with suggestions. The
 * constructor starts reading the dictionaries on a worker thread. When that thread finishes,
 * loaded hands the checker to the highlighter. update then turns the marks on only while the pane
 * is edited, a checker exists and the action is checked. Until then, or when no dictionary is
 * found, the menu has no word items.
 */
#include "panespelling.h"

#include "apperror.h"
#include "messages.h"
#include "spellchecker.h"
#include "spellinghighlighter.h"
#include "usersettings.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

namespace {

// Shared by every PaneSpelling. While it is empty, startLoading uses the standard folders.
QStringList &foldersForTests()
{
    static QStringList folders;
    return folders;
}

const QString kCheckKey = QStringLiteral("Spelling/Check");

QString personalDictionaryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QLatin1String("/Morvanta/dictionary.txt");
}

} // namespace

void PaneSpelling::useDictionaryFolders(const QStringList &folders)
{
    foldersForTests() = folders;
}

PaneSpelling::PaneSpelling(QWidget *parentWindow, QPlainTextEdit *textPane)
    : QObject(parentWindow), window(parentWindow), pane(textPane)
{
    action = new QAction(tr("Check spelling"), this);
    action->setObjectName(QStringLiteral("spellingAction"));
    action->setCheckable(true);
    action->setStatusTip(tr("Underline misspelt words while editing a text"));
    // Checked unless the user turned it off before. Each toggle is stored and applied at once.
    action->setChecked(userSettings().value(kCheckKey, true).toBool());
    connect(action, &QAction::toggled, this, [this](bool on) {
        userSettings().setValue(kCheckKey, on);
        update();
    });

    highlighter = new SpellingHighlighter(pane);
    // A right click reaches the pane's viewport; the menu key, the pane.
    pane->installEventFilter(this);
    // Both filters go through eventFilter, which tells the two apart by the watched object.
    pane->viewport()->installEventFilter(this);
    startLoading();
}

PaneSpelling::~PaneSpelling()
{
    // The thread's lambda writes into loading and must finish before this object goes, because a
    // QThread must not be destroyed while it still runs.
    if (loader) {
        loader->wait();
        delete loader;
    }
}

void PaneSpelling::startLoading()
{
    const QStringList folders = foldersForTests().isEmpty()
        ? spelling::standardFolders(QCoreApplication::applicationDirPath())
        : foldersForTests();
    const spelling::DictionaryChoice choice =
        spelling::chooseDictionaries(spelling::findDictionaries(folders), QLocale::system());
    // With no usable dictionary nothing is loaded, the action is disabled and checker stays null.
    if (choice.isEmpty()) {
        showUnavailable();
        return;
    }
    // The thread writes into this shared slot rather than into a member. loaded takes the checker
    // out only after the thread has finished, so the two never touch the slot at the same time.
    loading = std::make_shared<std::unique_ptr<spelling::SpellChecker>>();
    loader = QThread::create([result = loading, choice, path = personalDictionaryPath()] {
        *result = spelling::SpellChecker::load(choice, path);
    });
    connect(loader, &QThread::finished, this, &PaneSpelling::loaded);
    loader->start(QThread::LowPriority);
}

void PaneSpelling::loaded()
{
    checker = std::move(*loading);
    loading.reset();
    loader->deleteLater();
    // Cleared before the checks, so isLoading turns false whether or not a dictionary loaded, and
    // the destructor has nothing left to wait on.
    loader = nullptr;
    if (!checker || !checker->hasDictionary()) {
        checker.reset();
        showUnavailable();
        return;
    }
    highlighter->setChecker(checker.get());
    update();
}

void PaneSpelling::showUnavailable()
{
    const QString what =
#ifdef Q_OS_UNIX
        tr("No spelling dictionaries were found. Install the packages hunspell-ru and "
           "hunspell-en-us or put dictionary files (.aff and .dic) in a folder named dictionaries "
           "next to the program.");
#else
        tr("No spelling dictionaries were found. Put Hunspell dictionary files "
           "(.aff and .dic) in a folder named dictionaries next to the program.");
#endif
    action->setEnabled(false);
    action->setToolTip(what);
}

void PaneSpelling::setEditing(bool on)
{
    editing = on;
    update();
}

void PaneSpelling::update()
{
    // Marks show only while editing, after a successful load, with the action checked. Each of the
    // three changes calls this.
    highlighter->setActive(editing && checker && action->isChecked());
}

bool PaneSpelling::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // A context menu event on the pane itself, rather than on its viewport, counts as made
        // from the keyboard.
        const bool fromKeyboard = watched == pane;
        // A mouse-made event on the pane passes through. Handled events return true, so the pane's
        // own menu never opens as well.
        if (!fromKeyboard || menuEvent->reason() == QContextMenuEvent::Keyboard) {
            showMenu(menuEvent, fromKeyboard);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PaneSpelling::showMenu(QContextMenuEvent *event, bool fromKeyboard)
{
    // The keyboard menu opens at the caret and the mouse menu at the click, both in viewport
    // coordinates.
    const QPoint at = fromKeyboard ? pane->cursorRect().center() : event->pos();
    std::unique_ptr<QMenu> menu(pane->createStandardContextMenu(at));
    menu->setObjectName(QStringLiteral("paneMenu"));
    const int position = fromKeyboard ? pane->textCursor().position() : pane->cursorForPosition(at).position();
    // Without a checker, whether still loading or unavailable, no word counts as marked. The menu
    // is then the pane's standard one plus the commands.
    const std::optional<spelling::WordSpan> marked = checker ? highlighter->markedWordAt(position) : std::nullopt;
    if (marked) {
        const int start = int(marked->start);
        const int length = int(marked->length);
        QTextCursor cursor(pane->document());
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        const QString word = cursor.selectedText();
        QList<QAction *> items;
        // Each suggestion replaces the span that was found when the menu opened.
        for (const QString &suggestion : checker->suggestions(word)) {
            auto *item = new QAction(suggestion, menu.get());
            connect(item, &QAction::triggered, this,
                    [this, start, length, suggestion] { replaceWord(start, length, suggestion); });
            items.append(item);
        }
        if (items.isEmpty()) {
            auto *none = new QAction(tr("No suggestions"), menu.get());
            none->setEnabled(false);
            items.append(none);
        }
        auto *add = new QAction(tr("Add to dictionary"), menu.get());
        add->setObjectName(QStringLiteral("addWordAction"));
        connect(add, &QAction::triggered, this, [this, word] {
            try {
                // Writing the personal dictionary can throw. The error then goes to a box over the
                // window, and the marks are not rechecked.
                checker->addToPersonal(word);
                highlighter->recheck();
            } catch (const AppError &e) {
                messages::showError(window, e.message());
            }
        });
        auto *skip = new QAction(tr("Ignore"), menu.get());
        skip->setObjectName(QStringLiteral("ignoreWordAction"));
        connect(skip, &QAction::triggered, this, [this, word] {
            checker->ignore(word);
            highlighter->recheck();
        });
        items << add << skip;
        // The word items and a separator go before the first standard action. A null first appends
        // them instead.
        QAction *first = menu->actions().value(0);
        menu->insertActions(first, items);
        menu->insertSeparator(first);
    }
    menu->addSeparator();
    menu->addActions(recordCommands);
    menu->addSeparator();
    menu->addAction(action);
    // The caret point is in viewport coordinates, so it is mapped to the screen. The unique_ptr
    // deletes the menu and the items it parents after exec returns.
    menu->exec(fromKeyboard ? pane->viewport()->mapToGlobal(at) : event->globalPos());
}

void PaneSpelling::replaceWord(int start, int length, const QString &replacement)
{
    // One step for the undo: the word out, the replacement in.
    QTextCursor cursor(pane->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(replacement);
    cursor.endEditBlock();
    // After insertText the cursor sits just past the replacement with nothing selected, so the
    // caret lands there.
    pane->setTextCursor(cursor);
}
