#pragma once

#include "journalchanges.h"
#include "journalwatcher.h"
#include "recordfiles.h"

#include <QObject>
#include <QString>

class QPersistentModelIndex;
class RecordListView;
class RecordModel;
class QWidget;
struct JournalChanges;

namespace journal {
class Journal;
}

// The list following what other programs do to the journal meanwhile:
// another copy of Morvanta on a synced folder, a sync tool, an editor. While
// the window shows and nobody edits, the rows follow what the others add,
// change and remove, and the pane what they write into the shown text.
class ChangeFollower : public QObject
{
    Q_OBJECT

public:
    // window shows the errors; list shows model.
    ChangeFollower(QWidget *window, const journal::Journal &journal, RecordListView *list, RecordModel *model);

    // Watches the data folder and lists it, once: the rows the list is to
    // show; others gets the names of the folder's other entries.
    std::vector<store::ListedRecord> start(std::vector<QByteArray> *others = nullptr);

    // The text of the record the window is about to show, watched from now
    // on; a missing or unreadable text reads as an empty one.
    QString shownText(const RecordFiles &record);
    // From now on a change of this record's text is the shown text's.
    void watchShown(const RecordFiles &record);

    // This program has just written or deleted the record's files (or the
    // one named).
    void ownChange(const RecordFiles &record, JournalWatcher::Written written = JournalWatcher::Written::Both);

    // While held (an edit in progress) the list stays as the edit found it.
    void setHeld(bool held);

    // Another program deleted the record: its row goes now.
    void dropDeleted(const RecordFiles &record);

signals:
    // Rows came, went or changed, and took their places in the order: the
    // window shows their count.
    void listChanged(const JournalChanges &changes);
    // The focused record is another one, or its text changed on disk: the
    // window shows its text.
    void shownRecordChanged();

private:
    void follow(const JournalChanges &changes);
    void removeRows(const std::vector<RecordFiles> &removed);
    // Changes the rows of the records the list has and adds the others.
    void placeRows(std::vector<store::ListedRecord> arrived);
    // The focused record stays focused; when it went, the row that took its
    // place is, and the window shows the text.
    void keepFocus(const QPersistentModelIndex &focused, bool shownTextChanged);

    QWidget *window;
    const journal::Journal &journal;
    RecordListView *list;
    RecordModel *model;
    JournalWatcher *watcher;
};
