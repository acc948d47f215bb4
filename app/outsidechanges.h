#pragma once

#include "journal.h"
#include "journalwatcher.h"
#include "recordfiles.h"
#include "textedit.h"

#include <QObject>
#include <QString>

#include <functional>

class MainWindow;
class QTreeView;
class RecordModel;
struct JournalChanges;

// How the window lives with other programs writing its journal meanwhile:
// another copy of it on a synced folder, a sync tool, an editor. A save of
// the text and the properties dialog's write ask before replacing what
// another saved, and never leave a text without its record; while the window
// shows and nobody edits, the list follows what the others add, change and
// remove.
class OutsideChanges : public QObject
{
    Q_OBJECT

public:
    // listChanged runs after rows came, went or changed: the window sorts
    // them and shows their count.
    OutsideChanges(MainWindow *window, const journal::Journal &journal, QTreeView *list,
                   std::function<void()> listChanged);

    // Watches the data folder and lists it, once: the rows the list is to
    // show.
    std::vector<store::ListedRecord> start();

    // Begins the edit of the record's text and returns the text to edit.
    // Throws AppError when the text is there but cannot be read.
    QString beginEdit(const RecordFiles &record);
    // Saves the edit, asking first when another program changed or deleted
    // the record since the edit began. False when the user said no: the edit
    // goes on, nothing written. A record deleted and saved as new is in the
    // list, focused. When nobody can be asked (the session is ending), what
    // another program saved is kept and a deleted record's text is saved as
    // new.
    bool saveEdit(const QString &text, bool canAsk = true);

    // The properties dialog on the row and the write of what the user changed
    // in it. False when the record is gone: its row is gone too.
    bool editProperties(int row);

    // The text of the record the window is about to show, watched from now
    // on; a missing or unreadable text reads as an empty one.
    QString shownText(const RecordFiles &record);

    // This program has just written or deleted the record's files (or the
    // one named).
    void ownChange(const RecordFiles &record, JournalWatcher::Written written = JournalWatcher::Written::Both);

private:
    void follow(const JournalChanges &changes);
    // The row of a record another program deleted goes, with a word.
    void dropDeleted(const RecordFiles &record, const QString &message);
    RecordFiles addInPlaceOf(const RecordFiles &deleted);
    void focusRow(int row);

    MainWindow *window;
    const journal::Journal &journal;
    QTreeView *list;
    RecordModel *model;
    std::function<void()> listChanged;
    JournalWatcher *watcher;
    TextEdit edit;
};
