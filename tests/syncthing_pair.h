#pragma once

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Two Syncthing instances on this machine syncing one folder each, the
// journal folders of two windows, as two computers of one user would. They
// talk over loopback only: no discovery, relays, NAT, reports or upgrades.
// The instances are killed and their homes removed when the pair goes, and
// they die with the test program if it crashes.
class SyncthingPair
{
public:
    // A test needs the engine; a developer's machine may lack it.
    static QString program();

    // The folders are the two journals' folders, ending with '/'.
    SyncthingPair(const QString &folderA, const QString &folderB);
    ~SyncthingPair();
    SyncthingPair(const SyncthingPair &) = delete;
    SyncthingPair &operator=(const SyncthingPair &) = delete;

    // Generates both homes, starts both and waits until they see each
    // other; the error says why not, with the end of the instance's log.
    bool start(QString *error);

    enum Side { A = 0, B = 1 };
    QString deviceId(Side side) const;
    // The seven characters a conflict copy's name gives of a device.
    QString shortId(Side side) const { return deviceId(side).left(7); }

    // Stops and resumes the folder on both sides, as a laptop that goes
    // offline and comes back; a resumed folder looks at its files afresh.
    bool pause();
    bool resume();
    // Has the side look at its folder now, as its periodic rescan would;
    // returns when it has. Not while paused.
    bool scan(Side side);
    // Both sides idle, each with nothing more to fetch from the other.
    bool inSync();

    // A short account of both instances for a failure message.
    QString state();

private:
    struct Instance;
    // Its keys, written by syncthing into its home, and its device ID.
    static bool makeIdentity(const QString &syncthing, Instance &instance, QString *error);
    // The shared folder, both devices and a loopback-only network.
    static bool writeConfig(const Instance &self, const Instance &other, QString *error);
    bool startInstance(Instance &instance, QString *error);
    bool setPaused(bool paused);
    std::unique_ptr<Instance> instances[2];
};

// Waits, processing events, until done() holds or the bound passes; the
// bound is far above what a sync on a busy machine takes.
constexpr int kSyncPatienceMs = 60000;
bool waitUntil(const std::function<bool()> &done, int timeoutMs = kSyncPatienceMs);
