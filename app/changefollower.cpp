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

namespace {

// A sync tool catching up brings hundreds of records at once: their rows are
// found in one pass over the records, in the order they lie in memory, not
// one pass each. -1 for a record the list does not show.
template<typename Records, typename FilesOf>
std::vector<int> rowsOf(const RecordModel &model, const Records &records, const FilesOf &filesOf)
{
    std::vector<int> found(records.size(), -1);
    if (records.empty())
        return found;
    const std::vector<RecordModel::Row> &all = model.records();
    const auto match = [&](size_t i, size_t r) {
        if (found[i] < 0 && filesOf(records[i]) == all[r].files)
            found[i] = int(r);
    };
    if (records.size() <= 8) {
        for (size_t r = 0; r < all.size(); ++r) {
            for (size_t i = 0; i < records.size(); ++i) {
                if (all[r].files.settingsFileName() == filesOf(records[i]).settingsFileName())
                    match(i, r);
            }
        }
    } else {
        QHash<QByteArray, qsizetype> wanted;
        wanted.reserve(qsizetype(records.size()));
        for (size_t i = 0; i < records.size(); ++i)
            wanted.insert(filesOf(records[i]).settingsFileName(), qsizetype(i));
        for (size_t r = 0; r < all.size(); ++r) {
            if (const auto it = wanted.constFind(all[r].files.settingsFileName()); it != wanted.cend())
                match(size_t(*it), r);
        }
    }
    return model.rowsOfRecords(found);
}

} // namespace

void ChangeFollower::follow(const JournalChanges &given)
{
    // A name another copy has claimed and not yet filled is no record yet:
    // it comes as a change once it is filled.
    JournalChanges changes = given;
    storedfields::dropUnfinishedClaims(changes.added);
    storedfields::dropUnfinishedClaims(changes.changed);
    const QPersistentModelIndex focused(list->currentIndex());
    removeRows(changes.removed);
    // A record the list already has (one it read after the watch began) is
    // taken as changed.
    std::vector<store::ListedRecord> arrived = std::move(changes.added);
    arrived.insert(arrived.end(), std::make_move_iterator(changes.changed.begin()),
                   std::make_move_iterator(changes.changed.end()));
    placeRows(std::move(arrived));
    emit listChanged(given); // the focused row stays focused
    keepFocus(focused, changes.shownTextChanged);
}

void ChangeFollower::removeRows(const std::vector<RecordFiles> &removed)
{
    std::vector<int> gone = rowsOf(*model, removed, [](const RecordFiles &files) -> const RecordFiles & { return files; });
    std::erase(gone, -1);
    // From the last, so that the rows before keep their places.
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    for (const int row : gone)
        model->removeRecordRow(row);
}

void ChangeFollower::placeRows(std::vector<store::ListedRecord> arrived)
{
    // Rows added and changed go to their places together.
    const std::vector<int> rows =
        rowsOf(*model, arrived, [](const store::ListedRecord &record) -> const RecordFiles & { return record.files; });
    std::vector<RecordModel::FieldsOfRow> changed;
    std::vector<store::ListedRecord> added;
    for (size_t i = 0; i < arrived.size(); ++i) {
        if (rows[i] >= 0)
            changed.push_back({rows[i], {arrived[i].title, arrived[i].awareness, arrived[i].date}});
        else
            added.push_back(std::move(arrived[i]));
    }
    model->update(changed, std::move(added));
}

void ChangeFollower::keepFocus(const QPersistentModelIndex &focused, bool shownTextChanged)
{
    const bool sameRecord = focused.isValid();
    if (sameRecord)
        list->focusRow(focused.row());
    else if (list->currentIndex().isValid())
        list->focusRow(list->currentIndex().row()); // the row that took the vanished one's place
    else if (model->rowCount() > 0)
        list->focusRow(0);
    if (list->currentIndex().isValid())
        list->scrollTo(list->currentIndex());
    if (!sameRecord || shownTextChanged)
        emit shownRecordChanged();
}
