#pragma once

#include "filesystem.h"
#include "listing.h"
#include "recordfields.h"
#include "recordfiles.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The three fields of one record's settings file as it stands now, read the
// way the listing reads them (the fields themselves as the list shows them,
// "?" when missing or unreadable).
struct StoredFields : RecordFields
{
    bool exists = false;  // something has the settings file's name
    bool readable = false;
    // The raw values, to tell a changed field from an unchanged one whatever
    // its encoding; nothing when the key is missing.
    std::optional<QByteArray> rawTitle, rawAwareness, rawDate;
};

namespace storedfields {

StoredFields readStoredFields(const fs::FilePath &iniPath);

// Whether another program has deleted the record: nothing has its settings
// file's name in a data folder that is there. A data folder gone or replaced
// is no deletion: the next write fails and says so.
bool recordDeleted(const RecordFiles &record);

// Whether the record is the claim of a name that was never filled: an empty
// settings file with nothing beside it under the text's name. A copy of the
// program killed while it made a record on a file system that can only
// claim a name with an empty file leaves one; it is no record the user made.
bool isUnfinishedClaim(const RecordFiles &record);
// Leaves out of a listing the unfinished claims; only the records read as
// three question marks, as an empty settings file reads, are looked at again.
void dropUnfinishedClaims(std::vector<store::ListedRecord> &records);

} // namespace storedfields
