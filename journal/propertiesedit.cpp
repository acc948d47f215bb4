#include "propertiesedit.h"

#include "profile.h"

PropertiesEdit PropertiesEdit::begin(const TDreamRecord &record)
{
    PropertiesEdit edit;
    edit.files = record;
    edit.start = readStoredFields(record.IniPath());
    return edit;
}

PropertiesEdit::Conflict PropertiesEdit::conflict() const
{
    const StoredFields now = readStoredFields(files.IniPath());
    if (!now.exists)
        return Conflict::RecordDeleted;
    return now.sameValues(start) ? Conflict::None : Conflict::FieldsChanged;
}

PropertiesEdit::Outcome PropertiesEdit::save(const QString &title, const QString &awareness, const QString &date,
                                             const Answers &answers)
{
    switch (conflict()) {
    case Conflict::None:
        break;
    case Conflict::FieldsChanged:
        if (!answers.overwriteChangedFields())
            return Outcome::NotSaved;
        break;
    case Conflict::RecordDeleted:
        return Outcome::RecordDeleted;
    }
    const QString ini = files.IniPath();
    profile::writeField(ini, QStringLiteral("Title"), title);
    profile::writeField(ini, QStringLiteral("Date"), date);
    profile::writeField(ini, QStringLiteral("Perception"), awareness);
    start = readStoredFields(ini);
    return Outcome::Saved;
}
