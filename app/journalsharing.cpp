#include "journalsharing.h"

#include "journalclaim.h"

#include <QThreadPool>
#include <QTimer>
#include <QWidget>

JournalSharing::JournalSharing(const QString &basePath, QWidget *window)
    : QObject(window), journal(basePath), window(window),
      hold(new JournalClaim(journal.basePath(), this))
{
    connect(hold, &JournalClaim::raiseRequested, this, &JournalSharing::bringWindowToFront);
}

bool JournalSharing::claim()
{
    holds = hold->take();
    if (!holds)
        return false;
    // A temporary file of the other window's save in progress would look
    // like a crash's leftover to a copy that does not hold the journal.
    // The clean-up is one more pass over the folder: it waits until the
    // window has shown the list, and runs off the window's thread.
    if (hold->holdsLock()) {
        QTimer::singleShot(0, this, [folder = journal] {
            QThreadPool::globalInstance()->start([folder] { folder.removeLeftoverTemporaryFiles(); });
        });
    }
    return true;
}

void JournalSharing::bringWindowToFront()
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
