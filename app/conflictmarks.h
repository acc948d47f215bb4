#pragma once

#include "journalchanges.h"
#include "syncconflicts.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class RecordModel;

// Keeps the list's marks of sync conflicts up to date with the data folder:
// the records a sync tool left a conflict copy of, the copies, a copy of a
// text whose record is gone (a row of its own), and their count in the
// status bar.
class ConflictMarks : public QObject
{
    Q_OBJECT

public:
    // dataFolder ends with '/'; panel is the status bar's panel of the count.
    ConflictMarks(RecordModel *model, QString dataFolder, QLabel *panel, QObject *parent = nullptr);

    // Reads the folder's names again, on a thread of the pool, and marks the
    // rows once it has them.
    void refresh();
    // The same at once from what the listing's pass saw: the rows the model
    // has from it and the names of the folder's other entries
    // (store::listRecords).
    void refreshFrom(const std::vector<QByteArray> &otherNames);
    // Other programs changed these records: the folder is read again only
    // when one of them is a conflict copy, the original of one, or a marked
    // row, so that a change of an ordinary record costs no pass over a
    // folder of 100,000 records.
    void follow(const JournalChanges &changes);

    // While this says so (a question or dialog open, a search, an edit), the
    // marks of a read wait, as the list's rows do.
    void waitWhile(std::function<bool()> busy) { this->busy = std::move(busy); }

    // How long a record's text waits for its settings file before it is
    // listed as a record of its own.
    void setGracePeriod(int milliseconds) { graceMs = milliseconds; }
    static constexpr int kDefaultGraceMs = 60 * 1000;

    // The conflict the record is part of, as the original or the copy.
    const syncconflicts::Conflict *conflictOf(const RecordFiles &record) const;

signals:
    // The marks are up to date; rowsAdded: rows were added for copies whose
    // record is gone.
    void marksShown(bool rowsAdded);

private:
    struct Found
    {
        std::vector<syncconflicts::Conflict> conflicts;
        syncconflicts::StrayTexts stray;
        int pass = 0;
    };
    void read(std::shared_ptr<Found> found);
    void showWaiting();
    void show(std::vector<syncconflicts::Conflict> found, syncconflicts::StrayTexts stray);

    RecordModel *model;
    QString dataFolder;
    QLabel *panel;
    bool concerns(const RecordFiles &record) const;

    std::vector<syncconflicts::Conflict> conflicts;
    // The settings files of the rows marked.
    QSet<QByteArray> marked;
    QTimer *strayTimer;
    int graceMs = kDefaultGraceMs;
    QTimer *waitTimer;
    static constexpr int kWaitMs = 200;
    std::function<bool()> busy;
    std::shared_ptr<Found> waiting;
    bool reading = false;
    bool readAgain = false;
    // A listing's pass makes what a read begun before it found out of date.
    int pass = 0;
};
