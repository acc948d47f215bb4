// The record commands of the journal layer, without a window: add, read,
// save, set properties and delete, on records with ordinary names and on
// records whose names are not UTF-8 (a journal copied from Windows), and
// what each leaves on disk when a write fails at any byte.

#include "apperror.h"
#include "journal.h"
#include "profile.h"
#include "rawfiles.h"
#include "stamp.h"
#include "unit_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

const QByteArray kSettings("[Dream]\r\nTitle=Сон\r\nDate=1.2.2024\r\nPerception=2 ясно\r\n");
const QByteArray kText("Я плыл\r\nпо реке.");

void writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    if (!rawfiles::write(path, bytes))
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A program folder with its data folder and the journal on it.
class JournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        journal.makeDataFolder();
    }

    QString base() const { return dir.path() + u'/'; }
    QString data() const { return base() + QStringLiteral("Data/"); }
    QByteArray rawData() const { return journal.dataFolder().native(); }

    QTemporaryDir dir;
    journal::Journal journal{base()};
};

// ---------------------------------------------------------------------------
// The commands on a listed record, whatever its name

struct NameRow
{
    std::string name;
    friend void PrintTo(const NameRow &row, std::ostream *os) { *os << row.name; }
    QByteArray stem; // the name's bytes without ".ini" / ".txt"
};

class RecordCommands : public JournalTest, public ::testing::WithParamInterface<NameRow>
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        if (!fs::namesAreBytes() && !GetParam().stem.isValidUtf8())
            GTEST_SKIP() << "this build's file code reaches names as text only, as on Windows";
        writeRaw(settingsPath(), kSettings);
        writeRaw(textPath(), kText);
        // A neighbour whose files must come through every command untouched.
        writeRaw(rawData() + "45000.ini", "[Dream]\r\nTitle=сосед\r\n");
        writeRaw(rawData() + "45000.txt", "соседний текст");
    }

    QByteArray settingsPath() const { return rawData() + GetParam().stem + ".ini"; }
    QByteArray textPath() const { return rawData() + GetParam().stem + ".txt"; }

    // The record as the list gives it.
    store::ListedRecord listed() const
    {
        for (store::ListedRecord &r : journal.list()) {
            if (r.files.settingsPath().native() == settingsPath())
                return r;
        }
        ADD_FAILURE() << "not listed";
        return {};
    }

    QList<QByteArray> allNames() const
    {
        return {"45000.ini", "45000.txt", GetParam().stem + ".ini", GetParam().stem + ".txt"};
    }

    void expectNeighbourUntouched() const
    {
        EXPECT_EQ(rawfiles::read(rawData() + "45000.ini"), QByteArray("[Dream]\r\nTitle=сосед\r\n"));
        EXPECT_EQ(rawfiles::read(rawData() + "45000.txt"), QByteArray("соседний текст"));
    }
};

TEST_P(RecordCommands, ListsWithTheFilesItsNameLeadsTo)
{
    const store::ListedRecord r = listed();
    EXPECT_EQ(r.files.textPath().native(), textPath());
    EXPECT_EQ(r.title, QStringLiteral("Сон"));
    EXPECT_EQ(r.awareness, QStringLiteral("2 ясно"));
    EXPECT_EQ(r.date, QStringLiteral("1.2.2024"));
}

TEST_P(RecordCommands, ReadsItsText)
{
    const RecordFiles files = listed().files;
    EXPECT_EQ(journal.readText(files), QStringLiteral("Я плыл\nпо реке."));
    EXPECT_EQ(journal.textToEdit(files), QStringLiteral("Я плыл\nпо реке."));
}

TEST_P(RecordCommands, SavesTheTextUnderItsOwnName)
{
    journal.saveText(listed().files, QStringLiteral("Новый\nтекст"));
    EXPECT_EQ(rawfiles::read(textPath()), QStringLiteral("Новый\r\nтекст").toUtf8());
    EXPECT_EQ(rawfiles::read(settingsPath()), kSettings);
    EXPECT_EQ(rawfiles::names(rawData()), allNames());
    expectNeighbourUntouched();
}

