// Export of the list's records into one file: the exact bytes of both forms
// for a small journal with markup characters, Cyrillic, CR LF, an old
// Windows-1251 text, an empty, a missing and an unreadable text; and that a
// cancelled or failed export leaves no file and no temporary file behind.

#include "apperror.h"
#include "journal.h"
#include "journalexport.h"
#include "temporaryname.h"
#include "unit_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using journalexport::Format;

// One record of the small journal: stamp picks the record's files through Journal::recordFiles,
// the three strings become its listed fields, and text decides what sits at its text path.
struct Fixture
{
    QString stamp;
    QString title;
    QString awareness;
    QString date;
    // The text file's bytes; "dir" makes a folder in its place, "none" none.
    QByteArray text;
};

// These two values are markers that SetUp compares against, so a record whose text was exactly one
// of these bytes could not be written as a file.
const QByteArray kFolder = "dir";
const QByteArray kNone = "none";

// The order here is the order kPlain and kHtmlBody expect; the first text's three leading bytes, a
// UTF-8 byte order mark, appear in neither expected form, so the export drops them.
const std::vector<Fixture> kRecords = {
    {"45000.5", QStringLiteral("<b>\"Сон\" & 'ёж'</b>"), QStringLiteral("5 - Полный контроль"),
     QStringLiteral("01.02.2024 3:04"),
     "\xEF\xBB\xBF"
     "Первая строка\r\n<i>вторая</i> & \"третья\"\r\n\tс табом\x01\r\n"},
    {"45001.5", QStringLiteral("Пустой"), QStringLiteral("?"), QStringLiteral("02.02.2024"), ""},
    {"45002.5", QStringLiteral("Нечитаемый"), QStringLiteral("1 - Обычный сон"), QStringLiteral("03.02.2024"),
     kFolder},
    // Windows-1251 "Старый" CR "сон" LF "конец" NUL "скрыто": the NUL shows as
    // its mark, as in the window.
    {"45003.5", QStringLiteral("Старый"), QStringLiteral("2 - Яркий сон"), QStringLiteral("04.02.2024"),
     "\xD1\xF2\xE0\xF0\xFB\xE9\r\xF1\xEE\xED\n\xEA\xEE\xED\xE5\xF6" + QByteArray(1, '\0')
         + "\xF1\xEA\xF0\xFB\xF2\xEE"},
    {"45004.5", QStringLiteral("Без текста"), QStringLiteral("lucid"), QStringLiteral("05.02.2024"), kNone},
};

// Each record is its title, a date line, an awareness line, a blank line, then the text with every
// break as CR LF and a final CR LF added when missing; records are joined by CR LF, the dashed
// line and CR LF, with none after the last. A folder in place of the text gives a note line in
// parentheses, while an empty or missing text gives nothing.
const QByteArray kPlain =
    "<b>\"Сон\" & 'ёж'</b>\r\n"
    "Дата: 01.02.2024 3:04\r\n"
    "Осознание: 5 - Полный контроль\r\n"
    "\r\n"
    "Первая строка\r\n<i>вторая</i> & \"третья\"\r\n\tс табом\x01\r\n"
    "\r\n"
    "----------------------------------------\r\n"
    "Пустой\r\n"
    "Дата: 02.02.2024\r\n"
    "Осознание: ?\r\n"
    "\r\n"
    "\r\n"
    "----------------------------------------\r\n"
    "Нечитаемый\r\n"
    "Дата: 03.02.2024\r\n"
    "Осознание: 1 - Обычный сон\r\n"
    "\r\n"
    "(Текст записи не удалось прочитать.)\r\n"
    "\r\n"
    "----------------------------------------\r\n"
    "Старый\r\n"
    "Дата: 04.02.2024\r\n"
    "Осознание: 2 - Яркий сон\r\n"
    "\r\n"
    "Старый\r\nсон\r\nконец\u2400скрыто\r\n"
    "\r\n"
    "----------------------------------------\r\n"
    "Без текста\r\n"
    "Дата: 05.02.2024\r\n"
    "Осознание: lucid\r\n"
    "\r\n";

