// Drafts of unsaved edits: their files, which of them are offered back, the
// writer thread and the timing of draft writes.

#include "draftscheduler.h"
#include "draftowner.h"
#include "drafts.h"
#include "draftwriter.h"
#include "journal.h"
#include "listing.h"
#include "unit_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace {

using unit::rowName;

class DraftFolder : public unit::JournalFolderTest
{
protected:
    // The file names of the record with this stamp, in the journal at base().
    RecordFiles record(const QString &stamp) const { return journal::Journal(base()).recordFiles(stamp); }

    // Paths are made relative by cutting off data()'s length, so data() must be the exact prefix
    // of every listed path. The names come back in the order listDrafts gives them.
    std::vector<QString> offeredNames() const
    {
        std::vector<QString> names;
        for (const journal::Draft &d : journal::listDrafts(data(), fs::FilePath(data())))
            names.push_back(d.path.toString().mid(data().size()));
        return names;
    }
};

// ---------------------------------------------------------------------------
// Draft files

TEST_F(DraftFolder, DraftIsNamedForItsRecordsStamp)
{
    // Stamps with a comma, a dot, Latin letters, Cyrillic letters and a space. Each draft name is
    // the stamp followed by .draft, with nothing escaped or changed.
    for (const QString &stamp : {QStringLiteral("45001,5123"), QStringLiteral("45001.5123"),
                                QStringLiteral("noteXXXXXX"), QStringLiteral("сон 2")})
        EXPECT_EQ(journal::draftPath(fs::FilePath(data()), record(stamp)), fs::FilePath(data() + stamp + QStringLiteral(".draft")));
}

TEST_F(DraftFolder, DraftHoldsTheBytesTheTextFileWouldGetAndReadsBack)
{
    // Mixed line ends, a byte order mark and an empty text. Each goes through the same byte
    // conversion as a record's text file.
    const QString texts[] = {
        QStringLiteral("Летел над морем\nи проснулся\n"),
        QStringLiteral("mixed\r\nline\rends\n"),
        QString(QChar(0xFEFF)) + QStringLiteral("starts with a byte order mark"),
        QString(),
    };
    const QString path = journal::draftPath(fs::FilePath(data()), record(QStringLiteral("45001,5"))).toString();
    for (const QString &text : texts) {
        ASSERT_TRUE(journal::writeDraft(path, text));
        EXPECT_EQ(unit::readBytes(path), store::bytesFromText(text));
        const std::vector<journal::Draft> drafts = journal::listDrafts(data(), fs::FilePath(data()));
        ASSERT_EQ(drafts.size(), 1u);
        // The draft is compared with the text after a trip through bytes and back. The test then
        // holds whatever line-end conversion store applies, rather than assuming the text returns
        // unchanged.
        EXPECT_EQ(drafts[0].text, store::textFromBytes(store::bytesFromText(text)));
        EXPECT_EQ(drafts[0].record, record(QStringLiteral("45001,5")));
    }
    // Repeated writes to one draft leave a single file and no temporaries beside it.
    EXPECT_EQ(unit::entryNames(data()), QStringList{QStringLiteral("45001,5.draft")});
}

TEST_F(DraftFolder, RemovingTakesWhatKilledWritesLeftAndCountsAMissingDraftAsGone)
{
    // The folder does not exist, so the write must fail rather than create it.
    EXPECT_FALSE(journal::writeDraft(dir.path() + QStringLiteral("/gone/1.draft"), QStringLiteral("x")));
    const QString path = journal::draftPath(fs::FilePath(data()), record(QStringLiteral("1"))).toString();
    ASSERT_TRUE(journal::writeDraft(path, QStringLiteral("x")));
    // What a write killed before its rename leaves, and a neighbour's.
    unit::writeBytes(data() + QStringLiteral(".morvanta-a1b2c3d4-1.draft.tmp"), "private");
    unit::writeBytes(data() + QStringLiteral(".morvanta-a1b2c3d4-1.txt.tmp"), "other");
    EXPECT_TRUE(journal::removeDraft(path));
    EXPECT_EQ(unit::entryNames(data()), QStringList{QStringLiteral(".morvanta-a1b2c3d4-1.txt.tmp")});
    // A draft that is already gone still counts as removed.
    EXPECT_TRUE(journal::removeDraft(path));
}

