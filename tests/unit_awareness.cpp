// The awareness list file: which bytes make which options.

#include "awareness.h"
#include "unit_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One case of the table. `name` labels the case in test output, `bytes` is the whole content of
// the list file, and `options` is the list both readers must return for it.
struct ListRow
{
    std::string name;
    // Lets gtest print a failing case by its name instead of dumping the whole row with its raw
    // bytes.
    friend void PrintTo(const ListRow &row, std::ostream *os) { *os << row.name; }
    QByteArray bytes;
    QStringList options;
};

class AwarenessList : public ::testing::TestWithParam<ListRow>
{
};

// Each row goes through both `parseList` on the bytes and `loadList` on a real file, and both must
// return the same options.
TEST_P(AwarenessList, OffersTheLinesInFileOrder)
{
    EXPECT_EQ(awareness::parseList(GetParam().bytes), GetParam().options);

    // The same through the file.
    QTemporaryDir dir;
    // Without the folder the path would point nowhere, so the test stops here rather than report a
    // misleading load result.
    ASSERT_TRUE(dir.isValid());
    // The file gets the name the program uses for the list, not an arbitrary temporary name.
    const QString path = dir.filePath(awareness::kFileName);
    unit::writeBytes(path, GetParam().bytes);
    EXPECT_EQ(awareness::loadList(path), GetParam().options);
}

// These two lists are shared by the rows that differ only in their line breaks.
const QStringList ab = {QStringLiteral("1 a"), QStringLiteral("2 b")};
// The empty QString in the middle is an empty line between the two lines, and it is kept as an
// option of its own.
const QStringList aGapB = {QStringLiteral("1 a"), QString(), QStringLiteral("2 b")};

// The rows set these rules: "\n", "\r\n" and a lone "\r" each end a line, while "\n" followed by
// "\r" counts as two breaks. A final break adds no empty line, and spaces and tabs are kept. A NUL
// ends the text, even inside a line. Bytes that are not valid UTF-8 are read as Windows-1251, and
// a UTF-8 byte order mark is dropped.
INSTANTIATE_TEST_SUITE_P(
    Rows, AwarenessList,
    ::testing::Values(
        ListRow{"Empty", "", {}},
        ListRow{"LfNoFinalBreak", "1 a\n2 b", ab},
        ListRow{"CrLf", "1 a\r\n2 b\r\n", ab},
        ListRow{"Cr", "1 a\r2 b\r", ab},
        ListRow{"LfCrIsTwoBreaks", "1 a\n\r2 b", aGapB},
        ListRow{"EmptyLineBetweenLines", "1 a\r\n\r\n2 b\r\n", aGapB},
        ListRow{"FinalBreakAddsNothing", "1 a\n", {QStringLiteral("1 a")}},
        ListRow{"EmptyLastLineBeforeTheFinalBreak", "1 a\n\n", {QStringLiteral("1 a"), QString()}},
        ListRow{"OneLineBreak", "\n", {QString()}},
        ListRow{"OneCrLf", "\r\n", {QString()}},
        ListRow{"TwoLineBreaks", "\n\n", {QString(), QString()}},
        ListRow{"SpacesKept", "  1 a \t\n", {QStringLiteral("  1 a \t")}},
        ListRow{"NulFirst", QByteArray("\0" "1 - a\n", 7), {}},
        ListRow{"NulEndsTheText", QByteArray("1 a\n2 b\0\n3 c\n", 13), ab},
        ListRow{"NulInsideALine", QByteArray("1 a\n2 \0b\n", 9), {QStringLiteral("1 a"), QStringLiteral("2 ")}},
        ListRow{"Windows1251",
                "1 - \xce\xe1\xfb\xf7\xed\xfb\xe9\r\n2 - \xdf\xf0\xea\xe8\xe9\r\n",
                {QStringLiteral("1 - Обычный"), QStringLiteral("2 - Яркий")}},
        ListRow{"Utf8", QStringLiteral("1 - Обычный\n2 - Яркий\n").toUtf8(),
                {QStringLiteral("1 - Обычный"), QStringLiteral("2 - Яркий")}},
        ListRow{"Utf8WithAByteOrderMark", QByteArray("\xef\xbb\xbf") + QStringLiteral("1 - Обычный").toUtf8(),
                {QStringLiteral("1 - Обычный")}},
        // What lies after the NUL is not part of the text and cannot turn
        // UTF-8 into Windows-1251.
        ListRow{"BytesAfterTheNulDoNotDecideTheEncoding",
                QStringLiteral("1 - Обычный\n").toUtf8() + QByteArray("\0\xff\xfe", 3),
                {QStringLiteral("1 - Обычный")}}),
    [](const ::testing::TestParamInfo<ListRow> &info) { return info.param.name; });

TEST(AwarenessListFile, MissingOrUnreadableOffersNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(awareness::kFileName);
    // Nothing exists at the path yet, so this is the missing case.
    EXPECT_TRUE(awareness::loadList(path).isEmpty());
    // A folder in the file's place, and a FIFO that must not block.
    unit::makeFolder(path);
    EXPECT_TRUE(awareness::loadList(path).isEmpty());
    const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
    // The FIFO has no writer, so a reader that opened it blocking would hang the test instead of
    // failing it.
    unit::makeFifo(fifo);
    EXPECT_TRUE(awareness::loadList(fifo).isEmpty());
}

} // namespace
