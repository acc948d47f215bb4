#pragma once

#include <QString>

#include <optional>

namespace journal {

// The three fields of a record's settings file, as the list shows them.
struct RecordFields
{
    QString title;
    QString awareness;
    QString date;

    friend bool operator==(const RecordFields &, const RecordFields &) = default;
};

// What the properties dialog gives back. The awareness is nothing while no
// awareness was chosen (the lines shown for a missing list).
struct EditedFields
{
    QString title;
    QString date;
    std::optional<QString> awareness;
};

} // namespace journal
