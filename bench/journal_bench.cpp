// How long a large journal takes to open, sort and grow, and how much memory
// it holds, each set against a floor measured in the same run: the machine is
// shared, so only ratios of figures taken side by side mean anything.

#include "benchoptions.h"
#include "benchreport.h"
#include "datetext.h"
#include "journal.h"
#include "journalclaim.h"
#include "mainwindow.h"
#include "settingsfile.h"
#include "recordmodel.h"
#include "search_bench.h"
#include "stamp.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPersistentModelIndex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

using journal::Order;

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kLarge = 100000;

// ---------------------------------------------------------------------------
// Journals as people keep them

const char *const kCyrillicWords[] = {
    "сон",     "море",    "дом",      "летать",  "лес",     "город",   "брат",     "поезд",
    "ночь",    "окно",    "старый",   "белый",   "дорога",  "зеркало", "река",     "школа",
    "лестница", "кошка",  "мост",     "снег",    "свет",    "туман",   "бабушка",  "крыша",
    "падение", "погоня",  "встреча",  "ключ",    "сад",     "небо",    "гора",     "вода",
    "Москва",  "Ёлка",    "экзамен",  "подвал",  "лифт",    "берег",   "костёр",   "звёзды",
};
const char *const kLatinWords[] = {
    "dream",  "flying", "house",  "ocean",   "forest", "train",   "mirror", "stairs",
    "night",  "window", "river",  "school",  "falling", "chase",  "garden", "sky",
    "Paris",  "old",    "white",  "friend",  "key",    "bridge",  "snow",   "light",
    "lucid",  "tower",  "storm",  "library", "Berlin", "mountain", "cat",   "door",
};
const char *const kAwareness[] = {
    "1 - Обычный сон", "2 - Яркий сон", "3 - Смутное осознание", "4 - Осознанный сон",
    "5 - Полный контроль",
};

template<size_t N>
const char *pick(const char *const (&words)[N], std::mt19937 &rng)
{
    return words[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

QString title(std::mt19937 &rng)
{
    const bool cyrillic = rng() % 10 < 6;
    const int words = 2 + int(rng() % 4);
    QString t;
    for (int i = 0; i < words; ++i) {
        // Now and then a word of the other script, as in "Сон про Paris".
        const bool other = rng() % 8 == 0;
        const char *w = (cyrillic != other) ? pick(kCyrillicWords, rng) : pick(kLatinWords, rng);
        if (i > 0)
            t += u' ';
        t += QString::fromUtf8(w);
    }
    t[0] = t[0].toUpper();
    return t;
}

QByteArray text(std::mt19937 &rng)
{
    const qsizetype target = 1024 + qsizetype(rng() % 1024);
    QByteArray out;
    out.reserve(target + 32);
    qsizetype line = 0;
    while (out.size() < target) {
        const char *w = rng() % 10 < 7 ? pick(kCyrillicWords, rng) : pick(kLatinWords, rng);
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

void writeFile(const QString &path, QByteArrayView bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(name.constData());
        std::exit(2);
    }
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n <= 0) {
            std::perror(name.constData());
            std::exit(2);
        }
        p += n;
        left -= n;
    }
    ::close(fd);
}

// A journal of count records kept over the years, one or more a night, each
// written exactly as the program writes a record that went through its
// properties dialog once. With textBytes, the oldest record's text is that
// long.
void makeJournal(const QString &base, int count, const DateSettings &settings, std::mt19937 &rng,
                 qsizetype textBytes = 0)
{
    QDir().mkpath(base + QLatin1String("Data"));
    QByteArray list;
    for (const char *line : kAwareness)
        list += QByteArray(line) + "\r\n";
    writeFile(base + QLatin1String("Perception.txt"), list);

    const double from = stamp::fromDateAndTime(QDate(1990, 1, 1), QTime(0, 0));
    const double to = stamp::fromDateAndTime(QDate(2025, 12, 31), QTime(0, 0));
    const double step = (to - from) / std::max(count, 1);
        for (int i = 0; i < count; ++i) {
        // To the millisecond, and never two records with one stamp.
        double m = from + (i + std::uniform_real_distribution<double>(0.0, 0.9)(rng)) * step;
        m = std::round(m / stamp::kMillisecond) * stamp::kMillisecond;
        const RecordFiles record = journal::Journal(base).recordFiles(stamp::text(m, settings.decimalSeparator));
        QByteArray ini = settingsfile::withValue({}, settingsfile::kSection, "Title", title(rng));
        ini = settingsfile::withValue(ini, settingsfile::kSection, "Date", datetext::dateTimeText(m, settings));
        ini = settingsfile::withValue(ini, settingsfile::kSection, "Perception", QString::fromUtf8(pick(kAwareness, rng)));
        writeFile(record.settingsPath().toString(), ini);
        if (i == 0 && textBytes > 0) {
            QByteArray big;
            while (big.size() < textBytes)
                big += text(rng);
            big.truncate(textBytes);
            while (!big.isEmpty() && (static_cast<unsigned char>(big.back()) & 0x80))
                big.chop(1);
            writeFile(record.textPath().toString(), big);
        } else {
            writeFile(record.textPath().toString(), text(rng));
        }
    }
}

// ---------------------------------------------------------------------------
// What is measured

// The least any program can do to list a journal: the folder listing, then
// open, one read and close for each settings file, with no parsing at all.
size_t readFloor(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    char buffer[4096];
    size_t total = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const size_t len = std::strlen(entry->d_name);
        if (len < 4 || std::memcmp(entry->d_name + len - 4, ".ini", 4) != 0)
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            total += size_t(n);
        ::close(fd);
    }
    ::closedir(dir);
    return total;
}

