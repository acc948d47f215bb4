// How record files are replaced: through a temporary file that can never
// pass for a record, synced before it takes the record's name, with the
// folder synced after; and a process killed at any moment leaves every record
// whole.

#include "recordfiles.h"
#include "filesystem.h"
#include "listing.h"
#include "recordtext.h"
#include "settingsfile.h"

#include "unit_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// The calls that make a replacement durable, observed as the C library sees
// them. Defined in the executable, these take the place of the C library's
// for the store and for Qt alike, and hand every call on.

namespace {

// Three kinds of observed call. noteSync tells a file sync from a folder sync by the descriptor's
// mode. A successful rename or link that gave a path new contents is a Place.
enum class CallKind { SyncFile, SyncFolder, Place };

// One observed call, in the order it happened. inode is filled only for syncs and path only for
// Place, since a synced descriptor has no path.
struct Call
{
    CallKind kind;
    ino_t inode = 0;   // what was synced
    std::string path;  // the name a link or rename gave
};

// While false, the wrappers below still hand every call on but record nothing. Tests set it only
// around one store call, so syncs made during setup stay out of calls.
bool recording = false;
std::vector<Call> calls;
// Hard links refused, as on a file system that has none (FAT, some FUSE and
// network file systems).
bool refuseLinks = false;

// Looks up the next definition of a symbol after this executable in lookup order, which is the C
// library's, so each wrapper can reach the real function. The pointer is cast without a check.
template<typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// A sync is keyed by inode, because a descriptor has no name. When fstat fails, nothing is
// recorded.
void noteSync(int fd)
{
    if (!recording)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        calls.push_back({S_ISDIR(st.st_mode) ? CallKind::SyncFolder : CallKind::SyncFile, st.st_ino, {}});
}

// Only the destination counts, since that name now shows the new bytes. A null path is ignored.
void notePlace(const char *newPath)
{
    if (recording && newPath)
        calls.push_back({CallKind::Place, 0, newPath});
}

} // namespace

extern "C" {

// The sync is noted before the real call, so it counts even if the sync then fails. The real
// function is looked up once and kept in a function static.
int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    noteSync(fd);
    return real(fd);
}

// Counts exactly as fsync does, so a store that uses either call passes the ordering test.
int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    noteSync(fd);
    return real(fd);
}

// Noted only after a successful rename, so a failed attempt never counts as placing the file.
int rename(const char *from, const char *to) noexcept
{
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    const int result = real(from, to);
    if (result == 0)
        notePlace(to);
    return result;
}

// The destination is recorded as passed, so it may be relative to toFd. The ordering test compares
// it with the record's full encoded path, so only an absolute destination matches there.
int renameat(int fromFd, const char *from, int toFd, const char *to) noexcept
{
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    const int result = real(fromFd, from, toFd, to);
    if (result == 0)
        notePlace(to);
    return result;
}

// Same rule as renameat. The flags are handed on unchanged.
int renameat2(int fromFd, const char *from, int toFd, const char *to, unsigned flags) noexcept
{
    static const auto real = next<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    const int result = real(fromFd, from, toFd, to, flags);
    if (result == 0)
        notePlace(to);
    return result;
}

// With refuseLinks set, it fails with EPERM and touches nothing, so the store must take its path
// for file systems without links. A successful link counts as a Place, like a rename.
int link(const char *from, const char *to) noexcept
{
    static const auto real = next<int (*)(const char *, const char *)>("link");
    if (refuseLinks) {
        errno = EPERM;
        return -1;
    }
    const int result = real(from, to);
    if (result == 0)
        notePlace(to);
    return result;
}

// Same refusal and recording as link, for the descriptor-relative form.
int linkat(int fromFd, const char *from, int toFd, const char *to, int flags) noexcept
{
    static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    if (refuseLinks) {
        errno = EPERM;
        return -1;
    }
    const int result = real(fromFd, from, toFd, to, flags);
    if (result == 0)
        notePlace(to);
    return result;
}

} // extern "C"

