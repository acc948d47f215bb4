#include "journalstore.h"

#include "apperror.h"
#include "encoding.h"
#include "filesystem.h"
#include "profile.h"
#include "stamp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace journal {

namespace {

const QByteArray kDream = QByteArrayLiteral("Dream");
constexpr std::array<QByteArrayView, 3> kKeys = {"Title", "Perception", "Date"};

// Reads the three fields of settings files. A journal has a handful of
// awareness texts: each is decoded once and its rows share one string.
class FieldReader
{
public:
    // folder is copied so that records made on different threads do not
    // share (and contend for) one reference count.
    explicit FieldReader(const QString &folder) : folder(folder.constData(), folder.size()) {}

    // Fills r, which holds nothing yet.
    void read(ListedRecord &r, QString name, const QByteArrayView *bytes)
    {
        r.record = TDreamRecord(folder, std::move(name));
        if (!bytes) {
            r.title = r.perception = r.date = profile::kMissing;
            return;
        }
        // No copy of the bytes unless they carry a byte order mark.
        const QByteArray file =
            profile::normalized(QByteArray::fromRawData(bytes->data(), bytes->size()));
        const auto values = profile::rawValues<3>(file, kDream, kKeys);
        r.title = profile::fieldText(values[0]);
        r.perception = perception(values[1]);
        r.date = profile::fieldText(values[2]);
    }

    ListedRecord record(QString name, const QByteArrayView *bytes)
    {
        ListedRecord r;
        read(r, std::move(name), bytes);
        return r;
    }

private:
    QString perception(std::optional<QByteArrayView> raw)
    {
        if (!raw)
            return profile::kMissing;
        for (const auto &[bytes, text] : perceptions) {
            if (QByteArrayView(bytes) == *raw)
                return text;
        }
        QString text = profile::fieldText(raw);
        // A journal of free-typed awareness texts is not searched for ever.
        if (perceptions.size() < 16)
            perceptions.emplace_back(raw->toByteArray(), text);
        return text;
    }

    QString folder;
    std::vector<std::pair<QByteArray, QString>> perceptions;
};

#ifdef Q_OS_UNIX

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
            if (filled > profile::kMaxFileBytes) {
                ok = false;
                break;
            }
            buffer.resize(qMin<qsizetype>(profile::kMaxFileBytes + 1, buffer.size() * 2));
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

QString entryName(const char *name, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(name[i]) >= 0x80)
            return QFile::decodeName(QByteArray(name, size));
    }
    return QString::fromLatin1(name, size);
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

Listing listSettingsFiles(DIR *dir)
{
    Listing listing;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (!name.endsWith(".ini"))
            continue;
        listing.entries.push_back({listing.names.size(), name.size(), entry->d_type});
        listing.names.insert(listing.names.end(), name.begin(), name.end());
        listing.names.push_back('\0');
    }
    return listing;
}

void prefetch(const void *at, size_t size)
{
#if defined(__GNUC__)
    const auto *p = static_cast<const char *>(at);
    for (size_t i = 0; i < size; i += 64)
        __builtin_prefetch(p + i, 1);
    __builtin_prefetch(p + size - 1, 1);
#else
    Q_UNUSED(at);
    Q_UNUSED(size);
#endif
}

// Reads the settings files of the listing from next onward, a slice at a
// time, until none is left; several threads may share the work. afterSlice,
// when given, runs after each slice this thread has read.
void readListed(const Listing &listing, int dirFd, const QString &folder, std::atomic<size_t> &next,
                std::vector<ListedRecord> &records, const std::function<void()> &afterSlice = {})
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
                prefetch(&listing.entries[i + 2], sizeof(Listing::Entry));
            if (i + 1 < to) {
                prefetch(&records[i + 1], sizeof(ListedRecord));
                prefetch(listing.name(listing.entries[i + 1]), 1);
            }
            const Listing::Entry &entry = listing.entries[i];
            const char *name = listing.name(entry);
            qsizetype filled = 0;
            const bool read = readSettings(dirFd, name, entry.type, buffer, filled);
            const QByteArrayView bytes(buffer.constData(), filled);
            reader.read(records[i], entryName(name, entry.nameSize), read ? &bytes : nullptr);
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
// 10,000 records five to six times as fast as one. A journal in the page
// cache gains little from them on a busy machine and is read by the calling
// thread alone, in the same time at every start.
unsigned coldReaderThreads(size_t files)
{
    constexpr size_t kFilesPerThread = 256;
    constexpr size_t kMaxThreads = 8;
    return unsigned(qBound<size_t>(1, files / kFilesPerThread, kMaxThreads));
}

#endif

} // namespace

QString dataFolder(const QString &basePath)
{
    return basePath + QLatin1String("Data/");
}

void makeDataFolder(const QString &basePath)
{
    fs::makeFolder(basePath + QLatin1String("Data"));
}

