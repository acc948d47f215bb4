// The journal folder: which entries list as records, the record text files,
// new record names and deleting.

#include "apperror.h"
#include "journalstore.h"
#include "stamp.h"
#include "unit_support.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

#include <algorithm>
#include <tuple>

namespace {

// Names each parameterised case after its row's name field, so failures read as
// Rows/JournalList.EmptyFolder and the like; gtest needs those names to be unique within a suite
// and made only of letters, digits and underscores.
template<typename Row>
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

// A program folder with its data folder.
class JournalTest : public ::testing::Test
{
protected:
    // A fatal assertion here stops the test before it touches a folder that could not be made; the
    // Data folder is made up front so that every test in the fixture starts with an empty data
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        unit::makeFolder(data());
    }

    // base() is the program folder with a trailing slash, the form the journal functions take;
    // data() ends in a slash too, so that mid(data().size()) leaves a bare file name such as
    // "x.ini".
    QString base() const { return dir.path() + u'/'; }
    QString data() const { return dir.path() + QStringLiteral("/Data/"); }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed, so rows
    // never see each other's files.
    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------
// Listing

struct Listed
{
    // One listed record flattened to strings, with the two file names relative to the data folder,
    // so that expected rows need not know the temporary path.
    QString iniName;
    QString title;
    QString perception;
    QString date;
    QString textName;

