#include "conflictmarks.h"

#include "guarded.h"
#include "recordmodel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

ConflictMarks::ConflictMarks(RecordModel *model, QString dataFolder, QLabel *panel, QObject *parent)
    : QObject(parent), model(model), dataFolder(std::move(dataFolder)), panel(panel), strayTimer(new QTimer(this)),
      waitTimer(new QTimer(this))
{
    panel->hide();
    strayTimer->setSingleShot(true);
    connect(strayTimer, &QTimer::timeout, this, &ConflictMarks::refresh);
    waitTimer->setSingleShot(true);
    waitTimer->setInterval(kWaitMs);
    connect(waitTimer, &QTimer::timeout, this, &ConflictMarks::showWaiting);
}

void ConflictMarks::refresh()
{
    // A look at every name of a folder of 100,000 records takes far longer
    // than the window may stand still: the pool's thread takes it, and a
    // change meanwhile has the folder read once more after.
    if (reading) {
        readAgain = true;
        return;
    }
    reading = true;
    QThreadPool::globalInstance()->start(
        [marks = QPointer<ConflictMarks>(this), folder = dataFolder, grace = qint64(graceMs), forPass = pass] {
            auto found = std::make_shared<Found>();
            try {
                found->conflicts = syncconflicts::findConflicts(folder);
                found->stray = syncconflicts::findStrayTexts(folder, grace);
                found->pass = forPass;
            } catch (...) {
                found.reset(); // the next change has the folder read again
            }
            // Taken on the window's thread, where the marks live or are gone.
            QMetaObject::invokeMethod(
                qApp,
                [marks, found] {
                    if (marks)
                        marks->read(found);
                },
                Qt::QueuedConnection);
        });
}

void ConflictMarks::read(std::shared_ptr<Found> found)
{
    reading = false;
    // What changed meanwhile may have taken away what this read saw, and a
    // row once added for it would stay: read again instead.
    if (std::exchange(readAgain, false)) {
        refresh();
        return;
    }
    if (!found || found->pass != pass)
        return;
    waiting = std::move(found);
    showWaiting();
}

void ConflictMarks::showWaiting()
{
    if (!waiting)
        return;
    // Rows added or sorted under an open question, a search or an edit would
    // move the row it is about: the marks wait as the list does.
    if (busy && busy()) {
        waitTimer->start();
        return;
    }
    const std::shared_ptr<Found> found = std::exchange(waiting, nullptr);
    if (found->pass == pass)
        guarded::run(panel->window(), [&] { show(std::move(found->conflicts), std::move(found->stray)); });
}

void ConflictMarks::refreshFrom(const std::vector<QByteArray> &otherNames)
{
    ++pass;
    std::vector<QByteArray> names;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (const QByteArray &name = model->at(row).files.settingsFileName(); syncconflicts::mayBeConflictCopy(name))
            names.push_back(name);
    }
    names.insert(names.end(), otherNames.begin(), otherNames.end());
    show(syncconflicts::findConflicts(dataFolder, names), syncconflicts::findStrayTexts(dataFolder, otherNames, graceMs));
}

void ConflictMarks::show(std::vector<syncconflicts::Conflict> found, syncconflicts::StrayTexts stray)
{
    conflicts = std::move(found);
    std::vector<store::ListedRecord> orphans;
    syncconflicts::completeList(orphans, conflicts);
    // A text whose settings file has not come: listed once it has waited
    // long enough, so that it is never on disk only.
    QHash<QByteArray, QString> tips = syncconflicts::marks(conflicts);
    for (store::ListedRecord &row : stray.listed) {
        tips.insert(row.files.settingsPath().native(),
                    tr("A record's text without its properties file: the properties file has not come yet or is lost"));
        orphans.push_back(std::move(row));
    }
    if (stray.nextDueMs >= 0)
        strayTimer->start(int(qMin<qint64>(stray.nextDueMs + 1, graceMs)));
    bool added = false;
    for (store::ListedRecord &row : orphans) {
        if (model->rowOf(row.files) < 0) {
            model->appendRow(std::move(row));
            added = true;
        }
    }
    marked.clear();
    for (auto it = tips.cbegin(); it != tips.cend(); ++it)
        marked.insert(it.key());
    model->setMarks(std::move(tips));
    panel->setText(tr("Sync conflicts: %1").arg(conflicts.size()));
    panel->setToolTip(tr("Records with a sync conflict copy are marked in the list"));
    panel->setVisible(!conflicts.empty());
    emit marksShown(added);
}

void ConflictMarks::follow(const JournalChanges &changes)
{
    const auto any = [this](const auto &records, const auto &filesOf) {
        return std::any_of(records.begin(), records.end(), [&](const auto &r) { return concerns(filesOf(r)); });
    };
    const auto ofListed = [](const store::ListedRecord &r) -> const RecordFiles & { return r.files; };
    // A conflict copy or a text that came or went alone names no record.
    if (changes.sideFilesChanged || any(changes.added, ofListed) || any(changes.changed, ofListed)
        || any(changes.removed, [](const RecordFiles &files) -> const RecordFiles & { return files; }))
        refresh();
}

bool ConflictMarks::concerns(const RecordFiles &record) const
{
    if (marked.contains(record.settingsPath().native()) || conflictOf(record))
        return true;
    return syncconflicts::parse(QString::fromUtf8(record.settingsFileName())).has_value();
}

const syncconflicts::Conflict *ConflictMarks::conflictOf(const RecordFiles &record) const
{
    for (const syncconflicts::Conflict &c : conflicts) {
        if (c.copy == record || c.original == record)
            return &c;
    }
    return nullptr;
}
