// Listing the data folder on POSIX systems: one system call per settings
// file, relative to the open folder, on as many threads as the disk rewards.

#include "listing.h"

#include "fieldreader.h"
#include "prefetch.h"
#include "settingsfile.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

// Reads one settings file relative to the open data folder into buffer,
// growing it when needed; filled tells how much of it the file took. Only
// regular files are read: a FIFO or a device in the folder is never opened
// for reading, so it cannot block the program.
bool readSettings(int dirFd, const char *name, unsigned char type, QByteArray &buffer, qsizetype &filled)
{
    if (type != DT_REG) {
        struct stat st {};
        if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            return false;
    }
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    filled = 0;
    bool ok = true;
    for (;;) {
        if (filled == buffer.size()) {
            if (filled > settingsfile::kMaxFileBytes) {
                ok = false;
                break;
            }
            buffer.resize(qMin<qsizetype>(settingsfile::kMaxFileBytes + 1, buffer.size() * 2));
        }
        const ssize_t n = ::read(fd, buffer.data() + filled, size_t(buffer.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        filled += n;
        // A regular file gives less than was asked for only at its end, so
        // a settings file costs one read, not a second one that returns 0.
        if (n == 0 || filled < buffer.size())
            break;
    }
    ::close(fd);
    return ok;
}

// The ".ini" entries of the data folder, in listing order, with their names
// packed in one block rather than one allocation each.
struct Listing
{
    struct Entry
    {
        size_t nameAt;
        qsizetype nameSize;
        unsigned char type;
    };
    std::vector<char> names;
    std::vector<Entry> entries;

    const char *name(const Entry &e) const { return names.data() + e.nameAt; }
};

void add(Listing &listing, QByteArrayView name, unsigned char type)
{
    listing.entries.push_back({listing.names.size(), name.size(), type});
    listing.names.insert(listing.names.end(), name.begin(), name.end());
    listing.names.push_back('\0');
}

// The ".ini" entries, and the rest into others when given.
Listing listSettingsFiles(DIR *dir, Listing *others)
{
    Listing listing;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name.endsWith(".ini"))
            add(listing, name, entry->d_type);
        else if (others && name != "." && name != "..")
            add(*others, name, entry->d_type);
    }
    return listing;
}

// The names of others that are not the text of a listed settings file: a
// journal's texts are nearly all paired, and only what is left is made into
// names of its own.
std::vector<QByteArray> unpairedNames(const Listing &listing, const Listing &others)
{
    constexpr qsizetype kSuffix = 4; // ".ini", ".txt"
    std::unordered_set<std::string_view> stems;
    stems.reserve(listing.entries.size());
    for (const Listing::Entry &e : listing.entries)
        stems.insert(std::string_view(listing.name(e), size_t(e.nameSize - kSuffix)));
    std::vector<QByteArray> names;
    for (const Listing::Entry &e : others.entries) {
        const QByteArrayView name(others.name(e), e.nameSize);
        if (name.endsWith(".txt") && stems.contains(std::string_view(name.data(), size_t(name.size() - kSuffix))))
            continue;
        names.push_back(name.toByteArray());
    }
    return names;
}

// Reads the settings files of the listing from next onward, a slice at a
// time, until none is left; several threads may share the work. afterSlice,
// when given, runs after each slice this thread has read.
void readListed(const Listing &listing, int dirFd, const fs::FilePath &folder, std::atomic<size_t> &next,
                std::vector<ListedRecord> &records, std::vector<quint64> *prints,
                const std::function<void()> &afterSlice = {})
{
    constexpr size_t kSlice = 256;
    FieldReader reader(folder);
    QByteArray buffer(4096, Qt::Uninitialized);
    const size_t count = listing.entries.size();
    for (;;) {
        const size_t from = next.fetch_add(kSlice, std::memory_order_relaxed);
        if (from >= count)
            return;
        const size_t to = qMin(from + kSlice, count);
        for (size_t i = from; i < to; ++i) {
            // The system calls for one file sweep what the next one needs out
            // of the processor's caches; fetching it now hides that wait.
            if (i + 2 < to)
                prefetch::ahead(&listing.entries[i + 2], sizeof(Listing::Entry), prefetch::Use::Writing);
            if (i + 1 < to) {
                prefetch::ahead(&records[i + 1], sizeof(ListedRecord), prefetch::Use::Writing);
                prefetch::ahead(listing.name(listing.entries[i + 1]), 1, prefetch::Use::Writing);
            }
            const Listing::Entry &entry = listing.entries[i];
            const char *name = listing.name(entry);
            qsizetype filled = 0;
            const bool read = readSettings(dirFd, name, entry.type, buffer, filled);
            const QByteArrayView bytes(buffer.constData(), filled);
            reader.read(records[i], QByteArray(name, entry.nameSize), read ? &bytes : nullptr);
            if (prints)
                (*prints)[i] = settingsPrint(read ? &bytes : nullptr);
        }
        if (afterSlice)
            afterSlice();
    }
}