// The page from its body on: what the records become.
const QByteArray kHtmlBody =
    "<body>\n"
    "<article>\n"
    "<h2>&lt;b&gt;&quot;Сон&quot; &amp; &#39;ёж&#39;&lt;/b&gt;</h2>\n"
    "<p class=\"fields\">Дата: 01.02.2024 3:04<br>Осознание: 5 - Полный контроль</p>\n"
    "<div class=\"text\">Первая строка\n&lt;i&gt;вторая&lt;/i&gt; &amp; &quot;третья&quot;\n\tс табом&#x1;\n</div>\n"
    "</article>\n"
    "<article>\n"
    "<h2>Пустой</h2>\n"
    "<p class=\"fields\">Дата: 02.02.2024<br>Осознание: ?</p>\n"
    "<div class=\"text\"></div>\n"
    "</article>\n"
    "<article>\n"
    "<h2>Нечитаемый</h2>\n"
    "<p class=\"fields\">Дата: 03.02.2024<br>Осознание: 1 - Обычный сон</p>\n"
    "<p class=\"note\">Текст записи не удалось прочитать.</p>\n"
    "</article>\n"
    "<article>\n"
    "<h2>Старый</h2>\n"
    "<p class=\"fields\">Дата: 04.02.2024<br>Осознание: 2 - Яркий сон</p>\n"
    "<div class=\"text\">Старый\nсон\nконец\u2400скрыто</div>\n"
    "</article>\n"
    "<article>\n"
    "<h2>Без текста</h2>\n"
    "<p class=\"fields\">Дата: 05.02.2024<br>Осознание: lucid</p>\n"
    "<div class=\"text\"></div>\n"
    "</article>\n"
    "</body>\n"
    "</html>\n";

// Each test gets a fresh temporary folder holding only the journal's data folder and the five
// records' texts.
class Export : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before it runs if the temporary folder could not be
        // made.
        ASSERT_TRUE(dir.isValid());
        // base ends in a slash so that file names can be appended directly; data is used the same
        // way, e.g. data + "away.html".
        base = dir.path() + u'/';
        data = journal::Journal(base).dataFolder().toString();
        unit::makeFolder(data);
        for (const Fixture &f : kRecords) {
            // The record's files come from a second Journal on the same base; only their paths are
            // kept in r.files.
            store::ListedRecord r{{f.title, f.awareness, f.date}, journal::Journal(base).recordFiles(f.stamp)};
            // An empty text is still written as an empty file, which is how "Пустой" differs from
            // "Без текста", whose file never exists.
            if (f.text == kFolder)
                unit::makeFolder(r.files.textPath().toString());
            else if (f.text != kNone)
                unit::writeBytes(r.files.textPath().toString(), f.text);
            records.push_back(r);
        }
    }

    QTemporaryDir dir;
    QString base;
    QString data;
    std::vector<store::ListedRecord> records;
};

TEST_F(Export, PlainTextBytes)
{
    const QString path = base + QStringLiteral("journal.txt");
    // An empty callback means no progress is reported; success returns true, while FolderMissing
    // shows that failures throw AppError instead.
    ASSERT_TRUE(journalexport::exportRecords(path, Format::PlainText, records, data, {}));
    EXPECT_EQ(unit::readBytes(path), kPlain);
}

TEST_F(Export, HtmlBytes)
{
    const QString path = base + QStringLiteral("journal.html");
    ASSERT_TRUE(journalexport::exportRecords(path, Format::Html, records, data, {}));
    const QByteArray page = unit::readBytes(path);
    // Only the start of the head and the presence of a print rule are pinned, so the page's styles
    // can change without breaking this test.
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_TRUE(page.contains("\n@media print {"));
    const qsizetype body = page.indexOf("<body>\n");
    ASSERT_GE(body, 0);
    EXPECT_EQ(page.sliced(body), kHtmlBody);
    // Nothing of the records came before the body.
    EXPECT_EQ(page.indexOf("<article>"), body + 7);
}

