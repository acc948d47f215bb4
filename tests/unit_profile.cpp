// Record settings files: what readField() returns for given file bytes, and
// the exact bytes writeField() leaves behind.

#include "apperror.h"
#include "settingsfile.h"
#include "unit_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Gives each test its own empty temporary folder; path() names "r.ini" inside it, which no test
// finds existing at start.
class ProfileTest : public ::testing::Test
{
protected:
    // ASSERT in SetUp stops the test before it touches a folder that could not be created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path() const { return dir.filePath(QStringLiteral("r.ini")); }

    // Removed with its contents when the fixture is destroyed, so tests do not see one another's
    // files.
    QTemporaryDir dir;
};

// Keeps parameterised test names readable in ctest output.
template<typename Row>
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    // gtest appends this to the test name, so each row's name must be unique and use only letters,
    // digits and underscores.
    return info.param.name;
}

// ---------------------------------------------------------------------------
// Writing a new file

TEST_F(ProfileTest, NewFileHoldsTheKeysInTheOrderWrittenWithCrLf)
{
    // The first write creates the file with the Dream header, writes the UTF-8 value as UTF-8, and
    // ends every line with CRLF.
    settingsfile::writeField(path(), QStringLiteral("Title"), QStringLiteral("Полёт"));
    EXPECT_EQ(unit::readBytes(path()), QByteArray("[Dream]\r\nTitle=Полёт\r\n"));

    // Keys that are new to the file are appended at the end of the section, in the order they are
    // written.
    settingsfile::writeField(path(), QStringLiteral("Date"), QStringLiteral("12.12.2025 3:04:05"));
    settingsfile::writeField(path(), QStringLiteral("Perception"), QStringLiteral("2 - ясный"));
    EXPECT_EQ(unit::readBytes(path()), QByteArray("[Dream]\r\n"
                                                  "Title=Полёт\r\n"
                                                  "Date=12.12.2025 3:04:05\r\n"
                                                  "Perception=2 - ясный\r\n"));

    // Updating in place keeps that order.
    settingsfile::writeField(path(), QStringLiteral("Title"), QStringLiteral("Bay"));
    // Replacing a key rewrites only its own line, in the same place.
    EXPECT_EQ(unit::readBytes(path()), QByteArray("[Dream]\r\n"
                                                  "Title=Bay\r\n"
                                                  "Date=12.12.2025 3:04:05\r\n"
                                                  "Perception=2 - ясный\r\n"));
}

// ---------------------------------------------------------------------------
// Writing into an existing file

struct UpdateRow
{
    std::string name;
    friend void PrintTo(const UpdateRow &row, std::ostream *os) { *os << row.name; }
    // Exact file bytes before the write; an empty array leaves a file with nothing in it.
    QByteArray before;
    QString key;
    QString value;
    // Exact file bytes after writeField(key, value).
    QByteArray after;
};

class ProfileUpdate : public ProfileTest, public ::testing::WithParamInterface<UpdateRow>
{
};

// The target line is rewritten as "Key=value" and every other byte is kept; the read-back must
// equal storedForm(value), not always the value itself.
TEST_P(ProfileUpdate, ChangesOnlyTheKeyLine)
{
    const UpdateRow &row = GetParam();
    // A file with the row's starting bytes is written before each update.
    unit::writeBytes(path(), row.before);
    settingsfile::writeField(path(), row.key, row.value);
    EXPECT_EQ(unit::readBytes(path()), row.after);
    // Whatever was written reads back as stored.
    EXPECT_EQ(settingsfile::readField(path(), row.key), settingsfile::storedForm(row.value));
}