namespace {

// Truncate lets the helper overwrite a file that already exists, as the permission test does.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// On an open failure it returns a marker instead of empty bytes, so a missing file can never equal
// an expected empty content.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

// Hidden and system entries are included so that dot-named temporary files are seen. The list is
// sorted so it can be compared with a literal list.
QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                               | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Follows symbolic links, and returns 0 when stat fails.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// One row of the Replace suite. label names the instance, name is the file written, and existing
// says whether an old file is there first.
struct Replacement
{
    const char *label;
    const char *name;
    bool existing;
};

// Stamps with either separator, and hand-made names: a run of six X is what
// QSaveFile would take for the placeholder of its temporary name.
const Replacement kReplacements[] = {
    {"NewSettings", "45001.5123.ini", false},
    {"OldSettings", "45001.5123.ini", true},
    {"OldText", "45001,5123.txt", true},
    {"NewText", "45001,5123.txt", false},
    {"NewPlaceholderSettings", "noteXXXXXX.ini", false},
    {"OldPlaceholderSettings", "noteXXXXXX.ini", true},
    {"OldLongPlaceholder", "XXXXXXXXXXXX.ini", true},
    {"OldCyrillicPlaceholder", "сон XXXXXX.ini", true},
    {"OldPlaceholderText", "noteXXXXXX.txt", true},
    // 250 bytes: the temporary name cannot hold all of it.
    {"OldLongName", "яяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяя.ini", true},
};

// gtest prints the parameter through this, so failure messages show the label instead of raw
// bytes.
void PrintTo(const Replacement &r, std::ostream *out)
{
    *out << r.label;
}

// Each instance gets its own temporary folder holding the target (when existing) and a neighbour
// record.
class Replace : public ::testing::TestWithParam<Replacement>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Names are UTF-8 and may be Cyrillic or long, so the path is built with fromUtf8.
        path = dir.filePath(QString::fromUtf8(GetParam().name));
        if (GetParam().existing)
            writeBytes(path, QByteArrayLiteral("[Dream]\r\nTitle=old\r\n"));
        // A neighbour that must come through untouched.
        writeBytes(dir.filePath(QStringLiteral("45000.ini")), QByteArrayLiteral("[Dream]\r\nTitle=x\r\n"));
    }

    QTemporaryDir dir;
    QString path;
    // Longer than the old content, so a replacement that left old trailing bytes would not compare
    // equal.
    const QByteArray fresh = QByteArrayLiteral("[Dream]\r\nTitle=new and longer\r\nDate=2024-05-06\r\n");
};

// Watches every name created or moved into the folder during one atomic write. A temporary ending
// in .ini could be listed as a record, so no name other than the target may end that way, even
// briefly.
TEST_P(Replace, TemporaryNamesNeverPassForARecord)
{
    // Non-blocking, so the drain loop ends when the queue is empty (read fails with EAGAIN)
    // instead of waiting forever.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE | IN_MOVED_TO), 0);

    ASSERT_EQ(fs::writeFileAtomically(path, fresh), fs::WriteResult::Ok);

    QStringList created;
    // Events are a header plus len bytes of padded name. The buffer is aligned so that the cast
    // below is valid.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // A zero len means the event concerns the watched folder itself, which has no name to
            // record.
            if (event->len > 0)
                created << QFile::decodeName(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);

    // The record's own name is expected to appear, so it is skipped.
    const QString target = QFileInfo(path).fileName();
    for (const QString &name : created) {
        if (name == target)
            continue;
        // Only the .ini suffix is checked, so a temporary ending in .txt passes here.
        EXPECT_FALSE(name.endsWith(QLatin1String(".ini"))) << "temporary name " << name.toStdString();
    }
    EXPECT_EQ(readBytes(path), fresh);
    // Exactly the neighbour and the target remain. This is sorted order for every row, because
    // digits sort before letters and Cyrillic.
    EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("45000.ini"), target}));
}