TEST_F(Export, FollowsTheGivenOrder)
{
    // After the reverse the export must write "Без текста" first, showing it keeps the given order
    // rather than sorting by stamp or date.
    std::reverse(records.begin(), records.end());
    const QString path = base + QStringLiteral("journal.txt");
    ASSERT_TRUE(journalexport::exportRecords(path, Format::PlainText, records, data, {}));
    const QByteArray bytes = unit::readBytes(path);
    EXPECT_TRUE(bytes.startsWith("Без текста\r\n"));
    EXPECT_LT(bytes.indexOf("Старый\r\n"), bytes.indexOf("Пустой\r\n"));
}

// A journal large enough to be exported in several parts: the records of the
// fixture, over and over.
std::vector<store::ListedRecord> repeated(const std::vector<store::ListedRecord> &records, int times)
{
    // The copies share their text paths, so 400 repeats reread the same five files rather than
    // making new ones.
    std::vector<store::ListedRecord> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), records.begin(), records.end());
    return out;
}

TEST_F(Export, ManyRecordsInOrderWithProgress)
{
    const auto many = repeated(records, 400);
    std::vector<qsizetype> reported;
    const QString path = base + QStringLiteral("journal.txt");
    // The callback receives how many records are done and returns true to go on.
    ASSERT_TRUE(journalexport::exportRecords(path, Format::PlainText, many, data, [&](qsizetype done) {
        reported.push_back(done);
        return true;
    }));
    // Now and then, rising, and once at the end.
    ASSERT_GE(reported.size(), 3u);
    // is_sorted together with no equal neighbours means the counts strictly rise.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(std::adjacent_find(reported.begin(), reported.end()), reported.end());
    // With 5 records repeated 400 times, the last report must be 2000.
    EXPECT_EQ(reported.back(), qsizetype(many.size()));
    // Every record whole, in its place: the small journal over and over,
    // joined by the separator.
    const QByteArray separator = "\r\n----------------------------------------\r\n";
    // Because kPlain ends without the separator, joining 400 copies with it matches an export that
    // puts the separator only between records, including where one copy meets the next.
    QByteArray expected = kPlain;
    for (int i = 1; i < 400; ++i)
        expected += separator + kPlain;
    EXPECT_EQ(unit::readBytes(path), expected);
}

// One cancellation case: the format, which progress report cancels and whether an older file
// already sits at the target path.
struct CancelRow
{
    std::string name;
    // PrintTo lets gtest show a row by its name instead of its raw bytes.
    friend void PrintTo(const CancelRow &row, std::ostream *os) { *os << row.name; }
    Format format;
    // Which report answers "cancel": 1 the first, 0 the last.
    int cancelAt;
    // When set, the older file must come out of the cancelled export byte for byte.
    bool oldFile;
};

class ExportCancel : public Export, public ::testing::WithParamInterface<CancelRow>
{
};

TEST_P(ExportCancel, LeavesNothing)
{
    const auto many = repeated(records, 400);
    const QString path = base + QStringLiteral("journal.out");
    const QByteArray old = "the export of last week\r\n";
    if (GetParam().oldFile)
        unit::writeBytes(path, old);
    // Both listings are taken after the older file exists, so any extra entry afterwards is a
    // leftover of the export.
    const QStringList before = unit::entryNames(base);
    const QStringList dataBefore = unit::entryNames(data);

    int reports = 0;
    // A cancelled export returns false rather than throwing.
    EXPECT_FALSE(journalexport::exportRecords(path, GetParam().format, many, data, [&](qsizetype done) {
        ++reports;
        // With cancelAt 0 the callback answers true until done reaches 2000, so it cancels only at
        // the final report, after every record was written. Otherwise, e.g. for TextInBetween with
        // cancelAt 3, reports 1 and 2 go on (1 < 3, 2 < 3) and report 3 cancels.
        return GetParam().cancelAt == 0 ? done < qsizetype(many.size()) : reports < GetParam().cancelAt;
    }));
    // Unchanged listings mean neither a temporary file nor the target name is left behind in base,
    // and nothing appeared among the records.
    EXPECT_EQ(unit::entryNames(base), before);
    EXPECT_EQ(unit::entryNames(data), dataBefore);
    if (GetParam().oldFile) {
        EXPECT_EQ(unit::readBytes(path), old);
    }
}