    // The defaulted equality compares all five fields; PrintTo lets gtest show a mismatching
    // record as its fields rather than as raw bytes.
    friend bool operator==(const Listed &, const Listed &) = default;
    friend void PrintTo(const Listed &l, std::ostream *os)
    {
        *os << '{' << l.iniName.toStdString() << " | " << l.title.toStdString() << " | "
            << l.perception.toStdString() << " | " << l.date.toStdString() << " | "
            << l.textName.toStdString() << '}';
    }
};

// fill builds the folder's contents; expected is what listing them should give.
struct ListRow
{
    std::string name;
    friend void PrintTo(const ListRow &row, std::ostream *os) { *os << row.name; }
    std::function<void(const QString &data)> fill;
    std::vector<Listed> expected; // sorted by iniName: the folder's order is not defined
};

class JournalList : public JournalTest, public ::testing::WithParamInterface<ListRow>
{
};

// Fills the folder, lists it, checks that both paths of each record lie inside the data folder,
// then strips that prefix and sorts before comparing with the row.
TEST_P(JournalList, ListsSettingsFiles)
{
    GetParam().fill(data());
    std::vector<Listed> listed;
    for (const journal::ListedRecord &r : journal::listRecords(base())) {
        const QString ini = r.record.IniPath();
        const QString text = r.record.TextPath();
        // A fatal assertion inside the loop ends the test at the first path outside the data
        // folder, before mid() would cut a meaningless prefix off it.
        ASSERT_TRUE(ini.startsWith(data())) << ini.toStdString();
        ASSERT_TRUE(text.startsWith(data())) << text.toStdString();
        listed.push_back({ini.mid(data().size()), r.title, r.perception, r.date,
                          text.mid(data().size())});
    }
    // QString's operator< compares UTF-16 code units, which fixes the order the rows expect:
    // ".hidden.ini" comes before ".ini" because 'h' < 'i', and "46003,5123.ini" before
    // "46003.25.ini" because ',' (0x2C) < '.' (0x2E).
    std::sort(listed.begin(), listed.end(),
              [](const Listed &a, const Listed &b) { return a.iniName < b.iniName; });
    EXPECT_EQ(listed, GetParam().expected);
}

// A complete settings file with CRLF breaks and UTF-8 Cyrillic values under the [Dream] section,
// carrying all three keys the listing reads.
const QByteArray kFull("[Dream]\r\nTitle=Сон\r\nDate=1.2.2024\r\nPerception=2 ясно\r\n");

void put(const QString &path, const QByteArray &bytes)
{
    unit::writeBytes(path, bytes);
}

// Prepends the FF FE byte order mark, then writes each UTF-16 code unit low byte first; for
// example 'С' (U+0421) becomes the bytes 0x21 0x04.
QByteArray utf16le(const QString &text)
{
    QByteArray out("\xFF\xFE");
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// The value the listing shows for a key it could not read, whether the key, the section or the
// whole file is missing or unreadable.
const QString q = QStringLiteral("?");

INSTANTIATE_TEST_SUITE_P(
    Rows, JournalList,
    ::testing::Values(
        ListRow{"EmptyFolder", [](const QString &) {}, {}},
        ListRow{"SettingsAndTextFormOneRecord",
                [](const QString &d) {
                    // A settings file and its text file with the same base name make a single
                    // record, not two.
                    put(d + "x.ini", kFull);
                    put(d + "x.txt", "text");
                },
                {{"x.ini", "Сон", "2 ясно", "1.2.2024", "x.txt"}}},
        ListRow{"SettingsWithoutTextIsListed", [](const QString &d) { put(d + "x.ini", kFull); },
                {{"x.ini", "Сон", "2 ясно", "1.2.2024", "x.txt"}}},
        ListRow{"UpperCaseExtensionIgnored", [](const QString &d) { put(d + "x.INI", kFull); }, {}},
        ListRow{"OtherExtensionsIgnored",
                [](const QString &d) {
                    // Only names ending in lower-case ".ini" are listed: a lone text file,
                    // ".ini.bak", a name without the dot and a mixed-case "Ini" all stay out.
                    put(d + "y.txt", "alone");
                    put(d + "x.ini.bak", kFull);
                    put(d + "xini", kFull);
                    put(d + "x.Ini", kFull);
                },
                {}},
        ListRow{"FolderNamedIniListsQuestionMarks",
                [](const QString &d) {
                    // The entry named z.ini is a folder: it is still listed, with question marks,
                    // and the x.ini inside it is not, since the listing does not descend into
                    // folders.
                    unit::makeFolder(d + "z.ini");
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
                    // The link is followed for its content, while both names in the record come
                    // from the link itself: l.ini and l.txt, never real.dat.
                    put(d + "real.dat", kFull);
                    unit::makeSymlink(d + "real.dat", d + "l.ini");
                },
                {{"l.ini", "Сон", "2 ясно", "1.2.2024", "l.txt"}}},
        ListRow{"CommaAndPointStamps",
                [](const QString &d) {
                    // Stamps written with a comma and with a point are listed alike; the text name
                    // swaps ".ini" for ".txt" whatever comes before it.
                    put(d + "46003,5123.ini", kFull);
                    put(d + "46003.25.ini", kFull);
                    put(d + "46004.ini", kFull);
                },
                {{"46003,5123.ini", "Сон", "2 ясно", "1.2.2024", "46003,5123.txt"},
                 {"46003.25.ini", "Сон", "2 ясно", "1.2.2024", "46003.25.txt"},
                 {"46004.ini", "Сон", "2 ясно", "1.2.2024", "46004.txt"}}},
        ListRow{"OddNamesDropExactlyFourCharacters",
                [](const QString &d) {
                    // The text name drops exactly the last four characters and adds ".txt":
                    // "a.b.ini" gives "a.b.txt" and the bare ".ini" gives ".txt".
                    put(d + "a.b.ini", kFull);
                    put(d + ".ini", kFull);
                    put(d + ".hidden.ini", kFull);
                },
                {{".hidden.ini", "Сон", "2 ясно", "1.2.2024", ".hidden.txt"},
                 {".ini", "Сон", "2 ясно", "1.2.2024", ".txt"},
                 {"a.b.ini", "Сон", "2 ясно", "1.2.2024", "a.b.txt"}}},
        ListRow{"MissingKeysListQuestionMarks",
                [](const QString &d) {
                    // p.ini lacks only Perception, so that field alone is a question mark; e.ini
                    // is empty, and o.ini keeps its keys under another section, so none of them
                    // count.
                    put(d + "p.ini", "[Dream]\r\nTitle=t\r\nDate=d\r\n");
                    put(d + "e.ini", "");
                    put(d + "o.ini", "[Other]\r\nTitle=t\r\n");
                },
                {{"e.ini", q, q, q, "e.txt"},
                 {"o.ini", q, q, q, "o.txt"},
                 {"p.ini", "t", q, "d", "p.txt"}}},
        ListRow{"KeysInAnyOrderAndCase",
                [](const QString &d) {
                    // Section and key names match in any case and any order, spaces around '=' are
                    // dropped, and one pair of single or double quotes around a value is removed:
                    // "'p'" lists as "p".
                    put(d + "k.ini", "[dream]\r\nPERCEPTION = 'p'\r\ndate=\"d\"\r\ntitle=t\r\n");
                },
                {{"k.ini", "t", "p", "d", "k.txt"}}},
        ListRow{"EncodingsOfSettingsFiles",
                [](const QString &d) {
                    // These bytes carry no byte order mark and are not UTF-8; the row expects them
                    // to read as the same words as the other two files, that is, as Windows-1251.
                    put(d + "cp.ini", "[Dream]\r\nTitle=\xD1\xEE\xED\r\nPerception=\xDF\xF1\xED\xEE\r\n"
                                      "Date=1.2.2024\r\n");
                    // UTF-8 with its three-byte byte order mark, which must not end up in the
                    // section name.
                    put(d + "bom.ini", "\xEF\xBB\xBF[Dream]\r\nTitle=Сон\r\nPerception=Ясно\r\n"
                                       "Date=1.2.2024\r\n");
                    // The same settings as UTF-16 little-endian with its byte order mark.
                    put(d + "u16.ini",
                        utf16le("[Dream]\r\nTitle=Сон\r\nPerception=Ясно\r\nDate=1.2.2024\r\n"));
                },
                {{"bom.ini", "Сон", "Ясно", "1.2.2024", "bom.txt"},
                 {"cp.ini", "Сон", "Ясно", "1.2.2024", "cp.txt"},
                 {"u16.ini", "Сон", "Ясно", "1.2.2024", "u16.txt"}}},
        // One read buffer serves every entry: a long file, an unreadable
        // entry and a short file in one folder must not bleed into each other.
        ListRow{"EntriesDoNotShareValues",
                [](const QString &d) {
                    // A 9000-character title comes back cut to 1023 characters, and the Date key
                    // after it is still found.
                    put(d + "a.ini", "[Dream]\r\nTitle=" + QByteArray(9000, 'L') + "\r\nDate=long\r\n");
                    // An entry that cannot be read as a file sits between a long and a short file,
                    // so a value left over from a.ini would show up in b.ini or c.ini.
                    unit::makeFolder(d + "b.ini");
                    // Only the title is set here; its date must be a question mark, not the "long"
                    // read for a.ini.
                    put(d + "c.ini", "[Dream]\r\nTitle=short\r\n");
                    // Opening a FIFO for reading would wait for a writer, so the test hanging here
                    // means the listing blocked.
                    unit::makeFifo(d + "d.ini");
                    // Only the date is set; its title must not be the "short" read for c.ini.
                    put(d + "e.ini", "[Dream]\r\nDate=e\r\n");
                },
                {{"a.ini", QString(1023, u'L'), q, "long", "a.txt"},
                 {"b.ini", q, q, q, "b.txt"},
                 {"c.ini", "short", q, q, "c.txt"},
                 {"d.ini", q, q, q, "d.txt"},
                 {"e.ini", q, q, "e", "e.txt"}}}),
    rowName<ListRow>);

// Without a data folder the listing is empty; it is also empty when a plain file has the folder's
// name.
TEST_F(JournalTest, NoDataFolderListsNothing)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    EXPECT_TRUE(journal::listRecords(other.path() + u'/').empty());

    // A file where the data folder should be.
    unit::writeBytes(other.path() + "/Data", kFull);
    EXPECT_TRUE(journal::listRecords(other.path() + u'/').empty());
}

// makeDataFolder makes Data inside an existing program folder, leaves an existing one and its
// files as they are, and under a missing program folder returns without an exception and makes
// nothing at all.
TEST_F(JournalTest, MakeDataFolderMakesOneLevelOnly)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    journal::makeDataFolder(other.path() + u'/');
    EXPECT_EQ(unit::entryNames(other.path()), QStringList{"Data"});