// Focuses a row of the list as a click or an arrow key does.
void focusRow(MainWindow &form, int row)
{
    auto *list = form.findChild<QTreeView *>(QStringLiteral("recordList"));
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Everything the event loop has been handed: layouts, paints, deferred work.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

struct Journals
{
    QString root;
    QString base(int records) const { return root + QString::number(records) + u'/'; }
    QString bigText() const { return root + QLatin1String("big/"); }
};

Journals journals;

std::unique_ptr<MainWindow> shownForm(const QString &base)
{
    auto form = std::make_unique<MainWindow>(base);
    form->show();
    settle();
    return form;
}

// A program starts once: the journal is in the page cache, but neither it
// nor the kernel's records of its files are in the processor's caches. Each
// start-up figure begins by sweeping them out; without that a journal of
// 10,000 records would be read from cache every time after the first and one
// of 100,000 would not, and the two would not compare.
void evictCaches()
{
    static std::vector<unsigned char> sweep(size_t(192) << 20, 1);
    for (size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] = static_cast<unsigned char>(sweep[i] + 1);
    benchmark::ClobberMemory();
}

// The program loads its list once, into a fresh process. Between two timed
// loads the last one's memory goes back to the allocator, which is then
// tidied, so that no load pays for sorting out the frees of the one before.
void freshHeap()
{
    ::malloc_trim(0);
}

void BM_Floor(benchmark::State &state, int records)
{
    const QByteArray folder = journal::Journal(journals.base(records)).dataFolder().native();
    for (auto _ : state) {
        state.PauseTiming();
        evictCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(readFloor(folder));
    }
}

void BM_ListRecords(benchmark::State &state, int records)
{
    const QString base = journals.base(records);
    evictCaches();
    for (auto _ : state) {
        auto listed = journal::Journal(base).list();
        benchmark::DoNotOptimize(listed.data());
        state.PauseTiming();
        listed = {};
        freshHeap();
        evictCaches();
        state.ResumeTiming();
    }
}

void BM_LoadList(benchmark::State &state, int records)
{
    // The window is made but never shown.
    MainWindow form(journals.base(records));
    int rows = 0;
    evictCaches();
    for (auto _ : state) {
        form.reloadList();
        state.PauseTiming();
        rows = form.records()->rowCount();
        form.records()->setRows({});
        freshHeap();
        evictCaches();
        state.ResumeTiming();
    }
    if (rows != records)
        state.SkipWithError("the list does not hold every record");
}

void BM_StartUp(benchmark::State &state, int records)
{
    const QString base = journals.base(records);
    evictCaches();
    for (auto _ : state) {
        // As the program starts: the window, the hold on the journal (which
        // has the leftovers cleared once the window is up), the list, the
        // watch and the drafts' offer.
        auto form = std::make_unique<MainWindow>(base);
        auto *sharing = new JournalClaim(base, form.get());
        if (!sharing->claim())
            state.SkipWithError("the journal is held elsewhere");
        form->show();
        settle();
        state.PauseTiming();
        // The clear-up runs off the window's thread; done before the next.
        QThreadPool::globalInstance()->waitForDone();
        const int rows = form->records()->rowCount();
        form.reset();
        settle();
        freshHeap();
        evictCaches();
        if (rows != records)
            state.SkipWithError("the list does not hold every record");
        state.ResumeTiming();
    }
}

// ---------------------------------------------------------------------------
// The watch on the shown journal

// The longest the window's thread went without turning its event loop: the
// greatest lateness of a 2 ms timer.
class StallMeter
{
public:
    StallMeter()
    {
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(kTickMs);
        QObject::connect(&ticks, &QTimer::timeout, &ticks, [this] { tick(); });
        clock.start();
        ticks.start();
    }
    double worstMs()
    {
        tick();
        return worst;
    }

private:
    static constexpr int kTickMs = 2;
    void tick()
    {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, double(now - last) / 1e6 - kTickMs);
        last = now;
    }

    QTimer ticks;
    QElapsedTimer clock;
    qint64 last = 0;
    double worst = 0;
};

