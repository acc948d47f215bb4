#pragma once

#include "listing.h"
#include "recordfiles.h"

#include <QMetaType>

#include <vector>

// Records someone else added, changed or removed, with their fields as they
// stand now.
struct JournalChanges
{
    std::vector<store::ListedRecord> added;
    std::vector<store::ListedRecord> changed; // the settings file changed
    std::vector<RecordFiles> removed;
    bool shownTextChanged = false;
    // A sync tool's conflict copy, or a text whose settings file is not
    // there, came, changed or went: no row of its own changes, but the
    // list's conflict marks may.
    bool sideFilesChanged = false;

    bool isEmpty() const
    {
        return added.empty() && changed.empty() && removed.empty() && !shownTextChanged && !sideFilesChanged;
    }

    // Takes in what a later look found: each record as it stands last.
    void merge(JournalChanges later);
};
Q_DECLARE_METATYPE(JournalChanges)