INSTANTIATE_TEST_SUITE_P(Export, ExportCancel,
                         ::testing::Values(CancelRow{"HtmlAtFirst", Format::Html, 1, false},
                                           CancelRow{"HtmlAtLast", Format::Html, 0, true},
                                           CancelRow{"TextInBetween", Format::PlainText, 3, false},
                                           CancelRow{"TextOverOldFile", Format::PlainText, 2, true}),
                         [](const ::testing::TestParamInfo<CancelRow> &info) { return info.param.name; });

// One disk-full case: limit is the largest file size, in bytes, that the child may write.
struct FaultRow
{
    std::string name;
    friend void PrintTo(const FaultRow &row, std::ostream *os) { *os << row.name; }
    Format format;
    qint64 limit;
    bool oldFile;
    // How often the small journal is repeated: many times, the disk fills
    // after parts of the file were written.
    int times = 1;
};

class ExportFault : public Export, public ::testing::WithParamInterface<FaultRow>
{
};

// A child whose files cannot grow past a limit sees what a full disk shows a
// writer.
TEST_P(ExportFault, DiskFullLeavesNothing)
{
    const QString path = base + QStringLiteral("journal.out");
    const QByteArray old = "the export of last week\r\n";
    if (GetParam().oldFile)
        unit::writeBytes(path, old);
    const QStringList before = unit::entryNames(base);

    const auto many = repeated(records, GetParam().times);
    // The export runs in a child under the size limit; the string the child reports is compared
    // with the expected error, so the export must fail with that exact message, which names the
    // path.
    const std::string result = unit::runWithFileSizeLimit(GetParam().limit, [&] {
        journalexport::exportRecords(path, GetParam().format, many, data, {});
    });
    EXPECT_EQ(result, QStringLiteral("Не удалось сохранить файл %1: файл больше, чем позволяет система").arg(path).toStdString());
    EXPECT_EQ(unit::entryNames(base), before);
    if (GetParam().oldFile) {
        EXPECT_EQ(unit::readBytes(path), old);
    }
}

// A limit of 1 fails at the first write, 1500 and 200 fail partway, kPlain.size() - 1 fails only
// on the very last byte, and with 400 repeats a limit of 100000 fails after several parts were
// already written.
INSTANTIATE_TEST_SUITE_P(Export, ExportFault,
                         ::testing::Values(FaultRow{"HtmlNoRoom", Format::Html, 1, false},
                                           FaultRow{"HtmlMidway", Format::Html, 1500, true},
                                           FaultRow{"TextMidway", Format::PlainText, 200, false},
                                           FaultRow{"TextOneByteShort", Format::PlainText, kPlain.size() - 1, true},
                                           FaultRow{"HtmlManyMidway", Format::Html, 100000, true, 400},
                                           FaultRow{"TextManyMidway", Format::PlainText, 100000, false, 400}),
                         [](const ::testing::TestParamInfo<FaultRow> &info) { return info.param.name; });

// The file is written while the texts are read, under a temporary name, and
// takes its name only when it is whole.
// The sizes of the files without a name this process has open in folder:
// where the file system has them, an export grows in one until it is done.
QList<qint64> namelessFileSizes(const QString &folder)
{
    QList<qint64> sizes;
    // Link targets in /proc are resolved paths, so the prefix is built from the canonical path, or
    // a folder reached through a symlink would never match.
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QByteArray link = QFile::encodeName(descriptors.filePath(fd));
        char target[4096];
        // readlink does not end the target with a NUL, so only n bytes are used; n <= 0 is
        // skipped.
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        if (n <= 0)
            continue;
        const QByteArrayView name(target, n);
        struct stat st {};
        // On Linux an open file whose name was removed reads back with the " (deleted)" suffix;
        // stat on the fd link reaches the open file itself, and only regular files are counted.
        if (name.startsWith(prefix) && name.endsWith(" (deleted)") && ::stat(link.constData(), &st) == 0
            && S_ISREG(st.st_mode))
            sizes << qint64(st.st_size);
    }
    return sizes;
}

