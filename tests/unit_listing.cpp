// The data folder: which entries list as records, and the record text files.

#include "apperror.h"
#include "listing.h"
#include "recordtext.h"
#include "unit_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using unit::rowName;
using DataFolderTest = unit::JournalFolderTest;

// ---------------------------------------------------------------------------
// Listing

struct Listed
{
    // Path of the settings entry with the data folder's prefix removed, so rows can name entries
    // without the temporary folder's path, for example "x.ini".
    QString iniName;
    // Title, awareness and date as listRecords reported them; "?" (q below) marks a value it could
    // not read, whether the key is absent or the entry could not be read at all.
    QString title;
    QString awareness;
    QString date;
    // Text path relative to the data folder, made from the settings name with its last four
    // characters replaced by ".txt"; it is reported even when no such file exists.
    QString textName;

    // The defaulted comparison checks all five fields, so EXPECT_EQ on the vectors fails on any
    // field of any entry and on a different count or order.
    friend bool operator==(const Listed &, const Listed &) = default;
    // Lets gtest print a mismatching entry as its five fields in braces instead of raw object
    // bytes.
    friend void PrintTo(const Listed &l, std::ostream *os)
    {
        *os << '{' << l.iniName.toStdString() << " | " << l.title.toStdString() << " | "
            << l.awareness.toStdString() << " | " << l.date.toStdString() << " | "
            << l.textName.toStdString() << '}';
    }
};

// One folder layout: how to fill the data folder and the sorted entries the listing must give for
// it.
struct ListRow
{
    std::string name;
    // Only the name is printed, so failure messages do not dump the lambda or the expected vector.
    friend void PrintTo(const ListRow &row, std::ostream *os) { *os << row.name; }
    // Receives the data folder path, which ends in a separator since the rows append bare names to
    // it, and creates the entries.
    std::function<void(const QString &data)> fill;
    std::vector<Listed> expected; // sorted by iniName: the folder's order is not defined
};

// Joins the data-folder fixture with the row parameter; every row gets its own empty data folder.
class DataFolderList : public DataFolderTest, public ::testing::WithParamInterface<ListRow>
{
};

// Fills the folder, lists it, reduces each record to relative names and plain strings, sorts them
// and compares with the row.
TEST_P(DataFolderList, ListsSettingsFiles)
{
    // The folder is filled before listing; data() gives the same path to fill and to listRecords.
    GetParam().fill(data());
    std::vector<Listed> listed;
    // Each listed record carries its two file paths and the three values read from the settings
    // file.
    for (const store::ListedRecord &r : store::listRecords(data())) {
        const QString ini = r.files.settingsPath().toString();
        const QString text = r.files.textPath().toString();
        // ASSERT stops the row here, because cutting off the prefix below would otherwise produce
        // a meaningless name for a path outside the folder.
        ASSERT_TRUE(ini.startsWith(data())) << ini.toStdString();
        ASSERT_TRUE(text.startsWith(data())) << text.toStdString();
        // mid() drops the folder prefix: with data() "/t/Data/" and "/t/Data/x.ini", the stored
        // name is "x.ini".
        listed.push_back({ini.mid(data().size()), r.title, r.awareness, r.date,
                          text.mid(data().size())});
    }
    // QString orders by UTF-16 code units, so ".hidden.ini" comes before ".ini" ('h' < 'i') and
    // "46003,5123.ini" before "46003.25.ini" (',' < '.'); the expected rows are written in that
    // order.
    std::sort(listed.begin(), listed.end(),
              [](const Listed &a, const Listed &b) { return a.iniName < b.iniName; });
    EXPECT_EQ(listed, GetParam().expected);
}

// A complete settings file with CRLF breaks: a Dream section with Title, Date and Perception,
// whose value the listing reports as awareness.
const QByteArray kFull("[Dream]\r\nTitle=Сон\r\nDate=1.2.2024\r\nPerception=2 ясно\r\n");

// Short name for unit::writeBytes, so the row lambdas stay on one line.
void put(const QString &path, const QByteArray &bytes)
{
    unit::writeBytes(path, bytes);
}