    // An existing folder and its records are left as they are.
    unit::writeBytes(other.path() + "/Data/x.ini", kFull);
    journal::makeDataFolder(other.path() + u'/');
    EXPECT_EQ(unit::entryNames(other.path() + "/Data"), QStringList{"x.ini"});

    journal::makeDataFolder(other.path() + "/missing/");
    EXPECT_EQ(unit::entryNames(other.path()), QStringList{"Data"});
}

// ---------------------------------------------------------------------------
// Record texts

struct TextBytesRow
{
    std::string name;
    friend void PrintTo(const TextBytesRow &row, std::ostream *os) { *os << row.name; }
    QByteArray bytes;
    QString text;
};

class TextFromBytes : public ::testing::TestWithParam<TextBytesRow>
{
};

TEST_P(TextFromBytes, Converts)
{
    EXPECT_EQ(journal::textFromBytes(GetParam().bytes), GetParam().text);
}

// CR, LF and CRLF each become one LF, while LF then CR counts as two breaks; the first NUL ends
// the text; UTF-8 loses its byte order mark. Any invalid UTF-8, even a cut sequence at the end
// such as "\xD0\xA1\xD0", makes the whole file Windows-1251, so those three bytes become three
// characters.
INSTANTIATE_TEST_SUITE_P(
    Rows, TextFromBytes,
    ::testing::Values(TextBytesRow{"Empty", "", ""}, TextBytesRow{"CrLf", "a\r\nb", "a\nb"},
                      TextBytesRow{"LoneCr", "a\rb", "a\nb"}, TextBytesRow{"LoneLf", "a\nb", "a\nb"},
                      TextBytesRow{"CrThenCrLf", "a\r\r\nb", "a\n\nb"},
                      TextBytesRow{"LfThenCrIsTwoBreaks", "a\n\rb", "a\n\nb"},
                      TextBytesRow{"MixedBreaks", "1\r\n2\r3\n4\r\n", "1\n2\n3\n4\n"},
                      TextBytesRow{"BreakAtTheEndKept", "a\r\n", "a\n"},
                      TextBytesRow{"NulEndsTheText", QByteArray("ab\r\n") + '\0' + "cd", "ab\n"},
                      TextBytesRow{"LeadingNul", QByteArray(1, '\0') + "cd", ""},
                      TextBytesRow{"Windows1251", "\xD1\xEE\xED\r\n\xB8\xEB\xEA\xE0", "Сон\nёлка"},
                      TextBytesRow{"Utf8", "Сон\r\nёлка", "Сон\nёлка"},
                      TextBytesRow{"Utf8ByteOrderMarkDropped", "\xEF\xBB\xBFСон", "Сон"},
                      // A cut sequence makes the file Windows-1251 as a whole.
                      TextBytesRow{"BrokenUtf8IsWindows1251", "\xD0\xA1\xD0", "РЎР"}),
    rowName<TextBytesRow>);

