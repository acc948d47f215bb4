#include "search_bench.h"

#include "fieldindex.h"
#include "journal.h"
#include "mainwindow.h"
#include "recordmodel.h"
#include "searchquery.h"
#include "storedtextsource.h"
#include "textsearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <map>
#include <numeric>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace searchbench {

namespace {

QString largeBase;
std::function<MainWindow &()> largeForm;

// The large journal as the store lists it, in listing order, and its index.
struct Listed
{
    std::vector<store::ListedRecord> records;
    std::vector<int> order;
    FieldIndex index;
};

const Listed &listed()
{
    static const Listed l = [] {
        Listed out;
        out.records = journal::Journal(largeBase).list();
        out.order.resize(out.records.size());
        std::iota(out.order.begin(), out.order.end(), 0);
        out.index = FieldIndex(out.records);
        return out;
    }();
    return l;
}

// CPU time of every thread of the process. On a machine shared with other
// work the workers of a search get no more processor time than the single
// thread of the floor, and then this is the ratio that wall-clock time
// shows; on an idle machine the workers share the work.
double processCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Per figure: CPU seconds per run.
std::map<std::string, double> cpuPerRun;

void tallyCpu(const benchmark::State &state, const char *figure, double cpuAtStart)
{
    if (state.iterations() > 0)
        cpuPerRun[figure] = (processCpuSeconds() - cpuAtStart) / double(state.iterations());
}

// A word some titles hold and nearly every text, so that the list changes at
// every report; and one that no record holds, so that every text is read to
// its end.
const char16_t *const kCommonWord = u"лестница";
const char16_t *const kAbsentWord = u"дракон";

// The least any program can do to look at every text: open, one read and
// close with plain system calls, the paths made beforehand.
void BM_TextFloor(benchmark::State &state)
{
    std::vector<QByteArray> paths;
    for (const store::ListedRecord &r : listed().records)
        paths.push_back(r.files.textPath().native());
    char buffer[4096];
    const double cpu = processCpuSeconds();
    for (auto _ : state) {
        size_t total = 0;
        for (const QByteArray &path : paths) {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                total += size_t(n);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
    tallyCpu(state, "textfloor", cpu);
}

void BM_MatchFields(benchmark::State &state)
{
    const Listed &l = listed();
    const SearchQuery query{QStringView(kCommonWord)};
    size_t found = 0;
    for (auto _ : state) {
        FieldMatch match = l.index.match(query, l.order);
        found = match.found.size();
        benchmark::DoNotOptimize(match.candidates.size());
    }
    state.counters["found"] = double(found);
}

// The greatest lateness of a 10 ms timer on the calling thread while the
// search runs, in milliseconds, over every run of every figure: of the
// engine alone, and of the window, where every report changes the list.
double worstLatenessMs = -1.0;
double worstWindowLatenessMs = -1.0;

bool searching(const MainWindow &form)
{
    return form.findChild<QLabel *>(QStringLiteral("characterCountLabel"))->text().startsWith(u"Поиск");
}

QLineEdit *searchLine(MainWindow &form)
{
    return form.findChild<QLineEdit *>(QStringLiteral("searchLine"));
}

// Everything the event loop has been handed: layouts, paints, deferred work.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// A query that titles answer, through the window: the line's text set, the
// list refiltered, and the view caught up, as a re-sort is timed. The texts
// the search then reads are read while the timing is paused.
void BM_RefilterWindow(benchmark::State &state)
{
    MainWindow &form = largeForm();
    QLineEdit *line = searchLine(form);
    size_t shown = 0;
    for (auto _ : state) {
        form.findChild<QAction *>(QStringLiteral("findAction"))->trigger();
        line->setText(QString::fromUtf16(kCommonWord));
        settle();
        state.PauseTiming();
        shown = size_t(form.records()->rowCount());
        clearSearch(form);
        state.ResumeTiming();
    }
    state.counters["shown"] = double(shown);
}

// A whole search through the window, from the query until the last text.
void BM_SearchWindow(benchmark::State &state, const char16_t *word)
{
    MainWindow &form = largeForm();
    QElapsedTimer clock;
    qint64 lastTick = 0;
    size_t shown = 0;
    for (auto _ : state) {
        clock.start();
        lastTick = 0;
        searchInWindow(form, QString::fromUtf16(word), [&] {
            const qint64 now = clock.nsecsElapsed();
            worstWindowLatenessMs = std::max(worstWindowLatenessMs, double(now - lastTick) / 1e6 - 10.0);
            lastTick = now;
        });
        state.PauseTiming();
        shown = size_t(form.records()->rowCount());
        clearSearch(form);
        state.ResumeTiming();
    }
    state.counters["shown"] = double(shown);
}

void BM_SearchTexts(benchmark::State &state, const char *figure, const char16_t *word)
{
    const Listed &l = listed();
    const SearchQuery query{QStringView(word)};
    TextSearch engine(std::make_shared<StoredTextSource>());
    size_t found = 0;
    bool finished = false;
    QObject context;
    QObject::connect(&engine, &TextSearch::matched, &context, [&](const QList<int> &keys) { found += size_t(keys.size()); });
    QObject::connect(&engine, &TextSearch::finished, &context, [&] { finished = true; });

    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, &context, [&] {
        const qint64 now = clock.nsecsElapsed();
        worstLatenessMs = std::max(worstLatenessMs, double(now - lastTick) / 1e6 - 10.0);
        lastTick = now;
    });

    const double cpu = processCpuSeconds();
    for (auto _ : state) {
        FieldMatch match = l.index.match(query, l.order);
        found = match.found.size();
        finished = false;
        clock.start();
        lastTick = 0;
        ticks.start();
        engine.start(query, std::move(match.candidates));
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ticks.stop();
    }
    tallyCpu(state, figure, cpu);
    state.counters["found"] = double(found);
}

} // namespace

void searchInWindow(MainWindow &form, const QString &word, const std::function<void()> &onTick)
{
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    if (onTick) {
        QObject::connect(&ticks, &QTimer::timeout, onTick);
        ticks.start();
    }
    // Opened as the user opens it, and the word set at once a moment later:
    // no one types within 30 ms of Ctrl+F.
    form.findChild<QAction *>(QStringLiteral("findAction"))->trigger();
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    searchLine(form)->setText(word);
    while (searching(form))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    ticks.stop();
}

void clearSearch(MainWindow &form)
{
    searchLine(form)->clear();
    settle();
}

void registerFigures(const QString &base, const std::function<MainWindow &()> &form, const Add &add)
{
    largeBase = base;
    largeForm = form;
    add("search/textfloor", BM_TextFloor);
    add("search/fields", BM_MatchFields);
    add("search/texts", [](benchmark::State &s) { BM_SearchTexts(s, "texts", kAbsentWord); });
    add("search/textsfound", [](benchmark::State &s) { BM_SearchTexts(s, "textsfound", kCommonWord); });
    add("search/window/fields", BM_RefilterWindow);
    add("search/window/texts", [](benchmark::State &s) { BM_SearchWindow(s, kAbsentWord); });
    add("search/window/textsfound", [](benchmark::State &s) { BM_SearchWindow(s, kCommonWord); });
}

void checkTargets(const RatioReporter &results, Verdict &v)
{
    v.check("find by title: match fields / resort by date", ratio(results["search/fields"], results["resort/date"]),
            2.0);
    v.check("search every text / text floor", ratio(results["search/texts"], results["search/textfloor"]), 2.0);
    v.check("search every text, many found / text floor",
            ratio(results["search/textsfound"], results["search/textfloor"]), 2.0);
    v.check("find by title in the window: refilter and view / resort by date",
            ratio(results["search/window/fields"], results["resort/date"]), 2.0);
    v.check("search every text in the window / text floor",
            ratio(results["search/window/texts"], results["search/textfloor"]), 2.0);
    v.check("search every text in the window, many found / text floor",
            ratio(results["search/window/textsfound"], results["search/textfloor"]), 2.0);
    v.check("GUI thread: worst lateness of a 10 ms timer during a search", worstLatenessMs, 50.0, "ms");
    v.check("GUI thread of the window: worst lateness of a 10 ms timer during a search", worstWindowLatenessMs, 50.0,
            "ms");

    const auto cpu = [](const char *figure) {
        const auto it = cpuPerRun.find(figure);
        return it == cpuPerRun.end() ? -1.0 : it->second;
    };
    std::printf("  (CPU time of all threads, not a target: search every text / text floor %.2f, "
                "many found / text floor %.2f)\n",
                ratio(cpu("texts"), cpu("textfloor")), ratio(cpu("textsfound"), cpu("textfloor")));
}

} // namespace searchbench
