#pragma once

#include "journallock.h"

#include <QObject>
#include <QString>

class RaiseChannel;

// The running program's hold on its journal: the data folder's lock, and the
// channel on which a second start asks this window to come to the front.
class JournalClaim : public QObject
{
    Q_OBJECT

public:
    // dataFolder ends with a separator and exists.
    explicit JournalClaim(const QString &dataFolder, QObject *parent = nullptr);
    ~JournalClaim() override;

    // False when another window on this machine holds the journal; that
    // window has then been asked to come to the front. A folder where no
    // lock can be made (read-only, a file system without the means) is
    // opened all the same: nothing can be written there to lose.
    bool take();

    // True while this program holds the lock: what only the journal's one
    // window may do (clearing up what a crashed copy left) waits for this.
    bool holdsLock() const { return lock.isHeld(); }

signals:
    void raiseRequested();

private:
    QString folder;
    JournalLock lock;
    RaiseChannel *channel = nullptr;
};
