#pragma once

#include "filesystem.h"

#include <QByteArray>
#include <QString>

// What a record file held when the program read it, so that a later write can
// tell whether someone else has rewritten, replaced or removed it since.
struct FileIdentity
{
    enum class State { Missing, Present, Unreadable };

    State state = State::Missing;
    qint64 size = 0;
    QByteArray hash; // SHA-256 of the bytes

    static FileIdentity ofBytes(QByteArrayView bytes);

    // Same bytes, or missing both times. The modification time is not
    // compared: a file rewritten with the same bytes (another copy saving
    // unchanged words, a sync tool touching it) loses nobody anything, and a
    // file rewritten within one tick of a coarse clock, or with its time set
    // back, has changed all the same. A file that cannot be read is never
    // taken to be unchanged.
    bool sameContent(const FileIdentity &other) const;
};

struct IdentifiedRead
{
    FileIdentity identity;
    QByteArray bytes; // empty unless present
};

namespace fileidentity {

// Reads the file once: its bytes and the identity of exactly those bytes.
// Files over maxBytes, folders, FIFOs and devices are Unreadable.
IdentifiedRead readIdentified(const fs::FilePath &path, qint64 maxBytes);

} // namespace fileidentity