// At each report exactly one partial file must exist, either a hidden temporary with the export's
// naming pattern or a nameless open file; otherwise -1 is recorded, which fails either the check
// that the first size is positive or the sorting check.
TEST_F(Export, WrittenAsItIsMade)
{
    const auto many = repeated(records, 400);
    const QString path = base + QStringLiteral("journal.out");
    const QByteArray old = "the export of last week\r\n";
    unit::writeBytes(path, old);
    QList<qint64> sizes;
    ASSERT_TRUE(journalexport::exportRecords(path, Format::PlainText, many, data, [&](qsizetype) {
        // QDir::Hidden is needed because the temporary names start with a dot.
        const QFileInfoList temporary = QDir(base).entryInfoList({QStringLiteral(".morvanta-*-journal.out.tmp")},
                                                                 QDir::Files | QDir::Hidden);
        const QList<qint64> nameless = namelessFileSizes(base);
        if (temporary.size() + nameless.size() != 1)
            sizes << -1;
        else
            sizes << (temporary.isEmpty() ? nameless.first() : temporary.first().size());
        // While the export runs, the target still holds its older bytes, so the new file replaces
        // it only at the end.
        EXPECT_EQ(unit::readBytes(path), old);
        return true;
    }));
    ASSERT_GE(sizes.size(), 3);
    EXPECT_GT(sizes.first(), 0);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    // A first size smaller than the last shows the file grew during the export instead of being
    // written in one go at the end.
    EXPECT_LT(sizes.first(), sizes.last());
    EXPECT_EQ(unit::entryNames(base), (QStringList{QStringLiteral("Data"), QStringLiteral("journal.out")}));
}

// Where temporary files must have names, a copy killed while exporting
// leaves one, dream texts and all; the next export to that folder takes it
// once it is too old to belong to a write still running.
TEST_F(Export, RemovesOldLeftoversOfKilledExportsFromItsFolder)
{
    // Names from temporaryname::make are the ones the export's cleanup recognises; old is
    // backdated two hours and young is left fresh.
    const QString old = base + QString::fromUtf8(fs::temporaryname::make("journal.txt"));
    const QString young = base + QString::fromUtf8(fs::temporaryname::make("journal.txt"));
    // otherFile is also backdated and hidden and ends in .tmp, but it does not follow that naming
    // pattern, so it must stay.
    const QString otherFile = base + QStringLiteral(".someone-else.tmp");
    // A folder with a recognised name is never backdated and must survive as a folder.
    const QString oldFolder = base + QString::fromUtf8(fs::temporaryname::make("journal.html"));
    for (const QString &path : {old, young, otherFile})
        unit::writeBytes(path, "dream texts");
    unit::makeFolder(oldFolder);
    const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-2 * 60 * 60);
    for (const QString &path : {old, otherFile}) {
        QFile file(path);
        // setFileTime works only on an open file, hence the open before it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(twoHoursAgo, QFileDevice::FileModificationTime));
    }

    ASSERT_TRUE(journalexport::exportRecords(base + QStringLiteral("journal.txt"), Format::PlainText, records, data,
                                             {}));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(young));
    EXPECT_TRUE(QFileInfo::exists(otherFile));
    EXPECT_TRUE(QFileInfo(oldFolder).isDir());
}

TEST_F(Export, FolderMissing)
{
    const QString path = base + QStringLiteral("gone/journal.txt");
    // FAIL returns from the test if no error is thrown; the catch checks the message and that the
    // details carry just the path.
    try {
        journalexport::exportRecords(path, Format::PlainText, records, data, {});
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не удалось сохранить файл %1: папки нет").arg(path));
        EXPECT_EQ(e.details(), path);
    }
    // Only the data folder remains, so neither the missing folder nor a temporary file was made.
    EXPECT_EQ(unit::entryNames(base), QStringList{QStringLiteral("Data")});
}