TEST_F(DraftFolder, DraftTooLargeToBeReadBackIsNotWritten)
{
    const QString path = journal::draftPath(fs::FilePath(data()), record(QStringLiteral("1"))).toString();
    ASSERT_TRUE(journal::writeDraft(path, QStringLiteral("older")));
    // Line breaks grow by a byte each on the way to the file.
    const QString text = QString(store::kMaxTextBytes / 2 + 1, u'\n');
    ASSERT_LE(text.size(), store::kMaxTextBytes);
    EXPECT_FALSE(journal::writeDraft(path, text));
    // The refused write leaves the earlier draft untouched.
    EXPECT_EQ(unit::readBytes(path), QByteArray("older"));
    EXPECT_TRUE(journal::writeDraft(path, text.chopped(1)));
    // The largest allowed draft is listed again, so the size limit on writing and the size limit
    // on reading agree.
    EXPECT_EQ(journal::listDrafts(data(), fs::FilePath(data())).size(), 1u);
}

// ---------------------------------------------------------------------------
// Which drafts are offered back

struct OfferRow
{
    std::string name;
    std::function<void(const QString &data, const QString &outside)> make;
    bool offered;
};

class Offer : public DraftFolder, public ::testing::WithParamInterface<OfferRow>
{
};

// Only a readable regular file whose name ends in lower-case .draft is offered, and an empty one
// counts. Folders, FIFOs and links are refused, even a link to a real file, and so are files over
// kMaxTextBytes. The same goes for names with other letter case and for leftovers with a suffix.
const OfferRow kOfferRows[] = {
    {"RegularFile", [](const QString &d, const QString &) { unit::writeBytes(d + "7.draft", "text"); }, true},
    {"EmptyFile", [](const QString &d, const QString &) { unit::writeBytes(d + "7.draft", ""); }, true},
    {"Folder", [](const QString &d, const QString &) { unit::makeFolder(d + "7.draft"); }, false},
    {"Fifo", [](const QString &d, const QString &) { unit::makeFifo(d + "7.draft"); }, false},
    {"LinkToAFile",
     [](const QString &d, const QString &o) {
         unit::writeBytes(o + "/secret", "not a draft");
         unit::makeSymlink(o + "/secret", d + "7.draft");
     },
     false},
    {"DanglingLink", [](const QString &d, const QString &o) { unit::makeSymlink(o + "/none", d + "7.draft"); },
     false},
    {"LargerThanATextMayBe",
     [](const QString &d, const QString &) { unit::makeSparseFile(d + "7.draft", store::kMaxTextBytes + 1); },
     false},
    {"OtherCase", [](const QString &d, const QString &) { unit::writeBytes(d + "7.DRAFT", "text"); }, false},
    {"WriterLeftover", [](const QString &d, const QString &) { unit::writeBytes(d + "7.draft.Ab12Cd", "te"); },
     false},
    {"Unreadable",
     [](const QString &d, const QString &) {
         unit::writeBytes(d + "7.draft", "text");
         // An empty permission set takes away every read and write right, including the owner's.
         QFile::setPermissions(d + "7.draft", QFileDevice::Permissions());
     },
     false},
};

