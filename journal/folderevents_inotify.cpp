// The folder's change notices on Linux: inotify names the entry that changed,
// so a look after one change reads one file, not the whole folder.

#include "folderevents.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <map>
#include <set>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB;

} // namespace

struct FolderEvents::State
{
    QString folder;
    QByteArray nativeFolder;
    int fd = -1;
    int folderWd = -1;
    bool folderLost = false;
    QSocketNotifier *notifier = nullptr;
    // Without inotify (no more watches allowed, say): Qt's watch, which
    // names nothing.
    QFileSystemWatcher *fallback = nullptr;
    std::map<int, QByteArray> fileWds; // watch of a file → its name in the folder
    QStringList files;
    std::set<QByteArray> names;
    bool everything = false;

    bool nothingWaiting() const { return names.empty() && !everything; }
    void watchFolder();
    void watchFiles();
    void read();
};

void FolderEvents::State::watchFolder()
{
    const int wd = ::inotify_add_watch(fd, nativeFolder.constData(), kFolderEvents);
    if (wd < 0) {
        folderLost = true;
        return;
    }
    if (folderWd >= 0 && folderWd != wd)
        ::inotify_rm_watch(fd, folderWd);
    folderWd = wd;
    folderLost = false;
}

void FolderEvents::State::watchFiles()
{
    for (const QString &path : std::as_const(files)) {
        const QByteArray native = QFile::encodeName(path);
        // Follows a link: a file rewritten in place elsewhere is noticed too.
        // The same file gives the same watch back.
        const int wd = ::inotify_add_watch(fd, native.constData(), kFileEvents);
        if (wd >= 0 && wd != folderWd)
            fileWds[wd] = native.mid(native.lastIndexOf('/') + 1);
    }
}

void FolderEvents::State::read()
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool fileCame = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (const char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            p += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                everything = true;
            } else if (event->wd == folderWd) {
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    // The folder went, or another now has its name.
                    everything = true;
                    folderLost = true;
                } else if (event->len > 0) {
                    const QByteArray name(event->name); // padded with NULs
                    if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                        for (const QString &file : std::as_const(files))
                            fileCame = fileCame || file.endsWith(QFile::decodeName(name));
                    }
                    names.insert(name);
                }
            } else if (const auto file = fileWds.find(event->wd); file != fileWds.end()) {
                names.insert(file->second);
                if (event->mask & IN_IGNORED)
                    fileWds.erase(file);
            }
        }
    }
    // A shown file replaced by a new one: the new one is watched at once.
    if (fileCame)
        watchFiles();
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
        connect(d->fallback, &QFileSystemWatcher::fileChanged, this, noticed);
        d->fallback->addPath(d->folder);
        return;
    }
    d->notifier = new QSocketNotifier(d->fd, QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        const bool first = d->nothingWaiting();
        d->read();
        if (first && !d->nothingWaiting())
            emit changed();
    });
}

void FolderEvents::watchFiles(const QStringList &paths)
{
    if (d->fallback) {
        if (!d->files.isEmpty())
            d->fallback->removePaths(d->files);
        d->files = paths;
        d->fallback->addPaths(paths);
        return;
    }
    if (d->fd < 0)
        return;
    for (const auto &[wd, name] : d->fileWds)
        ::inotify_rm_watch(d->fd, wd);
    d->fileWds.clear();
    d->files = paths;
    // A file that is not there yet is seen by the folder's watch when it comes.
    d->watchFiles();
}

FolderEvents::Taken FolderEvents::take()
{
    if (d->fd >= 0) {
        d->read();
        if (d->folderLost)
            d->watchFolder();
    }
    Taken taken;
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