// The value listRecords reports for any field it could not read.
const QString q = QStringLiteral("?");

INSTANTIATE_TEST_SUITE_P(
    Rows, DataFolderList,
    ::testing::Values(
        ListRow{"EmptyFolder", [](const QString &) {}, {}},
        ListRow{"SettingsAndTextFormOneRecord",
                [](const QString &d) {
                    // A settings file and its text file together make one record, not two entries.
                    put(d + "x.ini", kFull);
                    put(d + "x.txt", "text");
                },
                {{"x.ini", "Сон", "2 ясно", "1.2.2024", "x.txt"}}},
        ListRow{"SettingsWithoutTextIsListed", [](const QString &d) { put(d + "x.ini", kFull); },
                {{"x.ini", "Сон", "2 ясно", "1.2.2024", "x.txt"}}},
        ListRow{"UpperCaseExtensionIgnored", [](const QString &d) { put(d + "x.INI", kFull); }, {}},
        ListRow{"OtherExtensionsIgnored",
                [](const QString &d) {
                    // A text file without a settings file beside it is not a record.
                    put(d + "y.txt", "alone");
                    // Only a name that ends exactly in lowercase ".ini" counts: a longer
                    // extension, no dot, or "Ini" in mixed case are all passed over.
                    put(d + "x.ini.bak", kFull);
                    put(d + "xini", kFull);
                    put(d + "x.Ini", kFull);
                },
                {}},
        ListRow{"FolderNamedIniListsQuestionMarks",
                [](const QString &d) {
                    // A folder whose name ends in ".ini" is still listed, with "?" for every
                    // value.
                    unit::makeFolder(d + "z.ini");
                    // The file inside that folder is not listed, so the listing does not descend
                    // into subfolders.
                    put(d + "z.ini/x.ini", kFull);
                },
                {{"z.ini", q, q, q, "z.txt"}}},
        ListRow{"FifoListsQuestionMarksWithoutBlocking",
                [](const QString &d) { unit::makeFifo(d + "f.ini"); }, {{"f.ini", q, q, q, "f.txt"}}},
        ListRow{"DanglingLinkListsQuestionMarks",
                [](const QString &d) { unit::makeSymlink(d + "gone", d + "l.ini"); },
                {{"l.ini", q, q, q, "l.txt"}}},
        ListRow{"LinkToSettingsFileIsRead",
                [](const QString &d) {
                    // The target's own name does not end in ".ini", so it is not listed by itself.
                    put(d + "real.dat", kFull);
                    // The link is followed for reading its values, while the names reported come
                    // from the link, not its target.
                    unit::makeSymlink(d + "real.dat", d + "l.ini");
                },
                {{"l.ini", "Сон", "2 ясно", "1.2.2024", "l.txt"}}},
        ListRow{"CommaAndPointStamps",
                [](const QString &d) {
                    // A comma or point before ".ini" stays part of the name; only the final four
                    // characters are replaced to form the text name.
                    put(d + "46003,5123.ini", kFull);
                    put(d + "46003.25.ini", kFull);
                    put(d + "46004.ini", kFull);
                },
                {{"46003,5123.ini", "Сон", "2 ясно", "1.2.2024", "46003,5123.txt"},
                 {"46003.25.ini", "Сон", "2 ясно", "1.2.2024", "46003.25.txt"},
                 {"46004.ini", "Сон", "2 ясно", "1.2.2024", "46004.txt"}}},
        ListRow{"OddNamesDropExactlyFourCharacters",
                [](const QString &d) {
                    // "a.b.ini" gives "a.b.txt": the name is not cut at its first dot.
                    put(d + "a.b.ini", kFull);
                    // A bare ".ini" gives ".txt", the empty stem kept as it is.
                    put(d + ".ini", kFull);
                    put(d + ".hidden.ini", kFull);
                },
                {{".hidden.ini", "Сон", "2 ясно", "1.2.2024", ".hidden.txt"},
                 {".ini", "Сон", "2 ясно", "1.2.2024", ".txt"},
                 {"a.b.ini", "Сон", "2 ясно", "1.2.2024", "a.b.txt"}}},
        ListRow{"MissingKeysListQuestionMarks",
                [](const QString &d) {
                    // Only the missing Perception key shows "?"; Title and Date are read normally.
                    put(d + "p.ini", "[Dream]\r\nTitle=t\r\nDate=d\r\n");
                    // An empty file has no section, so every value is "?".
                    put(d + "e.ini", "");
                    // Title in a section other than Dream does not count, so this entry is also
                    // all "?".
                    put(d + "o.ini", "[Other]\r\nTitle=t\r\n");
                },
                {{"e.ini", q, q, q, "e.txt"},
                 {"o.ini", q, q, q, "o.txt"},
                 {"p.ini", "t", q, "d", "p.txt"}}},
        ListRow{"KeysInAnyOrderAndCase",
                [](const QString &d) {
                    // Section and key names match without case, spaces around '=' are dropped, and
                    // one pair of quotes, single or double, is stripped from each value.
                    put(d + "k.ini", "[dream]\r\nPERCEPTION = 'p'\r\ndate=\"d\"\r\ntitle=t\r\n");
                },
                {{"k.ini", "t", "p", "d", "k.txt"}}},
        ListRow{"EncodingsOfSettingsFiles",
                [](const QString &d) {
                    // Bytes that are not valid UTF-8 and carry no byte order mark are read as
                    // Windows-1251; the row expects the same letters as the UTF-8 files.
                    put(d + "cp.ini", "[Dream]\r\nTitle=\xD1\xEE\xED\r\nPerception=\xDF\xF1\xED\xEE\r\n"
                                      "Date=1.2.2024\r\n");
                    // The UTF-8 byte order mark is skipped, so the section header right after it
                    // is still found.
                    put(d + "bom.ini", "\xEF\xBB\xBF[Dream]\r\nTitle=Сон\r\nPerception=Ясно\r\n"
                                       "Date=1.2.2024\r\n");
                    // The whole file is encoded as UTF-16 little endian and must give the same
                    // values as the UTF-8 files.
                    put(d + "u16.ini",
                        unit::utf16le("[Dream]\r\nTitle=Сон\r\nPerception=Ясно\r\nDate=1.2.2024\r\n"));
                },
                {{"bom.ini", "Сон", "Ясно", "1.2.2024", "bom.txt"},
                 {"cp.ini", "Сон", "Ясно", "1.2.2024", "cp.txt"},
                 {"u16.ini", "Сон", "Ясно", "1.2.2024", "u16.txt"}}},
        // One read buffer serves every entry: a long file, an unreadable
        // entry and a short file in one folder must not bleed into each other.
        ListRow{"EntriesDoNotShareValues",
                [](const QString &d) {
                    // A 9000-byte title reads back as its first 1023 characters, and Date on the
                    // next line is still found, so the long line does not swallow the rest of the
                    // file.
                    put(d + "a.ini", "[Dream]\r\nTitle=" + QByteArray(9000, 'L') + "\r\nDate=long\r\n");
                    // An unreadable folder entry right after the long file must give "?"
                    // everywhere, not values left over from a.ini.
                    unit::makeFolder(d + "b.ini");
                    // A shorter file after a long one: Title must be just "short", with no
                    // leftover 'L's, and Date must not be "long".
                    put(d + "c.ini", "[Dream]\r\nTitle=short\r\n");
                    // Opening the FIFO must not block the listing; it gives "?" like the folder.
                    unit::makeFifo(d + "d.ini");
                    // Title must be "?" here, not the "short" read from c.ini.
                    put(d + "e.ini", "[Dream]\r\nDate=e\r\n");
                },
                {{"a.ini", QString(1023, u'L'), q, "long", "a.txt"},
                 {"b.ini", q, q, q, "b.txt"},
                 {"c.ini", "short", q, q, "c.txt"},
                 {"d.ini", q, q, q, "d.txt"},
                 {"e.ini", q, q, "e", "e.txt"}}}),
    rowName<ListRow>);