// Finds the last Place onto the record's full path. It then requires a sync of the final file's
// inode before that call and a sync of the folder after it. For example, calls [SyncFile ino 12,
// Place path, SyncFolder ino 3] give placed 1, a file sync at index 0 and a folder sync at index
// 2.
TEST_P(Replace, SyncsTheFileBeforeItTakesTheNameAndTheFolderAfter)
{
    calls.clear();
    recording = true;
    const fs::WriteResult result = fs::writeFileAtomically(path, fresh);
    recording = false;
    ASSERT_EQ(result, fs::WriteResult::Ok);

    const std::string name = QFile::encodeName(path).toStdString();
    // Taken after the write, so it is the new file's inode. A rename keeps the inode, so a sync of
    // the temporary before the rename matches it.
    const ino_t file = inodeOf(path);
    const ino_t folder = inodeOf(dir.path());
    // The last matching Place wins, so when the name is placed more than once the sync must
    // precede the final placement.
    ptrdiff_t placed = -1;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind == CallKind::Place && calls[i].path == name)
            placed = ptrdiff_t(i);
    }
    ASSERT_GE(placed, 0) << "the new bytes never took the record's name";
    bool syncedBefore = false;
    for (ptrdiff_t i = 0; i < placed; ++i)
        syncedBefore = syncedBefore || (calls[size_t(i)].kind == CallKind::SyncFile && calls[size_t(i)].inode == file);
    bool folderAfter = false;
    for (size_t i = size_t(placed) + 1; i < calls.size(); ++i)
        folderAfter = folderAfter || (calls[i].kind == CallKind::SyncFolder && calls[i].inode == folder);
    EXPECT_TRUE(syncedBefore) << "the file was not synced before it replaced the old one";
    EXPECT_TRUE(folderAfter) << "the folder was not synced after the rename";
}

// Labels become instance names, so each must be unique and contain only characters gtest allows.
INSTANTIATE_TEST_SUITE_P(Names, Replace, ::testing::ValuesIn(kReplacements),
                         [](const ::testing::TestParamInfo<Replacement> &info) { return std::string(info.param.label); });

// Each name is given mode 0640 before the write, and the replacement must keep it. The mask 07777
// means setuid, setgid and sticky bits must also match.
TEST(ReplaceTest, KeepsTheOldFilesPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"45000.ini", "noteXXXXXX.ini"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        writeBytes(path, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        ASSERT_EQ(fs::writeFileAtomically(path, "new"), fs::WriteResult::Ok);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    }
}

// ---------------------------------------------------------------------------
// Crash loop: a child saves two records over and over, alternating two
// versions of each text and title, and is killed at random moments.

QString lines(QChar letter, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1 line %2 of the dream, with a few words to make it long enough\n")
                    .arg(letter)
                    .arg(i, 6, 10, QChar(u'0'));
    return text;
}

// Only the title varies between the two versions built from this.
QByteArray settingsWith(const QString &title)
{
    return "[Dream]\r\nTitle=" + title.toUtf8() + "\r\nDate=2024-03-04 5:06:07\r\nPerception=3 ясно\r\n";
}