TEST_P(RecordCommands, SetsTheThreeFieldsInOneFile)
{
    const journal::RecordFields stored = journal.setProperties(
        listed().files, {QStringLiteral(" Лес "), QStringLiteral("3 ясно"), QStringLiteral("2.3.2024")});
    // What the row shows is what the file gives back.
    EXPECT_EQ(stored, (journal::RecordFields{QStringLiteral(" Лес "), QStringLiteral("3 ясно"),
                                             QStringLiteral("2.3.2024")}));
    EXPECT_EQ(rawfiles::read(settingsPath()),
              QStringLiteral("[Dream]\r\nTitle=\" Лес \"\r\nDate=2.3.2024\r\nPerception=3 ясно\r\n").toUtf8());
    const store::ListedRecord r = listed();
    EXPECT_EQ((journal::RecordFields{r.title, r.awareness, r.date}), stored);
    EXPECT_EQ(rawfiles::read(textPath()), kText);
    EXPECT_EQ(rawfiles::names(rawData()), allNames());
    expectNeighbourUntouched();
}

TEST_P(RecordCommands, FailedPropertiesLeaveTheFileAsItWas)
{
    const RecordFiles files = listed().files;
    const journal::RecordFields fields{QStringLiteral("Новое длинное название"), QStringLiteral("3 ясно"),
                                       QStringLiteral("2.3.2024 5:06:07")};
    const qint64 newSize = profile::withValue(
                               profile::withValue(profile::withValue(kSettings, profile::kSection, "Title", fields.title),
                                                  profile::kSection, "Date", fields.date),
                               profile::kSection, "Perception", fields.awareness)
                               .size();
    const std::string error = "Unable to write to " + files.settingsPath().toString().toStdString();
    // The disk fills up at every byte of the new file in turn.
    for (qint64 limit = 0; limit < newSize; ++limit) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(unit::runWithFileSizeLimit(limit, [&] { journal.setProperties(files, fields); }), error);
        ASSERT_EQ(rawfiles::read(settingsPath()), kSettings);
        ASSERT_EQ(rawfiles::names(rawData()), allNames());
    }
    EXPECT_EQ(unit::runWithFileSizeLimit(newSize, [&] { journal.setProperties(files, fields); }), "ok");
    EXPECT_EQ(listed().title, fields.title);
}

TEST_P(RecordCommands, DeletesBothFiles)
{
    const journal::DeleteResult result = journal.remove(listed().files);
    EXPECT_EQ(result.failure, journal::DeleteFailure::None);
    EXPECT_EQ(rawfiles::names(rawData()), (QList<QByteArray>{"45000.ini", "45000.txt"}));
    EXPECT_EQ(journal.list().size(), 1u);
    expectNeighbourUntouched();
}

