#include "journalclaim.h"

#include "raisechannel.h"

#include <QThreadPool>
#include <QTimer>
#include <QWidget>

JournalClaim::JournalClaim(const QString &basePath, QWidget *window)
    : QObject(window), journal(basePath), window(window), lock(journal.basePath())
{
    if (window)
        connect(this, &JournalClaim::raiseRequested, this, &JournalClaim::bringWindowToFront);
}

JournalClaim::~JournalClaim() = default;

bool JournalClaim::claim()
{
    if (lock.tryLock() == JournalLock::State::HeldElsewhere) {
        RaiseChannel::requestRaise(journal.basePath());
        return false;
    }
    if (!channel) {
        channel = new RaiseChannel(journal.basePath(), this);
        connect(channel, &RaiseChannel::raiseRequested, this, &JournalClaim::raiseRequested);
        // Without a channel the program runs all the same; a second start
        // then only says so.
        channel->listen();
    }
    // A temporary file of the other window's save in progress would look
    // like a crash's leftover to a copy that does not hold the journal.
    // The clean-up is one more pass over the folder: it waits until the
    // window has shown the list, and runs off the window's thread.
    if (isLocked()) {
        QTimer::singleShot(0, this, [folder = journal] {
            QThreadPool::globalInstance()->start([folder] { folder.removeLeftoverTemporaryFiles(); });
        });
    }
    return true;
}

void JournalClaim::bringWindowToFront()
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
