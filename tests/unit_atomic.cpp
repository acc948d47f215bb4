// Replacing record files: when the disk fills up the old file must survive
// whole and no temporary file may be left behind (a forked child with a file
// size limit stands in for the full disk); a link in the record's place is
// replaced, never written through; new files are private whatever the umask.
// A file written piece by piece keeps the same promises whichever way its
// writing ends.

#include "apperror.h"
#include "filesystem.h"
#include "recordtext.h"
#include "settingsfile.h"
#include "unit_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <tuple>

namespace {

// One way of writing a record file, so each test can run once per writer through the gtest
// parameters.
struct Writer
{
    std::string name;
    // Makes gtest print a row by its name instead of dumping its bytes and functions.
    friend void PrintTo(const Writer &row, std::ostream *os) { *os << row.name; }
    // The record's name inside the test folder.
    QString fileName;
    // The bytes on disk before the write. The full-disk test expects them back unchanged.
    QByteArray old;
    std::function<void(const QString &path, const QString &content)> write;
    // The report the child gives when the write fails for lack of room. The path is ignored, so
    // the text is the same for every path.
    std::function<QString(const QString &path)> error;
    // The file bytes a successful write of content must leave.
    std::function<QByteArray(const QString &content)> bytes;
};

const Writer kText{
    "Text",
    "x.txt",
    "the old text\r\n",
    [](const QString &path, const QString &content) { store::writeText(path, content); },
    [](const QString &) {
        return QStringLiteral("Could not save the record's text: the file is larger than the system allows");
    },
    [](const QString &content) { return content.toUtf8(); },
};

const Writer kField{
    "Field",
    "x.ini",
    "[Dream]\r\nTitle=old\r\nDate=1.2.2024\r\n",
    [](const QString &path, const QString &content) {
        settingsfile::writeField(path, QStringLiteral("Title"), content);
    },
    [](const QString &) {
        return QStringLiteral("Could not save the record's properties: the file is larger than the system allows");
    },
    [](const QString &content) {
        // writeField changes only the Title line and keeps Date and the CRLF endings. For content
        // "zz" this gives "[Dream]\r\nTitle=zz\r\nDate=1.2.2024\r\n".
        return "[Dream]\r\nTitle=" + content.toUtf8() + "\r\nDate=1.2.2024\r\n";
    },
};

// The child's file size limit. The old files and a 200-character rewrite fit below it: the field
// file is 9+6+200+2+15 = 232 bytes. A 600-character one does not.
constexpr qint64 kLimit = 512;

class AtomicWrite : public ::testing::TestWithParam<std::tuple<Writer, int>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each run starts from the old bytes, so a failed write can be told apart from a rewrite.
        unit::writeBytes(path(), writer().old);
    }

    const Writer &writer() const { return std::get<0>(GetParam()); }
    int size() const { return std::get<1>(GetParam()); }
    QString path() const { return dir.filePath(writer().fileName); }

    QTemporaryDir dir;
};

TEST_P(AtomicWrite, FullDiskKeepsTheOldFile)
{
    // Each 'z' is one UTF-8 byte, so the text file needs exactly size() bytes, and 600 already
    // exceeds the 512-byte limit.
    const QString content(size(), u'z');
    // The child's report is "ok" on success, and otherwise the error the write raised, which must
    // be the writer's message.
    const std::string report =
        unit::runWithFileSizeLimit(kLimit, [&] { writer().write(path(), content); });
    EXPECT_EQ(report, writer().error(path()).toStdString());
    EXPECT_EQ(unit::readBytes(path()), writer().old);
    // Only the record may remain: a temporary file left behind after the failure would show up
    // here.
    EXPECT_EQ(unit::entryNames(dir.path()), QStringList{writer().fileName});
}

// Small contents go through the file's write buffer and fail when it is
// flushed; large ones bypass the buffer and fail in the write itself.
INSTANTIATE_TEST_SUITE_P(Rows, AtomicWrite,
                         ::testing::Combine(::testing::Values(kText, kField),
                                            ::testing::Values(600, 4000, 200000)),
                         [](const ::testing::TestParamInfo<std::tuple<Writer, int>> &info) {
                             // Gives test names such as Text_600 or Field_200000, for 2 writers
                             // times 3 sizes.
                             return std::get<0>(info.param).name + "_"
                                 + std::to_string(std::get<1>(info.param));
                         });