TEST_P(Offer, OnlyReadableRegularDraftsAreOfferedAndNoneIsTouched)
{
    // Root can read the file anyway, so the Unreadable row is skipped when running as root.
    if (GetParam().name == "Unreadable" && ::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString outside = dir.path() + QStringLiteral("/outside");
    unit::makeFolder(outside);
    GetParam().make(data(), outside);
    // Listing must change nothing in the folder: no entry removed, added or renamed.
    const QStringList before = unit::entryNames(data());

    const std::vector<QString> offered = offeredNames();
    const std::vector<QString> expected =
        GetParam().offered ? std::vector<QString>{QStringLiteral("7.draft")} : std::vector<QString>{};
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(unit::entryNames(data()), before);
    // The link target sits outside the data folder; its content must come through unchanged.
    if (QFile::exists(outside + QStringLiteral("/secret"))) {
        EXPECT_EQ(unit::readBytes(outside + QStringLiteral("/secret")), QByteArray("not a draft"));
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, Offer, ::testing::ValuesIn(kOfferRows), rowName<OfferRow>);

// A journal copied from Windows: the name's bytes are Windows-1251 "Сон",
// which no text spells.
TEST_F(DraftFolder, DraftOfARecordWhoseNameIsNotUtf8IsOffered)
{
    if (!fs::namesAreBytes())
        GTEST_SKIP() << "names are reached as text";
    const QByteArray folder = QFile::encodeName(data());
    const auto put = [&](const char *name, QByteArrayView bytes) {
        // The raw POSIX open writes the name's bytes exactly, with no conversion from text.
        const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    };
    put("\xD1\xEE\xED.ini", "[Dream]\r\nTitle=x\r\n");
    put("\xD1\xEE\xED.txt", "saved words");
    put("\xD1\xEE\xED.draft", "newer words");
    // The expected record is built from the raw bytes of the settings file name, not from a
    // decoded string.
    const RecordFiles expected(journal::Journal(base()).dataFolder(), QByteArray("\xD1\xEE\xED.ini"));

    int asked = 0;
    const std::optional<journal::Draft> taken =
        journal::offerDrafts(journal::listDrafts(data(), fs::FilePath(data())), [&](const journal::Draft &d, journal::DraftState state) {
            ++asked;
            EXPECT_EQ(state, journal::DraftState::ForRecord);
            EXPECT_EQ(d.record, expected);
            return true;
        });
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->text, QStringLiteral("newer words"));
    EXPECT_EQ(taken->path, fs::FilePath::fromNative(folder + "\xD1\xEE\xED.draft"));

    // Declined, it goes like any other.
    EXPECT_FALSE(journal::offerDrafts(journal::listDrafts(data(), fs::FilePath(data())), [](const journal::Draft &, journal::DraftState) { return false; }));
    EXPECT_FALSE(fs::nameTaken(fs::FilePath::fromNative(folder + "\xD1\xEE\xED.draft")));
    EXPECT_TRUE(fs::nameTaken(expected.textPath()));
}

// At start-up an earlier version's drafts in the data folder are found among
// the names the window's listing saw, not by another look at the folder; one
// the listing did not see stays where it is until the next start.
TEST_F(DraftFolder, OldDraftsInTheDataFolderComeFromTheListingsNames)
{
    // XDG_STATE_HOME is pointed at a temporary folder while the test runs, and set back
    // afterwards.
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    const QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    unit::writeBytes(data() + "1.ini", "[Dream]\r\nTitle=x\r\n");
    unit::writeBytes(data() + "1.draft", "words");
    int asked = 0;
    const auto take = [&](const journal::Draft &, journal::DraftState) {
        ++asked;
        return true;
    };
    {
        DraftOwner owner(base());
        // With an empty list of names from the listing, the draft is neither asked about nor
        // touched, though it is on disk.
        EXPECT_FALSE(owner.offer(take, {}));
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(QFile::exists(data() + "1.draft"));
    }
    {
        DraftOwner owner(base());
        std::vector<QByteArray> others;
        // The names listRecords could not place as records are passed to offer; the old draft is
        // found among them.
        store::listRecords(fs::FilePath(data()), nullptr, &others);
        const std::optional<journal::Draft> taken = owner.offer(take, others);
        EXPECT_EQ(asked, 1);
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->text, QStringLiteral("words"));
        EXPECT_EQ(taken->record, record(QStringLiteral("1")));
        // The draft taken from the data folder no longer sits there, but the file at taken->path
        // does exist.
        EXPECT_FALSE(QFile::exists(data() + "1.draft"));
        EXPECT_TRUE(QFile::exists(taken->path.toString()));
    }
    // An empty earlier value is treated as unset, so the variable is removed rather than set to an
    // empty string.
    if (stateBefore.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateBefore);
}

TEST_F(DraftFolder, DraftsAreOfferedNewestFirst)
{
    const QDateTime now = QDateTime::currentDateTime();
    const struct
    {
        const char *stamp;
        int ageSeconds;
    } drafts[] = {{"3", 60}, {"1", 5}, {"2", 3600}, {"4", 5}};
    for (const auto &d : drafts) {
        const QString path = data() + QString::fromLatin1(d.stamp) + QStringLiteral(".draft");
        unit::writeBytes(path, d.stamp);
        QFile file(path);
        // setFileTime works only on an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-d.ageSeconds), QFileDevice::FileModificationTime));
    }
    // Two written in the same moment come in a fixed order.
    EXPECT_EQ(offeredNames(), (std::vector<QString>{QStringLiteral("4.draft"), QStringLiteral("1.draft"),
                                                    QStringLiteral("3.draft"), QStringLiteral("2.draft")}));
}

TEST_F(DraftFolder, RecordListingNeverShowsDrafts)
{
    unit::writeBytes(data() + "1.ini", "[Dream]\r\nTitle=one\r\n");
    unit::writeBytes(data() + "1.txt", "saved");
    ASSERT_TRUE(journal::writeDraft(journal::draftPath(fs::FilePath(data()), record(QStringLiteral("1"))), QStringLiteral("edited")));
    // A draft whose record is gone, and one whose stamp ends like a settings file.
    ASSERT_TRUE(journal::writeDraft(journal::draftPath(fs::FilePath(data()), record(QStringLiteral("2"))), QStringLiteral("lost")));
    // A draft named like a settings file, which must not show up as a record either.
    unit::writeBytes(data() + "3.ini.draft", "odd");

    const std::vector<store::ListedRecord> listed = journal::Journal(base()).list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].files, record(QStringLiteral("1")));
    EXPECT_EQ(listed[0].title, QStringLiteral("one"));
}