// A child writer saves two records in a loop and is killed at a random moment after its first
// round. Each text and settings file must then hold exactly one of the two versions, and listing
// must find both records.
TEST(CrashLoop, KilledSavesLeaveTheOldOrTheNewVersion)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString basePath = base.path() + u'/';
    const QString data = basePath + QStringLiteral("Data/");
    ASSERT_TRUE(QDir().mkpath(data));

    // 3000 and 4100 lines, so the two text versions also differ in size.
    const QString texts[2] = {lines(u'A', 3000), lines(u'B', 4100)};
    // Files on disk are compared with the store's byte form of each text, not with raw UTF-8.
    const QByteArray textBytes[2] = {store::bytesFromText(texts[0]), store::bytesFromText(texts[1])};
    const QString titles[2] = {QStringLiteral("Title A"),
                               QStringLiteral("A longer title, version B, with Кириллица")};
    const QByteArray settingsBytes[2] = {settingsWith(titles[0]), settingsWith(titles[1])};
    // One stamp with a comma and one name with the six-X run, so both naming cases are
    // crash-tested.
    const QStringList records = {QStringLiteral("45000,5123"), QStringLiteral("noteXXXXXX")};

    writeBytes(base.filePath(QStringLiteral("a")), texts[0].toUtf8());
    writeBytes(base.filePath(QStringLiteral("b")), texts[1].toUtf8());
    QSet<QString> expectedIni;
    for (const QString &record : records) {
        writeBytes(data + record + QLatin1String(".txt"), textBytes[0]);
        writeBytes(data + record + QLatin1String(".ini"), settingsBytes[0]);
        // Full paths, to match what listing reports through settingsPath().toString().
        expectedIni << data + record + QLatin1String(".ini");
    }

    const QByteArray writer = QByteArrayLiteral(DURABILITY_WRITER);
    // Arguments are the writer, the data folder, the two text files and then each record name.
    std::vector<QByteArray> arguments = {writer, QFile::encodeName(data),
                                         QFile::encodeName(base.filePath(QStringLiteral("a"))),
                                         QFile::encodeName(base.filePath(QStringLiteral("b")))};
    for (const QString &record : records)
        arguments.push_back(QFile::encodeName(record));
    // These pointers point into the buffers of arguments, which live until the test ends, so execv
    // in each child sees valid strings.
    std::vector<char *> argv;
    for (QByteArray &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A fixed seed makes the kill delays repeat, given the same start-up times.
    QRandomGenerator random(20240304);
    QElapsedTimer clock;
    clock.start();
    int trials = 0;
    int lost = 0;
    int newVersions = 0;
    int strays = 0;
    // Stops at 200 trials or 20 seconds, whichever comes first.
    while (trials < 200 && clock.elapsed() < 20000) {
        int pipeFds[2];
        // Both ends are close-on-exec. dup2 gives the child a plain stdout on the write end, so
        // exec closes every other copy.
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        QElapsedTimer startUp;
        startUp.start();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        pollfd ready{pipeFds[0], POLLIN, 0};
        // The writer sends one byte after its first round, and the parent waits up to 30 seconds
        // for it. A child that exits first gives end of file, so started is false.
        const int polled = ::poll(&ready, 1, 30000);
        char byte = 0;
        // The kill delay is random, up to the measured start-up time, bounded to 2000–200000
        // microseconds. For example, a 35 ms start-up gives a uniform delay below 35000 µs.
        const bool started = polled == 1 && ::read(pipeFds[0], &byte, 1) == 1;
        ::close(pipeFds[0]);
        // Start-up and the first round take about as long as the next two
        // rounds: the kill lands anywhere in those, on any build.
        if (started)
            ::usleep(random.bounded(quint32(qBound(qint64(2000), startUp.nsecsElapsed() / 1000, qint64(200000)))));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked only after the kill and wait, so no writer is left running when this assertion
        // ends the test.
        ASSERT_TRUE(started) << "the writer never finished its first round (status " << status << ")";
        ++trials;

        for (const QString &record : records) {
            const QByteArray text = readBytes(data + record + QLatin1String(".txt"));
            const QByteArray settings = readBytes(data + record + QLatin1String(".ini"));
            // A file holding neither version counts as lost. Only texts at the second version add
            // to newVersions, which shows whether saves got through.
            if (text != textBytes[0] && text != textBytes[1]) {
                ++lost;
                ADD_FAILURE() << "trial " << trials << ": " << record.toStdString() << ".txt holds "
                              << text.size() << " bytes, neither version";
            }
            if (settings != settingsBytes[0] && settings != settingsBytes[1]) {
                ++lost;
                ADD_FAILURE() << "trial " << trials << ": " << record.toStdString()
                              << ".ini holds neither version:\n" << settings.left(200).toStdString();
            }
            newVersions += text == textBytes[1];
        }

        QSet<QString> listed;
        // Listing must report exactly the two settings files, so no leftover temporary may pass
        // for a record.
        for (const store::ListedRecord &r : store::listRecords(data))
            listed << r.files.settingsPath().toString();
        EXPECT_EQ(listed, expectedIni) << "after trial " << trials;

        // Stray temporary files may stay behind; they are counted and cleared
        // so each trial starts from the same folder.
        for (const QString &name : namesIn(data)) {
            // Any name that is neither an expected settings file nor a .txt is counted and
            // removed. A leftover ending in .txt is neither counted nor removed.
            if (!expectedIni.contains(data + name) && !name.endsWith(QLatin1String(".txt"))) {
                ++strays;
                QFile::remove(data + name);
            }
        }
    }
    // The summary goes to stdout and to the test properties. Only lost affects the result.
    std::printf("kill trials: %d, files lost: %d, texts found at the second version: %d, "
                "stray temporary files: %d\n",
                trials, lost, newVersions, strays);
    ::testing::Test::RecordProperty("kill_trials", trials);
    ::testing::Test::RecordProperty("files_lost", lost);
    // Strays and second-version counts are reported but never fail the test.
    EXPECT_EQ(lost, 0);
}