TEST(AtomicWriteTest, ReplacesTheFileWhenThereIsRoom)
{
    // The same child, with room for the new bytes: the limit alone does not
    // make a write fail.
    for (const Writer &writer : {kText, kField}) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(writer.fileName);
        unit::writeBytes(path, writer.old);
        const QString content(200, u'z');
        const std::string report =
            unit::runWithFileSizeLimit(kLimit, [&] { writer.write(path, content); });
        EXPECT_EQ(report, "ok");
        EXPECT_EQ(unit::readBytes(path), writer.bytes(content));
        EXPECT_EQ(unit::entryNames(dir.path()), QStringList{writer.fileName});
    }
}

// ---------------------------------------------------------------------------
// Links in a record's place

struct LinkedPlace
{
    std::string name;
    friend void PrintTo(const LinkedPlace &row, std::ostream *os) { *os << row.name; }
    // False gives a dangling link, with nothing at the target.
    bool targetExists;
    // The permission bits the target gets. They are unused when the target does not exist.
    mode_t targetMode;
};

class WriteOverLink : public ::testing::TestWithParam<std::tuple<Writer, LinkedPlace>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(outside.isValid());
        ASSERT_TRUE(data.isValid());
        if (place().targetExists) {
            unit::writeBytes(target(), writer().old);
            ASSERT_EQ(::chmod(QFile::encodeName(target()).constData(), place().targetMode), 0);
            // Long ago, so that a write through the link shows in the time.
            const utimbuf then{1000000000, 1000000000};
            ASSERT_EQ(::utime(QFile::encodeName(target()).constData(), &then), 0);
        }
        // The link is made last, in the data folder, and points at the target in a separate
        // folder, so any file written next to the target shows up in that folder.
        unit::makeSymlink(target(), path());
    }

    const Writer &writer() const { return std::get<0>(GetParam()); }
    const LinkedPlace &place() const { return std::get<1>(GetParam()); }
    QString path() const { return data.filePath(writer().fileName); }
    QString target() const { return outside.filePath(QStringLiteral("elsewhere")); }

    QTemporaryDir outside;
    QTemporaryDir data;
};

TEST_P(WriteOverLink, ReplacesTheLinkAndNeverTouchesItsTarget)
{
    const QString content = QStringLiteral("new");
    // A 1 MiB limit leaves room for these few bytes, so a failure here can only come from the link
    // handling.
    const std::string report = unit::runWithFileSizeLimit(1 << 20, [&] { writer().write(path(), content); });
    EXPECT_EQ(report, "ok");

    struct stat st {};
    // lstat looks at the entry itself, not through a link, so a regular file here means the link
    // was replaced.
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is still there";
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Reading still goes through the link: a field keeps the other lines.
    const QByteArray expected = place().targetExists || writer().name != "Field"
        ? writer().bytes(content)
        : "[Dream]\r\nTitle=" + content.toUtf8() + "\r\n";
    EXPECT_EQ(unit::readBytes(path()), expected);
    EXPECT_EQ(unit::entryNames(data.path()), QStringList{writer().fileName});

    if (place().targetExists) {
        EXPECT_EQ(unit::readBytes(target()), writer().old);
        ASSERT_EQ(::stat(QFile::encodeName(target()).constData(), &st), 0);
        // An unchanged mtime shows nothing was written through the link, even to the writable 0644
        // target.
        EXPECT_EQ(st.st_mtime, 1000000000);
        EXPECT_EQ(st.st_mode & 07777, place().targetMode);
    }
    // The outside folder holds at most the target: no temporary file was made beside it.
    EXPECT_EQ(unit::entryNames(outside.path()),
              place().targetExists ? QStringList{QStringLiteral("elsewhere")} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Rows, WriteOverLink,
                         ::testing::Combine(::testing::Values(kText, kField),
                                            ::testing::Values(LinkedPlace{"ToAFileElsewhere", true, 0644},
                                                              LinkedPlace{"ToAReadOnlyFile", true, 0444},
                                                              LinkedPlace{"Dangling", false, 0})),
                         [](const ::testing::TestParamInfo<std::tuple<Writer, LinkedPlace>> &info) {
                             return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------
// Private files

class Umask : public ::testing::TestWithParam<mode_t>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // umask is process-wide, so the previous mask is kept and put back in TearDown for later
        // tests.
        old = ::umask(GetParam());
    }
    void TearDown() override { ::umask(old); }

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        // 07777 on failure can never equal an expected mode, so a missing file fails the check.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
    }

    QTemporaryDir dir;
    mode_t old = 0;
};