// A matched line is rewritten as "Key=value" with the caller's key case and no spaces; a new key
// goes after the section's last non-blank line; a missing section is appended after a break is
// added; only the first section and the first key are used; CRLF in a value becomes two spaces and
// a lone CR or LF one; outer spaces or quotes get a double-quote pair.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileUpdate,
    ::testing::Values(
        UpdateRow{"ReplacesValueKeepsOtherLinesAndSections",
                  "; kept comment\r\n"
                  "[Other]\r\n"
                  "Title=not this one\r\n"
                  "\r\n"
                  "[Dream]\r\n"
                  "  junk line without equals  \r\n"
                  "Title=old\r\n"
                  "Date = 1.2.2024 \r\n"
                  "[Tail]\r\n"
                  "x = ' spaced ' \r\n",
                  "Title", "new",
                  "; kept comment\r\n"
                  "[Other]\r\n"
                  "Title=not this one\r\n"
                  "\r\n"
                  "[Dream]\r\n"
                  "  junk line without equals  \r\n"
                  "Title=new\r\n"
                  "Date = 1.2.2024 \r\n"
                  "[Tail]\r\n"
                  "x = ' spaced ' \r\n"},
        UpdateRow{"SectionAndKeyMatchWithoutCase", "[dREAM]\r\n  TITLE = old\r\nDate=d\r\n", "Title",
                  "new", "[dREAM]\r\nTitle=new\r\nDate=d\r\n"},
        UpdateRow{"NewKeyGoesAfterTheSectionsLastLineNotAfterItsBlanks",
                  "[Dream]\r\nTitle=t\r\n\r\n\r\n[Other]\r\nk=v\r\n", "Perception", "3",
                  "[Dream]\r\nTitle=t\r\nPerception=3\r\n\r\n\r\n[Other]\r\nk=v\r\n"},
        UpdateRow{"NewKeyAtEndOfLastSection", "[Dream]\r\nTitle=t\r\n", "Date", "d",
                  "[Dream]\r\nTitle=t\r\nDate=d\r\n"},
        UpdateRow{"NewSectionGoesAtTheEnd", "[Other]\r\nk=v\r\n", "Title", "t",
                  "[Other]\r\nk=v\r\n[Dream]\r\nTitle=t\r\n"},
        UpdateRow{"LastLineWithoutBreakGetsOne", "[Other]\r\nk=v", "Title", "t",
                  "[Other]\r\nk=v\r\n[Dream]\r\nTitle=t\r\n"},
        UpdateRow{"OnlyTheFirstDreamSectionIsUsed", "[Dream]\r\nTitle=a\r\n[Dream]\r\nTitle=b\r\n",
                  "Title", "c", "[Dream]\r\nTitle=c\r\n[Dream]\r\nTitle=b\r\n"},
        UpdateRow{"OnlyTheFirstOfTwoEqualKeysIsReplaced", "[Dream]\r\nTitle=a\r\nTitle=b\r\n",
                  "Title", "c", "[Dream]\r\nTitle=c\r\nTitle=b\r\n"},
        UpdateRow{"ByteOrderMarkIsKept", "\xEF\xBB\xBF[Dream]\r\nTitle=a\r\n", "Title", "b",
                  "\xEF\xBB\xBF[Dream]\r\nTitle=b\r\n"},
        UpdateRow{"Windows1251LinesAreKeptByteForByte",
                  "[Dream]\r\nTitle=\xD1\xEE\xED\r\nDate=d\r\n", "Date", "e",
                  "[Dream]\r\nTitle=\xD1\xEE\xED\r\nDate=e\r\n"},
        UpdateRow{"LineBreaksInTheValueBecomeSpaces", "[Dream]\r\nTitle=t\r\n", "Title",
                  "one\r\ntwo\rthree\nfour", "[Dream]\r\nTitle=one  two three four\r\n"},
        // The row shows what the file will give back after a reload.
        UpdateRow{"OverlongValueIsWrittenWholeAndStoredCut", "", "Title", QString(1030, u'a'),
                  "[Dream]\r\nTitle=" + QByteArray(1030, 'a') + "\r\n"},
        UpdateRow{"OuterSpacesAreQuoted", "", "Title", " padded ",
                  "[Dream]\r\nTitle=\" padded \"\r\n"},
        UpdateRow{"OuterQuotesAreQuotedAgain", "", "Title", "'single'",
                  "[Dream]\r\nTitle=\"'single'\"\r\n"}),
    rowName<UpdateRow>);

// The CRLF turns into two spaces, so "Date=forged" stays inside the Title line and no Date key
// appears in the file.
TEST_F(ProfileTest, LineBreakInValueCannotForgeAnotherKey)
{
    settingsfile::writeField(path(), QStringLiteral("Title"), QStringLiteral("x\r\nDate=forged"));
    EXPECT_EQ(settingsfile::readField(path(), QStringLiteral("Date")), QStringLiteral("?"));
    EXPECT_EQ(settingsfile::readField(path(), QStringLiteral("Title")), QStringLiteral("x  Date=forged"));
}

TEST_F(ProfileTest, WritingTheSameValueLeavesTheFileAlone)
{
    // A file that already holds the value being written.
    const QByteArray bytes("[Dream]\r\nTitle=same\r\n");
    unit::writeBytes(path(), bytes);
    // An unchanged inode afterwards shows the file was not swapped for a new one.
    const quint64 before = unit::inodeOf(path());
    settingsfile::writeField(path(), QStringLiteral("Title"), QStringLiteral("same"));
    EXPECT_EQ(unit::inodeOf(path()), before);
    EXPECT_EQ(unit::readBytes(path()), bytes);
}

