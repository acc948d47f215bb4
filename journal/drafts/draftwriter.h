#pragma once

#include "filesystem.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Writes drafts on a thread of its own, so that a slow disk never makes
// typing stutter: the window hands over a copy of the text and goes on. A
// newer text for a draft replaces one still waiting to be written, so a
// backlog never builds up.
class DraftWriter : public QObject
{
    Q_OBJECT

public:
    // Writes the text to the path, true on success; runs on the writer's
    // thread.
    using WriteFunction = std::function<bool(const fs::FilePath &path, const QString &text)>;

    explicit DraftWriter(QObject *parent = nullptr);
    explicit DraftWriter(WriteFunction write, QObject *parent = nullptr);
    // Writes what is still waiting before it ends: a draft handed over is
    // never dropped.
    ~DraftWriter() override;

    // Hands the text over and returns the write's ticket, which its
    // written() carries; tickets grow with every call.
    quint64 write(const fs::FilePath &path, const QString &text);

    // Removes the draft once no write of it is waiting or under way, so a
    // write handed over earlier cannot bring it back. True when it is gone.
    bool remove(const fs::FilePath &path);

    // Blocks until every draft handed over is written, or the time is up;
    // true when nothing is left.
    bool waitUntilWritten(int timeoutMs);

signals:
    // Every write's outcome, in the order the writes ran, on the thread this
    // object lives in. A text that replaced a waiting one carries the newer
    // ticket.
    void written(const fs::FilePath &path, bool ok, quint64 ticket);

private:
    struct Job
    {
        fs::FilePath path;
        QString text;
        quint64 ticket;
    };

    void run();

    WriteFunction writeFunction;
    std::mutex lock;
    std::condition_variable wake;   // a job came, or the writer is to end
    std::condition_variable settled; // a job finished
    std::vector<Job> waiting;
    fs::FilePath writingPath;
    bool writing = false;
    bool ending = false;
    quint64 lastTicket = 0;
    std::thread worker;
};