// Tells whether the calling thread has waited for the disk since it last
// asked: a journal in the page cache never does.
class DiskWaits
{
public:
    bool sinceLastAsked()
    {
        const long now = blocksRead();
        const bool waited = now != last;
        last = now;
        return waited;
    }

private:
    static long blocksRead()
    {
#ifdef RUSAGE_THREAD
        struct rusage usage {};
        if (::getrusage(RUSAGE_THREAD, &usage) == 0)
            return usage.ru_inblock + usage.ru_majflt;
#endif
        return 0;
    }

    long last = blocksRead();
};

// A journal that is not in the page cache waits on the disk for every file,
// and one reader keeps one request in flight: eight read a cold journal of
// 10,000 records five to six times as fast as one.
unsigned coldReaderThreads(size_t files)
{
    constexpr size_t kFilesPerThread = 256;
    constexpr size_t kMaxThreads = 8;
    return unsigned(qBound<size_t>(1, files / kFilesPerThread, kMaxThreads));
}

// A journal in the page cache costs the processor alone, opening and parsing
// each file: on two cores, two readers take about half the time one takes
// over 100,000 records, and start-up is then no longer than reading every
// settings file once.
unsigned warmReaderThreads(size_t files)
{
    const unsigned cores = qMax(1u, std::thread::hardware_concurrency());
    return qMin(cores, coldReaderThreads(files));
}

} // namespace

std::vector<ListedRecord> listRecords(const fs::FilePath &folder, std::vector<quint64> *prints,
                                      std::vector<QByteArray> *others)
{
    std::vector<ListedRecord> records;
    if (others)
        others->clear();
    DiskWaits waits;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.native().constData()), ::closedir);
    if (!dir)
        return records;
    Listing otherEntries;
    const Listing listing = listSettingsFiles(dir.get(), others ? &otherEntries : nullptr);
    if (others)
        *others = unpairedNames(listing, otherEntries);
    const int dirFd = ::dirfd(dir.get());
    records.resize(listing.entries.size());
    if (prints)
        prints->assign(listing.entries.size(), 0);

    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto guarded = [&](const std::function<void()> &afterSlice) {
        try {
            readListed(listing, dirFd, folder, next, records, prints, afterSlice);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            // The others stop at their next slice.
            next.store(listing.entries.size());
        }
    };
    std::vector<std::thread> helpers;
    const auto startHelpers = [&](unsigned (*readerThreads)(size_t)) {
        const unsigned threads = readerThreads(listing.entries.size() - qMin(next.load(), listing.entries.size()));
        helpers.reserve(threads);
        for (unsigned i = 1 + unsigned(helpers.size()); i < threads; ++i) {
            try {
                helpers.emplace_back(guarded, std::function<void()>());
            } catch (const std::system_error &) {
                break; // the threads there are share the slices
            }
        }
    };
    // One reader per core from the start; more join in as soon as the disk is
    // seen to be read, listing the folder included.
    bool cold = waits.sinceLastAsked();
    startHelpers(cold ? coldReaderThreads : warmReaderThreads);
    guarded([&] {
        if (!cold && waits.sinceLastAsked()) {
            cold = true;
            startHelpers(coldReaderThreads);
        }
    });
    for (std::thread &t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    return records;
}

} // namespace store
