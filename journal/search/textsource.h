#pragma once

#include "recordfiles.h"

#include <QByteArray>

// Where the search gets a record's text. The search calls it from several
// worker threads at once, so an implementation keeps no state it changes;
// tests put a slow or failing one in place of the disk.
class TextSource
{
public:
    virtual ~TextSource() = default;

    // The bytes of the record's text file as stored; none when there is no
    // text or it cannot be read.
    virtual QByteArray bytes(const RecordFiles &files) const = 0;
};
