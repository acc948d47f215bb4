#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// Tells which entries of a folder changed, by name, as the system announces
// them (inotify on Linux). Where the system cannot name them (other
// systems, the portable variant, a queue of notices that overflowed), it
// says that anything may have changed. Lives on the thread that looks.
class FolderEvents : public QObject
{
    Q_OBJECT

public:
    // folder ends with a separator.
    explicit FolderEvents(const QString &folder, QObject *parent = nullptr);
    ~FolderEvents() override;

    // What changes in the folder from now on is announced.
    void start();

    struct Taken
    {
        std::vector<QByteArray> names; // raw bytes, as the folder holds them
        bool everything = false;       // not known which: a full pass is due
    };
    // What changed since the last take, the notices waiting now included.
    Taken take();

    // As when the system drops notices because too many came at once.
    void dropNotices();

    // Whether this system names the entries that changed: where it does not,
    // every look is a full pass.
    static bool namesEntries();

signals:
    // Something changed since the last take.
    void changed();

private:
    struct State;
    std::unique_ptr<State> d;
};
