#pragma once

#include <QString>

namespace journal {

// The three fields of a record's settings file, as the list shows them.
struct RecordFields
{
    QString title;
    QString awareness;
    QString date;

    friend bool operator==(const RecordFields &, const RecordFields &) = default;
};

} // namespace journal
