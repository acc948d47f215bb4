#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QAction;
class QContextMenuEvent;
class QPlainTextEdit;
class QThread;
class QWidget;
class SpellingHighlighter;

namespace spelling {
class SpellChecker;
}

// Spell checking of the text pane: "Проверять орфографию", the marks while
// the text is edited, and the pane's context menu with the replacements of
// a marked word. The dictionaries are read in another thread while the
// window starts.
class PaneSpelling : public QObject
{
    Q_OBJECT

public:
    // The window owns this; errors go to boxes over it.
    PaneSpelling(QWidget *window, QPlainTextEdit *pane);
    ~PaneSpelling() override;

    // "Проверять орфографию", remembered for the user; disabled, saying what
    // to install, when no dictionary is found.
    QAction *checkAction() const { return action; }
    void setEditing(bool on);
    // The record commands the pane's menu offers after its own items.
    void setRecordCommands(const QList<QAction *> &commands) { recordCommands = commands; }
    // True until the dictionaries have been read.
    bool isLoading() const { return loader != nullptr; }

    // Where the dictionaries are looked for, in place of the system's
    // folders, for every window made after; an empty list restores them.
    static void useDictionaryFolders(const QStringList &folders);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startLoading();
    void loaded();
    void showUnavailable();
    void update();
    void showMenu(QContextMenuEvent *event, bool fromKeyboard);
    void replaceWord(int start, int length, const QString &replacement);

    QWidget *window;
    QPlainTextEdit *pane;
    QAction *action = nullptr;
    SpellingHighlighter *highlighter = nullptr;
    std::unique_ptr<spelling::SpellChecker> checker;
    // The loader's result, handed over when it ends.
    std::shared_ptr<std::unique_ptr<spelling::SpellChecker>> loading;
    QThread *loader = nullptr;
    bool editing = false;
    QList<QAction *> recordCommands;
};
