#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// Files reached by the bytes of their names, as a journal copied from
// Windows names them: a name that is not UTF-8 has no QString of its own.
namespace rawfiles {

// Every name in the folder, sorted.
inline QList<QByteArray> names(const QByteArray &folder)
{
    QList<QByteArray> found;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                found << name;
        }
        ::closedir(dir);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The file's bytes, or "<missing>".
inline QByteArray read(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// False when the file could not be written whole.
inline bool write(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && whole;
}

} // namespace rawfiles
