#include "storedtextsource.h"

#include "filesystem.h"
#include "recordtext.h"

QByteArray StoredTextSource::bytes(const RecordFiles &files) const
{
    // A missing or unreadable text holds no word; the search goes on without
    // a box, as the list does for an unreadable settings file.
    fs::ReadResult read = fs::readRegularFile(files.textPath(), store::kMaxTextBytes);
    return read.status == fs::ReadStatus::Ok ? std::move(read.bytes) : QByteArray();
}
