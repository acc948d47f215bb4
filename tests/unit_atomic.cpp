// Replacing record files when the disk fills up: the old file must survive
// whole and no temporary file may be left behind. A forked child with a file
// size limit stands in for the full disk.

#include "apperror.h"
#include "recordtext.h"
#include "profile.h"
#include "unit_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

struct Writer
{
    std::string name;
    friend void PrintTo(const Writer &row, std::ostream *os) { *os << row.name; }
    QString fileName;
    QByteArray old;
    std::function<void(const QString &path, const QString &content)> write;
    std::function<QString(const QString &path)> error;
    std::function<QByteArray(const QString &content)> bytes;
};

const Writer kText{
    "Text",
    "x.txt",
    "the old text\r\n",
    [](const QString &path, const QString &content) { store::writeText(path, content); },
    [](const QString &) { return QStringLiteral("Stream write error"); },
    [](const QString &content) { return content.toUtf8(); },
};

const Writer kField{
    "Field",
    "x.ini",
    "[Dream]\r\nTitle=old\r\nDate=1.2.2024\r\n",
    [](const QString &path, const QString &content) {
        profile::writeField(path, QStringLiteral("Title"), content);
    },
    [](const QString &path) { return QStringLiteral("Unable to write to ") + path; },
    [](const QString &content) {
        return "[Dream]\r\nTitle=" + content.toUtf8() + "\r\nDate=1.2.2024\r\n";
    },
};

constexpr qint64 kLimit = 512;

class AtomicWrite : public ::testing::TestWithParam<std::tuple<Writer, int>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        unit::writeBytes(path(), writer().old);
    }

    const Writer &writer() const { return std::get<0>(GetParam()); }
    int size() const { return std::get<1>(GetParam()); }
    QString path() const { return dir.filePath(writer().fileName); }

    QTemporaryDir dir;
};

TEST_P(AtomicWrite, FullDiskKeepsTheOldFile)
{
    const QString content(size(), u'z');
    const std::string report =
        unit::runWithFileSizeLimit(kLimit, [&] { writer().write(path(), content); });
    EXPECT_EQ(report, writer().error(path()).toStdString());
    EXPECT_EQ(unit::readBytes(path()), writer().old);
    EXPECT_EQ(unit::entryNames(dir.path()), QStringList{writer().fileName});
}

// Small contents go through the file's write buffer and fail when it is
// flushed; large ones bypass the buffer and fail in the write itself.
INSTANTIATE_TEST_SUITE_P(Rows, AtomicWrite,
                         ::testing::Combine(::testing::Values(kText, kField),
                                            ::testing::Values(600, 4000, 200000)),
                         [](const ::testing::TestParamInfo<std::tuple<Writer, int>> &info) {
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

} // namespace
