#pragma once

#include <QLockFile>
#include <QString>

// The data folder's lock: one window per journal on one machine. The lock
// file is hidden and its name does not end in ".ini", so the listing never
// shows it.
class JournalLock
{
public:
    enum class State {
        Held,          // this program holds the journal
        HeldElsewhere, // another running copy on this machine holds it
        Unavailable,   // no lock can be made here (a read-only folder...)
    };

    explicit JournalLock(const QString &dataFolder);
    // Removes the lock file when held.
    ~JournalLock() = default;

    // Takes the lock without waiting. A lock left by a copy that crashed
    // (its process gone, or running another program now) is taken over.
    State tryLock();
    bool isHeld() const { return file.isLocked(); }

    // The lock file's name in the data folder. Each machine has its own: a
    // folder synced between machines carries the other machine's lock too,
    // and no process there can be checked from here, so it would keep this
    // machine out for ever after a crash over there.
    static QString fileName();

private:
    QLockFile file;
};
