#include "conflictmarks.h"

#include "recordmodel.h"

#include <QLabel>

ConflictMarks::ConflictMarks(RecordModel *model, QString dataFolder, QLabel *panel, QObject *parent)
    : QObject(parent), model(model), dataFolder(std::move(dataFolder)), panel(panel)
{
    panel->hide();
}

void ConflictMarks::refresh()
{
    conflicts = syncconflicts::findConflicts(dataFolder);
    std::vector<store::ListedRecord> orphans;
    syncconflicts::completeList(orphans, conflicts);
    bool added = false;
    for (store::ListedRecord &row : orphans) {
        if (model->rowOf(row.files) < 0) {
            model->appendRow(std::move(row));
            added = true;
        }
    }
    model->setMarks(syncconflicts::marks(conflicts));
    panel->setText(QStringLiteral("Конфликтов синхронизации: %1").arg(conflicts.size()));
    panel->setToolTip(QStringLiteral("Записи с копией конфликта синхронизации отмечены в списке"));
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
