#include "propertiesedit.h"

#include "settingsfile.h"

PropertiesEdit PropertiesEdit::begin(const RecordFiles &record)
{
    PropertiesEdit edit;
    edit.files = record;
    edit.read = storedfields::readStoredFields(record.settingsPath());
    return edit;
}

PropertiesEdit::Outcome PropertiesEdit::save(const Changes &changes, const Answers &answers)
{
    if (changes.isEmpty())
        return Outcome::Unchanged;
    if (storedfields::recordDeleted(files))
        return Outcome::RecordDeleted;
    // A file that cannot be read now is not asked about: its write fails
    // and says why.
    const StoredFields now = storedfields::readStoredFields(files.settingsPath());
    const bool changedMeanwhile = now.readable != read.readable
        || (changes.title && now.rawTitle != read.rawTitle)
        || (changes.awareness && now.rawAwareness != read.rawAwareness)
        || (changes.date && now.rawDate != read.rawDate);
    const bool overwrites = now.readable && changedMeanwhile;
    if (overwrites && !answers.overwriteChangedFields())
        return Outcome::NotSaved;

    // One replacement of the file: a failed write leaves none of the fields
    // changed, never a title without its date.
    settingsfile::Fields changed;
    if (changes.title)
        changed.append({QStringLiteral("Title"), *changes.title});
    if (changes.date)
        changed.append({QStringLiteral("Date"), *changes.date});
    if (changes.awareness)
        changed.append({QStringLiteral("Perception"), *changes.awareness});
    const fs::FilePath ini = files.settingsPath();
    settingsfile::writeFields(ini, changed);
    read = storedfields::readStoredFields(ini);
    return Outcome::Saved;
}
