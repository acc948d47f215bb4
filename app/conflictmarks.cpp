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
    show(syncconflicts::findConflicts(dataFolder), syncconflicts::findStrayTexts(dataFolder, graceMs));
}

void ConflictMarks::refreshFrom(const std::vector<QByteArray> &otherNames)
{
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