struct TextWriteRow
{
    std::string name;
    friend void PrintTo(const TextWriteRow &row, std::ostream *os) { *os << row.name; }
    QString text;
    QByteArray bytes;
};

class TextFile : public JournalTest, public ::testing::WithParamInterface<TextWriteRow>
{
};

// Checks the bytes that would be written, then writes over a longer older text: equal bytes prove
// the file was cut to its new length, with no tail left and nothing appended at the end.
TEST_P(TextFile, WritesCrLfAndNothingAppended)
{
    const TextWriteRow &row = GetParam();
    EXPECT_EQ(journal::bytesFromText(row.text), row.bytes);

    const QString path = data() + "x.txt";
    // Longer than any row's bytes, so a write that kept the old length would leave part of this
    // text behind.
    unit::writeBytes(path, "an older and longer text");
    journal::writeText(path, row.text);
    EXPECT_EQ(unit::readBytes(path), row.bytes);
    const journal::TextRead back = journal::readText(path);
    EXPECT_EQ(back.status, journal::TextStatus::Ok);
    QString expected = row.text;
    // CRLF must be replaced before lone CR; the other order would turn "\r\n" into "\n\n" and
    // count one break twice.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    EXPECT_EQ(back.text, expected);
    // Only the text file remains, so no temporary copy is left beside it after a successful write.
    EXPECT_EQ(unit::entryNames(data()), QStringList{"x.txt"});
}