// What else has to know the folder at start-up (stray texts, conflict
// copies, an old version's drafts) takes its names from the listing's pass:
// everything but the records' own two files.
TEST_F(DataFolderTest, OtherNamesAreThoseBesideTheRecords)
{
    // A complete record: x.ini with its x.txt.
    put(data() + "x.ini", kFull);
    put(data() + "x.txt", "text");
    // Differs from x.txt only in case, so it is not the record's text and is reported among the
    // other names.
    put(data() + "x.TXT", "another");
    // A record without a text file; its absent z.txt is not reported anywhere.
    put(data() + "z.ini", kFull);
    put(data() + "y.txt", "alone");
    // Any file that is neither ".ini" nor a record's own ".txt" lands in the other names, hidden
    // dot-files included.
    put(data() + "x.draft", "draft");
    put(data() + ".morvanta-abcd1234-x.txt.tmp", "half");
    // Folders are reported among the other names too.
    unit::makeFolder(data() + "folder");
    // Starts with one entry; the expected list lacks "stale", so listRecords replaces what the
    // vector held rather than appending to it.
    std::vector<QByteArray> others{"stale"};
    // The third argument collects the names of the other entries as raw bytes, without the folder
    // path.
    const std::vector<store::ListedRecord> records = store::listRecords(data(), nullptr, &others);
    // Only x.ini and z.ini are records.
    EXPECT_EQ(records.size(), 2u);
    // QByteArray compares byte by byte: '.' < 'f' < 'x' < 'y', and "x.TXT" before "x.draft"
    // because 'T' (0x54) < 'd' (0x64).
    std::sort(others.begin(), others.end());
    EXPECT_EQ(others, (std::vector<QByteArray>{".morvanta-abcd1234-x.txt.tmp", "folder", "x.TXT", "x.draft",
                                               "y.txt"}));
}

