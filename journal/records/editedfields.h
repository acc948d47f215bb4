#pragma once

#include <QString>

#include <optional>

// What the properties dialog gives back. The awareness is nothing while no
// awareness was chosen (the lines shown for a missing list).
struct EditedFields
{
    QString title;
    QString date;
    std::optional<QString> awareness;
};