// LF and lone CR both become CRLF on disk, an existing CRLF stays one CRLF rather than CR CR LF,
// and nothing is added to empty text.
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
    std::function<void(const QString &path)> make;
    journal::TextStatus status;
};

class ReadTextStatus : public JournalTest, public ::testing::WithParamInterface<TextStatusRow>
{
};

// Each broken case must report its status and also give empty text, so callers cannot show stale
// or partial content.
TEST_P(ReadTextStatus, ReportsWhyThereIsNoText)
{
    const QString path = data() + "x.txt";
    GetParam().make(path);
    const journal::TextRead read = journal::readText(path);
    EXPECT_EQ(read.status, GetParam().status);
    EXPECT_TRUE(read.text.isEmpty());
}

// A dangling link reads as Missing, like no file at all; a folder, a FIFO and a file one byte over
// kMaxTextBytes are Unreadable, and the FIFO row hangs if the read blocks.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadTextStatus,
    ::testing::Values(
        TextStatusRow{"Missing", [](const QString &) {}, journal::TextStatus::Missing},
        TextStatusRow{"DanglingLink",
                      [](const QString &p) { unit::makeSymlink(p + ".gone", p); },
                      journal::TextStatus::Missing},
        TextStatusRow{"Folder", [](const QString &p) { unit::makeFolder(p); },
                      journal::TextStatus::Unreadable},
        TextStatusRow{"FifoDoesNotBlock", [](const QString &p) { unit::makeFifo(p); },
                      journal::TextStatus::Unreadable},
        TextStatusRow{"Oversized",
                      [](const QString &p) { unit::makeSparseFile(p, journal::kMaxTextBytes + 1); },
                      journal::TextStatus::Unreadable}),
    rowName<TextStatusRow>);

// Both a path that is a folder and a path in a missing folder throw AppError naming the path;
// afterwards the folder x.txt is still the only entry and is still empty, so no partial file is
// left behind.
TEST_F(JournalTest, TextThatCannotBeCreatedNamesThePath)
{
    const QString folderPath = data() + "x.txt";
    unit::makeFolder(folderPath);
    const QString inMissing = data() + "missing/x.txt";
    for (const QString &path : {folderPath, inMissing}) {
        try {
            journal::writeText(path, QStringLiteral("text"));
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + path);
        }
    }
    EXPECT_EQ(unit::entryNames(data()), QStringList{"x.txt"});
    EXPECT_TRUE(unit::entryNames(folderPath).isEmpty());
}

// The refused write must leave the old text exactly as it was.
TEST_F(JournalTest, TextTooLargeToReadBackIsNotSaved)
{
    const QString path = data() + "x.txt";
    unit::writeBytes(path, "the old text");
    // Line breaks grow by a byte each on disk: a text that fits in memory
    // may not fit in the file.
    const QString justFits = QString(journal::kMaxTextBytes / 2, u'\n');
    // With a limit of 10 bytes, justFits would be 5 breaks written as 10 bytes of CRLF; the extra
    // 'x' makes 11 bytes and is refused, even though the string holds only 6 characters.
    const QString tooLarge = justFits + u'x';
    try {
        journal::writeText(path, tooLarge);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), journal::kTextTooLarge);
    }
    EXPECT_EQ(unit::readBytes(path), QByteArray("the old text"));

    journal::writeText(path, justFits);
    const journal::TextRead back = journal::readText(path);
    EXPECT_EQ(back.status, journal::TextStatus::Ok);
    // Each CRLF reads back as one LF, so the read text has as many characters as the string that
    // was written.
    EXPECT_EQ(back.text.size(), justFits.size());
    EXPECT_EQ(unit::entryNames(data()), QStringList{"x.txt"});
}

