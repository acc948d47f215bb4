#include "conflictmarks.h"

#include "recordmodel.h"

#include <QLabel>

ConflictMarks::ConflictMarks(RecordModel *model, QString dataFolder, QLabel *panel, QObject *parent)
    : QObject(parent), model(model), dataFolder(std::move(dataFolder)), panel(panel), strayTimer(new QTimer(this))
{
    panel->hide();
    strayTimer->setSingleShot(true);
    connect(strayTimer, &QTimer::timeout, this, &ConflictMarks::refresh);
}

void ConflictMarks::refresh()
{
    conflicts = syncconflicts::findConflicts(dataFolder);
    std::vector<store::ListedRecord> orphans;
    syncconflicts::completeList(orphans, conflicts);
    // A text whose settings file has not come: listed once it has waited
    // long enough, so that it is never on disk only.
    syncconflicts::StrayTexts stray = syncconflicts::findStrayTexts(dataFolder, graceMs);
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
    model->setMarks(std::move(tips));
    panel->setText(tr("Sync conflicts: %1").arg(conflicts.size()));
    panel->setToolTip(tr("Records with a sync conflict copy are marked in the list"));
    panel->setVisible(!conflicts.empty());
    if (added)
        emit rowsAdded();
}

const syncconflicts::Conflict *ConflictMarks::conflictOf(const RecordFiles &record) const
{
    for (const syncconflicts::Conflict &c : conflicts) {
        if (c.copy == record || c.original == record)
            return &c;
    }
    return nullptr;
}
