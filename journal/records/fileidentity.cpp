/*
 * Identifies a file by its state, size and SHA-256 of its bytes, read once so the identity matches
 * exactly the bytes returned.
 */
#include "fileidentity.h"

#include "filesystem.h"

#include <QCryptographicHash>

FileIdentity FileIdentity::ofBytes(QByteArrayView bytes)
{
    return {State::Present, bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

bool FileIdentity::sameContent(const FileIdentity &other) const
{
    // Unreadable never equals anything, not even another Unreadable. Two Missing are equal, with
    // no bytes to compare.
    if (state != other.state || state == State::Unreadable)
        return false;
    return state == State::Missing || (size == other.size && hash == other.hash);
}

IdentifiedRead fileidentity::readIdentified(const fs::FilePath &path, qint64 maxBytes)
{
    fs::ReadResult file = fs::readRegularFile(path, maxBytes);
    switch (file.status) {
    case fs::ReadStatus::Ok:
        // Ok and Missing map directly; every other read status counts as Unreadable.
        return {FileIdentity::ofBytes(file.bytes), std::move(file.bytes)};
    case fs::ReadStatus::Missing:
        return {FileIdentity{FileIdentity::State::Missing, 0, {}}, {}};
    default:
        return {FileIdentity{FileIdentity::State::Unreadable, 0, {}}, {}};
    }
}
