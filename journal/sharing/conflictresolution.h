#pragma once

#include "syncconflicts.h"

#include <QString>

// The two sides of a sync conflict, and the user's choice between them.
// Nothing is deleted outright: what is not kept goes to the system's trash.
namespace conflictresolution {

struct Version
{
    QString title, awareness, date, text;
};

// The record as it stands here, and the copy the sync tool kept. A copy of
// one file only has the original's other file (it did not conflict).
Version original(const syncconflicts::Conflict &conflict);
Version copy(const syncconflicts::Conflict &conflict);

enum class Choice { KeepOriginal, KeepCopy, KeepBoth };

// Carries out the choice; throws AppError with the system's reason when a
// file cannot be moved, what was done until then staying done (every step
// leaves both versions somewhere: in the folder or in the trash).
// newRecord names the copy's record when both are kept.
void resolve(const syncconflicts::Conflict &conflict, Choice choice, const RecordFiles &newRecord);

// The lines of a that b lacks, by their numbers, for marking the
// differences (the longest common run of lines is what they share).
std::vector<int> linesNotIn(const QStringList &a, const QStringList &b);

} // namespace conflictresolution