// An export that landed among the records could take the place of a record's
// text, or be listed as a record itself.
TEST_F(Export, NeverIntoTheDataFolder)
{
    unit::makeSymlink(data, base + QStringLiteral("link"));
    // A link among the records to a file outside: the export would replace
    // the link, among the records.
    unit::writeBytes(base + QStringLiteral("away.html"), "older export");
    unit::makeSymlink(base + QStringLiteral("away.html"), data + QStringLiteral("away.html"));
    const QByteArray text = unit::readBytes(records[0].files.textPath().toString());
    const QStringList dataBefore = unit::entryNames(data);
    for (const QString &path : {records[0].files.textPath().toString(), data + QStringLiteral("journal.ini"),
                                base + QStringLiteral("link/journal.html"), data + QStringLiteral("../Data/x.txt"),
                                data + QStringLiteral("away.html")}) {
        try {
            journalexport::exportRecords(path, Format::Html, records, data, {});
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining paths.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const AppError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Файл нельзя сохранить в папку записей ")))
                << e.message().toStdString();
        }
    }
    // The record's text, the data listing and the file behind the outward link must all be
    // unchanged after the refusals.
    EXPECT_EQ(unit::readBytes(records[0].files.textPath().toString()), text);
    EXPECT_EQ(unit::entryNames(data), dataBefore);
    EXPECT_EQ(unit::readBytes(base + QStringLiteral("away.html")), "older export");
}

} // namespace

namespace {

// Whether a text is UTF-8 or an old Windows-1251 one is decided as the window
// decides it, byte sequence by byte sequence.
struct BytesRow
{
    std::string name;
    friend void PrintTo(const BytesRow &row, std::ostream *os) { *os << row.name; }
    QByteArray text;
};

// Each row replaces the first record's text with its bytes and exports that record alone.
class ExportDecoding : public Export, public ::testing::WithParamInterface<BytesRow>
{
};

TEST_P(ExportDecoding, AsTheWindowReadsIt)
{
    unit::writeBytes(records[0].files.textPath().toString(), GetParam().text);
    const QString path = base + QStringLiteral("one.txt");
    // std::span(records).first(1) exports only the first record, so the expected file is its
    // header followed by its text.
    ASSERT_TRUE(journalexport::exportRecords(path, Format::PlainText, std::span(records).first(1), data, {}));

    // The expected text comes from store::textFromBytes, the decoding the window uses, turned into
    // the plain form: LF becomes CR LF, and a final CR LF is added unless the text is empty.
    QByteArray shown = store::textFromBytes(GetParam().text).toUtf8().replace('\n', "\r\n");
    if (!shown.isEmpty() && !shown.endsWith("\r\n"))
        shown += "\r\n";
    const QByteArray header = "<b>\"Сон\" & 'ёж'</b>\r\nДата: 01.02.2024 3:04\r\nОсознание: 5 - Полный контроль\r\n\r\n";
    EXPECT_EQ(unit::readBytes(path), header + shown);
}

// Rows cover valid UTF-8, overlong and out-of-range sequences, surrogates, cut and lone bytes,
// Windows-1251, byte order marks, every kind of line break, markup and control characters, and
// lead bytes followed by ASCII.
const std::vector<BytesRow> kTexts = {
    {"Ascii", "plain words"}, {"Cyrillic", "сон и явь"}, {"Dash", "сон \xE2\x80\x94 явь"},
    {"Emoji", "\xF0\x9F\x98\x80 smile"}, {"LargestCodePoint", "x\xF4\x8F\xBF\xBF"}, {"OverlongTwo", "\xC0\x80 x"},
    {"OverlongC1", "\xC1\xBF"}, {"OverlongThree", "\xE0\x80\x80"}, {"Surrogate", "\xED\xA0\x80"},
    {"PastLargest", "\xF4\x90\x80\x80"}, {"OverlongFour", "\xF0\x80\x80\x80"}, {"LeadF5", "\xF5\x80\x80\x80"},
    {"CutAtEnd", "сон\xD0"}, {"CutThree", "\xE2\x80"}, {"LoneContinuation", "\x80 сон"},
    {"Windows1251", "\xF1\xEE\xED"}, {"ByteOrderMark", "\xEF\xBB\xBF" "сон"},
    {"TwoByteOrderMarks", "\xEF\xBB\xBF\xEF\xBB\xBF" "сон"}, {"ByteOrderMarkOnWindows1251", "\xEF\xBB\xBF\xF1\xEE\xED"},
    {"LineBreaks", "a\rb\nc\r\n\r\nd\n\re"}, {"Markup", "<p class=\"x\">'&'</p>\x01\x1F\x7F\tend"},
    {"LeadBeforeMarkup", "\xD0<"}, {"LeadBeforeBreak", "\xD1\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Export, ExportDecoding, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<BytesRow> &info) { return info.param.name; });

// The page's form of a text the window shows.
QByteArray htmlOf(const QString &text)
{
    // This mirrors the page's escaping: the five markup characters become entities, and control
    // characters other than tab and LF, along with 0x7F, become hex references without padding,
    // e.g. 0x01 gives "&#x1;" and 0x1F gives "&#x1F;".
    QString out;
    // It walks UTF-16 units; both halves of a pair take the default branch unchanged, and toUtf8
    // joins them again.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&#39;"); break;
        default:
            if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0x7F)
                out += QStringLiteral("&#x") + QString::number(c.unicode(), 16).toUpper() + u';';
            else
                out += c;
        }
    }
    return out.toUtf8();
}