// Turns the window's event loop until done() says so after the model moved;
// false after ten seconds.
bool waitForModel(RecordModel *model, const std::function<bool()> &done)
{
    bool moved = true;
    QObject context;
    QObject::connect(model, &QAbstractItemModel::dataChanged, &context, [&] { moved = true; });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &context, [&] { moved = true; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &context, [&] { moved = true; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context, [&] { moved = true; });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (moved) {
            moved = false;
            if (done())
                return true;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return false;
}

void writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.constData());
        std::exit(2);
    }
    ::close(fd);
}

MainWindow &largeForm();

double worstStallOneChangeMs = -1.0;
double worstStallBurstMs = -1.0;
double worstStallBurstGoneMs = -1.0;

// Another program replaces one settings file of the shown journal of
// 100,000 records: from the rename until the new title is in the list.
void BM_OutsideChange(benchmark::State &state)
{
    MainWindow &form = largeForm();
    RecordModel *model = form.records();
    const RecordModel::Row row = model->at(model->rowCount() / 2);
    const RecordFiles files = row.files;
    const QByteArray target = files.settingsPath().native();
    const QByteArray incoming = journal::Journal(journals.base(kLarge)).dataFolder().native() + ".bench-incoming";
    int round = 0;
    for (auto _ : state) {
        const QString title = QStringLiteral("Другой сон ") + QString::number(++round);
        writeBytes(incoming, "[Dream]\r\nTitle=" + title.toUtf8() + "\r\nDate=" + row.date.toUtf8()
                                 + "\r\nPerception=" + row.awareness.toUtf8() + "\r\n");
        StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        ::rename(incoming.constData(), target.constData());
        const bool shown = waitForModel(model, [&] {
            const int at = model->rowOf(files);
            return at >= 0 && model->at(at).title == title;
        });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        worstStallOneChangeMs = std::max(worstStallOneChangeMs, stalls.worstMs());
        if (!shown)
            state.SkipWithError("the change never came on screen");
    }
    state.counters["stall_ms"] = worstStallOneChangeMs;
}

