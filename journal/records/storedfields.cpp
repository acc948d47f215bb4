/*
 * Reads a record's settings file into the fields the listing shows, along with their raw bytes,
 * and tells a record deleted by another program and an unfinished claim from an ordinary record.
 * readStoredFields sets exists and readable apart, so a file that is there but cannot be read
 * still counts as present. dropUnfinishedClaims goes to disk only for rows that already read as
 * three missing fields.
 */
#include "storedfields.h"

#include "filesystem.h"
#include "settingsfile.h"

#include <array>

namespace {

// A missing key stays nothing while a present but empty value becomes an empty array; the view
// points into the local bytes of readStoredFields, so it is copied before they go.
std::optional<QByteArray> copied(std::optional<QByteArrayView> raw)
{
    if (!raw)
        return std::nullopt;
    return raw->toByteArray();
}

} // namespace

StoredFields storedfields::readStoredFields(const fs::FilePath &iniPath)
{
    StoredFields fields;
    // Set before the read, so every early return carries the listing's mark for each field.
    fields.title = fields.awareness = fields.date = settingsfile::kMissing;
    const fs::ReadResult file = fs::readRegularFile(iniPath, settingsfile::kMaxFileBytes);
    // Anything but Missing counts as there, so a folder or an oversized file exists without being
    // readable.
    fields.exists = file.status != fs::ReadStatus::Missing;
    if (file.status != fs::ReadStatus::Ok)
        return fields;
    fields.readable = true;
    const QByteArray bytes = settingsfile::normalized(file.bytes);
    constexpr std::array<QByteArrayView, 3> keys = {"Title", "Perception", "Date"};
    const auto values = settingsfile::rawValues<3>(bytes, "Dream", keys);
    fields.rawTitle = copied(values[0]);
    fields.rawAwareness = copied(values[1]);
    fields.rawDate = copied(values[2]);
    fields.title = settingsfile::fieldText(values[0]);
    fields.awareness = settingsfile::fieldText(values[1]);
    fields.date = settingsfile::fieldText(values[2]);
    return fields;
}

bool storedfields::recordDeleted(const RecordFiles &record)
{
    const fs::FilePath settings = record.settingsPath();
    // "folder/." names something only while the folder is a folder.
    return !fs::nameTaken(settings) && fs::nameTaken(settings.folder() + "/.");
}

bool storedfields::isUnfinishedClaim(const RecordFiles &record)
{
    // Reading at most nothing tells an empty regular file from everything else.
    return fs::readRegularFile(record.settingsPath(), 0).status == fs::ReadStatus::Ok
        && !fs::nameTaken(record.textPath());
}

void storedfields::dropUnfinishedClaims(std::vector<store::ListedRecord> &records)
{
    std::erase_if(records, [](const store::ListedRecord &r) {
        // The cheap field test runs first, so a file is read again only for rows that look like an
        // empty settings file.
        return r.title == settingsfile::kMissing && r.awareness == settingsfile::kMissing
            && r.date == settingsfile::kMissing && storedfields::isUnfinishedClaim(r.files);
    });
}
