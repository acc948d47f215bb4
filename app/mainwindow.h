#pragma once

#include "datetext.h"
#include "journal.h"
#include "recordfiles.h"
#include "recordlist.h"
#include "recordtrash.h"

#include <QMainWindow>

#include <optional>

class ConflictMarks;
class ChangeFollower;
class WindowDrafts;
class JournalMenu;
class PaneSpelling;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSessionManager;
class QSplitter;
class RecordEditor;
class RecordListView;
class RecordModel;
class RecordFilters;
class RecordSearch;

// The program's one window: the record list above the text pane, the menu
// driven by function keys, and the status bar. It builds the widgets and the
// commands, asks the journal for every change on disk and shows the result.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // basePath is the journal's folder (its Data folder and awareness list),
    // ending with a separator: the executable's folder, the user's own or
    // the one named on the command line; tests pass a folder of their own.
    explicit MainWindow(const QString &basePath, QWidget *parent = nullptr);
    // The window deactivates while QWidget tears it down; the draft session
    // must not ask a half-destroyed window for its text then.
    ~MainWindow() override;

    bool isEditing() const { return editing; }
    RecordModel *records() const { return model; }
    // The pane's text exactly as it would be saved, line breaks as '\n'.
    QString editorText() const;
    const DateSettings &dateSettings() const { return settings; }

    // Reads the data folder into the list and sorts it; not during an edit.
    void reloadList();
    // Shows the focused record's text; one that cannot be read shows empty.
    void showCurrentText();
    journal::Order order() const;
    void setOrder(journal::Order order);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createWidgets();
    void createRecordList();
    // The pane that shows the current record's text and is its editor.
    void createTextPane();
    void createSearchAndFilters();
    // The list above the pane, in the middle of the window.
    void createSplitter();
    void createActions();
    // The helpers the window owns, and the wires from their signals.
    void createHelpers();
    void createMenus();
    void createStatusBar();

    // A menu command: text, key, status bar hint, and the member that runs it.
    template<typename Run>
    QAction *command(const char *name, const QString &text, const QKeySequence &key, const QString &hint, Run run);
    // An item of the order menu, in the place of its journal::Order.
    QAction *orderCommand(const char *name, const QString &text, const QKeySequence &key, const QString &hint);

    // The commands of the menu.
    void addRecord();
    // F1's record cancelled in its dialog: its files go, and the focus goes
    // back to the record focused before.
    void takeBackAdded(const RecordFiles &added, const std::optional<RecordFiles> &before);
    void editOrSave();
    void editProperties();
    void copyText();
    void deleteRecord();
    // F8's question, naming the record, and saying so when it goes for good.
    QString deleteQuestion(const journal::RecordList::Row &row, bool toTrash) const;
    // Brings the last record deleted to the trash back, in its place.
    void undoDelete();
    void resolveConflict();
    void hideWindow();
    void showAbout();

    // dataNames gets the names the listing saw beside the records.
    void loadJournal(std::vector<QByteArray> &dataNames);
    // Offers the drafts a crash left behind; one taken back is being edited.
    // dataNames: as loadJournal gave them.
    void recoverDraft(const std::vector<QByteArray> *dataNames);
    // Whether the window may close: an edit in progress is saved first when
    // the user says so, or when nobody can be asked. A save that fails keeps
    // the window open, and so does the user's Cancel.
    bool saveBeforeClosing(bool canAsk);
    void commitData(QSessionManager &manager);
    // The layout, the order and the focused record, for the next start.
    void rememberLayout() const;
    void showHint(const QString &hint);

    // The record commands follow from these two alone.
    void updateActions(bool hasRows, bool editing);
    // After rows come or go: the commands, the count, and an empty pane when
    // no row is left.
    void updateForRowCount();
    void setEditing(bool on);
    void beginEditing();
    // Enter or a double click on a row: the edit begins, as with F2.
    void startEditingFromList();
    // True when the text was saved and the edit has ended.
    bool finishEditing(bool canAsk = true);
    void sortList();
    void showText(const QString &text);

    bool hasCurrent() const;
    int currentRow() const;

    journal::Journal journal;
    DateSettings settings;
    RecordModel *model = nullptr;
    bool editing = false;
    // The last record this run deleted to the trash, with its row.
    struct Deleted
    {
        journal::TrashedRecord trashed;
        journal::RecordList::Row row;
    };
    std::optional<Deleted> lastDeleted;
    bool shown = false;
    // A remembered place on a screen that is there: no centring on showing.
    bool layoutRestored = false;
    WindowDrafts *drafts = nullptr;
    // The list follows what other programs do to the journal; the edit's
    // save and the properties' write ask before replacing what they saved.
    ChangeFollower *follower = nullptr;
    RecordEditor *editor = nullptr;

    RecordListView *recordList = nullptr;
    QPlainTextEdit *textPane = nullptr;
    QSplitter *splitter = nullptr;
    QLabel *recordCountLabel = nullptr;
    QLabel *characterCountLabel = nullptr;
    QLabel *conflictCountLabel = nullptr;
    ConflictMarks *conflictMarks = nullptr;

    QMenu *recordMenu = nullptr;
    QAction *addRecordAction = nullptr;
    QAction *editAction = nullptr;
    QAction *propertiesAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *undoDeleteAction = nullptr;
    QAction *resolveConflictAction = nullptr;
    QAction *hideAction = nullptr;
    QAction *exitAction = nullptr;

    QMenu *orderMenu = nullptr;
    QActionGroup *orderGroup = nullptr;
    QAction *byTitleAction = nullptr;
    QAction *byAwarenessAction = nullptr;
    QAction *byDateAction = nullptr;

    QMenu *journalMenu = nullptr;
    RecordSearch *search = nullptr;
    RecordFilters *filters = nullptr;
    JournalMenu *lookBack = nullptr;
    PaneSpelling *spelling = nullptr;

    QMenu *helpMenu = nullptr;
    QAction *aboutAction = nullptr;
};