std::vector<ListedRecord> listRecords(const QString &basePath)
{
    std::vector<ListedRecord> records;
    const QString folder = dataFolder(basePath);
#ifdef Q_OS_UNIX
    DiskWaits waits;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(QFile::encodeName(folder).constData()), ::closedir);
    if (!dir)
        return records;
    const Listing listing = listSettingsFiles(dir.get());
    const int dirFd = ::dirfd(dir.get());
    records.resize(listing.entries.size());

    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto guarded = [&](const std::function<void()> &afterSlice) {
        try {
            readListed(listing, dirFd, folder, next, records, afterSlice);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            // The others stop at their next slice.
            next.store(listing.entries.size());
        }
    };
    std::vector<std::thread> helpers;
    const auto startHelpers = [&] {
        const unsigned threads = coldReaderThreads(listing.entries.size() - qMin(next.load(), listing.entries.size()));
        helpers.reserve(threads);
        for (unsigned i = 1; i < threads; ++i) {
            try {
                helpers.emplace_back(guarded, std::function<void()>());
            } catch (const std::system_error &) {
                break; // the threads there are share the slices
            }
        }
    };
    // Helpers join in as soon as the disk is seen to be read, listing the
    // folder included.
    if (waits.sinceLastAsked())
        startHelpers();
    guarded([&] {
        if (helpers.empty() && waits.sinceLastAsked())
            startHelpers();
    });
    for (std::thread &t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
#else
    FieldReader reader(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.endsWith(QLatin1String(".ini"), Qt::CaseSensitive))
            continue;
        const fs::ReadResult file = fs::readRegularFile(it.filePath(), profile::kMaxFileBytes);
        const QByteArrayView bytes(file.bytes);
        records.push_back(reader.record(name, file.status == fs::ReadStatus::Ok ? &bytes : nullptr));
    }
#endif
    return records;
}

TDreamRecord recordPaths(const QString &basePath, const QString &stamp)
{
    return TDreamRecord(dataFolder(basePath), stamp + QLatin1String(".ini"));
}

TDreamRecord createRecord(const QString &basePath, double moment, QChar decimalSeparator, const QString &title,
                          const QString &date)
{
    const QByteArray settings =
        profile::withValue(profile::withValue({}, kDream, "Title", title), kDream, "Date", date);
    // Only a folder stuffed with consecutive stamps could exhaust this.
    TDreamRecord paths;
    for (int i = 0; i < 100000; ++i) {
        paths = recordPaths(basePath, moment::stamp(moment + i * moment::kMillisecond, decimalSeparator));
        // A text without settings (a record half deleted by hand) keeps its
        // name too: the new record would show it as its own.
        if (fs::nameTaken(paths.TextPath()))
            continue;
        const fs::CreateResult created = fs::createFileExclusively(paths.IniPath(), settings);
        if (created == fs::CreateResult::Created)
            return paths;
        if (created == fs::CreateResult::Failed)
            break;
    }
    throw AppError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(paths.IniPath())));
}

void removeLeftoverTemporaryFiles(const QString &basePath)
{
    // An hour is far longer than any write takes, even of a second copy of
    // the program on a slow network folder.
    constexpr qint64 kHour = 60 * 60;
    fs::removeStaleTemporaryFiles(dataFolder(basePath), kHour);
}

DeleteResult deleteRecord(const TDreamRecord &record)
{
    if (fs::removeFile(record.IniPath()) == fs::RemoveResult::Failed)
        return {DeleteFailure::Settings, record.IniPath()};
    // A deleted dream leaves no copy behind.
    fs::removeTemporaryFilesOf(record.IniPath());
    fs::removeTemporaryFilesOf(record.TextPath());
    if (fs::removeFile(record.TextPath()) == fs::RemoveResult::Failed)
        return {DeleteFailure::Text, record.TextPath()};
    return {};
}

QString textFromBytes(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    QString text = encoding::decode(bytes);
    const qsizetype firstCr = text.indexOf(u'\r');
    if (firstCr < 0)
        return text;
    // In place: a line break never gets longer.
    const qsizetype size = text.size();
    QChar *c = text.data();
    qsizetype out = firstCr;
    for (qsizetype i = firstCr; i < size; ++i) {
        if (c[i] == u'\r') {
            c[out++] = u'\n';
            if (i + 1 < size && c[i + 1] == u'\n')
                ++i;
        } else {
            c[out++] = c[i];
        }
    }
    text.truncate(out);
    return text;
}

QByteArray bytesFromText(const QString &text)
{
    QString crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            crlf += QLatin1String("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            crlf += c;
        }
    }
    // Reading drops a byte order mark, so a text that begins with U+FEFF
    // gets one of its own before it.
    if (crlf.startsWith(QChar(0xFEFF)))
        crlf.prepend(QChar(0xFEFF));
    return encoding::encode(crlf);
}

TextRead readText(const QString &textPath)
{
    const fs::ReadResult file = fs::readRegularFile(textPath, kMaxTextBytes);
    switch (file.status) {
    case fs::ReadStatus::Ok:
        return {TextStatus::Ok, textFromBytes(file.bytes)};
    case fs::ReadStatus::Missing:
        return {TextStatus::Missing, {}};
    default:
        return {TextStatus::Unreadable, {}};
    }
}

void writeText(const QString &textPath, const QString &text)
{
    const QByteArray bytes = bytesFromText(text);
    if (bytes.size() > kMaxTextBytes)
        throw AppError(kTextTooLarge);
    switch (fs::writeFileAtomically(textPath, bytes)) {
    case fs::WriteResult::Ok:
        return;
    case fs::WriteResult::CannotCreate:
        throw AppError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(textPath)));
    case fs::WriteResult::WriteFailed:
        throw AppError(QStringLiteral("Stream write error"));
    }
}

} // namespace journal
