#include "storedtextsource.h"

#include "journalstore.h"

QString StoredTextSource::text(const TDreamRecord &files) const
{
    // A missing or unreadable text holds no word; the search goes on without
    // a box, as the list does without one for an unreadable settings file.
    journal::TextRead read = journal::readText(files.TextPath());
    return read.status == journal::TextStatus::Ok ? std::move(read.text) : QString();
}