// A sync tool brings 1,000 records at once into the shown journal of
// 100,000: from the last file written until every one is in the list. The
// files are written by a thread of their own, as the sync tool is another
// program: the window's thread only turns its event loop meanwhile, so that
// its stalls are the program's, not the writing's.
void BM_OutsideBurst(benchmark::State &state)
{
    MainWindow &form = largeForm();
    RecordModel *model = form.records();
    const QByteArray folder = journal::Journal(journals.base(kLarge)).dataFolder().native();
    constexpr int kBurst = 1000;
    const int before = model->rowCount();
    const auto stampOf = [&](int i) { return folder + "9" + QByteArray::number(100000 + i) + ".25"; };
    for (auto _ : state) {
        StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> lastWritten{-1};
        std::thread writer([&] {
            for (int i = 0; i < kBurst; ++i) {
                writeBytes(stampOf(i) + ".ini", "[Dream]\r\nTitle=Пришёл " + QByteArray::number(i)
                                                    + "\r\nDate=2030-01-01 07:30\r\nPerception=1\r\n");
                writeBytes(stampOf(i) + ".txt", "Текст");
            }
            lastWritten = clock.nsecsElapsed();
        });
        const bool shown = waitForModel(model, [&] { return model->rowCount() == before + kBurst; });
        const qint64 onScreen = clock.nsecsElapsed();
        writer.join();
        // The last text may land after the last row is shown.
        state.SetIterationTime(double(std::max<qint64>(onScreen - lastWritten, 0)) / 1e9);
        worstStallBurstMs = std::max(worstStallBurstMs, stalls.worstMs());
        state.PauseTiming();
        // And the sync tool takes them away again.
        StallMeter goneStalls;
        std::thread remover([&] {
            for (int i = 0; i < kBurst; ++i) {
                ::unlink((stampOf(i) + ".ini").constData());
                ::unlink((stampOf(i) + ".txt").constData());
            }
        });
        const bool gone = waitForModel(model, [&] { return model->rowCount() == before; });
        remover.join();
        worstStallBurstGoneMs = std::max(worstStallBurstGoneMs, goneStalls.worstMs());
        state.ResumeTiming();
        if (!shown || !gone)
            state.SkipWithError("the records never came on screen, or never went");
    }
    state.counters["stall_ms"] = worstStallBurstMs;
}

// The order the list stands in before it is sorted in order: one that moves
// nearly every row.
Order before(Order order)
{
    return order == Order::ByDate ? Order::ByTitle : Order::ByDate;
}

// Shown once for every benchmark on the large journal, gone before the
// application object is.
std::unique_ptr<MainWindow> large;

MainWindow &largeForm()
{
    if (!large)
        large = shownForm(journals.base(kLarge));
    return *large;
}

void BM_Resort(benchmark::State &state, Order order)
{
    MainWindow &form = largeForm();
    for (auto _ : state) {
        state.PauseTiming();
        form.setOrder(before(order));
        settle();
        state.ResumeTiming();
        form.setOrder(order);
        settle();
    }
    form.setOrder(Order::ByDate);
    settle();
}

void BM_SortKeys(benchmark::State &state, Order order)
{
    MainWindow &form = largeForm();
    const int year = QDate::currentDate().year();
    for (auto _ : state) {
        state.PauseTiming();
        form.setOrder(before(order));
        settle();
        state.ResumeTiming();
        benchmark::DoNotOptimize(form.records()->sortedOrder(order, form.dateSettings(), year));
    }
    form.setOrder(Order::ByDate);
    settle();
}

// The list's part of adding a record (F1): a row at the end, a sort, the
// new row focused, and the view brought up to date.
void BM_AddRecord(benchmark::State &state)
{
    MainWindow &form = largeForm();
    RecordModel *model = form.records();
    const QString base = journals.base(kLarge);
    const DateSettings &settings = form.dateSettings();
    for (auto _ : state) {
        const double now = stamp::now();
        const QString date = datetext::dateTimeText(now, settings);
        const RecordFiles record = journal::Journal(base).recordFiles(stamp::text(now, settings.decimalSeparator));
        const QPersistentModelIndex added(model->index(
            model->appendRow({{QStringLiteral("Новая запись от ") + date, settingsfile::kMissing, date}, record}), 0));
        form.setOrder(form.order());
        focusRow(form, added.row());
        settle();

        state.PauseTiming();
        model->removeRecordRow(added.row());
        focusRow(form, 0);
        settle();
        state.ResumeTiming();
    }
    if (model->rowCount() != kLarge)
        state.SkipWithError("the list lost or kept a row");
}