// ---------------------------------------------------------------------------
// What a draft is to its record

struct StateRow
{
    std::string name;
    const char *settings; // nullptr: no settings file
    const char *savedText; // nullptr: no text file
    QString draft;
    journal::DraftState state;
};

class State : public DraftFolder, public ::testing::WithParamInterface<StateRow>
{
};

// Texts are compared after line-end conversion, so CRLF, LF and CR in the saved file all match LF
// in the draft. A missing text file equals an empty draft. Once the settings file is gone the
// draft belongs to a deleted record, even if its text matches.
const StateRow kStateRows[] = {
    {"TextChanged", "[Dream]\r\n", "saved\r\n", QStringLiteral("saved\nand more\n"), journal::DraftState::ForRecord},
    {"SameText", "[Dream]\r\n", "saved\r\nline\r\n", QStringLiteral("saved\nline\n"), journal::DraftState::SameAsSaved},
    {"SameTextOtherLineEnds", "[Dream]\r\n", "a\nb\rc", QStringLiteral("a\nb\nc"), journal::DraftState::SameAsSaved},
    {"NoTextFileEmptyDraft", "[Dream]\r\n", nullptr, QString(), journal::DraftState::SameAsSaved},
    {"NoTextFile", "[Dream]\r\n", nullptr, QStringLiteral("new words"), journal::DraftState::ForRecord},
    {"SettingsGone", nullptr, "saved", QStringLiteral("saved and more"), journal::DraftState::ForDeletedRecord},
    {"SettingsGoneSameText", nullptr, "saved", QStringLiteral("saved"), journal::DraftState::ForDeletedRecord},
    {"BothGone", nullptr, nullptr, QStringLiteral("words"), journal::DraftState::ForDeletedRecord},
};

TEST_P(State, DraftIsComparedWithTheSavedRecord)
{
    const StateRow &row = GetParam();
    const RecordFiles r = record(QStringLiteral("45001,5"));
    if (row.settings)
        unit::writeBytes(r.settingsPath().toString(), row.settings);
    if (row.savedText)
        unit::writeBytes(r.textPath().toString(), row.savedText);
    ASSERT_TRUE(journal::writeDraft(journal::draftPath(fs::FilePath(data()), r), row.draft));

    const std::vector<journal::Draft> drafts = journal::listDrafts(data(), fs::FilePath(data()));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(journal::draftState(drafts[0]), row.state);
}

INSTANTIATE_TEST_SUITE_P(Records, State, ::testing::ValuesIn(kStateRows), rowName<StateRow>);

TEST_F(DraftFolder, UnreadableSavedTextNeverCountsAsEqual)
{
    const RecordFiles r = record(QStringLiteral("1"));
    unit::writeBytes(r.settingsPath().toString(), "[Dream]\r\n");
    // A FIFO in place of the text file cannot be read as saved text. The empty draft therefore
    // counts as a change, although an empty draft would match a missing file.
    unit::makeFifo(r.textPath().toString());
    ASSERT_TRUE(journal::writeDraft(journal::draftPath(fs::FilePath(data()), r), QString()));
    const std::vector<journal::Draft> drafts = journal::listDrafts(data(), fs::FilePath(data()));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(journal::draftState(drafts[0]), journal::DraftState::ForRecord);
}

// ---------------------------------------------------------------------------
// Offering drafts back

struct RecoveryRow
{
    std::string name;
    // Files made before the offer: name -> bytes; a name ending in "/" is a
    // folder, "|" a FIFO.
    std::vector<std::pair<QString, QByteArray>> files;
    QStringList answers;  // "yes"/"no", in the order the questions come
    QStringList asked;    // "<stamp> record" or "<stamp> deleted", in order
    QString taken;        // the stamp whose draft is returned, if any
    QStringList remaining; // names left in the folder
};

class Recovery : public DraftFolder, public ::testing::WithParamInterface<RecoveryRow>
{
};

QByteArray ini() { return QByteArrayLiteral("[Dream]\r\nTitle=t\r\n"); }

