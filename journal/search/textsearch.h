#pragma once

#include "recordfiles.h"
#include "searchquery.h"
#include "textsource.h"

#include <QList>
#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <vector>

// Looks for the words of a query in the texts of many records without ever
// making the calling (GUI) thread wait: worker threads read the texts, one at
// a time and in the order given, so that matches near the top of the list
// come first, and keep none of them. Matches and progress come back as
// signals on the thread that owns the search. A new start() or cancel()
// ends the running search at once: its workers stop before their next text,
// and nothing it found after that is reported.
class TextSearch : public QObject
{
    Q_OBJECT

public:
    // The records whose texts a search reads, in the order they are read:
    // each is an index into a list of record files, reported back when its
    // text holds the words that its other fields lack.
    class Candidates
    {
    public:
        Candidates(const SearchQuery &query, std::shared_ptr<const std::vector<RecordFiles>> files)
            : files(std::move(files)), blocks(WordSet(query.wordCount()).blockCount())
        {
        }

        void reserve(size_t count);
        // missing: the blocks of a WordSet of the query.
        void add(int record, const quint64 *missing);
        size_t size() const { return records.size(); }
        // In the order they are read.
        const std::vector<int> &recordIndexes() const { return records; }

    private:
        friend class TextSearch;
        std::shared_ptr<const std::vector<RecordFiles>> files;
        qsizetype blocks;
        std::vector<int> records;
        std::vector<quint64> missing; // blocks per record
    };

    // The GUI thread hears from the workers at most this often; each report
    // costs it a pass over the list.
    static constexpr std::chrono::milliseconds kReportInterval{50};

    explicit TextSearch(std::shared_ptr<const TextSource> source, QObject *parent = nullptr);
    // Cancels the running search and waits for its workers to finish the
    // text each is reading.
    ~TextSearch() override;

    // Cancels what runs and searches the candidates' texts for query. No
    // signal follows when there is no candidate.
    void start(const SearchQuery &query, Candidates candidates);
    void cancel();
    bool isRunning() const { return job != nullptr; }
    // Of the texts of the running search, how many have been read.
    int percent() const { return shownPercent; }

signals:
    // Candidates whose texts hold their missing words.
    void matched(const QList<int> &records);
    void progressed(int percent);
    // Every text of the search has been read and every match reported.
    void finished();

private:
    struct Job;
    static void work(const std::shared_ptr<Job> &job, TextSearch *owner);
    void deliver(const std::shared_ptr<Job> &from);

    std::shared_ptr<const TextSource> source;
    QThreadPool workers;
    int workerCount = 2;
    // Each search has a number of its own; results that come back from an
    // older one are dropped here, so they never reach the caller.
    quint64 generation = 0;
    std::shared_ptr<Job> job;
    int shownPercent = 0;
};
