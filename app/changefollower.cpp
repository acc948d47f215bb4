#include "changefollower.h"

#include "guarded.h"
#include "journal.h"
#include "recordlistview.h"
#include "recordmodel.h"

#include <QApplication>

ChangeFollower::ChangeFollower(QWidget *window, const journal::Journal &journal, RecordListView *list,
                               RecordModel *model)
    : QObject(window), window(window), journal(journal), list(list), model(model),
      watcher(new JournalWatcher(journal.dataFolder().toString(), this))
{
    // An open question or dialog works on the rows as they were when it
    // opened, and a search on the records it found: the list catches up once
    // the question is answered or the search ends.
    watcher->waitWhile([this] { return QApplication::activeModalWidget() != nullptr || this->model->isFiltered(); });
    connect(watcher, &JournalWatcher::recordsChanged, this,
            [this](const JournalChanges &changes) { guarded(this->window, [&] { follow(changes); }); });
}

void ChangeFollower::start()
{
    watcher->start();
}

QString ChangeFollower::shownText(const RecordFiles &record)
{
    watcher->watchShown(record);
    return journal.readText(record);
}

void ChangeFollower::watchShown(const RecordFiles &record)
{
    watcher->watchShown(record);
}

void ChangeFollower::ownChange(const RecordFiles &record, JournalWatcher::Written written)
{
    watcher->ownChange(record, written);
}

void ChangeFollower::setHeld(bool held)
{
    watcher->setHeld(held);
}

void ChangeFollower::dropDeleted(const RecordFiles &record)
{
    JournalChanges changes;
    changes.removed.push_back(record);
    follow(changes);
}

void ChangeFollower::follow(const JournalChanges &changes)
{
    const QPersistentModelIndex focused(list->currentIndex());
    for (const RecordFiles &gone : changes.removed) {
        if (const int row = model->rowOf(gone); row >= 0)
            model->removeRecordRow(row);
    }
    // A record the list already has (one it read after the watch began) is
    // taken as changed.
    for (const auto *records : {&changes.added, &changes.changed}) {
        for (const store::ListedRecord &record : *records) {
            if (const int row = model->rowOf(record.files); row >= 0)
                model->setFields(row, {record.title, record.awareness, record.date});
            else
                model->appendRow(record);
        }
    }
    emit listChanged(); // the rows take their places in the order; the focused one stays focused
    const bool sameRecord = focused.isValid();
    if (sameRecord)
        list->focusRow(focused.row());
    else if (list->currentIndex().isValid())
        list->focusRow(list->currentIndex().row()); // the row that took the vanished one's place
    else if (model->rowCount() > 0)
        list->focusRow(0);
    if (list->currentIndex().isValid())
        list->scrollTo(list->currentIndex());
    if (!sameRecord || changes.shownTextChanged)
        emit shownRecordChanged();
}