// Taken drafts stay on disk, while declined drafts and drafts the same as their saved text are
// removed. Once one is taken, the rest stay unasked. Folders and FIFOs are neither asked about nor
// removed.
const RecoveryRow kRecoveryRows[] = {
    {"RecordThereTaken", {{"1.ini", ini()}, {"1.txt", "old"}, {"1.draft", "old and new"}},
     {"yes"}, {"1 record"}, "1", {"1.draft", "1.ini", "1.txt"}},
    {"RecordThereDeclined", {{"1.ini", ini()}, {"1.txt", "old"}, {"1.draft", "old and new"}},
     {"no"}, {"1 record"}, "", {"1.ini", "1.txt"}},
    {"RecordGoneTaken", {{"1.draft", "lost words"}}, {"yes"}, {"1 deleted"}, "1", {"1.draft"}},
    {"RecordGoneDeclined", {{"1.draft", "lost words"}}, {"no"}, {"1 deleted"}, "", {}},
    {"SameAsSavedGoesWithoutAQuestion", {{"1.ini", ini()}, {"1.txt", "a\r\nb"}, {"1.draft", "a\r\nb"}},
     {}, {}, "", {"1.ini", "1.txt"}},
    {"NewestAskedFirstAndTheRestWait",
     {{"1.ini", ini()}, {"1.txt", "old"}, {"1.draft", "older draft"}, {"2.ini", ini()}, {"2.draft", "newer"}},
     {"yes"}, {"2 record"}, "2", {"1.draft", "1.ini", "1.txt", "2.draft", "2.ini"}},
    {"DeclinedThenTheNextOne",
     {{"1.ini", ini()}, {"1.txt", "old"}, {"1.draft", "older draft"}, {"2.draft", "newer"}},
     {"no", "yes"}, {"2 deleted", "1 record"}, "1", {"1.draft", "1.ini", "1.txt"}},
    {"FolderAndFifoLeftAlone", {{"1.ini", ini()}, {"1.draft/", ""}, {"2.draft|", ""}},
     {}, {}, "", {"1.draft", "1.ini", "2.draft"}},
};

TEST_P(Recovery, EachDraftIsOfferedOnceUntilOneIsTaken)
{
    const RecoveryRow &row = GetParam();
    // Written one second apart, in the order listed: the last is the newest.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-100);
    int age = 0;
    for (const auto &[name, bytes] : row.files) {
        const QString path = data() + name;
        if (name.endsWith(u'/')) {
            unit::makeFolder(path.chopped(1));
        } else if (name.endsWith(u'|')) {
            unit::makeFifo(path.chopped(1));
        } else {
            unit::writeBytes(path, bytes);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(start.addSecs(++age), QFileDevice::FileModificationTime));
        }
    }

    QStringList asked;
    const std::optional<journal::Draft> taken =
        journal::offerDrafts(journal::listDrafts(data(), fs::FilePath(data())), [&](const journal::Draft &d, journal::DraftState state) {
            const QString stamp = QFileInfo(d.path.toString()).completeBaseName();
            asked << stamp + (state == journal::DraftState::ForRecord ? QStringLiteral(" record")
                                                                      : QStringLiteral(" deleted"));
            // Answers come from the row in order, and any question past the last answer is
            // declined.
            return asked.size() <= row.answers.size() && row.answers[asked.size() - 1] == QStringLiteral("yes");
        });

    EXPECT_EQ(asked, row.asked);
    EXPECT_EQ(taken ? QFileInfo(taken->path.toString()).completeBaseName() : QString(), row.taken);
    if (taken) {
        EXPECT_EQ(taken->record, record(row.taken));
        // The returned text is what the draft file holds, read back through the same conversion.
        EXPECT_EQ(taken->text, store::textFromBytes(unit::readBytes(taken->path.toString())));
    }
    EXPECT_EQ(unit::entryNames(data()), row.remaining);
}

INSTANTIATE_TEST_SUITE_P(Folders, Recovery, ::testing::ValuesIn(kRecoveryRows), rowName<RecoveryRow>);

// ---------------------------------------------------------------------------
// The writer thread

// A write function that records what it was given and can hold the writer
// inside a write until released.
class HeldWrites
{
public:
    // Records the text and wakes waitForWrite, then blocks while held. It lets go of the lock
    // before the real write, so the test thread can call written() or release() during disk work.
    bool write(const fs::FilePath &path, const QString &text)
    {
        std::unique_lock<std::mutex> guard(lock);
        texts.push_back(text);
        entered.notify_all();
        released.wait(guard, [&] { return !holding; });
        guard.unlock();
        // With failing set, the write reports failure and nothing is written to disk.
        return !failing && journal::writeDraft(path, text);
    }

    DraftWriter::WriteFunction function()
    {
        return [this](const fs::FilePath &path, const QString &text) { return write(path, text); };
    }

