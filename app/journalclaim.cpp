#include "journalclaim.h"

#include "raisechannel.h"

JournalClaim::JournalClaim(const QString &dataFolder, QObject *parent)
    : QObject(parent), folder(dataFolder), lock(dataFolder)
{
}

JournalClaim::~JournalClaim() = default;

bool JournalClaim::take()
{
    if (lock.tryLock() == JournalLock::State::HeldElsewhere) {
        RaiseChannel::requestRaise(folder);
        return false;
    }
    if (!channel) {
        channel = new RaiseChannel(folder, this);
        connect(channel, &RaiseChannel::raiseRequested, this, &JournalClaim::raiseRequested);
        // Without a channel the program runs all the same; a second start
        // then only says so.
        channel->listen();
    }
    return true;
}