// ---------------------------------------------------------------------------
// What a process killed in the middle of a write leaves, and how a name is
// claimed where the file system has no hard links.

struct KilledWrite
{
    // One row of KilledWriter: a label, the file name, and whether an old file stands there first.
    const char *label;
    const char *name;
    bool existing;
};

// Prints the row as its label in gtest output.
void PrintTo(const KilledWrite &row, std::ostream *out)
{
    *out << row.label;
}

// Parameterised by KilledWrite rows, with no fixture state of its own.
class KilledWriter : public ::testing::TestWithParam<KilledWrite>
{
};

// Runs only where unit::hasNamelessFiles holds for the folder. A child writes four blocks through
// AtomicWriter and is killed before committing. The listing must be unchanged and any old content
// intact.
TEST_P(KilledWriter, LeavesNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (!unit::hasNamelessFiles(dir.path()))
        GTEST_SKIP() << "the file system has no files without a name";
    const QString path = dir.filePath(QString::fromUtf8(GetParam().name));
    if (GetParam().existing)
        writeBytes(path, "the old text");
    const QStringList before = namesIn(dir.path());

    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Megabytes written, the commit never reached.
        fs::AtomicWriter writer(path);
        // One MiB of 'x', written four times.
        const QByteArray block(1 << 20, 'x');
        // ok turns false at the first failed open or write. The child reports 'y' only if all
        // succeeded.
        bool ok = writer.isOpen();
        for (int i = 0; i < 4 && ok; ++i)
            ok = writer.write(block);
        (void)!::write(ready[1], ok ? "y" : "n", 1);
        // The child never leaves this scope, so the writer's destructor never runs. Only what was
        // on disk at the kill is judged.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char state = 0;
    // Blocks until the child reports. If the child dies first, its write end closes and read
    // returns 0.
    const bool read = ::read(ready[0], &state, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(read);
    ASSERT_EQ(state, 'y');

    // Any name the killed write left behind makes the listing differ from before.
    EXPECT_EQ(namesIn(dir.path()), before);
    if (GetParam().existing) {
        EXPECT_EQ(readBytes(path), QByteArray("the old text"));
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, KilledWriter,
                         ::testing::Values(KilledWrite{"NewExport", "journal.html", false},
                                           KilledWrite{"ExportOverAnOldOne", "journal.txt", true},
                                           KilledWrite{"SavedText", "45000,5.txt", true}),
                         [](const ::testing::TestParamInfo<KilledWrite> &info) { return std::string(info.param.label); });

// With links refused during the call, the atomic write must still succeed and leave only the one
// name.
TEST(ReplaceTest, CommitsWhereTheFileSystemHasNoHardLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("journal.txt"));
    writeBytes(path, "old");
    refuseLinks = true;
    const fs::WriteResult result = fs::writeFileAtomically(path, "new and longer");
    refuseLinks = false;
    EXPECT_EQ(result, fs::WriteResult::Ok);
    EXPECT_EQ(readBytes(path), QByteArray("new and longer"));
    EXPECT_EQ(namesIn(dir.path()), QStringList(QStringLiteral("journal.txt")));
}

// One row of ClaimName. before is what stands at the name before the claim, and linksRefused sets
// refuseLinks for the call.
struct Claim
{
    const char *label;
    bool linksRefused;
    enum { Nothing, File, DanglingLink } before;
};

void PrintTo(const Claim &row, std::ostream *out)
{
    *out << row.label;
}

class ClaimName : public ::testing::TestWithParam<Claim>
{
};

// The name appears with the whole file, never first as an empty file that a
// kill could leave behind as a record nobody made.
TEST_P(ClaimName, TheWholeFileTakesTheNameOrTheNameWasTaken)
{
    // The record name contains a comma stamp, as saved records do.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("45000,5.ini"));
    const QByteArray native = QFile::encodeName(path);
    if (GetParam().before == Claim::File)
        writeBytes(path, "[Dream]\r\nTitle=mine\r\n");
    // A symbolic link to a missing target. The final listing check means the claim must not follow
    // it and create nowhere.ini.
    if (GetParam().before == Claim::DanglingLink) {
        ASSERT_EQ(::symlink("nowhere.ini", native.constData()), 0);
    }

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    // An empty claim is a file made under the name and closed after writing.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CLOSE_WRITE), 0);

    const QByteArray settings = "[Dream]\r\nTitle=new\r\nDate=2024-05-06\r\n";
    // Set only around the call, so setup and checks use real links.
    refuseLinks = GetParam().linksRefused;
    const fs::CreateResult result = fs::createFileExclusively(path, settings);
    refuseLinks = false;

    QStringList written;
    alignas(inotify_event) char buffer[16 * 1024];
    // Drains the non-blocking queue until read returns 0 or fails.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->len > 0)
                written << QFile::decodeName(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);

    // Writing straight into the name would show up as a close-after-write event on it.
    EXPECT_FALSE(written.contains(QStringLiteral("45000,5.ini"))) << "the name was written to in place";
    if (GetParam().before == Claim::Nothing) {
        // On a free name, the whole content arrives with mode 0600.
        EXPECT_EQ(result, fs::CreateResult::Created);
        EXPECT_EQ(readBytes(path), settings);
        struct stat st {};
        ASSERT_EQ(::stat(native.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    } else {
        // An existing file or dangling link makes the claim report Taken, and an existing file
        // keeps its bytes.
        EXPECT_EQ(result, fs::CreateResult::Taken);
        if (GetParam().before == Claim::File) {
            EXPECT_EQ(readBytes(path), QByteArray("[Dream]\r\nTitle=mine\r\n"));
        }
    }
    // Every row ends with exactly the one name in the folder.
    const QStringList expected = {QStringLiteral("45000,5.ini")};
    EXPECT_EQ(namesIn(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, ClaimName,
                         ::testing::Values(Claim{"Free", false, Claim::Nothing},
                                           Claim{"FreeWithoutHardLinks", true, Claim::Nothing},
                                           Claim{"TakenWithoutHardLinks", true, Claim::File},
                                           Claim{"DanglingLinkWithoutHardLinks", true, Claim::DanglingLink}),
                         [](const ::testing::TestParamInfo<Claim> &info) { return std::string(info.param.label); });

} // namespace
