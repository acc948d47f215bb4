// How long exporting a large journal takes, against the least any program can
// do to read the same texts, measured side by side in the same run; and the
// statistics of the same journal.

#include "benchoptions.h"
#include "benchreport.h"
#include "journalexport.h"
#include "journalstatistics.h"
#include "journal.h"
#include "filesystem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRecords = 100000;

const char *const kWords[] = {
    "сон", "море", "дом", "летать", "лес", "город", "поезд", "ночь", "окно", "дорога", "зеркало", "река",
    "лестница", "снег", "туман", "бабушка", "ключ", "небо", "вода", "звёзды", "dream", "flying", "house",
    "ocean", "mirror", "lucid", "tower", "storm", "<дверь>", "& свет",
};
const char *const kAwareness[] = {
    "1 - Обычный сон", "2 - Яркий сон", "3 - Смутное осознание", "4 - Осознанный сон", "5 - Полный контроль",
};

const char *pick(std::mt19937 &rng)
{
    return kWords[std::uniform_int_distribution<size_t>(0, std::size(kWords) - 1)(rng)];
}

// 1 to 2 KB of words in lines of about 80 characters ending in CR LF, as the
// program writes a text.
QByteArray text(std::mt19937 &rng)
{
    const qsizetype target = 1024 + qsizetype(rng() % 1024);
    QByteArray out;
    qsizetype line = 0;
    while (out.size() < target) {
        const char *w = pick(rng);
        out += w;
        line += qsizetype(std::strlen(w));
        if (line > 70 + qsizetype(rng() % 20)) {
            out += "\r\n";
            line = 0;
        } else {
            out += ' ';
        }
    }
    return out;
}

struct Journal
{
    QString base;
    std::vector<store::ListedRecord> rows;
    std::vector<QByteArray> textPaths;
};

Journal journal;
qsizetype exportSize = 0;

// Rows as the list holds them, and a text file for each; the texts are
// written only when the folder does not hold them yet.
void makeJournal(const QString &base, bool write)
{
    journal.base = base;
    QDir().mkpath(journal::Journal(base).dataFolder().toString());
    std::mt19937 rng(20261213);
    const QDate first(1990, 1, 1);
    for (int i = 0; i < kRecords; ++i) {
        const QString stamp = QString::number(32874 + i) + QLatin1String(".5");
        store::ListedRecord row{{QStringLiteral("Сон номер %1 про <море> & дом").arg(i),
                                 QString::fromUtf8(kAwareness[rng() % std::size(kAwareness)]),
                                 first.addDays(i / 8).toString(QStringLiteral("dd.MM.yyyy 7:15"))},
                                journal::Journal(base).recordFiles(stamp)};
        const QByteArray path = QFile::encodeName(row.files.textPath().toString());
        if (write) {
            const QByteArray bytes = text(rng);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size())) {
                std::perror(path.constData());
                std::exit(2);
            }
            ::close(fd);
        }
        journal.rows.push_back(std::move(row));
        journal.textPaths.push_back(path);
    }
}

// The least any program can do to read the texts: open, read and close each
// file with plain system calls, in the list's order, no decoding.
void BM_Floor(benchmark::State &state)
{
    static char buffer[1 << 16];
    for (auto _ : state) {
        size_t total = 0;
        for (const QByteArray &path : journal.textPaths) {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                total += size_t(n);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_Export(benchmark::State &state, journalexport::Format format)
{
    const QString path = journal.base + QLatin1String("export.out");
    const QString data = journal::Journal(journal.base).dataFolder().toString();
    qsizetype reported = 0;
    for (auto _ : state) {
        journalexport::exportRecords(path, format, journal.rows, data, [&reported](qsizetype done) {
            reported = done;
            return true;
        });
        state.PauseTiming();
        if (reported != kRecords)
            state.SkipWithError("not every record was exported");
        QFile::remove(path);
        state.ResumeTiming();
    }
}

// The export's file made in memory, not written.
void BM_Bytes(benchmark::State &state)
{
    for (auto _ : state) {
        bool cancelled = false;
        const QByteArray bytes = journalexport::exportBytes(journalexport::Format::Html, journal.rows, {}, cancelled);
        benchmark::DoNotOptimize(bytes.size());
        exportSize = bytes.size();
    }
}

// The least any program can do to put that many bytes on disk atomically: a
// new file written at once, synced, renamed over the old one. The read floor
// has nothing of this, which the export cannot do without.
void BM_WriteFloor(benchmark::State &state)
{
    const QByteArray bytes(exportSize > 0 ? exportSize : 160 << 20, 'x');
    const QByteArray temporary = QFile::encodeName(journal.base + QLatin1String(".write.tmp"));
    const QByteArray path = QFile::encodeName(journal.base + QLatin1String("write.out"));
    for (auto _ : state) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size())
            && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!ok || ::rename(temporary.constData(), path.constData()) != 0)
            state.SkipWithError("cannot write");
        state.PauseTiming();
        ::unlink(path.constData());
        state.ResumeTiming();
    }
}

