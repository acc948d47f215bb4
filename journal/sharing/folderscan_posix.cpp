#include "folderscan.h"

#include <QFile>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folderscan {

namespace {

quint64 mixed(quint64 h, quint64 v)
{
    // splitmix64's finaliser over a running sum: every field moves every bit.
    h += v + 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

quint64 fingerprintOf(const struct stat &st)
{
    quint64 h = 0;
    for (const quint64 v : {quint64(st.st_dev), quint64(st.st_ino), quint64(st.st_mode), quint64(st.st_size),
                            quint64(st.st_mtim.tv_sec), quint64(st.st_mtim.tv_nsec), quint64(st.st_ctim.tv_sec),
                            quint64(st.st_ctim.tv_nsec)})
        h = mixed(h, v);
    return h ? h : 1;
}

// What a read would find: the target of a link, or the link itself when it
// leads nowhere (the listing shows a dangling settings link as a record).
quint64 fingerprintAt(int dirFd, const char *name)
{
    struct stat st {};
    if (::fstatat(dirFd, name, &st, 0) == 0 || ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return fingerprintOf(st);
    return 0;
}

} // namespace

quint64 fingerprint(const QString &folder, QByteArrayView name)
{
    const QByteArray path = QFile::encodeName(folder) + name.toByteArray();
    return fingerprintAt(AT_FDCWD, path.constData());
}

} // namespace folderscan