    void hold()
    {
        const std::lock_guard<std::mutex> guard(lock);
        holding = true;
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            holding = false;
        }
        released.notify_all();
    }
    // Returns once at least count writes have started, so the writer is known to be inside a
    // write.
    void waitForWrite(qsizetype count)
    {
        std::unique_lock<std::mutex> guard(lock);
        entered.wait(guard, [&] { return texts.size() >= count; });
    }
    QStringList written()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return texts;
    }

    // Atomic because the test thread sets it while the writer thread reads it.
    std::atomic<bool> failing = false;

private:
    std::mutex lock;
    std::condition_variable entered;
    std::condition_variable released;
    bool holding = false;
    QStringList texts;
};

TEST_F(DraftFolder, WriterReportsEveryOutcomeOnItsOwnThread)
{
    // Built without a write function, so these writes go to disk.
    DraftWriter writer;
    QSignalSpy spy(&writer, &DraftWriter::written);
    const QString good = data() + QStringLiteral("1.draft");
    const QString bad = dir.path() + QStringLiteral("/gone/2.draft");
    writer.write(good, QStringLiteral("сон\n"));
    writer.write(bad, QStringLiteral("x"));
    // qWaitFor runs the event loop, which is how the writer's signals reach the spy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 10000));
    EXPECT_EQ(spy.at(0).at(0).value<fs::FilePath>(), fs::FilePath(good));
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_EQ(spy.at(1).at(0).value<fs::FilePath>(), fs::FilePath(bad));
    EXPECT_FALSE(spy.at(1).at(1).toBool());
    // The third argument of each signal grows from one write to the next, so the two outcomes can
    // be told apart by order.
    EXPECT_LT(spy.at(0).at(2).toULongLong(), spy.at(1).at(2).toULongLong());
    // The newline is stored as CRLF in the file.
    EXPECT_EQ(unit::readBytes(good), QByteArray("сон\r\n"));
}

TEST_F(DraftFolder, NewerTextReplacesOneNotWrittenYet)
{
    HeldWrites writes;
    DraftWriter writer(writes.function());
    const QString path = data() + QStringLiteral("1.draft");
    const QString other = data() + QStringLiteral("2.draft");
    // While held, the first write blocks inside the write function, and the three writes after it
    // wait in the queue.
    writes.hold();
    writer.write(path, QStringLiteral("a"));
    writes.waitForWrite(1);
    writer.write(path, QStringLiteral("ab"));
    writer.write(other, QStringLiteral("other"));
    writer.write(path, QStringLiteral("abc"));
    writes.release();
    ASSERT_TRUE(writer.waitUntilWritten(10000));
    // The replacement keeps its place in the queue; the other draft is not lost.
    EXPECT_EQ(writes.written(), (QStringList{QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("other")}));
    EXPECT_EQ(unit::readBytes(path), QByteArray("abc"));
    EXPECT_EQ(unit::readBytes(other), QByteArray("other"));
}

TEST_F(DraftFolder, RemovedDraftIsNotBroughtBackByAnEarlierWrite)
{
    HeldWrites writes;
    DraftWriter writer(writes.function());
    const QString path = data() + QStringLiteral("1.draft");
    writes.hold();
    writer.write(path, QStringLiteral("under way"));
    writes.waitForWrite(1);
    writer.write(path, QStringLiteral("waiting"));
    // The release comes from a second thread. If remove makes the test thread wait for the write
    // under way, that write can still finish.
    std::thread releaser([&] {
        ::usleep(50000);
        writes.release();
    });
    EXPECT_TRUE(writer.remove(path));
    releaser.join();
    ASSERT_TRUE(writer.waitUntilWritten(10000));
    EXPECT_FALSE(QFile::exists(path));
    // The queued "waiting" is dropped by the removal, and the draft written by the write under way
    // is deleted too.
    EXPECT_EQ(writes.written(), QStringList{QStringLiteral("under way")});
}

TEST_F(DraftFolder, WriterEndsOnlyOnceEverythingHandedOverIsWritten)
{
    HeldWrites writes;
    const QString path = data() + QStringLiteral("1.draft");
    const QString other = data() + QStringLiteral("2.draft");
    {
        DraftWriter writer(writes.function());
        writes.hold();
        writer.write(path, QStringLiteral("first"));
        writes.waitForWrite(1);
        writer.write(other, QStringLiteral("second"));
        writes.release();
    }
    EXPECT_EQ(unit::readBytes(path), QByteArray("first"));
    EXPECT_EQ(unit::readBytes(other), QByteArray("second"));
}

// ---------------------------------------------------------------------------
// When drafts are written

class Keeper : public DraftFolder
{
protected:
    void SetUp() override
    {
        DraftFolder::SetUp();
        // Runs after DraftFolder's own SetUp, so the data folder already exists.
        keeper.begin(path);
    }

