#include "textsearch.h"

#include "encoding.h"
#include "recordtext.h"

#include <QByteArrayMatcher>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace {

// Texts a worker takes at a time: few enough that the list fills from the
// top, enough that the workers seldom meet at the shared counter.
constexpr size_t kSlice = 16;

} // namespace

struct TextSearch::Job
{
    Job(quint64 generation, const SearchQuery &query, Candidates candidates,
        std::shared_ptr<const TextSource> source)
        : generation(generation), query(query), candidates(std::move(candidates)), source(std::move(source)),
          lastReport(std::chrono::steady_clock::now())
    {
        for (const QString &word : this->query.words())
            words.emplace_back(word.toUtf8());
    }

    // Whether the folded UTF-8 text holds every word wanted has a bit for.
    bool holdsAll(const char *text, qsizetype size, const quint64 *wanted) const
    {
        for (size_t w = 0; w < words.size(); ++w) {
            if ((wanted[w / 64] >> (w % 64) & 1) && words[w].indexIn(text, size) < 0)
                return false;
        }
        return true;
    }

    const quint64 generation;
    const SearchQuery query;
    const Candidates candidates;
    const std::shared_ptr<const TextSource> source;
    // The query's words, folded, in UTF-8.
    std::vector<QByteArrayMatcher> words;
    std::atomic<bool> cancelled{false};
    std::atomic<size_t> next{0};

    std::mutex lock;
    // Guarded by lock.
    QList<int> found;
    size_t read = 0;
    bool reportQueued = false;
    std::chrono::steady_clock::time_point lastReport;
};

void TextSearch::Candidates::reserve(size_t count)
{
    records.reserve(count);
    missing.reserve(count * size_t(blocks));
}

void TextSearch::Candidates::add(int record, const quint64 *words)
{
    records.push_back(record);
    missing.insert(missing.end(), words, words + blocks);
}

TextSearch::TextSearch(std::shared_ptr<const TextSource> source, QObject *parent)
    : QObject(parent), source(std::move(source))
{
    // Reading a text costs about as much as matching it, so a thread per
    // processor, and on a small machine two, so that one waits on the disk
    // while the other matches.
    workerCount = qBound(2, QThread::idealThreadCount(), 4);
    // A cancelled search's workers finish the text in hand while the next
    // search's workers start on threads of their own.
    workers.setMaxThreadCount(2 * workerCount);
}

TextSearch::~TextSearch()
{
    cancel();
    workers.waitForDone();
}

void TextSearch::cancel()
{
    if (job) {
        job->cancelled.store(true, std::memory_order_relaxed);
        job.reset();
    }
    ++generation;
    shownPercent = 0;
}

void TextSearch::start(const SearchQuery &query, Candidates candidates)
{
    cancel();
    if (candidates.size() == 0)
        return;
    job = std::make_shared<Job>(generation, query, std::move(candidates), source);
    for (int i = 0; i < workerCount; ++i)
        workers.start([j = job, this] { work(j, this); });
}

void TextSearch::work(const std::shared_ptr<Job> &job, TextSearch *owner)
{
    const Candidates &candidates = job->candidates;
    const size_t count = candidates.records.size();
    const std::vector<RecordFiles> &files = *candidates.files;
    QList<int> found;
    // One buffer for every text this worker folds, gone when it is done.
    std::vector<char> folded;
    for (;;) {
        const size_t from = job->next.fetch_add(kSlice, std::memory_order_relaxed);
        if (from >= count)
            return;
        const size_t to = std::min(from + kSlice, count);
        for (size_t i = from; i < to; ++i) {
            if (job->cancelled.load(std::memory_order_relaxed))
                return;
            const QByteArray bytes = job->source->bytes(files[size_t(candidates.records[i])]);
            // Words after a NUL are on screen too.
            const QByteArrayView text(bytes);
            if (text.isEmpty())
                continue; // a candidate lacks a word, and an empty text holds none
            if (qsizetype(folded.size()) < folding::maxFoldedUtf8(text.size()))
                folded.resize(size_t(folding::maxFoldedUtf8(text.size())));
            qsizetype size = folding::foldUtf8(text, folded.data());
            const char *data = folded.data();
            QByteArray decoded;
            if (size < 0) {
                // Not UTF-8: decoded as the text pane decodes it.
                QString t = store::textFromBytes(text);
                folding::foldInPlace(t.data(), t.size());
                decoded = t.toUtf8();
                data = decoded.constData();
                size = decoded.size();
            }
            if (job->holdsAll(data, size, candidates.missing.data() + i * size_t(candidates.blocks)))
                found.append(candidates.records[i]);
        }

        if (job->cancelled.load(std::memory_order_relaxed))
            return;
        bool report = false;
        {
            const std::lock_guard<std::mutex> guard(job->lock);
            job->found.append(found);
            job->read += to - from;
            const auto now = std::chrono::steady_clock::now();
            // The last slice always reports, unless a report is on its way
            // already: that one will see it.
            if (!job->reportQueued && (job->read == count || now - job->lastReport >= kReportInterval)) {
                job->reportQueued = true;
                job->lastReport = now;
                report = true;
            }
        }
        found.clear();
        // owner outlives every worker: its destructor waits for them.
        if (report)
            QMetaObject::invokeMethod(owner, [owner, job] { owner->deliver(job); }, Qt::QueuedConnection);
    }
}

void TextSearch::deliver(const std::shared_ptr<Job> &from)
{
    if (from->generation != generation)
        return;
    QList<int> keys;
    size_t read = 0;
    {
        const std::lock_guard<std::mutex> guard(from->lock);
        keys.swap(from->found);
        read = from->read;
        from->reportQueued = false;
    }
    const size_t count = from->candidates.records.size();
    const bool done = read == count;
    if (done)
        job.reset();
    if (!keys.isEmpty()) {
        emit matched(keys);
        // A receiver may have started another search meanwhile.
        if (from->generation != generation)
            return;
    }
    const int percent = int(read * 100 / count);
    if (percent != shownPercent) {
        shownPercent = percent;
        emit progressed(percent);
        if (from->generation != generation)
            return;
    }
    if (done)
        emit finished();
}
