/*
 * Runs draft writes on one worker thread, fed through a queue that a single mutex guards. write()
 * adds a job or replaces the waiting job for the same path, then signals wake. run() takes jobs
 * from the front, calls the write function with the lock released, and posts written() back as a
 * queued call. The settled condition lets remove() and waitUntilWritten() block until the job
 * under way finishes. The destructor sets ending and joins, and the worker returns only once the
 * queue is empty.
 */
#include "draftwriter.h"

#include "drafts.h"

#include <algorithm>
#include <chrono>

DraftWriter::DraftWriter(QObject *parent) : DraftWriter(journal::writeDraft, parent)
{
}

DraftWriter::DraftWriter(WriteFunction write, QObject *parent)
    : QObject(parent), writeFunction(std::move(write))
{
    // The thread starts once writeFunction is set, because run() may call it at once.
    worker = std::thread(&DraftWriter::run, this);
}

DraftWriter::~DraftWriter()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        ending = true;
    }
    wake.notify_one();
    worker.join();
}

quint64 DraftWriter::write(const fs::FilePath &path, const QString &text)
{
    quint64 ticket = 0;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // A replaced job keeps its place in the queue but takes the newer ticket.
        ticket = ++lastTicket;
        const auto same = std::find_if(waiting.begin(), waiting.end(),
                                       [&](const Job &job) { return job.path == path; });
        if (same != waiting.end()) {
            same->text = text;
            same->ticket = ticket;
        } else {
            waiting.push_back({path, text, ticket});
        }
    }
    wake.notify_one();
    return ticket;
}

bool DraftWriter::remove(const fs::FilePath &path)
{
    std::unique_lock<std::mutex> guard(lock);
    std::erase_if(waiting, [&](const Job &job) { return job.path == path; });
    // Waits only while the worker is writing this very path; writes of other paths do not delay
    // the removal.
    settled.wait(guard, [&] { return !writing || writingPath != path; });
    // Still under the lock: the writer cannot start on this path meanwhile.
    return journal::removeDraft(path);
}

bool DraftWriter::waitUntilWritten(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    return settled.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                            [&] { return waiting.empty() && !writing; });
}

void DraftWriter::run()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [&] { return ending || !waiting.empty(); });
        if (waiting.empty())
            return; // ending, and nothing is left to write
        Job job = std::move(waiting.front());
        waiting.erase(waiting.begin());
        writing = true;
        writingPath = job.path;
        // The lock is released for the write so that write() can queue more jobs meanwhile.
        guard.unlock();

        bool ok = false;
        try {
            ok = writeFunction(job.path, job.text);
        } catch (...) {
            ok = false; // out of memory: reported like any failed write
        }
        // The call is queued, so written() is emitted on the object's thread and not on the
        // worker.
        QMetaObject::invokeMethod(
            this, [this, path = job.path, ok, ticket = job.ticket] { emit written(path, ok, ticket); },
            Qt::QueuedConnection);

        guard.lock();
        writing = false;
        writingPath = fs::FilePath();
        settled.notify_all();
    }
}