// ---------------------------------------------------------------------------
// Values that must come back exactly as written

struct ValueRow
{
    std::string name;
    friend void PrintTo(const ValueRow &row, std::ostream *os) { *os << row.name; }
    // A value that must read back exactly as written, with no cutting and no break changes.
    QString value;
};

class ProfileRoundTrip : public ProfileTest, public ::testing::WithParamInterface<ValueRow>
{
};

// Checks the value both as a newly appended key and as a replacement in place.
TEST_P(ProfileRoundTrip, ValueReadsBackExactly)
{
    const QString &value = GetParam().value;
    // Another key before it, so the value is not simply the file's last line.
    settingsfile::writeField(path(), QStringLiteral("Title"), value);
    // Date is written after Title so that Title's line is not the last in the file.
    settingsfile::writeField(path(), QStringLiteral("Date"), QStringLiteral("d"));
    EXPECT_EQ(settingsfile::readField(path(), QStringLiteral("Title")), value);
    // storedForm must also leave these values unchanged, since none needs cutting or break
    // replacement.
    EXPECT_EQ(settingsfile::storedForm(value), value);
    // And again when it replaces a value in place.
    settingsfile::writeField(path(), QStringLiteral("Date"), value);
    // Date now holds the value in place of "d", and must read back exactly the same.
    EXPECT_EQ(settingsfile::readField(path(), QStringLiteral("Date")), value);
}

// Values with outer spaces, tabs or quotes survive because the writer adds a quote pair that the
// reader strips again. The byte counts are 511 two-byte letters plus '!' (1022 + 1) and 1 + 1021 +
// 1, the quote pair not counted.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileRoundTrip,
    ::testing::Values(ValueRow{"Plain", "Летал над городом"}, ValueRow{"Empty", ""},
                      ValueRow{"LeadingSpace", " lead"}, ValueRow{"TrailingSpace", "trail "},
                      ValueRow{"OnlySpaces", "   "}, ValueRow{"OuterTabs", "\tx\t"},
                      ValueRow{"DoubleQuoted", "\"quoted\""}, ValueRow{"SingleQuoted", "'quoted'"},
                      ValueRow{"TwoQuotes", "\"\""}, ValueRow{"LoneQuote", "\""},
                      ValueRow{"MismatchedQuotes", "'x\""}, ValueRow{"QuoteAtOneEnd", "\"x"},
                      ValueRow{"QuotedWithSpaces", " \"x\" "}, ValueRow{"EqualsSign", "a=b"},
                      ValueRow{"LooksLikeSection", "[Other]"},
                      // 1023 bytes each, the longest a value reads back.
                      ValueRow{"LongestValue", QString(511, u'ж') + u'!'},
                      ValueRow{"LongestQuotedValue", u' ' + QString(1021, u'q') + u' '}),
    rowName<ValueRow>);

// ---------------------------------------------------------------------------
// Reading given file bytes

struct ReadRow
{
    std::string name;
    friend void PrintTo(const ReadRow &row, std::ostream *os) { *os << row.name; }
    QByteArray file;
    // Key looked up in the Dream section.
    QString key;
    // What readField must return; "?" means no value was found.
    QString expected;
};

class ProfileRead : public ProfileTest, public ::testing::WithParamInterface<ReadRow>
{
};

TEST_P(ProfileRead, ReadsTheValue)
{
    const ReadRow &row = GetParam();
    // The row's bytes are written as the whole file before each read.
    unit::writeBytes(path(), row.file);
    EXPECT_EQ(settingsfile::readField(path(), row.key), row.expected);
}