// A missing data folder, or a file in its place, gives an empty listing rather than an error.
TEST_F(DataFolderTest, NoDataFolderListsNothing)
{
    // A separate temporary folder, so that "Data" inside it does not exist yet.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    EXPECT_TRUE(store::listRecords(other.path() + "/Data/").empty());

    // A file where the data folder should be.
    unit::writeBytes(other.path() + "/Data", kFull);
    EXPECT_TRUE(store::listRecords(other.path() + "/Data/").empty());
}

// ---------------------------------------------------------------------------
// Record texts

struct TextBytesRow
{
    std::string name;
    friend void PrintTo(const TextBytesRow &row, std::ostream *os) { *os << row.name; }
    // The raw contents of a record text file.
    QByteArray bytes;
    // What textFromBytes must return for those bytes.
    QString text;
};

// Needs no folder: textFromBytes works on bytes in memory.
class TextFromBytes : public ::testing::TestWithParam<TextBytesRow>
{
};

TEST_P(TextFromBytes, Converts)
{
    EXPECT_EQ(store::textFromBytes(GetParam().bytes), GetParam().text);
}

// Each break form (CRLF, lone CR, lone LF) becomes one LF, so "a\r\r\nb" is a lone CR then a CRLF
// (two breaks) and "a\n\rb" is LF then CR (two breaks, not one pair); a NUL becomes U+2400 and
// decoding goes on after it.
INSTANTIATE_TEST_SUITE_P(
    Rows, TextFromBytes,
    ::testing::Values(TextBytesRow{"Empty", "", ""}, TextBytesRow{"CrLf", "a\r\nb", "a\nb"},
                      TextBytesRow{"LoneCr", "a\rb", "a\nb"}, TextBytesRow{"LoneLf", "a\nb", "a\nb"},
                      TextBytesRow{"CrThenCrLf", "a\r\r\nb", "a\n\nb"},
                      TextBytesRow{"LfThenCrIsTwoBreaks", "a\n\rb", "a\n\nb"},
                      TextBytesRow{"MixedBreaks", "1\r\n2\r3\n4\r\n", "1\n2\n3\n4\n"},
                      TextBytesRow{"BreakAtTheEndKept", "a\r\n", "a\n"},
                      // A NUL shows as its mark, and what follows it too.
                      TextBytesRow{"NulIsMarked", QByteArray("ab\r\n") + '\0' + "cd", "ab\n\u2400cd"},
                      TextBytesRow{"LeadingNul", QByteArray(1, '\0') + "cd", "\u2400cd"},
                      TextBytesRow{"NulInWindows1251", QByteArray("\xD1\xEE\xED") + '\0' + "\xF1", "Сон\u2400с"},
                      TextBytesRow{"Windows1251", "\xD1\xEE\xED\r\n\xB8\xEB\xEA\xE0", "Сон\nёлка"},
                      TextBytesRow{"Utf8", "Сон\r\nёлка", "Сон\nёлка"},
                      TextBytesRow{"Utf8ByteOrderMarkDropped", "\xEF\xBB\xBFСон", "Сон"},
                      // A cut sequence makes the file Windows-1251 as a whole.
                      TextBytesRow{"BrokenUtf8IsWindows1251", "\xD0\xA1\xD0", "РЎР"}),
    rowName<TextBytesRow>);