INSTANTIATE_TEST_SUITE_P(Names, RecordCommands,
                         ::testing::Values(NameRow{"Stamp", "45001,5123"},
                                           NameRow{"Cyrillic", QStringLiteral("сон у реки").toUtf8()},
                                           // "Сон" in Windows-1251.
                                           NameRow{"NotUtf8", "\xD1\xEE\xED"},
                                           NameRow{"NotUtf8WithText", "45002 \xF1\xEE\xED"},
                                           NameRow{"Placeholder", "noteXXXXXX"}),
                         [](const ::testing::TestParamInfo<NameRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Adding

TEST_F(JournalTest, AddWritesTitleAndDateAndAnEmptyText)
{
    DateSettings settings;
    const double at = moment::fromDateAndTime(QDate(2024, 3, 4), QTime(5, 6, 7));
    const store::ListedRecord added = journal.add(at, settings);

    EXPECT_EQ(added.title, QStringLiteral("Новая запись от 2024-03-04 5:06:07"));
    EXPECT_EQ(added.date, QStringLiteral("2024-03-04 5:06:07"));
    EXPECT_EQ(added.awareness, QStringLiteral("?"));
    const QString stamp = moment::stamp(at, u'.');
    EXPECT_EQ(added.files, journal.recordFiles(stamp));
    EXPECT_EQ(unit::readBytes(data() + stamp + ".ini"),
              QStringLiteral("[Dream]\r\nTitle=Новая запись от 2024-03-04 5:06:07\r\nDate=2024-03-04 5:06:07\r\n")
                  .toUtf8());
    EXPECT_EQ(unit::readBytes(data() + stamp + ".txt"), QByteArray());

    // The same moment again gets the next free millisecond.
    const store::ListedRecord second = journal.add(at, settings);
    EXPECT_EQ(second.files, journal.recordFiles(moment::stamp(at + moment::kMillisecond, u'.')));
    EXPECT_EQ(unit::entryNames(data()).size(), 4);
}

TEST_F(JournalTest, FailedAddLeavesNoRecord)
{
    DateSettings settings;
    const double at = moment::fromDateAndTime(QDate(2024, 3, 4), QTime(5, 6, 7));
    unit::writeBytes(data() + "45000.ini", kSettings);
    const QString path = data() + moment::stamp(at, u'.') + ".ini";
    // A settings file that got its title but not its date would come back at
    // the next start as a record nobody made: a full disk at any byte leaves
    // nothing at all.
    for (qint64 limit : {0, 1, 10, 40, 60}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(unit::runWithFileSizeLimit(limit, [&] { journal.add(at, settings); }),
                  "Unable to write to " + path.toStdString());
        ASSERT_EQ(unit::entryNames(data()), QStringList{"45000.ini"});
    }
    // No data folder at all.
    ASSERT_TRUE(QDir(data()).removeRecursively());
    try {
        journal.add(at, settings);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + path);
    }
    EXPECT_EQ(unit::entryNames(base()), QStringList{});
}

// ---------------------------------------------------------------------------
// Texts that cannot be edited

TEST_F(JournalTest, TextThatCannotBeReadIsNeverEdited)
{
    const RecordFiles files = journal.recordFiles("1");
    unit::writeBytes(data() + "1.ini", kSettings);
    // Missing: an empty text, which the first save makes.
    EXPECT_EQ(journal.readText(files), QString());
    EXPECT_EQ(journal.textToEdit(files), QString());
    // There but unreadable: shown empty, and editing it is refused.
    unit::makeFolder(data() + "1.txt");
    EXPECT_EQ(journal.readText(files), QString());
    try {
        journal.textToEdit(files);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + data() + "1.txt");
    }
}

// ---------------------------------------------------------------------------
// The data folder and the awareness list

TEST(JournalFolder, MakeDataFolderMakesOneLevelOnly)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    journal::Journal(other.path() + u'/').makeDataFolder();
    EXPECT_EQ(unit::entryNames(other.path()), QStringList{"Data"});

    // An existing folder and its records are left as they are.
    unit::writeBytes(other.path() + "/Data/x.ini", kSettings);
    journal::Journal(other.path() + u'/').makeDataFolder();
    EXPECT_EQ(unit::entryNames(other.path() + "/Data"), QStringList{"x.ini"});

    journal::Journal(other.path() + "/missing/").makeDataFolder();
    EXPECT_EQ(unit::entryNames(other.path()), QStringList{"Data"});
}

TEST_F(JournalTest, AwarenessListForEditingIsMadeOnlyWhenMissing)
{
    const QString path = base() + "Perception.txt";
    EXPECT_TRUE(journal.awarenessOptions().isEmpty());
    EXPECT_EQ(journal.awarenessListForEditing().toString(), path);
    EXPECT_EQ(unit::readBytes(path), QByteArray());

    unit::writeBytes(path, "1 a\r\n2 b");
    EXPECT_EQ(journal.awarenessListForEditing().toString(), path);
    EXPECT_EQ(unit::readBytes(path), QByteArray("1 a\r\n2 b"));
    EXPECT_EQ(journal.awarenessOptions(), (QStringList{"1 a", "2 b"}));
}

// ---------------------------------------------------------------------------
// Names of new records

struct FreeRow
{
    std::string name;
    friend void PrintTo(const FreeRow &row, std::ostream *os) { *os << row.name; }
    QChar separator;
    QStringList taken; // names made before, in the data folder
    int expectedStep; // milliseconds after the moment
};

class FreeRecordFiles : public JournalTest, public ::testing::WithParamInterface<FreeRow>
{
};