// Lines and values are trimmed, one matching pair of outer quotes is stripped, names match without
// case, the first key wins, a key outside the Dream section gives "?", CRLF, LF or CR each end a
// line, NUL ends a value, and each value is decoded on its own bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileRead,
    ::testing::Values(
        ReadRow{"DoubleQuotesStripped", "[Dream]\r\nTitle=\"a b\"\r\n", "Title", "a b"},
        ReadRow{"SingleQuotesStripped", "[Dream]\r\nTitle='a b'\r\n", "Title", "a b"},
        ReadRow{"OnlyOnePairStripped", "[Dream]\r\nTitle=\"\"a\"\"\r\n", "Title", "\"a\""},
        ReadRow{"MismatchedQuotesKept", "[Dream]\r\nTitle=\"a'\r\n", "Title", "\"a'"},
        ReadRow{"LoneQuoteKept", "[Dream]\r\nTitle=\"\r\n", "Title", "\""},
        ReadRow{"QuotesInsideKept", "[Dream]\r\nTitle=a \"b\" c\r\n", "Title", "a \"b\" c"},
        ReadRow{"LinesAndValuesTrimmed", "  [ Dream ]  \r\n\t Title \t=  x  y \t\r\n", "Title",
                "x  y"},
        ReadRow{"SpacesInsideQuotesKept", "[Dream]\r\nTitle= \" x \" \r\n", "Title", " x "},
        ReadRow{"SectionNameWithoutCase", "[DREAM]\r\nTitle=x\r\n", "Title", "x"},
        ReadRow{"KeyNameWithoutCase", "[Dream]\r\ntItLe=x\r\n", "Title", "x"},
        ReadRow{"EmptyValue", "[Dream]\r\nTitle=\r\n", "Title", ""},
        ReadRow{"FirstOfTwoKeys", "[Dream]\r\nTitle=a\r\nTitle=b\r\n", "Title", "a"},
        ReadRow{"MissingKey", "[Dream]\r\nDate=d\r\n", "Title", "?"},
        ReadRow{"KeyInAnotherSection", "[Other]\r\nTitle=x\r\n", "Title", "?"},
        ReadRow{"KeyAfterTheSectionEnds", "[Dream]\r\nDate=d\r\n[Other]\r\nTitle=x\r\n", "Title", "?"},
        ReadRow{"KeyBeforeAnySection", "Title=x\r\n[Dream]\r\n", "Title", "?"},
        ReadRow{"EmptyFile", "", "Title", "?"},
        ReadRow{"LineWithoutEqualsIsNoKey", "[Dream]\r\nTitle\r\n", "Title", "?"},
        ReadRow{"LoneLfLines", "[Dream]\nTitle=a\nDate=b\n", "Date", "b"},
        ReadRow{"LoneCrLines", "[Dream]\rTitle=a\rDate=b", "Date", "b"},
        ReadRow{"NulEndsTheValue", QByteArray("[Dream]\r\nTitle=ab") + '\0' + "cd\r\n", "Title", "ab"},
        ReadRow{"Windows1251Value", "[Dream]\r\nTitle=\xCF\xEE\xEB\xB8\xF2 \xB9 5\r\n", "Title",
                "Полёт № 5"},
        ReadRow{"Utf8Value", "[Dream]\r\nTitle=Полёт\r\n", "Title", "Полёт"},
        // Each value is decided on its own bytes: one key rewritten in UTF-8
        // must not spoil the others.
        ReadRow{"MixedFileUtf8Key", "[Dream]\r\nTitle=Сон\r\nDate=\xE4\xE0\r\n", "Title", "Сон"},
        ReadRow{"MixedFile1251Key", "[Dream]\r\nTitle=Сон\r\nDate=\xE4\xE0\r\n", "Date", "да"},
        ReadRow{"Utf8ByteOrderMark", "\xEF\xBB\xBF[Dream]\r\nTitle=Сон\r\n", "Title", "Сон"},
        ReadRow{"Utf16LittleEndian", unit::utf16le("[Dream]\r\nTitle=Сон 😴\r\n"), "Title", "Сон 😴"}),
    rowName<ReadRow>);

// A missing file, or a file in a missing folder, reads as "?" rather than throwing.
TEST_F(ProfileTest, MissingFileReadsAsQuestionMark)
{
    EXPECT_EQ(settingsfile::readField(path(), QStringLiteral("Title")), QStringLiteral("?"));
    EXPECT_EQ(settingsfile::readField(dir.filePath("no/such.ini"), QStringLiteral("Title")),
              QStringLiteral("?"));
}

// ---------------------------------------------------------------------------
// The 1023-byte limit

struct CutRow
{
    std::string name;
    friend void PrintTo(const CutRow &row, std::ostream *os) { *os << row.name; }
    QByteArray value; // as stored in the file
    QByteArray expected; // UTF-8 of what reads back
};

class ProfileCut : public ProfileTest, public ::testing::WithParamInterface<CutRow>
{
};

// Date on the line after a long Title must still read "after", so cutting Title does not lose the
// line end.
TEST_P(ProfileCut, LongValueIsCut)
{
    const CutRow &row = GetParam();
    // The value sits between two other lines of the Dream section.
    unit::writeBytes(path(), "[Dream]\r\nTitle=" + row.value + "\r\nDate=after\r\n");
    // Compared as UTF-8 bytes, so the cut position can be checked byte by byte.
    EXPECT_EQ(settingsfile::readField(path(), QStringLiteral("Title")).toUtf8(), row.expected);
    EXPECT_EQ(settingsfile::readField(path(), QStringLiteral("Date")), QStringLiteral("after"));
}