// ---------------------------------------------------------------------------
// Names of new records

struct CreateRow
{
    std::string name;
    friend void PrintTo(const CreateRow &row, std::ostream *os) { *os << row.name; }
    QChar separator;
    QStringList taken; // names made before, in the data folder
    // Each step adds moment::kMillisecond to the start moment before it is stamped.
    int expectedStep; // milliseconds after the moment
};

class CreateRecord : public JournalTest, public ::testing::WithParamInterface<CreateRow>
{
};

// The exact bytes createRecord writes for the title and date these tests pass: two keys with CRLF
// breaks and no Perception key.
const QByteArray kNewSettings = "[Dream]\r\nTitle=Новая запись\r\nDate=2025-12-11 10:09\r\n";

// For each row, the record's names must be the stamp of the start moment plus the expected number
// of milliseconds, built with the row's separator.
TEST_P(CreateRecord, TakesTheFirstFreeName)
{
    const CreateRow &row = GetParam();
    const double start = 46003.5;
    for (const QString &name : row.taken) {
        if (name.endsWith(QLatin1String("/")))
            unit::makeFolder(data() + name);
        else if (name.startsWith(QLatin1String("@")))
            unit::makeSymlink(data() + "gone", data() + name.mid(1));
        else
            unit::writeBytes(data() + name, "taken");
    }
    // Snapshot taken before creating, so the check below proves exactly one entry was added.
    QStringList before = unit::entryNames(data());

    const TDreamRecord paths = journal::createRecord(base(), start, row.separator, QStringLiteral("Новая запись"),
                                                     QStringLiteral("2025-12-11 10:09"));
    const QString stamp =
        moment::stamp(start + row.expectedStep * moment::kMillisecond, row.separator);
    EXPECT_EQ(paths, journal::recordPaths(base(), stamp));
    EXPECT_EQ(paths.IniPath(), data() + stamp + ".ini");
    EXPECT_EQ(paths.TextPath(), data() + stamp + ".txt");
    // The settings file alone, whole, and every taken name as it was.
    EXPECT_EQ(unit::readBytes(paths.IniPath()), kNewSettings);
    // Only the settings file is added; no text file is made for a new record.
    before << stamp + ".ini";
    before.sort();
    EXPECT_EQ(unit::entryNames(data()), before);
    for (const QString &name : row.taken) {
        if (!name.endsWith(QLatin1String("/")) && !name.startsWith(QLatin1String("@"))) {
            EXPECT_EQ(unit::readBytes(data() + name), QByteArray("taken")) << name.toStdString();
        }
    }
    // Claiming a name whose entry is a dangling link must not create the link's target.
    EXPECT_FALSE(QFileInfo::exists(data() + "gone"));
}

// A name counts as taken when either of its two files exists, including as a folder or a dangling
// link. Comma and point stamps never clash, names in another case are free, and in SeveralTaken
// the expected step of 3 means each of the first three steps finds one of its files taken.
INSTANTIATE_TEST_SUITE_P(
    Rows, CreateRecord,
    ::testing::Values(CreateRow{"NothingTaken", u'.', {}, 0},
                      CreateRow{"CommaSeparator", u',', {"46003.5.ini", "46003.5.txt"}, 0},
                      CreateRow{"SettingsFileTaken", u'.', {"46003.5.ini"}, 1},
                      CreateRow{"TextFileTaken", u',', {"46003,5.txt"}, 1},
                      CreateRow{"DanglingLinkTakesTheName", u'.', {"@46003.5.txt"}, 1},
                      CreateRow{"DanglingSettingsLinkTakesTheName", u'.', {"@46003.5.ini"}, 1},
                      CreateRow{"FolderTakesTheName", u'.', {"46003.5.ini/"}, 1},
                      CreateRow{"SeveralTaken", u'.',
                                {"46003.5.ini", "46003.5000000116.txt", "46003.5000000231.ini"}, 3},
                      CreateRow{"NamesDifferingInCaseAreFree", u'.', {"46003.5.INI", "46003.5.TXT"}, 0}),
    rowName<CreateRow>);