TEST_P(FreeRecordFiles, SkipsTakenNames)
{
    const FreeRow &row = GetParam();
    const double start = 46003.5;
    for (const QString &name : row.taken) {
        if (name.endsWith(QLatin1String("/")))
            unit::makeFolder(data() + name);
        else if (name.startsWith(QLatin1String("@")))
            unit::makeSymlink(data() + "gone", data() + name.mid(1));
        else
            unit::writeBytes(data() + name, "taken");
    }
    const QStringList before = unit::entryNames(data());

    const RecordFiles files = journal.freeRecordFiles(start, row.separator);
    const QString stamp = moment::stamp(start + row.expectedStep * moment::kMillisecond, row.separator);
    EXPECT_EQ(files, journal.recordFiles(stamp));
    EXPECT_EQ(files.settingsPath().toString(), data() + stamp + ".ini");
    EXPECT_EQ(files.textPath().toString(), data() + stamp + ".txt");
    // Finding a name creates nothing.
    EXPECT_EQ(unit::entryNames(data()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FreeRecordFiles,
    ::testing::Values(FreeRow{"NothingTaken", u'.', {}, 0},
                      FreeRow{"CommaSeparator", u',', {"46003.5.ini", "46003.5.txt"}, 0},
                      FreeRow{"SettingsFileTaken", u'.', {"46003.5.ini"}, 1},
                      FreeRow{"TextFileTaken", u',', {"46003,5.txt"}, 1},
                      FreeRow{"DanglingLinkTakesTheName", u'.', {"@46003.5.txt"}, 1},
                      FreeRow{"FolderTakesTheName", u'.', {"46003.5.ini/"}, 1},
                      FreeRow{"SeveralTaken", u'.',
                              {"46003.5.ini", "46003.5000000116.txt", "46003.5000000231.ini"}, 3},
                      FreeRow{"NamesDifferingInCaseAreFree", u'.', {"46003.5.INI", "46003.5.TXT"}, 0}),
    [](const ::testing::TestParamInfo<FreeRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Deleting

TEST_F(JournalTest, DeleteIgnoresMissingFiles)
{
    const RecordFiles iniOnly = journal.recordFiles("2");
    const RecordFiles none = journal.recordFiles("3");
    unit::writeBytes(data() + "2.ini", kSettings);
    unit::writeBytes(data() + "4.ini", kSettings);

    for (const RecordFiles &r : {iniOnly, none}) {
        const journal::DeleteResult result = journal.remove(r);
        EXPECT_EQ(result.failure, journal::DeleteFailure::None) << r.settingsPath().toString().toStdString();
    }
    EXPECT_EQ(unit::entryNames(data()), QStringList{"4.ini"});
}

TEST_F(JournalTest, DeleteKeepsTheTextWhenTheSettingsFileStays)
{
    // A folder cannot be removed as a file, even by root.
    const RecordFiles r = journal.recordFiles("1");
    unit::makeFolder(data() + "1.ini");
    unit::writeBytes(data() + "1.ini/inside", "x");
    unit::writeBytes(data() + "1.txt", "text");
    const journal::DeleteResult result = journal.remove(r);
    EXPECT_EQ(result.failure, journal::DeleteFailure::Settings);
    EXPECT_EQ(result.message, QStringLiteral("Cannot delete file ") + data() + "1.ini");
    EXPECT_EQ(unit::readBytes(data() + "1.txt"), QByteArray("text"));
}

TEST_F(JournalTest, DeleteReportsATextThatStays)
{
    const RecordFiles r = journal.recordFiles("1");
    unit::writeBytes(data() + "1.ini", kSettings);
    unit::makeFolder(data() + "1.txt");
    unit::writeBytes(data() + "1.txt/inside", "x");
    const journal::DeleteResult result = journal.remove(r);
    EXPECT_EQ(result.failure, journal::DeleteFailure::Text);
    EXPECT_EQ(result.message, QStringLiteral("Cannot delete file ") + data() + "1.txt");
    EXPECT_EQ(unit::entryNames(data()), QStringList{"1.txt"});
}

} // namespace
