#pragma once

#include "drafts.h"
#include "filesystem.h"
#include "recordfiles.h"

#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>

// The drafts of one window. They live on this machine only, in the user's
// local state, in a folder per journal and in it a folder per window: a
// synced journal folder would carry them to other machines, where deleting
// a record or declining a draft would take another machine's words, and two
// windows on one record would overwrite each other's. A window holds a lock
// on its folder while it runs; the drafts of a window that is gone (crashed,
// killed, or closed in the middle of an edit) are offered by the next window
// that starts on the journal, and become its own.
class DraftOwner
{
public:
    explicit DraftOwner(const QString &basePath);
    ~DraftOwner();
    DraftOwner(const DraftOwner &) = delete;
    DraftOwner &operator=(const DraftOwner &) = delete;

    // Where this window's draft of the record goes.
    fs::FilePath draftPath(const RecordFiles &record) const;

    // Offers the drafts of windows that are gone, newest first (see
    // journal::offerDrafts). Drafts that earlier versions kept in the data
    // folder are moved out of it first, so they are offered like the rest.
    std::optional<journal::Draft> offer(const journal::DraftQuestion &take);
    // The same with the data folder's names as the window's listing saw
    // them, so that the folder is not listed again: an old draft it did not
    // see stays where it is until the next start.
    std::optional<journal::Draft> offer(const journal::DraftQuestion &take, const std::vector<QByteArray> &dataNames);

    // The folder of the journal's drafts on this machine, ending with '/':
    // <state>/drafts/<hash of the journal's path>-<its folder's name>/.
    static QString journalFolder(const QString &basePath);
    // The user's local state of the program: $XDG_STATE_HOME/Morvanta, or
    // ~/.local/state/Morvanta (the local, never roaming application data on
    // Windows), ending with '/'.
    static QString stateFolder();

private:
    void moveOldDrafts(const std::vector<journal::Draft> &old);
    std::optional<journal::Draft> offerOwn(const journal::DraftQuestion &take);

    QString basePath;
    QString folder;  // journalFolder()
    QString ownName; // the window's folder in it
    QLockFile lock;
};