    void setDelay(int milliseconds)
    {
        delay = milliseconds;
        keeper.setDelay(milliseconds);
    }

    // Lets the keeper have its say, however busy the machine: the writer
    // writes what it was handed and its outcomes are delivered; then, unless
    // the delay is long, the event loop runs until a timer started after any
    // the keeper has running, for twice its delay, has fired, and what the
    // keeper handed over meanwhile is written and answered too.
    bool settled()
    {
        // Waits first for every write the writer has been handed, then delivers their outcomes.
        if (!writer.waitUntilWritten(10000))
            return false;
        QCoreApplication::processEvents();
        // With a long delay, waiting twice the delay would be too slow, and the tests that use a
        // long delay do not rely on a timer firing.
        if (delay > 1000)
            return true;
        QTimer later;
        later.setSingleShot(true);
        later.setTimerType(Qt::PreciseTimer);
        bool fired = false;
        QObject::connect(&later, &QTimer::timeout, &later, [&fired] { fired = true; });
        // A PreciseTimer started now fires after any timer the keeper started earlier with the
        // same delay. Twice the delay leaves room for one retry as well.
        later.start(2 * delay);
        if (!QTest::qWaitFor([&fired] { return fired; }, 30000) || !writer.waitUntilWritten(10000))
            return false;
        QCoreApplication::processEvents();
        return true;
    }

    // Waits until at least count writes have started, then until the writer is idle.
    bool writtenSoon(qsizetype count)
    {
        return QTest::qWaitFor([&] { return writes.written().size() >= count; }, 10000)
            && writer.waitUntilWritten(10000);
    }

    QString text = QStringLiteral("start");
    HeldWrites writes;
    // The members are built in the order they are declared. writes must exist before writer takes
    // its function, and writer before keeper. They are destroyed in reverse order, so the keeper
    // goes first.
    DraftWriter writer{writes.function()};
    // The keeper asks for the text through this lambda when it writes, so a test changes text
    // first and then calls noteChange.
    DraftScheduler keeper{writer, [this] { return text; }};
    const QString path = data() + QStringLiteral("1.draft");
    int delay = DraftScheduler::kDefaultDelayMs;
};

TEST_F(Keeper, WritesTheLatestTextAfterTheDelayAndNothingWithoutAChange)
{
    setDelay(100);
    ASSERT_TRUE(settled());
    // Nothing is written before the first change.
    EXPECT_TRUE(writes.written().isEmpty());
    keeper.noteChange();
    text = QStringLiteral("start, then more");
    keeper.noteChange();
    // Checked at once after the changes, well before the 100 ms delay has passed.
    EXPECT_TRUE(writes.written().isEmpty()) << "written before the delay";
    ASSERT_TRUE(writtenSoon(1));
    ASSERT_TRUE(settled());
    // Two changes within one delay give a single write, with the latest text.
    EXPECT_EQ(writes.written(), QStringList{QStringLiteral("start, then more")});
    EXPECT_EQ(unit::readBytes(path), QByteArray("start, then more"));
}

TEST_F(Keeper, SteadyTypingDoesNotPutTheDraftOff)
{
    // A delay counted from the last change would never end while a key
    // comes every 20 ms.
    setDelay(300);
    keeper.noteChange();
    QTimer typing;
    // The keeper is the context object, so the connection ends when the keeper is destroyed.
    QObject::connect(&typing, &QTimer::timeout, &keeper, [&] {
        text += u'x';
        keeper.noteChange();
    });
    typing.start(20);
    const bool written = writtenSoon(1);
    typing.stop();
    EXPECT_TRUE(written) << "typing kept the draft from being written";
}

TEST_F(Keeper, WriteNowWritesAtOnceWhatTheDraftLacksAndOnlyThat)
{
    // An hour's delay, so only writeNow can cause a write in this test.
    setDelay(60 * 60 * 1000);
    keeper.writeNow();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(writes.written().isEmpty()) << "an unchanged text was written";
    text = QStringLiteral("changed");
    keeper.noteChange();
    keeper.writeNow();
    ASSERT_TRUE(writtenSoon(1));
    // The draft already holds the changed text, so this writeNow has nothing to add.
    keeper.writeNow();
    ASSERT_TRUE(settled());
    EXPECT_EQ(writes.written(), QStringList{QStringLiteral("changed")});
}

