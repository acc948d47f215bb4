// Where the system does not name what changed: every notice means a full
// pass over the folder.

#include "folderevents.h"

#include <QFileSystemWatcher>

struct FolderEvents::State
{
    QString folder;
    QFileSystemWatcher *watcher = nullptr;
    bool everything = false;
};

FolderEvents::FolderEvents(const QString &folder, QObject *parent) : QObject(parent), d(new State)
{
    d->folder = folder;
}

FolderEvents::~FolderEvents() = default;

void FolderEvents::start()
{
    if (d->watcher)
        return;
    d->watcher = new QFileSystemWatcher(this);
    const auto noticed = [this] {
        const bool first = !d->everything;
        d->everything = true;
        if (first)
            emit changed();
    };
    connect(d->watcher, &QFileSystemWatcher::directoryChanged, this, noticed);
    d->watcher->addPath(d->folder);
}

FolderEvents::Taken FolderEvents::take()
{
    Taken taken;
    // The folder itself may have gone and come back.
    if (d->watcher && !d->watcher->directories().contains(d->folder))
        d->watcher->addPath(d->folder);
    taken.everything = std::exchange(d->everything, false);
    return taken;
}

void FolderEvents::dropNotices()
{
    const bool first = !d->everything;
    d->everything = true;
    if (first)
        emit changed();
}

bool FolderEvents::namesEntries()
{
    return false;
}