TEST_P(Umask, NewFilesAndFoldersArePrivateAndRewritesKeepTheirMode)
{
    const QString data = dir.path() + QStringLiteral("/Data/");
    fs::makeFolder(dir.path() + QStringLiteral("/Data"));
    // 0700 is expected even with umask 0000, which would otherwise allow far wider bits.
    EXPECT_EQ(modeOf(data), 0700u);

    const QString ini = data + "46000.5.ini";
    const QString txt = data + "46000.5.txt";
    ASSERT_EQ(fs::createFileExclusively(ini, "[Dream]\r\nTitle=t\r\nDate=d\r\n"), fs::CreateResult::Created);
    store::writeText(txt, QStringLiteral("a private dream"));
    settingsfile::writeField(data + "other.ini", QStringLiteral("Title"), QStringLiteral("t"));
    for (const QString &path : {ini, txt, data + "other.ini"})
        EXPECT_EQ(modeOf(path), 0600u) << path.toStdString();

    // A mode the user gave a file stays through every rewrite.
    for (const mode_t mode : {0640u, 0604u, 0400u | 0200u}) {
        ASSERT_EQ(::chmod(QFile::encodeName(txt).constData(), mode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), mode), 0);
        store::writeText(txt, QStringLiteral("rewritten"));
        settingsfile::writeField(ini, QStringLiteral("Title"), QString::number(mode, 8));
        EXPECT_EQ(modeOf(txt), mode);
        EXPECT_EQ(modeOf(ini), mode);
    }
    // Date=d stays after the rewrites: only the Title line changed.
    EXPECT_EQ(unit::readBytes(ini), QByteArray("[Dream]\r\nTitle=600\r\nDate=d\r\n"));
}

TEST_P(Umask, AnExistingDataFolderKeepsItsMode)
{
    const QString base = dir.path() + u'/';
    unit::makeFolder(base + "Data");
    ASSERT_EQ(::chmod(QFile::encodeName(base + "Data").constData(), 0755), 0);
    fs::makeFolder(base + "Data");
    // makeFolder on an existing folder leaves its 0755 as it is rather than forcing 0700.
    EXPECT_EQ(modeOf(base + "Data"), 0755u);
}

INSTANTIATE_TEST_SUITE_P(Masks, Umask, ::testing::Values(0000, 0022, 0077, 0277),
                         [](const ::testing::TestParamInfo<mode_t> &info) {
                             // The mask in four octal digits, so 022 becomes Umask0022 and 0
                             // becomes Umask0000.
                             return "Umask" + QString::number(info.param, 8).rightJustified(4, u'0').toStdString();
                         });

// ---------------------------------------------------------------------------
// A file written piece by piece

enum class Ending { Commit, Discard, Destroy };

struct PiecesRow
{
    std::string name;
    friend void PrintTo(const PiecesRow &row, std::ostream *os) { *os << row.name; }
    int pieces;
    // Every piece has this many bytes.
    qsizetype pieceBytes;
    // The child's file size limit; 0 for none.
    qint64 limit;
    // How the writer is ended once all pieces were tried.
    Ending ending;
    // Whether journal.out exists with the old bytes before the writer opens.
    bool oldFile;
    // How many writes succeed; the file takes the target's name only when
    // every one did and the writer committed.
    int written;
};

class AtomicPieces : public ::testing::TestWithParam<PiecesRow>
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    // Old content that no piece repeats, since the pieces are single repeated letters.
    const QByteArray old = "the export of last week\r\n";
};

QByteArray piece(int i, qsizetype bytes)
{
    // Piece 0 is all 'a', piece 1 all 'b', and so on, so a missing or reordered piece changes the
    // file.
    return QByteArray(bytes, char('a' + i));
}

