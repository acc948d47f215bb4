#pragma once

#include "journal.h"
#include "journallock.h"

#include <QObject>
#include <QString>

class QWidget;
class RaiseChannel;

// The running program's claim on its journal, because another copy of the
// program may have the same one: the data folder's lock while the window
// runs, the clearing up after a crashed copy only while this one holds the
// lock, and the channel on which a second start asks the window to come to
// the front.
class JournalClaim : public QObject
{
    Q_OBJECT

public:
    // basePath is the journal's folder, as the window has it; window is the
    // one brought to the front when a second start asks (none in tests).
    explicit JournalClaim(const QString &basePath, QWidget *window = nullptr);
    ~JournalClaim() override;

    // Claims the journal for this window. False when another window on this
    // machine has it: that window has been asked to come to the front, and
    // this one is to end without touching a file. A folder where no lock can
    // be made (read-only, a file system without the means) is opened all the
    // same: nothing can be written there to lose.
    bool claim();

    // True while this program holds the lock: what only the journal's one
    // window may do (clearing up what a crashed copy left) waits for this.
    bool isLocked() const { return lock.isHeld(); }

signals:
    void raiseRequested();

private:
    void bringWindowToFront();

    journal::Journal journal;
    QWidget *window;
    JournalLock lock;
    RaiseChannel *channel = nullptr;
};
