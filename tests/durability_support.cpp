/*
 * Records a folder tree as a map from relative path to entry state, and lists how two such maps
 * differ, so a test can show what a run changed on disk. snapshot stores the folder itself under
 * the empty path, then walk descends through it by directory descriptors without following
 * symbolic links. A regular file is reduced to a SHA-256 hex digest and a link to its target text.
 * Detail::Everything adds owner, inode, link count and nanosecond times; otherwise those fields
 * are not filled in, so they never differ between snapshots. differences turns two snapshots into
 * readable lines of entries gone, changed and new.
 */
#include "durability_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QMessageBox>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durability {

namespace {

// Opens without following links and reads in 1 MiB chunks. A failed open returns a fixed marker,
// and a read error mixes a marker into the digest so that it differs from a clean read.
QByteArray hashOf(int dirFd, const char *name)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArrayLiteral("(unreadable)");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (n <= 0) {
            if (n < 0)
                hash.addData("(read error)");
            break;
        }
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    ::close(fd);
    return hash.result().toHex();
}

// Owns dirFd: closedir releases it on success, and it is closed here if fdopendir fails. Entries
// that vanish before fstatat are skipped. Directory sizes are zeroed because they depend on the
// file system.
void walk(int dirFd, const QByteArray &prefix, Detail detail, Snapshot &out)
{
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        EntryState state;
        state.mode = st.st_mode;
        state.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
        if (detail == Detail::Everything) {
            state.uid = st.st_uid;
            state.inode = (long long)st.st_ino;
            state.links = (long long)st.st_nlink;
            state.modified = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
            state.changed = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
        }
        const QByteArray path = prefix.isEmpty() ? name : prefix + '/' + name;
        if (S_ISLNK(st.st_mode)) {
            // The target is read into 4096 bytes. A longer target is cut, and a failure leaves it
            // empty.
            QByteArray target(4096, '\0');
            const ssize_t n = ::readlinkat(::dirfd(dir), entry->d_name, target.data(), size_t(target.size()));
            state.linkTarget = target.left(qMax<ssize_t>(n, 0));
        } else if (S_ISREG(st.st_mode)) {
            state.contentHash = hashOf(::dirfd(dir), entry->d_name);
        } else if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                walk(sub, path, detail, out);
        }
        out[path] = state;
    }
    ::closedir(dir);
}

// Mode is shown in octal and the digest cut to 16 hex characters. The root's empty path shows as
// ".".
QString show(const QByteArray &path, const EntryState &s)
{
    return QStringLiteral("%1 mode %2 size %3 ino %4 mtime %5 ctime %6 link '%7' hash %8")
        .arg(QString::fromUtf8(path.isEmpty() ? QByteArray(".") : path))
        .arg(s.mode, 0, 8)
        .arg(s.size)
        .arg(s.inode)
        .arg(s.modified)
        .arg(s.changed)
        .arg(QString::fromUtf8(s.linkTarget), QString::fromLatin1(s.contentHash.left(16)));
}

} // namespace

// A folder that lstat cannot see gives an empty snapshot. The root is keyed by an empty path and
// gets no size, link count or hash.
Snapshot snapshot(const QString &folder, Detail detail)
{
    Snapshot out;
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return out;
    EntryState self;
    self.mode = st.st_mode;
    if (detail == Detail::Everything) {
        self.uid = st.st_uid;
        self.inode = (long long)st.st_ino;
        self.modified = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        self.changed = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    }
    out[QByteArray()] = self;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        walk(fd, QByteArray(), detail, out);
    return out;
}

// Before's entries come first, in map order, as gone or as a before/after pair. Entries only in
// after follow as new.
QStringList differences(const Snapshot &before, const Snapshot &after)
{
    QStringList lines;
    for (const auto &[path, state] : before) {
        const auto it = after.find(path);
        if (it == after.end())
            lines << QStringLiteral("gone:    ") + show(path, state);
        else if (!(it->second == state))
            lines << QStringLiteral("before:  ") + show(path, state)
                  << QStringLiteral("after:   ") + show(path, it->second);
    }
    for (const auto &[path, state] : after) {
        if (!before.count(path))
            lines << QStringLiteral("new:     ") + show(path, state);
    }
    return lines;
}

} // namespace durability