TEST_P(AtomicPieces, TheWholeFileOrTheOldOneAndNoTemporaryFile)
{
    const PiecesRow &row = GetParam();
    const QString path = dir.filePath(QStringLiteral("journal.out"));
    if (row.oldFile)
        unit::writeBytes(path, old);
    // Taken before writing, so the checks compare against what existed.
    const QStringList before = unit::entryNames(dir.path());
    // The POSIX file code writes into files without a name where it can.
    const bool nameless = fs::namesAreBytes() && unit::hasNamelessFiles(dir.path());

    // A limit of 0 in the row becomes 1 TiB, which no row reaches.
    const std::string report = unit::runWithFileSizeLimit(row.limit > 0 ? row.limit : qint64(1) << 40, [&] {
        fs::AtomicWriter writer(path);
        if (!writer.isOpen())
            throw AppError(QStringLiteral("not open"));
        int written = 0;
        // For FullMidway, two 70000-byte pieces make 140000 bytes under the 150000 limit. The
        // third would reach 210000 and fails, as does the fourth, so 2 writes succeed.
        for (int i = 0; i < row.pieces; ++i)
            written += writer.write(piece(i, row.pieceBytes)) ? 1 : 0;
        if (written != row.written)
            throw AppError(QStringLiteral("%1 writes succeeded").arg(written));
        // The writing is under way: the file is there without a name where
        // the file system allows it (a kill leaves nothing), else under its
        // temporary name only.
        if (unit::entryNames(dir.path()).size() != before.size() + (nameless ? 0 : 1))
            throw AppError(nameless ? QStringLiteral("a name while writing")
                                    : QStringLiteral("no temporary file while writing"));
        switch (row.ending) {
        case Ending::Commit: {
            const fs::WriteResult result = writer.commit();
            // A commit after any failed write must report WriteFailed, not Ok.
            const fs::WriteResult expected =
                row.written == row.pieces ? fs::WriteResult::Ok : fs::WriteResult::WriteFailed;
            if (result != expected)
                throw AppError(QStringLiteral("commit answered %1").arg(int(result)));
            // Nothing more goes into a committed or failed file.
            if (writer.write("more") || writer.commit() != fs::WriteResult::CannotCreate)
                throw AppError(QStringLiteral("written after the commit"));
            break;
        }
        case Ending::Discard:
            writer.discard();
            // A discarded writer cannot be committed later.
            if (writer.commit() != fs::WriteResult::CannotCreate)
                throw AppError(QStringLiteral("committed after a discard"));
            break;
        case Ending::Destroy:
            break;
        }
    });
    EXPECT_EQ(report, "ok");

    // Only a commit after every write succeeded may put the new content at the path.
    const bool replaced = row.ending == Ending::Commit && row.written == row.pieces;
    if (replaced) {
        QByteArray whole;
        for (int i = 0; i < row.pieces; ++i)
            whole += piece(i, row.pieceBytes);
        EXPECT_TRUE(unit::readBytes(path) == whole);
        QStringList names = before;
        // With no old file the folder was empty before, so only the new record may be there.
        if (!row.oldFile)
            names = QStringList{QStringLiteral("journal.out")};
        EXPECT_EQ(unit::entryNames(dir.path()), names);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        if (!row.oldFile) {
            // A newly created file is private. With an old file the mode is not checked here.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    } else {
        // In every other ending the folder looks exactly as before, with no temporary file left
        // behind.
        EXPECT_EQ(unit::entryNames(dir.path()), before);
        if (row.oldFile) {
            EXPECT_EQ(unit::readBytes(path), old);
        }
    }
}

// Pieces past 8 MB go to the disk while the writing goes on. Those that meet
// the full disk are larger than a file's write buffer, so that the failing
// write itself answers false.
INSTANTIATE_TEST_SUITE_P(
    Rows, AtomicPieces,
    ::testing::Values(PiecesRow{"CommitNew", 3, 100, 0, Ending::Commit, false, 3},
                      PiecesRow{"CommitOverOld", 5, 70000, 0, Ending::Commit, true, 5},
                      PiecesRow{"CommitLarge", 3, 4 << 20, 0, Ending::Commit, true, 3},
                      PiecesRow{"DiscardMidway", 3, 70000, 0, Ending::Discard, true, 3},
                      PiecesRow{"DestroyMidway", 3, 70000, 0, Ending::Destroy, false, 3},
                      PiecesRow{"FullAtFirst", 3, 70000, 512, Ending::Commit, true, 0},
                      PiecesRow{"FullMidway", 4, 70000, 150000, Ending::Commit, false, 2},
                      PiecesRow{"FullAfterSending", 3, 4 << 20, 10 << 20, Ending::Commit, true, 2},
                      PiecesRow{"FullThenDestroyed", 4, 70000, 150000, Ending::Destroy, true, 2}),
    unit::rowName<PiecesRow>);

TEST(AtomicPiecesTest, NoFolderNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The parent folder does not exist, so the writer cannot open.
    fs::AtomicWriter writer(dir.filePath(QStringLiteral("gone/journal.out")));
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(writer.write("bytes"));
    EXPECT_EQ(writer.commit(), fs::WriteResult::CannotCreate);
    // The missing folder is not created either: the test folder stays empty.
    EXPECT_EQ(unit::entryNames(dir.path()), QStringList{});
}

} // namespace
