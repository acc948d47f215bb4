#pragma once

#include "datetext.h"
#include "dreamrecord.h"
#include "recordmodel.h"

#include <QMainWindow>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSessionManager;
class QSplitter;
class QStatusBar;
class QTreeView;

// The program's one window: the record list above the text pane, the menu
// driven by function keys, and the status bar.
class TMainForm : public QMainWindow
{
    Q_OBJECT
    // Times the private steps (LoadList, LoadText, the sorts) as they run here.
    friend class TMainFormBench;

public:
    // basePath is the journal's folder (its Data folder and awareness list),
    // ending with a separator: the executable's folder, the user's own or
    // the one named on the command line; tests pass a folder of their own.
    explicit TMainForm(const QString &basePath, QWidget *parent = nullptr);

    bool isEditing() const { return EditMode; }
    RecordModel *records() const { return model; }
    // The pane's text exactly as it would be saved, line breaks as '\n'.
    QString editorText() const;

    QTreeView *List = nullptr;
    QSplitter *Splitter1 = nullptr;
    QPlainTextEdit *Editor = nullptr;
    QStatusBar *Bar = nullptr;
    QLabel *CountPanel = nullptr; // panel 0: the record count
    QLabel *TextPanel = nullptr;  // panel 1: the text's character count

    QMenu *FileItem = nullptr;
    QAction *NewItem = nullptr;
    QAction *EditItem = nullptr;
    QAction *PropItem = nullptr;
    QAction *N3 = nullptr;
    QAction *DelItem = nullptr;
    QAction *N1 = nullptr;
    QAction *N6 = nullptr;
    QAction *N7 = nullptr;
    QAction *ExitItem = nullptr;
    QMenu *N2 = nullptr;
    QAction *ByTitleItem = nullptr;
    QAction *ByPercItem = nullptr;
    QAction *ByDateItem = nullptr;
    QMenu *N4 = nullptr;
    QAction *N5 = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createStatusBar();

    // Runs one command or event handler; a failure ends it and shows the
    // error box, and the program goes on with the next event.
    template<typename Handler>
    void guarded(Handler &&handler);

    void FormShow();
    void FormCloseQuery(QCloseEvent *event);
    void commitData(QSessionManager &manager);
    void ShowAppHint(const QString &hint);
    void UpdateStatus();
    void LoadList();
    void LoadText();
    void loadTextQuietly();
    void SortList();
    void BeginEdit();
    void SaveText();

    void NewItemClick();
    void EditItemClick();
    void PropItemClick();
    void N3Click();
    void DelItemClick();
    void N6Click();
    void ExitItemClick();
    void ByDateItemClick(QAction *sender);
    void N5Click();
    void ListClick();
    void ListKeyUp();
    void ListColumnClick(int column);

    Order currentOrder() const;
    bool hasCurrent() const;
    int currentRow() const;
    void focusRow(int row);
    void showText(const QString &text);
    void setEditorColours(bool editing);

    bool EditMode = false;
    QString BasePath;
    DateSettings settings;
    RecordModel *model = nullptr;
    QActionGroup *orderGroup = nullptr;
    bool shown = false;
    // The record whose text is being edited: saving writes there and nowhere
    // else, whatever happens to the list meanwhile.
    TDreamRecord editedRecord;
};