// The second record moves on to the next millisecond, and each settings file keeps its own title
// and date.
TEST_F(JournalTest, TwoRecordsOfOneMomentGetTwoNames)
{
    // A frozen clock, or two copies of the program in the same millisecond:
    // the second claim of the stamp fails and moves on.
    const double moment = 46003.25;
    const TDreamRecord first = journal::createRecord(base(), moment, u'.', "First", "d1");
    const TDreamRecord second = journal::createRecord(base(), moment, u'.', "Second", "d2");
    EXPECT_EQ(first.IniPath(), data() + moment::stamp(moment, u'.') + ".ini");
    EXPECT_EQ(second.IniPath(), data() + moment::stamp(moment + moment::kMillisecond, u'.') + ".ini");
    EXPECT_EQ(unit::readBytes(first.IniPath()), QByteArray("[Dream]\r\nTitle=First\r\nDate=d1\r\n"));
    EXPECT_EQ(unit::readBytes(second.IniPath()), QByteArray("[Dream]\r\nTitle=Second\r\nDate=d2\r\n"));
}

// When the settings file cannot be written, the error names the first name tried, and the file
// standing in for the folder keeps its bytes.
TEST_F(JournalTest, RecordThatCannotBeCreatedLeavesNothing)
{
    // The data folder is gone: a file stands in its place.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    unit::writeBytes(other.path() + "/Data", "not a folder");
    const QString expected = other.path() + "/Data/" + moment::stamp(46003.5, u'.') + ".ini";
    try {
        journal::createRecord(other.path() + u'/', 46003.5, u'.', "t", "d");
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + expected);
    }
    EXPECT_EQ(unit::entryNames(other.path()), QStringList{"Data"});
    EXPECT_EQ(unit::readBytes(other.path() + "/Data"), QByteArray("not a folder"));
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(JournalTest, DeleteRemovesBothFilesAndIgnoresMissingOnes)
{
    // Stamps "1", "2" and "3" give data/1.ini with data/1.txt and so on; the record with no files
    // and the one with no text also report no failure, and the unrelated 4.ini stays.
    const TDreamRecord both = journal::recordPaths(base(), "1");
    const TDreamRecord iniOnly = journal::recordPaths(base(), "2");
    const TDreamRecord none = journal::recordPaths(base(), "3");
    unit::writeBytes(both.IniPath(), kFull);
    unit::writeBytes(both.TextPath(), "text");
    unit::writeBytes(iniOnly.IniPath(), kFull);
    unit::writeBytes(data() + "4.ini", kFull);

    for (const TDreamRecord &r : {both, iniOnly, none}) {
        const journal::DeleteResult result = journal::deleteRecord(r);
        EXPECT_EQ(result.failure, journal::DeleteFailure::None) << r.IniPath().toStdString();
    }
    EXPECT_EQ(unit::entryNames(data()), QStringList{"4.ini"});
}

