#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>

class QWidget;

// What the durability tests share: a record of everything in a folder that a
// write, a rename or a removal would change. The modal windows the main
// window opens are answered by a ModalWatcher (modalwatcher.h).
namespace durability {

struct EntryState
{
    unsigned mode = 0;
    unsigned uid = 0;
    long long size = 0;
    long long inode = 0;
    long long links = 0;
    long long modified = 0; // nanoseconds
    long long changed = 0;  // nanoseconds, status change
    QByteArray linkTarget;
    QByteArray contentHash; // regular files this process can read
    bool operator==(const EntryState &) const = default;
};

// Keyed by the path's bytes relative to the folder ("" is the folder).
using Snapshot = std::map<QByteArray, EntryState>;

enum class Detail {
    Everything,     // times and inodes too: nothing may even be touched
    NamesAndBytes,  // what a user would call the stored journal
};

// Walks the folder without following links and without opening anything but
// folders and regular files (never a FIFO or a device).
Snapshot snapshot(const QString &folder, Detail detail);

// One line per entry that differs, for the failure message.
QStringList differences(const Snapshot &before, const Snapshot &after);

} // namespace durability