// A text of 1 MB shown after another record's: the pane only reloads a text
// that differs from the one it shows.
void BM_LoadText(benchmark::State &state)
{
    auto form = shownForm(journals.bigText());
    RecordModel *model = form->records();
    int big = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (QFileInfo(model->at(row).files.textPath().toString()).size() > 500000)
            big = row;
    }
    if (big < 0 || model->rowCount() != 2) {
        state.SkipWithError("the journal has no large text");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        focusRow(*form, 1 - big);
        form->showCurrentText();
        focusRow(*form, big);
        settle();
        state.ResumeTiming();
        form->showCurrentText();
        settle();
    }
    if (form->editorText().size() < 500000)
        state.SkipWithError("the text was not shown");
}

// ---------------------------------------------------------------------------
// Memory, each figure from a fresh process so that peaks do not mix

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int rssChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString base = QString::fromLocal8Bit(argv[2]);
    auto form = shownForm(base);
    // A search of every text, many found, then the query emptied again.
    if (argc >= 4 && std::strcmp(argv[3], "search") == 0) {
        searchbench::searchInWindow(*form, QStringLiteral("лестница"));
        searchbench::clearSearch(*form);
    }
    std::printf("rss %lld %lld %d\n", static_cast<long long>(statusKb("VmHWM")),
                static_cast<long long>(statusKb("VmRSS")), form->records()->rowCount());
    return 0;
}

struct Rss
{
    qint64 peakKb = -1;
    qint64 residentKb = -1;
};

Rss measureRss(const QString &base, bool search = false)
{
    QProcess child;
    QStringList arguments{QStringLiteral("--rss-child"), base};
    if (search)
        arguments << QStringLiteral("search");
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 3 || fields[0] != "rss")
        return {};
    return {fields[1].toLongLong(), fields[2].toLongLong()};
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

std::string name(const char *family, int records)
{
    return std::string(family) + '/' + std::to_string(records);
}

// In the order they are registered, for the summary.
std::vector<std::string> figureNames;

