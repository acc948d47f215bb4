/*
 * Keeps a snapshot of a record's settings fields from begin() and, at save(), reads the file
 * again. A missing file ends without writing. A change since the snapshot, either to readability
 * or to any field being saved, needs the answers' consent. Then each changed field is written and
 * the snapshot is taken again.
 */
#include "propertiesedit.h"

#include "profile.h"

PropertiesEdit PropertiesEdit::begin(const RecordFiles &record)
{
    PropertiesEdit edit;
    edit.files = record;
    edit.read = readStoredFields(record.settingsPath());
    return edit;
}

PropertiesEdit::Outcome PropertiesEdit::save(const Changes &changes, const Answers &answers)
{
    if (changes.isEmpty())
        return Outcome::Unchanged;
    const StoredFields now = readStoredFields(files.settingsPath());
    if (!now.exists)
        return Outcome::RecordDeleted;
    // Fields that are not being saved may differ from the snapshot without a question.
    const bool overwrites = now.readable != read.readable
        || (changes.title && now.rawTitle != read.rawTitle)
        || (changes.awareness && now.rawAwareness != read.rawAwareness)
        || (changes.date && now.rawDate != read.rawDate);
    if (overwrites && !answers.overwriteChangedFields())
        return Outcome::NotSaved;

    const fs::FilePath ini = files.settingsPath();
    if (changes.title)
        profile::writeField(ini, QStringLiteral("Title"), *changes.title);
    if (changes.date)
        profile::writeField(ini, QStringLiteral("Date"), *changes.date);
    if (changes.awareness)
        profile::writeField(ini, QStringLiteral("Perception"), *changes.awareness);
    read = readStoredFields(ini);
    return Outcome::Saved;
}
