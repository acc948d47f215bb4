#pragma once

#include <QString>

// The three fields of a record's settings file, as the list shows them ("?"
// for a field that is missing or cannot be read). Whatever carries these three
// with something more (the record's files, its text, the raw bytes read)
// builds on this one.
struct RecordFields
{
    QString title;
    QString awareness;
    QString date;

    friend bool operator==(const RecordFields &, const RecordFields &) = default;
};