void registerAll()
{
    const auto add = [](const std::string &n, auto &&fn) {
        figureNames.push_back(n);
        return benchmark::RegisterBenchmark(n.c_str(), fn)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    // The start-up figures sweep the caches before every iteration, which
    // costs far more than a small journal's load: a fixed number of
    // iterations keeps a run short.
    const auto iterations = [](int records) { return records >= kLarge ? 2 : records >= 10000 ? 6 : 20; };
    for (const int n : kSizes)
        add(name("floor", n), [n](benchmark::State &s) { BM_Floor(s, n); })->Iterations(iterations(n));
    for (const int n : kSizes)
        add(name("listRecords", n), [n](benchmark::State &s) { BM_ListRecords(s, n); })->Iterations(iterations(n));
    for (const int n : kSizes)
        add(name("LoadList", n), [n](benchmark::State &s) { BM_LoadList(s, n); })->Iterations(iterations(n));
    for (const int n : {0, 1000, 10000, 100000})
        add(name("startup", n), [n](benchmark::State &s) { BM_StartUp(s, n); })->Iterations(iterations(n));
    const std::pair<const char *, Order> orders[] = {
        {"title", Order::ByTitle}, {"awareness", Order::ByAwareness}, {"date", Order::ByDate}};
    for (const auto &[label, order] : orders) {
        const Order o = order;
        add(std::string("resort/") + label, [o](benchmark::State &s) { BM_Resort(s, o); });
        add(std::string("sortkeys/") + label, [o](benchmark::State &s) { BM_SortKeys(s, o); });
    }
    add("addRecord/100000", [](benchmark::State &s) { BM_AddRecord(s); });
    // Timed from the moment the files land, not from the first written.
    const auto addLanded = [](const std::string &n, auto &&fn) {
        figureNames.push_back(n);
        benchmark::RegisterBenchmark(n.c_str(), fn)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    addLanded("outsideChange/100000", [](benchmark::State &s) { BM_OutsideChange(s); });
    addLanded("outsideBurst1000/100000", [](benchmark::State &s) { BM_OutsideBurst(s); });
    add("LoadText/1MB", [](benchmark::State &s) { BM_LoadText(s); });
    searchbench::registerFigures(journals.base(kLarge), largeForm,
                                 [&](const std::string &n, std::function<void(benchmark::State &)> run) {
                                     return add(n, std::move(run));
                                 });
}

// The offscreen platform warns at every window it cannot size from hints.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

// The journals are written once into journals.root; a later run with the
// same --journals folder finds them complete and uses them again.
void writeJournalsOnce()
{
    const QString done = journals.root + QLatin1String("complete-2");
    if (!QFile::exists(done)) {
        QDir(journals.root).removeRecursively();
        QDir().mkpath(journals.root);
        std::printf("Writing journals of 0, 1000, 10000 and 100000 records in %s ...\n",
                    qPrintable(journals.root));
        std::fflush(stdout);
        const DateSettings settings = DateSettings::fromSystem();
        std::mt19937 rng(20240611);
        makeJournal(journals.base(0), 0, settings, rng);
        for (const int n : kSizes)
            makeJournal(journals.base(n), n, settings, rng);
        makeJournal(journals.bigText(), 2, settings, rng, 1024 * 1024);
        writeFile(done, {});
    }
}

// Resident bytes per record at kLarge records, without and after a search of
// every text; -1 where not measured.
struct MemoryFigures
{
    double perRecord = -1.0;
    double searchedPerRecord = -1.0;
};

MemoryFigures measureMemory(bool memory)
{
    std::printf("\nPeak resident memory after start-up (fresh process each, median of 3) ...\n");
    std::fflush(stdout);
    std::vector<qint64> emptyPeaks, largePeaks, largeResident, searchedPeaks, searchedResident;
    for (int i = 0; i < (memory ? 3 : 0); ++i) {
        const Rss empty = measureRss(journals.base(0));
        const Rss large = measureRss(journals.base(kLarge));
        const Rss searched = measureRss(journals.base(kLarge), true);
        emptyPeaks.push_back(empty.peakKb);
        largePeaks.push_back(large.peakKb);
        largeResident.push_back(large.residentKb);
        searchedPeaks.push_back(searched.peakKb);
        searchedResident.push_back(searched.residentKb);
    }
    const qint64 emptyPeak = median(emptyPeaks);
    const qint64 largePeak = median(largePeaks);
    const double perRecord = (emptyPeak < 0 || largePeak < 0) ? -1.0 : double(largePeak - emptyPeak) * 1024.0 / kLarge;
    std::printf("  VmHWM at 0 records: %lld kB; at %d records: %lld kB (VmRSS %lld kB)\n",
                static_cast<long long>(emptyPeak), kLarge, static_cast<long long>(largePeak),
                static_cast<long long>(median(largeResident)));
    const qint64 searchedPeak = median(searchedPeaks);
    std::printf("  after a search of every text at %d records: VmHWM %lld kB, VmRSS %lld kB\n", kLarge,
                static_cast<long long>(searchedPeak), static_cast<long long>(median(searchedResident)));
    const double searchedPerRecord =
        (emptyPeak < 0 || searchedPeak < 0) ? -1.0 : double(searchedPeak - emptyPeak) * 1024.0 / kLarge;
    if (searchedPeak >= 0 && largePeak >= 0)
        std::printf("  a search of every text adds %.1f MB to the peak\n", double(searchedPeak - largePeak) / 1024.0);
    return {perRecord, searchedPerRecord};
}

void printFigures(const RatioReporter &results)
{
    // The repetitions ran in random turns; here is every figure in order.
    std::printf("\nFigures (medians of this run, wall-clock time):\n");
    for (const std::string &figure : figureNames) {
        const double seconds = results[figure];
        if (seconds >= 0)
            std::printf("  %-22s %10.2f ms\n", figure.c_str(), seconds * 1e3);
    }
}

// Prints each target with its figure; returns how many held and missed.
Verdict checkTargets(const RatioReporter &results, const MemoryFigures &memory)
{
    const double floor10k = results["floor/10000"];
    const double floor100k = results["floor/100000"];
    const double load10k = results["LoadList/10000"];
    const double load100k = results["LoadList/100000"];
    const double start0 = results["startup/0"];
    const double start10k = results["startup/10000"];
    const double start100k = results["startup/100000"];

    std::printf("\nTargets (medians of this run):\n");
    Verdict v;
    v.check("LoadList 10000 / floor 10000", ratio(load10k, floor10k), 1.5);
    v.check("LoadList 100000 / floor 100000", ratio(load100k, floor100k), 1.5);
    v.check("(startup 10000 - startup 0) / floor 10000",
            (start10k < 0 || start0 < 0) ? -1.0 : ratio(start10k - start0, floor10k), 1.5);
    v.check("(startup 100000 - startup 0) / floor 100000",
            (start100k < 0 || start0 < 0) ? -1.0 : ratio(start100k - start0, floor100k), 1.3);
    v.check("one outside change at 100000: on screen after", results["outsideChange/100000"] * 1e3, 300.0, "ms");
    v.check("one outside change at 100000: longest stall of the window", worstStallOneChangeMs, 16.0, "ms");
    v.check("1000 records at once at 100000: all on screen after the last", results["outsideBurst1000/100000"] * 1e3,
            1000.0, "ms");
    v.check("1000 records at once at 100000: longest stall of the window", worstStallBurstMs, 50.0, "ms");
    std::printf("  (not a target: 1000 records gone at once at 100000: longest stall of the window %.2f ms)\n",
                worstStallBurstGoneMs);
    v.check("LoadList 100000 / LoadList 10000", ratio(load100k, load10k), 12.0);
    v.check("resort by title / its key work", ratio(results["resort/title"], results["sortkeys/title"]), 2.0);
    v.check("resort by awareness / its key work",
            ratio(results["resort/awareness"], results["sortkeys/awareness"]), 2.0);
    v.check("resort by date / its key work", ratio(results["resort/date"], results["sortkeys/date"]), 2.0);
    v.check("add a record at 100000 / resort by date", ratio(results["addRecord/100000"], results["resort/date"]),
            3.0);
    v.check("resident bytes per record at 100000 (texts not loaded)", memory.perRecord, 600.0, "B");
    v.check("resident bytes per record at 100000 after a search of every text", memory.searchedPerRecord, 600.0, "B");
    searchbench::checkTargets(results, v);
    // Titles go by the locale's collation, whose keys cost far more to make
    // than a date's: how much more, at 100,000 rows.
    std::printf("  (not a target: resort by title / resort by date %.2f)\n",
                ratio(results["resort/title"], results["resort/date"]));
    std::printf("\n%d targets hold, %d missed, %d not measured.\n", v.held, v.missed, v.unmeasured);
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && std::strcmp(argv[1], "--rss-child") == 0)
        return rssChild(argc, argv);

    // --journals=DIR keeps the generated journals in DIR and uses them again
    // on the next run; by default they go to a temporary folder.
    // --no-memory leaves out the memory figures (for profiling one timing).
    const QString keep = benchoptions::take(argc, argv, "--journals=");
    const bool memory = !benchoptions::takeFlag(argc, argv, "--no-memory");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);

    QTemporaryDir temporary;
    if (keep.isEmpty() && !temporary.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 2;
    }
    journals.root = QDir(keep.isEmpty() ? temporary.path() : keep).absolutePath() + u'/';
    writeJournalsOnce();

    registerAll();
    RatioReporter results;
    benchmark::RunSpecifiedBenchmarks(&results);
    large.reset();

    const MemoryFigures memoryFigures = measureMemory(memory);

    printFigures(results);
    const Verdict v = checkTargets(results, memoryFigures);
    benchmark::Shutdown();
    return v.missed > 0 ? 1 : 0;
}
