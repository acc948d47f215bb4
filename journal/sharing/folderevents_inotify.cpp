// The folder's change notices on Linux: inotify names the entry that changed,
// so a look after one change reads one file, not the whole folder.

#include "folderevents.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <set>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// These masks cover entries created, deleted, moved in or out, written or changed in metadata, and
// the folder itself going away. IN_ONLYDIR makes the watch fail if the path is no folder.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

struct FolderEvents::State
{
    QString folder;
    QByteArray nativeFolder;
    int fd = -1;
    // This holds inotify's watch descriptor, and -1 while no watch has been made.
    int folderWd = -1;
    // Set when watching fails or the folder goes; take then tries to watch it again.
    bool folderLost = false;
    QSocketNotifier *notifier = nullptr;
    // Without inotify (no more watches allowed, say): Qt's watch, which
    // names nothing.
    QFileSystemWatcher *fallback = nullptr;
    // A set, so repeated notices for one name collapse into a single entry.
    std::set<QByteArray> names;
    bool everything = false;

    // Used so that changed is emitted only when the waiting state goes from empty to non-empty,
    // once per take.
    bool nothingWaiting() const { return names.empty() && !everything; }
    void watchFolder();
    void read();
};

void FolderEvents::State::watchFolder()
{
    const int wd = ::inotify_add_watch(fd, nativeFolder.constData(), kFolderEvents);
    if (wd < 0) {
        folderLost = true;
        return;
    }
    // Watching the same folder again returns the same descriptor; a different one means the path
    // now names another folder, so the old watch goes.
    if (folderWd >= 0 && folderWd != wd)
        ::inotify_rm_watch(fd, folderWd);
    folderWd = wd;
    folderLost = false;
}

void FolderEvents::State::read()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // The descriptor is non-blocking: once drained, read fails with EAGAIN and the loop ends.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (const char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            // Each record is the header followed by len name bytes.
            p += sizeof(inotify_event) + event->len;
            // An overflow notice names nothing, so a full pass is due.
            if (event->mask & IN_Q_OVERFLOW) {
                everything = true;
            } else if (event->wd == folderWd) {
                // A descriptor check, so notices about a replaced folder's old watch are skipped.
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    // The folder went, or another now has its name.
                    everything = true;
                    folderLost = true;
                } else if (event->len > 0) {
                    // The name stops at the first NUL, which drops the padding.
                    names.insert(QByteArray(event->name)); // padded with NULs
                }
            }
        }
    }
}

FolderEvents::FolderEvents(const QString &folder, QObject *parent) : QObject(parent), d(new State)
{
    d->folder = folder;
    d->nativeFolder = QFile::encodeName(folder);
}

FolderEvents::~FolderEvents()
{
    if (d->fd >= 0)
        ::close(d->fd);
}

void FolderEvents::start()
{
    if (d->fd >= 0 || d->fallback)
        return;
    d->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d->fd >= 0)
        d->watchFolder();
    // If inotify cannot start or the first watch fails, the descriptor is closed and Qt's watcher
    // is used instead.
    if (d->fd < 0 || d->folderWd < 0) {
        if (d->fd >= 0)
            ::close(d->fd);
        d->fd = -1;
        d->fallback = new QFileSystemWatcher(this);
        const auto noticed = [this] {
            const bool first = d->nothingWaiting();
            d->everything = true;
            if (first)
                emit changed();
        };
        connect(d->fallback, &QFileSystemWatcher::directoryChanged, this, noticed);
        d->fallback->addPath(d->folder);
        return;
    }
    d->notifier = new QSocketNotifier(d->fd, QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        const bool first = d->nothingWaiting();
        d->read();
        // Emits only if this read turned an empty state into a waiting one.
        if (first && !d->nothingWaiting())
            emit changed();
    });
}

FolderEvents::Taken FolderEvents::take()
{
    if (d->fd >= 0) {
        // Reads at once, so notices the notifier has not yet delivered are included.
        d->read();
        if (d->folderLost)
            d->watchFolder();
    }
    Taken taken;
    // Names come out in the set's sorted order and are moved, not copied.
    taken.names.assign(std::make_move_iterator(d->names.begin()), std::make_move_iterator(d->names.end()));
    d->names.clear();
    taken.everything = std::exchange(d->everything, false);
    return taken;
}

void FolderEvents::dropNotices()
{
    const bool first = d->nothingWaiting();
    d->everything = true;
    if (first)
        emit changed();
}

bool FolderEvents::namesEntries()
{
    return true;
}