// Plain ASCII runs of 1021, 1022 and 1023 bytes used to place letters around the 1023-byte limit.
const QByteArray a1021(1021, 'a');
const QByteArray a1022(1022, 'a');
const QByteArray a1023(1023, 'a');

// The cut keeps at most 1023 bytes and never splits a letter: a two-byte letter after 1022 bytes
// would end at 1024, so it is dropped; after 1021 bytes it ends at 1023 and stays. A three- or
// four-byte sign crossing the limit is dropped whole.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileCut,
    ::testing::Values(
        CutRow{"ExactlyTheLimit", a1023, a1023}, CutRow{"OneByteOver", a1023 + "b", a1023},
        CutRow{"TwoByteLetterAcrossTheLimit", a1022 + "ж", a1022},
        CutRow{"TwoByteLetterEndingAtTheLimit", a1021 + "ж", a1021 + "ж"},
        CutRow{"ThreeByteSignAcrossTheLimit", a1021 + "€", a1021},
        CutRow{"FourByteSignAcrossTheLimit", a1022 + "😴", a1022},
        CutRow{"QuotesDoNotCount", '"' + a1023 + '"', a1023},
        // Windows-1251 has one byte per letter.
        CutRow{"Windows1251", QByteArray(1030, '\xE6'), QString(1023, u'ж').toUtf8()}),
    rowName<CutRow>);

// ---------------------------------------------------------------------------
// Write failures

struct BlockedRow
{
    std::string name;
    friend void PrintTo(const BlockedRow &row, std::ostream *os) { *os << row.name; }
    // Creates whatever should block the settings path.
    std::function<void(const QString &path)> make;
};

class ProfileBlocked : public ProfileTest, public ::testing::WithParamInterface<BlockedRow>
{
};

TEST_P(ProfileBlocked, WriteFailsAndLeavesTheEntryAlone)
{
    // The blocking entry is made before the snapshots below.
    GetParam().make(path());
    // The folder's entries before the write; afterwards they must be the same names.
    const QStringList before = unit::entryNames(dir.path());
    // The entry must not be replaced either, which the unchanged inode shows.
    const quint64 inode = unit::inodeOf(path());
    try {
        settingsfile::writeField(path(), QStringLiteral("Title"), QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const AppError &e) {
        // at() throws for a name missing from this map, so each new row needs a reason here.
        const std::map<std::string, QString> reasons{{"Folder", QStringLiteral("a folder stands where the file should be")},
                                                     {"Fifo", QStringLiteral("it is not an ordinary file")},
                                                     {"OversizedFile", QStringLiteral("the file is larger than the system allows")}};
        EXPECT_EQ(e.message(), QStringLiteral("Could not save the record's properties: ") + reasons.at(GetParam().name));
        // The details hold exactly the path that was passed in.
        EXPECT_EQ(e.details(), path());
    }
    EXPECT_EQ(unit::entryNames(dir.path()), before);
    EXPECT_EQ(unit::inodeOf(path()), inode);
    // The blocked entry still gives "?", so nothing readable was written into it.
    EXPECT_EQ(settingsfile::readField(path(), QStringLiteral("Title")), QStringLiteral("?"));
}

// A folder, a FIFO, and a sparse file one byte over kMaxFileBytes each make writeField throw.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileBlocked,
    ::testing::Values(
        BlockedRow{"Folder", [](const QString &p) { unit::makeFolder(p); }},
        BlockedRow{"Fifo", [](const QString &p) { unit::makeFifo(p); }},
        // Too large to be a settings file; rewriting it would drop its content.
        BlockedRow{"OversizedFile",
                   [](const QString &p) { unit::makeSparseFile(p, settingsfile::kMaxFileBytes + 1); }}),
    rowName<BlockedRow>);

// The parent folder "Data" does not exist, and writeField must not create it.
TEST_F(ProfileTest, WriteIntoMissingFolderFails)
{
    const QString target = dir.filePath(QStringLiteral("Data/r.ini"));
    try {
        settingsfile::writeField(target, QStringLiteral("Title"), QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not save the record's properties: the folder does not exist"));
        EXPECT_EQ(e.details(), target);
    }
    // The temporary folder is still empty, so the failed write left nothing behind.
    EXPECT_TRUE(unit::entryNames(dir.path()).isEmpty());
}

} // namespace