// A text as held in memory and the exact bytes it must leave in the file.
struct TextWriteRow
{
    std::string name;
    friend void PrintTo(const TextWriteRow &row, std::ostream *os) { *os << row.name; }
    QString text;
    QByteArray bytes;
};

// Uses the data folder so the test can also check which entries the write leaves behind.
class TextFile : public DataFolderTest, public ::testing::WithParamInterface<TextWriteRow>
{
};

TEST_P(TextFile, WritesCrLfAndNothingAppended)
{
    const TextWriteRow &row = GetParam();
    // In-memory conversion: each LF and each lone CR becomes CRLF, an existing CRLF stays a single
    // CRLF, and nothing is added at the end.
    EXPECT_EQ(store::bytesFromText(row.text), row.bytes);

    const QString path = data() + "x.txt";
    // Older, longer content must be replaced completely; the exact byte check below would catch a
    // leftover tail.
    unit::writeBytes(path, "an older and longer text");
    // writeText takes a path and a QString and converts with the same rules as bytesFromText.
    store::writeText(path, row.text);
    EXPECT_EQ(unit::readBytes(path), row.bytes);
    const store::TextRead back = store::readText(path);
    // Any text this writer produced must read back with status Ok.
    EXPECT_EQ(back.status, store::TextStatus::Ok);
    QString expected = row.text;
    // CRLF is collapsed first; replacing lone CRs first would turn each CRLF into two LFs
    // ("a\r\nb" into "a\n\nb").
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    EXPECT_EQ(back.text, expected);
    // Only x.txt remains in the folder, so no temporary or backup entry survives the write.
    EXPECT_EQ(unit::entryNames(data()), QStringList{"x.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TextFile,
    ::testing::Values(TextWriteRow{"Empty", "", ""}, TextWriteRow{"OneLine", "dream", "dream"},
                      TextWriteRow{"Lf", "a\nb", "a\r\nb"}, TextWriteRow{"CrLf", "a\r\nb", "a\r\nb"},
                      TextWriteRow{"LoneCr", "a\rb", "a\r\nb"},
                      TextWriteRow{"BreakAtTheEnd", "a\n", "a\r\n"},
                      TextWriteRow{"OnlyBreaks", "\n\n", "\r\n\r\n"},
                      TextWriteRow{"Cyrillic", "Сон\nёлка", "Сон\r\nёлка"}),
    rowName<TextWriteRow>);

struct TextStatusRow
{
    std::string name;
    friend void PrintTo(const TextStatusRow &row, std::ostream *os) { *os << row.name; }
    // Creates whatever should stand at the text path, or nothing for a missing file.
    std::function<void(const QString &path)> make;
    // The status readText must report for that entry.
    store::TextStatus status;
};

class ReadTextStatus : public DataFolderTest, public ::testing::WithParamInterface<TextStatusRow>
{
};

// Each failure is a status in the result, not an exception.
TEST_P(ReadTextStatus, ReportsWhyThereIsNoText)
{
    const QString path = data() + "x.txt";
    GetParam().make(path);
    const store::TextRead read = store::readText(path);
    EXPECT_EQ(read.status, GetParam().status);
    // Any status other than Ok comes with an empty text.
    EXPECT_TRUE(read.text.isEmpty());
}

// A missing file and a dangling link are Missing; a folder, a FIFO and a file one byte over
// kMaxTextBytes are Unreadable. The FIFO must not block, and the sparse file shows the size is
// checked without reading its contents.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadTextStatus,
    ::testing::Values(
        TextStatusRow{"Missing", [](const QString &) {}, store::TextStatus::Missing},
        TextStatusRow{"DanglingLink",
                      [](const QString &p) { unit::makeSymlink(p + ".gone", p); },
                      store::TextStatus::Missing},
        TextStatusRow{"Folder", [](const QString &p) { unit::makeFolder(p); },
                      store::TextStatus::Unreadable},
        TextStatusRow{"FifoDoesNotBlock", [](const QString &p) { unit::makeFifo(p); },
                      store::TextStatus::Unreadable},
        TextStatusRow{"Oversized",
                      [](const QString &p) { unit::makeSparseFile(p, store::kMaxTextBytes + 1); },
                      store::TextStatus::Unreadable}),
    rowName<TextStatusRow>);

// A failed text write throws AppError naming the cause in the message and the full path in the
// details.
TEST_F(DataFolderTest, TextThatCannotBeCreatedNamesThePath)
{
    const QString folderPath = data() + "x.txt";
    unit::makeFolder(folderPath);
    const QString inMissing = data() + "missing/x.txt";
    // Two causes: a folder at the file's path, and a parent folder that does not exist.
    for (const QString &path : {folderPath, inMissing}) {
        try {
            store::writeText(path, QStringLiteral("text"));
            // ADD_FAILURE rather than FAIL, so the loop still tries the second path.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), path == folderPath ? QStringLiteral("Could not save the record's text: a folder "
                                                                       "stands where the file should be")
                                                      : QStringLiteral("Could not save the record's text: the folder "
                                                                       "does not exist"));
            // The details hold exactly the path that was passed in.
            EXPECT_EQ(e.details(), path);
        }
    }
    // Neither attempt created anything in the data folder, not even the missing folder.
    EXPECT_EQ(unit::entryNames(data()), QStringList{"x.txt"});
    // Nothing was written inside the folder that blocks the file.
    EXPECT_TRUE(unit::entryNames(folderPath).isEmpty());
}