// The store's own reading of the same texts, with nothing done to them.
void BM_StoreRead(benchmark::State &state)
{
    for (auto _ : state) {
        size_t total = 0;
        for (const auto &row : journal.rows)
            total += size_t(fs::readRegularFile(row.files.textPath(), store::kMaxTextBytes).bytes.size());
        benchmark::DoNotOptimize(total);
    }
}

// What "Статистика" does before its dialog shows: every date text read under
// the user's settings, then the figures.
void BM_Statistics(benchmark::State &state)
{
    const DateSettings settings = DateSettings::fromLocale(QLocale(QLocale::Russian, QLocale::Russia));
    for (auto _ : state) {
        const JournalStatistics s = journalstatistics::computeStatistics(journal.rows, settings, QDate(2026, 12, 13));
        if (s.undated != 0)
            state.SkipWithError("a date text did not read");
        benchmark::DoNotOptimize(s.total);
    }
}

const char *const kFigures[] = {"textFloor/100000",  "storeRead/100000",  "exportBytes/100000", "writeFloor/100000",
                                "exportHtml/100000", "exportText/100000", "statistics/100000"};

void registerAll()
{
    const auto add = [](const char *name, auto &&fn) {
        // The export works on several threads: the time beside the wall-clock
        // one is that of the whole process.
        return benchmark::RegisterBenchmark(name, fn)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    };
    add(kFigures[0], [](benchmark::State &s) { BM_Floor(s); });
    add(kFigures[1], [](benchmark::State &s) { BM_StoreRead(s); });
    add(kFigures[2], [](benchmark::State &s) { BM_Bytes(s); });
    add(kFigures[3], [](benchmark::State &s) { BM_WriteFloor(s); });
    add(kFigures[4], [](benchmark::State &s) { BM_Export(s, journalexport::Format::Html); });
    add(kFigures[5], [](benchmark::State &s) { BM_Export(s, journalexport::Format::PlainText); });
    add(kFigures[6], [](benchmark::State &s) { BM_Statistics(s); });
}

// Prints every figure and each target with its own; returns how many held and
// missed.
Verdict report(const RatioReporter &results)
{
    std::printf("\nFigures (medians of this run, wall-clock time):\n");
    for (const char *figure : kFigures) {
        const double seconds = results[figure];
        if (seconds >= 0)
            std::printf("  %-22s %10.2f ms\n", figure, seconds * 1e3);
    }
    std::printf("\nTargets (medians of this run):\n");
    Verdict v;
    const double floor = results["textFloor/100000"];
    v.check("export as HTML 100000 / text floor 100000", ratio(results["exportHtml/100000"], floor), 2.0);
    v.check("export as text 100000 / text floor 100000", ratio(results["exportText/100000"], floor), 2.0);
    std::printf("\nFor reading the targets: the export writes as many bytes as it reads, which the\n"
                "read floor does not; writing them alone takes writeFloor / textFloor = %.2f x.\n",
                ratio(results["writeFloor/100000"], floor));
    std::printf("\n%d targets hold, %d missed, %d not measured.\n", v.held, v.missed, v.unmeasured);
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    // --journal=DIR keeps the generated journal in DIR and uses it again on
    // the next run; by default it goes to a temporary folder.
    const QString keep = benchoptions::take(argc, argv, "--journal=");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);

    QTemporaryDir temporary;
    if (keep.isEmpty() && !temporary.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 2;
    }
    const QString base = QDir(keep.isEmpty() ? temporary.path() : keep).absolutePath() + u'/';
    const QString done = base + QLatin1String("complete-1");
    const bool write = !QFile::exists(done);
    if (write)
        std::printf("Writing the texts of %d records in %s ...\n", kRecords, qPrintable(base));
    std::fflush(stdout);
    makeJournal(base, write);
    if (write)
        QFile(done).open(QIODevice::WriteOnly);

    registerAll();

    RatioReporter results;
    benchmark::RunSpecifiedBenchmarks(&results);

    const Verdict v = report(results);

    benchmark::Shutdown();
    return v.missed > 0 ? 1 : 0;
}
