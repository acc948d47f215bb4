#pragma once

#include "textsource.h"

// The texts as the journal stores them, read with the same rules as the text
// pane reads them: only a regular file, nothing over the size limit, and
// nothing written.
class StoredTextSource : public TextSource
{
public:
    QByteArray bytes(const RecordFiles &files) const override;
};