TEST_F(Keeper, FailedWritesAreReportedAndTriedAgainUntilOneSucceeds)
{
    QSignalSpy failing(&keeper, &DraftScheduler::failingChanged);
    setDelay(50);
    writes.failing = true;
    keeper.noteChange();
    // The first failure is reported once, with true.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failing.count() == 1; }, 10000));
    EXPECT_TRUE(keeper.isFailing());
    EXPECT_EQ(failing.at(0), QVariantList{true});
    // Tried again without another keystroke, still failing: no new report.
    ASSERT_TRUE(writtenSoon(3));
    EXPECT_EQ(failing.count(), 1);
    writes.failing = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return failing.count() == 2; }, 10000));
    EXPECT_FALSE(keeper.isFailing());
    // The write that succeeds holds the fixture's unchanged starting text.
    EXPECT_EQ(unit::readBytes(path), QByteArray("start"));
    const qsizetype tries = writes.written().size();
    ASSERT_TRUE(settled());
    // After a success there is nothing left to try again.
    EXPECT_EQ(writes.written().size(), tries) << "written again after it succeeded";
}

TEST_F(Keeper, DiscardRemovesTheDraftAndCancelsWhatWasDue)
{
    QSignalSpy failing(&keeper, &DraftScheduler::failingChanged);
    setDelay(50);
    writes.failing = true;
    keeper.noteChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.isFailing(); }, 10000));
    writes.failing = false;
    // A draft already on disk, which discard must remove.
    ASSERT_TRUE(journal::writeDraft(path, QStringLiteral("older draft")));
    keeper.noteChange();
    EXPECT_TRUE(keeper.discard());
    EXPECT_FALSE(keeper.isFailing());
    // After discard the keeper keeps nothing; the noteChange below must not start a write.
    EXPECT_FALSE(keeper.isKeeping());
    const qsizetype tries = writes.written().size();
    keeper.noteChange();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(writes.written().size(), tries);
    // Failing was reported as true, and then as false when discard cleared it.
    EXPECT_EQ(failing.count(), 2);
}

TEST_F(Keeper, StopWritesWhatIsDueAndKeepsTheDraft)
{
    setDelay(60 * 60 * 1000);
    text = QStringLiteral("typed before the end");
    keeper.noteChange();
    // stop writes at once the change that was waiting for the hour-long delay.
    keeper.stop();
    ASSERT_TRUE(writer.waitUntilWritten(10000));
    EXPECT_EQ(unit::readBytes(path), QByteArray("typed before the end"));
    text = QStringLiteral("after");
    keeper.noteChange();
    keeper.writeNow();
    ASSERT_TRUE(settled());
    // After stop, later changes and writeNow are ignored.
    EXPECT_EQ(writes.written().size(), 1);
}


TEST_F(Keeper, OutcomesOfAnEarlierEditDoNotCountForTheNextOne)
{
    setDelay(50);
    writes.failing = true;
    keeper.noteChange();
    keeper.writeNow();
    ASSERT_TRUE(writer.waitUntilWritten(10000));
    // Saved and begun again before the failure's report is delivered.
    EXPECT_TRUE(keeper.discard());
    keeper.begin(path);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(keeper.isFailing());
    // The stale failure neither marks the new edit as failing nor starts a retry.
    EXPECT_EQ(writes.written().size(), 1) << "the earlier edit's failure was tried again";
}

TEST_F(Keeper, RecoveredDraftOfAGoneRecordMovesToTheNewRecordsDraft)
{
    const QString recovered = data() + QStringLiteral("old.draft");
    ASSERT_TRUE(journal::writeDraft(recovered, QStringLiteral("recovered")));
    text = QStringLiteral("recovered");
    setDelay(60 * 60 * 1000);

    // While the new draft cannot be written the old one stays.
    writes.failing = true;
    // The keeper starts from a recovered draft at a different path. The old file stays until the
    // new draft has been written.
    keeper.beginFromDraft(path, recovered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.isFailing(); }, 10000));
    EXPECT_EQ(unit::readBytes(recovered), QByteArray("recovered"));

    writes.failing = false;
    keeper.writeNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keeper.isFailing(); }, 10000));
    EXPECT_EQ(unit::readBytes(path), QByteArray("recovered"));
    // Once the new draft exists, the recovered one is removed.
    EXPECT_FALSE(QFile::exists(recovered));
}

TEST_F(Keeper, RecoveredDraftOfItsOwnRecordIsNotWrittenAgain)
{
    ASSERT_TRUE(journal::writeDraft(path, QStringLiteral("recovered")));
    setDelay(50);
    // The recovered draft is the record's own draft; its text is already on disk, so nothing is
    // written.
    keeper.beginFromDraft(path, path);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(writes.written().isEmpty());
    EXPECT_EQ(unit::readBytes(path), QByteArray("recovered"));
}

} // namespace

int main(int argc, char **argv)
{
    // The Qt application object must exist before any test runs, since the tests rely on timers,
    // queued signals and QSignalSpy.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