// Deleting also removes temporary copies named after the record's own file names, with a tag in
// lower-case letters and digits, like 0a1b2c3d or zzzzzzzz; another stamp, an upper-case tag or a
// name without the prefix is left alone.
TEST_F(JournalTest, DeleteRemovesTheRecordsTemporaryCopies)
{
    // What a crash during a save leaves: a copy of the text beside it.
    const TDreamRecord r = journal::recordPaths(base(), "45000,5");
    unit::writeBytes(r.IniPath(), kFull);
    unit::writeBytes(r.TextPath(), "text");
    const QStringList own = {".morvanta-0a1b2c3d-45000,5.txt.tmp", ".morvanta-zzzzzzzz-45000,5.ini.tmp"};
    const QStringList others = {
        ".morvanta-0a1b2c3d-45000,51.txt.tmp", // another record's
        ".morvanta-0a1b2c3d-45000.txt.tmp",    // another record's
        ".morvanta-0A1B2C3D-45000,5.txt.tmp",  // not the writer's pattern
        "45000,5.txt.tmp",                     // the user's own
        ".45000,5.txt.swp",
    };
    for (const QString &name : own + others)
        unit::writeBytes(data() + name, "a private text");

    EXPECT_EQ(journal::deleteRecord(r).failure, journal::DeleteFailure::None);
    QStringList left = others;
    left.sort();
    EXPECT_EQ(unit::entryNames(data()), left);
}

TEST_F(JournalTest, StartUpRemovesOnlyOldTemporaryFiles)
{
    // Writes the file and then sets its access and modification times to the given number of
    // seconds ago; a fatal assertion in this lambda returns only from the lambda, so the test
    // itself carries on.
    const auto age = [this](const QString &name, qint64 seconds) {
        unit::writeBytes(data() + name, "half a write");
        const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
        const utimbuf times{when, when};
        // encodeName gives the path in the file system's local 8-bit encoding, which utime needs.
        ASSERT_EQ(::utime(QFile::encodeName(data() + name).constData(), &times), 0);
    };
    age(".morvanta-abcdefgh-45000.txt.tmp", 2 * 3600);
    // The name repeats a three-letter Cyrillic word 35 times, 105 characters and 210 bytes in
    // UTF-8, and is still removed.
    age(".morvanta-01234567-" + QStringLiteral("сон").repeated(35) + ".tmp", 3 * 24 * 3600);
    // A write that may still be running.
    age(".morvanta-ijklmnop-45000.ini.tmp", 50 * 60);
    // Not the writer's: other names, a folder, a link.
    age(".morvanta-1x2y3z.tmp", 2 * 3600);
    age("45000.txt.AbCdEf", 2 * 3600);
    age(".morvanta-abcdefgh-45000.txt", 2 * 3600);
    unit::makeFolder(data() + ".morvanta-qrstuvwx-folder.tmp");
    unit::makeSymlink(data() + "45000.txt", data() + ".morvanta-qrstuvwx-link.tmp");

    // Files 2 hours and 3 days old that match the pattern are removed, while the one 50 minutes
    // old stays, so the age limit lies between those two.
    journal::removeLeftoverTemporaryFiles(base());
    EXPECT_EQ(unit::entryNames(data()),
              (QStringList{".morvanta-1x2y3z.tmp", ".morvanta-abcdefgh-45000.txt", ".morvanta-ijklmnop-45000.ini.tmp",
                           ".morvanta-qrstuvwx-folder.tmp", ".morvanta-qrstuvwx-link.tmp", "45000.txt.AbCdEf"}));
}

// A folder with a file inside stands where the settings file should be, so deleting it fails; the
// result names the settings path, and the text file is kept while its settings file still exists.
TEST_F(JournalTest, DeleteKeepsTheTextWhenTheSettingsFileStays)
{
    // A folder cannot be removed as a file, even by root.
    const TDreamRecord r = journal::recordPaths(base(), "1");
    unit::makeFolder(r.IniPath());
    unit::writeBytes(r.IniPath() + "/inside", "x");
    unit::writeBytes(r.TextPath(), "text");
    const journal::DeleteResult result = journal::deleteRecord(r);
    EXPECT_EQ(result.failure, journal::DeleteFailure::Settings);
    EXPECT_EQ(result.path, r.IniPath());
    EXPECT_EQ(unit::readBytes(r.TextPath()), QByteArray("text"));
}

} // namespace
