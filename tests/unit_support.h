#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

// Readable failure messages for Qt strings in GoogleTest output.
void PrintTo(const QString &text, std::ostream *os);
void PrintTo(const QByteArray &bytes, std::ostream *os);

namespace unit {

// Small file helpers for test fixtures. They throw std::runtime_error when the
// fixture cannot be built, so a broken set-up never passes for a result.
QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
void makeFolder(const QString &path);
void makeFifo(const QString &path);
void makeSymlink(const QString &target, const QString &link);
// Makes a sparse file of the given size, so a huge file costs no disk.
void makeSparseFile(const QString &path, qint64 size);

// The text in UTF-16, little-endian, after its byte order mark.
QByteArray utf16le(const QString &text);

// Every name in a folder, hidden ones included, sorted.
QStringList entryNames(const QString &folder);

// The inode of a path, to tell "replaced" from "left alone".
quint64 inodeOf(const QString &path);

// Runs body in a forked child whose files cannot grow past limitBytes (the
// way a full disk looks to a writer) and returns what it reported: "ok" when
// body returned, the message of an AppError it threw, or a description of
// anything else that happened to the child.
std::string runWithFileSizeLimit(qint64 limitBytes, const std::function<void()> &body);

// The name of a table row, for INSTANTIATE_TEST_SUITE_P: every row type
// has a name member.
template<typename Row>
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

// A program folder with its data folder, for the tests of the journal on disk.
class JournalFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        makeFolder(data());
    }

    QString base() const { return dir.path() + u'/'; }
    QString data() const { return dir.path() + QStringLiteral("/Data/"); }

    QTemporaryDir dir;
};

// Whether the file system of folder makes files with no name (O_TMPFILE),
// which the atomic writer then uses.
bool hasNamelessFiles(const QString &folder);

} // namespace unit
