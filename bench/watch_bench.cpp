// What the watch on the data folder costs at 100,000 records, against the
// listing the window makes at start-up, measured side by side in one run:
// setting it up beside that listing costs next to nothing, a look after a
// change reads the files that changed, and only the fallback (the system's
// notices lost) costs a pass over the folder.

#include "benchoptions.h"
#include "journal.h"
#include "journalwatcher.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRecords = 100000;
QString base; // the program folder of the journal

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

QByteArray settings(int i, const QByteArray &title)
{
    return "[Dream]\r\nTitle=" + title + ' ' + QByteArray::number(i) + "\r\nDate=" + QByteArray::number(1 + i % 28)
        + ".03.2023 07:30\r\nPerception=2 - Яркий сон\r\n";
}

void makeJournal(const QString &folder)
{
    QDir().mkpath(folder);
    const QByteArray text(1500, 'x');
    for (int i = 0; i < kRecords; ++i) {
        const QString stamp = QStringLiteral("4%1.5").arg(i, 5, 10, QLatin1Char('0'));
        writeFile(folder + stamp + QStringLiteral(".ini"), settings(i, "Сон у моря"));
        writeFile(folder + stamp + QStringLiteral(".txt"), text);
    }
}

// Another program replaces one record's settings file.
void replaceOne(int round)
{
    const QString folder = journal::Journal(base).dataFolder().toString();
    const QString path = folder + QStringLiteral("412345.5.ini");
    // Bytes no earlier run wrote: the same bytes again are no change.
    static const QByteArray run = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    writeFile(folder + QStringLiteral(".incoming"), settings(round, "Другой сон " + run));
    QFile::remove(path);
    QFile::rename(folder + QStringLiteral(".incoming"), path);
}

void BM_Listing(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(journal::Journal(base).list());
}

// The window's start: the listing, and the watch set up from it.
void BM_Start(benchmark::State &state)
{
    for (auto _ : state) {
        JournalWatcher watcher(journal::Journal(base).dataFolder().toString());
        benchmark::DoNotOptimize(watcher.startListing());
        // The picture reaches the worker before the watch goes.
        if (!watcher.lookNow().isEmpty())
            state.SkipWithError("a change where there was none");
    }
}

// The fallback: the notices were lost, every settings file is read.
void BM_FullLook(benchmark::State &state)
{
    JournalWatcher watcher(journal::Journal(base).dataFolder().toString());
    watcher.startListing();
    for (auto _ : state) {
        watcher.dropNotices();
        if (!watcher.lookNow().isEmpty())
            state.SkipWithError("a change where there was none");
    }
}

void BM_LookUnchanged(benchmark::State &state)
{
    JournalWatcher watcher(journal::Journal(base).dataFolder().toString());
    watcher.start();
    for (auto _ : state) {
        if (!watcher.lookNow().isEmpty())
            state.SkipWithError("a change where there was none");
    }
}

void BM_LookOneChanged(benchmark::State &state)
{
    JournalWatcher watcher(journal::Journal(base).dataFolder().toString());
    watcher.start();
    // Counted on across the runs of this process, so that no round writes
    // what the file holds already.
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        replaceOne(++round);
        state.ResumeTiming();
        if (watcher.lookNow().changed.size() != 1)
            state.SkipWithError("the change was not seen");
    }
}

void BM_LookAfterOwnSave(benchmark::State &state)
{
    const QString folder = journal::Journal(base).dataFolder().toString();
    const RecordFiles record(fs::FilePath(folder), "412345.5.ini");
    JournalWatcher watcher(folder);
    watcher.start();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store::writeText(record.textPath(), QString::number(++round));
        state.ResumeTiming();
        watcher.ownChange(record);
        if (!watcher.lookNow().isEmpty())
            state.SkipWithError("an own write came back");
    }
}

class Medians : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || median))
                ms[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char **argv)
{
    // --journal=DIR keeps the generated journal in DIR for the next run.
    const QString keep = benchoptions::take(argc, argv, "--journal=");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);

    QTemporaryDir temporary;
    base = QDir(keep.isEmpty() ? temporary.path() : keep).absolutePath() + u'/';
    if (!QFile::exists(base + QStringLiteral("complete"))) {
        std::printf("Writing a journal of %d records in %s ...\n", kRecords, qPrintable(base));
        std::fflush(stdout);
        makeJournal(journal::Journal(base).dataFolder().toString());
        writeFile(base + QStringLiteral("complete"), {});
    }

    const auto add = [](const char *name, void (*fn)(benchmark::State &)) {
        benchmark::RegisterBenchmark(name, fn)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    };
    add("listRecords/100000", BM_Listing);
    add("watchStart/100000", BM_Start);
    add("lookUnchanged/100000", BM_LookUnchanged);
    add("lookOneChanged/100000", BM_LookOneChanged);
    add("lookAfterOwnSave/100000", BM_LookAfterOwnSave);
    add("fullLook/100000", BM_FullLook);
    Medians results;
    benchmark::RunSpecifiedBenchmarks(&results);

    // Beside the listing, the watch's start costs next to nothing, a look
    // after a change (or none) reads what changed, and the fallback costs
    // about one listing.
    const double listing = results.ms["listRecords/100000"];
    int missed = 0;
    std::printf("\nTargets (medians of this run):\n");
    const std::pair<const char *, double> targets[] = {
        {"watchStart/100000", 1.1},     {"lookUnchanged/100000", 0.02},    {"lookOneChanged/100000", 0.02},
        {"lookAfterOwnSave/100000", 0.02}, {"fullLook/100000", 1.2},
    };
    for (const auto &[figure, limit] : targets) {
        const auto it = results.ms.find(figure);
        if (it == results.ms.end() || listing <= 0) {
            std::printf("  %-44s %8s  <= %g   not measured\n", figure, "-", limit);
            continue;
        }
        const double ratio = it->second / listing;
        std::printf("  %-44s %8.3f  <= %g x   %s\n", (std::string(figure) + " / listRecords/100000").c_str(), ratio,
                    limit, ratio <= limit ? "HOLDS" : "MISSED");
        missed += ratio > limit;
    }
    benchmark::Shutdown();
    return missed > 0 ? 1 : 0;
}
