#include "filesystem.h"

namespace fs {

// Qt spells file names in UTF-8 on every Unix and uses UTF-16 on Windows, so
// UTF-8 leads to the same file both ways for every name that is text.
FilePath::FilePath(const QString &path) : bytes(path.toUtf8()) {}

FilePath FilePath::fromNative(QByteArray bytes)
{
    FilePath path;
    path.bytes = std::move(bytes);
    return path;
}

QString FilePath::toString() const
{
    return QString::fromUtf8(bytes);
}

} // namespace fs
