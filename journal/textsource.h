#pragma once

#include "dreamrecord.h"

#include <QString>

// Where the search gets a record's text. The search calls text() from
// several worker threads at once, so an implementation keeps no state it
// changes; tests put a slow or failing one in place of the disk.
class TextSource
{
public:
    virtual ~TextSource() = default;

    // The record's text; empty when there is none or it cannot be read.
    virtual QString text(const TDreamRecord &files) const = 0;
};
