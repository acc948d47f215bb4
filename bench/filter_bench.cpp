// The filters and the calendar at 100,000 records, in a shown window whose
// list holds the rows in memory: applying and clearing each filter, against
// a re-sort by date of the same list in the same run, and the calendar's
// marks made anew from the rows.

#include "benchreport.h"
#include "mainwindow.h"
#include "recordfilter.h"
#include "recordfilters.h"
#include "recordmodel.h"
#include "stamp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDockWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;

const char *const kAwareness[] = {
    "1 - Обычный сон",        "1 - Обычный сон, с полётом", "2 - Яркий сон",      "2 - Яркий сон, с полётом",
    "3 - Смутное осознание",  "3 - Смутное, ненадолго",     "4 - Осознанный сон", "4 - Осознанный, с полётом",
    "5 - Полный контроль",    "5 - Полный контроль, с разговором во сне",
};

// Twenty years of dates in the default form, one record in a hundred with a
// date that cannot be read.
std::vector<RecordModel::Row> rows()
{
    std::mt19937 rng(28);
    std::vector<RecordModel::Row> result(kRecords);
    const QDate first(2006, 1, 1);
    const DateSettings settings;
    for (int i = 0; i < kRecords; ++i) {
        auto &r = result[size_t(i)];
        r.files = RecordFiles(QStringLiteral("/nowhere/Data/"), QByteArray::number(45000 + i) + ".ini");
        r.title = QStringLiteral("Сон %1 про море").arg(rng() % 100000);
        r.awareness = QString::fromUtf8(kAwareness[rng() % std::size(kAwareness)]);
        if (rng() % 100 == 0) {
            r.date = QStringLiteral("вчера");
        } else {
            const QDate day = first.addDays(qint64(rng() % (20 * 365)));
            r.date = datetext::dateTimeText(stamp::fromDateAndTime(day, QTime(int(rng() % 24), int(rng() % 60))), settings);
        }
    }
    return result;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

std::unique_ptr<QTemporaryDir> folder;
std::unique_ptr<MainWindow> window;

MainWindow &shownWindow()
{
    if (!window) {
        folder = std::make_unique<QTemporaryDir>();
        window = std::make_unique<MainWindow>(folder->path() + u'/');
        window->show();
        settle();
        window->records()->setRows(rows());
        window->setOrder(journal::Order::ByDate);
        settle();
    }
    return *window;
}

RecordFilters &filters()
{
    return *shownWindow().findChild<RecordFilters *>(QStringLiteral("recordFilters"));
}

journal::RecordFilter filterNamed(const std::string &name)
{
    journal::RecordFilter f;
    if (name == "day") {
        f.from = f.to = QDate(2016, 5, 17);
    } else if (name == "month") {
        f.from = QDate(2016, 5, 1);
        f.to = QDate(2016, 5, 31);
    } else if (name == "yearEnd") {
        f.from = QDate(2015, 12, 1);
        f.to = QDate(2016, 1, 31);
    } else if (name == "awareness") {
        f.awareness = {QString::fromUtf8(kAwareness[6]), QString::fromUtf8(kAwareness[7])};
    } else if (name == "onThisDay") {
        f.onThisDay = QDate(2025, 2, 28);
    }
    return f;
}

// A re-sort by date of the shown list, from the order by title, until the
// view has caught up: what the filters are measured against.
void BM_ResortByDate(benchmark::State &state)
{
    MainWindow &form = shownWindow();
    for (auto _ : state) {
        state.PauseTiming();
        form.setOrder(journal::Order::ByTitle);
        settle();
        state.ResumeTiming();
        form.setOrder(journal::Order::ByDate);
        settle();
    }
}

void BM_Apply(benchmark::State &state, const std::string &name)
{
    RecordFilters &f = filters();
    const journal::RecordFilter filter = filterNamed(name);
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        settle();
        state.ResumeTiming();
        f.setFilter(filter);
        settle();
    }
    f.clear();
    settle();
}

void BM_Clear(benchmark::State &state, const std::string &name)
{
    RecordFilters &f = filters();
    const journal::RecordFilter filter = filterNamed(name);
    for (auto _ : state) {
        state.PauseTiming();
        f.setFilter(filter);
        settle();
        state.ResumeTiming();
        f.clear();
        settle();
    }
}

// The marks of every day and the awareness values, made anew from the rows
// in memory: the longest the window stands still for the calendar.
void BM_CalendarMarks(benchmark::State &state)
{
    MainWindow &form = shownWindow();
    auto *dock = form.findChild<QDockWidget *>(QStringLiteral("calendarDock"));
    dock->show();
    settle();
    for (auto _ : state) {
        filters().refreshCalendar();
        settle();
    }
    dock->hide();
    settle();
}

const std::vector<std::string> kFilters = {"day", "month", "yearEnd", "awareness", "onThisDay"};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    // The remembered calendar of the user running it stays as it is.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    std::vector<std::string> figures;
    const auto add = [&](const std::string &n, auto &&fn) {
        figures.push_back(n);
        benchmark::RegisterBenchmark(n.c_str(), fn)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    add("resort/date", [](benchmark::State &s) { BM_ResortByDate(s); });
    for (const std::string &name : kFilters) {
        add("filter/" + name, [name](benchmark::State &s) { BM_Apply(s, name); });
        add("clear/" + name, [name](benchmark::State &s) { BM_Clear(s, name); });
    }
    add("calendar/marks", [](benchmark::State &s) { BM_CalendarMarks(s); });

    RatioReporter results;
    benchmark::RunSpecifiedBenchmarks(&results);
    window.reset();

    std::printf("\nFigures (medians of this run, wall-clock time):\n");
    for (const std::string &figure : figures) {
        const double seconds = results[figure];
        if (seconds >= 0)
            std::printf("  %-22s %10.2f ms\n", figure.c_str(), seconds * 1e3);
    }
    std::printf("\nTargets (medians of this run):\n");
    Verdict v;
    const double resort = results["resort/date"];
    for (const std::string &name : kFilters) {
        v.check(("filter/" + name + " / resort/date").c_str(), ratio(results["filter/" + name], resort), 2.0);
        v.check(("clear/" + name + " / resort/date").c_str(), ratio(results["clear/" + name], resort), 2.0);
    }
    const double marks = results["calendar/marks"];
    v.check("calendar/marks", marks < 0 ? -1.0 : marks * 1e3, 50.0, "ms");
    std::printf("\n%d targets hold, %d missed, %d not measured.\n", v.held, v.missed, v.unmeasured);

    benchmark::Shutdown();
    return v.missed > 0 ? 1 : 0;
}