// Long texts are taken sixteen bytes at a time: each case again, amid
// Cyrillic and at every place within such a block, in both forms.
class ExportLongText : public Export, public ::testing::WithParamInterface<std::tuple<BytesRow, Format>>
{
};

TEST_P(ExportLongText, AsTheWindowReadsItAnywhereInABlock)
{
    const auto &[row, format] = GetParam();
    const QByteArray cyrillic = "осознанный сон";
    // "осознанный сон" is 27 UTF-8 bytes, so the case starts at byte offset + 54; since 54 mod 16
    // is 6, offsets 0 to 17 put it at every one of the 16 places within a block.
    for (int offset = 0; offset <= 17; ++offset) {
        SCOPED_TRACE(offset);
        const QByteArray text = QByteArray(offset, 'x') + cyrillic + cyrillic + row.text + cyrillic + QByteArray(offset, 'y');
        // The second record's empty text is overwritten, and subspan(1, 1) exports that record
        // alone.
        unit::writeBytes(records[1].files.textPath().toString(), text);
        const QString path = base + QStringLiteral("long.out");
        ASSERT_TRUE(journalexport::exportRecords(path, format, std::span(records).subspan(1, 1), data, {}));
        const QByteArray bytes = unit::readBytes(path);
        const QString shown = store::textFromBytes(text);
        if (format == Format::PlainText) {
            const QByteArray header = "Пустой\r\nДата: 02.02.2024\r\nОсознание: ?\r\n\r\n";
            QByteArray expected = shown.toUtf8().replace('\n', "\r\n");
            if (!expected.endsWith("\r\n"))
                expected += "\r\n";
            EXPECT_EQ(bytes, header + expected);
        } else {
            const QByteArray open = "<div class=\"text\">";
            // If the opening div is missing, indexOf gives -1 and from becomes open.size() - 1,
            // which the next ASSERT rejects.
            const qsizetype from = bytes.indexOf(open) + open.size();
            const qsizetype to = bytes.lastIndexOf("</div>\n</article>");
            ASSERT_GT(from, open.size());
            EXPECT_EQ(bytes.sliced(from, to - from), htmlOf(shown));
        }
    }
}

// All rows are run in both formats; the suffix keeps the names of the two runs apart.
INSTANTIATE_TEST_SUITE_P(Export, ExportLongText,
                         ::testing::Combine(::testing::ValuesIn(kTexts),
                                            ::testing::Values(Format::PlainText, Format::Html)),
                         [](const ::testing::TestParamInfo<std::tuple<BytesRow, Format>> &info) {
                             return std::get<0>(info.param).name
                                 + (std::get<1>(info.param) == Format::Html ? "_Html" : "_Text");
                         });

} // namespace
