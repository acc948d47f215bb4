#include "changefollower.h"

#include "guarded.h"
#include "journal.h"
#include "storedfields.h"
#include "recordlistview.h"
#include "recordmodel.h"

#include <QApplication>
#include <QHash>

#include <algorithm>
#include <functional>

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
            [this](const JournalChanges &changes) { guarded::run(this->window, [&] { follow(changes); }); });
}

std::vector<store::ListedRecord> ChangeFollower::start(std::vector<QByteArray> *others)
{
    std::vector<store::ListedRecord> records = watcher->startListing(others);
    storedfields::dropUnfinishedClaims(records);
    return records;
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

void ChangeFollower::follow(const JournalChanges &given)
{
    // A name another copy has claimed and not yet filled is no record yet:
    // it comes as a change once it is filled.
    JournalChanges changes = given;
    storedfields::dropUnfinishedClaims(changes.added);
    storedfields::dropUnfinishedClaims(changes.changed);
    const QPersistentModelIndex focused(list->currentIndex());
    // A sync tool catching up brings hundreds of records at once: their rows
    // are found through one index of the list, not one search each.
    const bool many = changes.removed.size() + changes.added.size() + changes.changed.size() > 16;
    QHash<QByteArray, int> rows;
    const auto indexRows = [&] {
        rows.clear();
        if (!many)
            return;
        rows.reserve(model->rowCount());
        for (int row = 0; row < model->rowCount(); ++row)
            rows.insert(model->at(row).files.settingsFileName(), row);
    };
    const auto rowOf = [&](const RecordFiles &files) {
        if (!many)
            return model->rowOf(files);
        const auto it = rows.constFind(files.settingsFileName());
        return it == rows.cend() || !(model->at(*it).files == files) ? -1 : *it;
    };
    indexRows();
    std::vector<int> gone;
    for (const RecordFiles &record : changes.removed) {
        if (const int row = rowOf(record); row >= 0)
            gone.push_back(row);
    }
    // From the last, so that the rows before keep their places.
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    for (const int row : gone)
        model->removeRecordRow(row);
    if (!gone.empty())
        indexRows();
    // A record the list already has (one it read after the watch began) is
    // taken as changed.
    for (const auto *records : {&changes.added, &changes.changed}) {
        for (const store::ListedRecord &record : *records) {
            if (const int row = rowOf(record.files); row >= 0)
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