TEST_F(DataFolderTest, TextTooLargeToReadBackIsNotSaved)
{
    const QString path = data() + "x.txt";
    // Old content that must survive the rejected write.
    unit::writeBytes(path, "the old text");
    // Line breaks grow by a byte each on disk: a text that fits in memory
    // may not fit in the file.
    const QString justFits = QString(store::kMaxTextBytes / 2, u'\n');
    // One more letter makes the text too large on disk: with a limit of 10 bytes, five breaks take
    // exactly 10 and the letter makes 11.
    const QString tooLarge = justFits + u'x';
    try {
        store::writeText(path, tooLarge);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        // The check happens before writing, and the error uses the shared too-large message.
        EXPECT_EQ(e.message(), store::textTooLargeMessage());
    }
    // The rejected write left the old file's bytes untouched.
    EXPECT_EQ(unit::readBytes(path), QByteArray("the old text"));

    // The largest size that fits is accepted.
    store::writeText(path, justFits);
    const store::TextRead back = store::readText(path);
    EXPECT_EQ(back.status, store::TextStatus::Ok);
    // Read back with the same length: each CRLF on disk collapses to the single LF it was written
    // from.
    EXPECT_EQ(back.text.size(), justFits.size());
    EXPECT_EQ(unit::entryNames(data()), QStringList{"x.txt"});
}

} // namespace
