// The record commands of the journal layer, without a window: add, read,
// save, set properties and delete, on records with ordinary names and on
// records whose names are not UTF-8 (a journal copied from Windows), and
// what each leaves on disk when a write fails at any byte.

#include "apperror.h"
#include "journal.h"
#include "settingsfile.h"
#include "rawfiles.h"
#include "stamp.h"
#include "unit_support.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>


namespace {

// A settings file in CRLF form with all three fields the list shows. "Perception" is the key whose
// value comes back as the record's awareness.
const QByteArray kSettings("[Dream]\r\nTitle=Сон\r\nDate=1.2.2024\r\nPerception=2 ясно\r\n");
// The text is stored with CRLF; reading it must give "\n" breaks, as ReadsItsText checks.
const QByteArray kText("Я плыл\r\nпо реке.");

// Writes through a byte path, so that names which are not UTF-8 reach the disk unchanged. A failed
// write throws, which ends the test with the path named instead of running on against a missing
// file.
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
        // Makes Data/ under the temporary folder, so every test starts with an empty data folder.
        journal.makeDataFolder();
    }

    // Ends in '/' so `data()` can append "Data/" directly.
    QString base() const { return dir.path() + u'/'; }
    QString data() const { return base() + QStringLiteral("Data/"); }
    // The data folder as native bytes. A stem that is not UTF-8 is appended to it without ever
    // passing through QString.
    QByteArray rawData() const { return journal.dataFolder().native(); }

    QTemporaryDir dir;
    // This member is declared after `dir` so that `dir` is already built when `base()` runs in
    // this initializer; swapping the two would read an unconstructed QTemporaryDir.
    journal::Journal journal{base()};
};

// ---------------------------------------------------------------------------
// The commands on a listed record, whatever its name

struct NameRow
{
    std::string name;
    friend void PrintTo(const NameRow &row, std::ostream *os) { *os << row.name; }
    // The bytes may be invalid UTF-8, which is the point of the NotUtf8 rows.
    QByteArray stem; // the name's bytes without ".ini" / ".txt"
};

class RecordCommands : public JournalTest, public ::testing::WithParamInterface<NameRow>
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        // When the build can only name files as text, a stem that is not UTF-8 cannot be made at
        // all, so that row is skipped rather than failed.
        if (!fs::namesAreBytes() && !GetParam().stem.isValidUtf8())
            GTEST_SKIP() << "this build's file code reaches names as text only, as on Windows";
        // The record under test is written with the same content for every name, so the rows
        // differ only in the stem.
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
            // The match is made on native bytes, so a name that is not UTF-8 still matches
            // exactly. When no record matches, an empty record is returned after the failure, and
            // the caller's own checks then fail too.
            if (r.files.settingsPath().native() == settingsPath())
                return r;
        }
        ADD_FAILURE() << "not listed";
        return {};
    }

    QList<QByteArray> allNames() const
    {
        // The list is in byte order, because every row's stem sorts after "45000". A leftover
        // temporary or extra file would show up as a difference in this list.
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
    // The list takes the title, date and awareness from the .ini file and pairs it with the .txt
    // file of the same stem.
    const store::ListedRecord r = listed();
    EXPECT_EQ(r.files.textPath().native(), textPath());
    EXPECT_EQ(r.title, QStringLiteral("Сон"));
    EXPECT_EQ(r.awareness, QStringLiteral("2 ясно"));
    EXPECT_EQ(r.date, QStringLiteral("1.2.2024"));
}

TEST_P(RecordCommands, ReadsItsText)
{
    const RecordFiles files = listed().files;
    // Both readers turn the stored "\r\n" into "\n".
    EXPECT_EQ(journal.readText(files), QStringLiteral("Я плыл\nпо реке."));
    EXPECT_EQ(journal.textToEdit(files), QStringLiteral("Я плыл\nпо реке."));
}

TEST_P(RecordCommands, SavesTheTextUnderItsOwnName)
{
    journal.saveText(listed().files, QStringLiteral("Новый\nтекст"));
    // The new text is stored as UTF-8 with CRLF. The settings file, the set of names and the
    // neighbour must all stay as they were.
    EXPECT_EQ(rawfiles::read(textPath()), QStringLiteral("Новый\r\nтекст").toUtf8());
    EXPECT_EQ(rawfiles::read(settingsPath()), kSettings);
    EXPECT_EQ(rawfiles::names(rawData()), allNames());
    expectNeighbourUntouched();
}

TEST_P(RecordCommands, SetsTheThreeFieldsInOneFile)
{
    const store::ListedRecord shown = listed();
    // The shown fields come in the order title, awareness, date, but the edited fields come in the
    // order title, date, awareness. The return value is again in the order title, awareness, date.
    const RecordFields stored =
        journal.setProperties(shown.files, {shown.title, shown.awareness, shown.date},
                              {QStringLiteral(" Лес "), QStringLiteral("2.3.2024"), QStringLiteral("3 ясно")});
    // What the row shows is what the file gives back.
    EXPECT_EQ(stored, (RecordFields{QStringLiteral(" Лес "), QStringLiteral("3 ясно"),
                                             QStringLiteral("2.3.2024")}));
    // The title with leading and trailing spaces is stored in quotes so the spaces survive a read.
    // The date and the awareness are written bare.
    EXPECT_EQ(rawfiles::read(settingsPath()),
              QStringLiteral("[Dream]\r\nTitle=\" Лес \"\r\nDate=2.3.2024\r\nPerception=3 ясно\r\n").toUtf8());
    const store::ListedRecord r = listed();
    // Listing afresh must give exactly what `setProperties` returned.
    EXPECT_EQ((RecordFields{r.title, r.awareness, r.date}), stored);
    EXPECT_EQ(rawfiles::read(textPath()), kText);
    EXPECT_EQ(rawfiles::names(rawData()), allNames());
    expectNeighbourUntouched();
}

TEST_P(RecordCommands, FailedPropertiesLeaveTheFileAsItWas)
{
    const store::ListedRecord r = listed();
    const RecordFiles files = r.files;
    const RecordFields shown{r.title, r.awareness, r.date};
    const EditedFields fields{QStringLiteral("Новое длинное название"), QStringLiteral("2.3.2024 5:06:07"),
                                       QStringLiteral("3 ясно")};
    // This is the byte length of `kSettings` once all three values are set with
    // `settingsfile::withValue`. The loop below and the last call treat it as the size of the new
    // file.
    const qint64 newSize = settingsfile::withValue(
                               settingsfile::withValue(settingsfile::withValue(kSettings, settingsfile::kSection, "Title", fields.title),
                                                  settingsfile::kSection, "Date", fields.date),
                               settingsfile::kSection, "Perception", *fields.awareness)
                               .size();
    const std::string error = "Не удалось сохранить свойства записи: файл больше, чем позволяет система";
    // The disk fills up at every byte of the new file in turn.
    for (qint64 limit = 0; limit < newSize; ++limit) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(unit::runWithFileSizeLimit(limit, [&] { journal.setProperties(files, shown, fields); }), error);
        ASSERT_EQ(rawfiles::read(settingsPath()), kSettings);
        ASSERT_EQ(rawfiles::names(rawData()), allNames());
    }
    // At exactly newSize the write fits. This shows newSize is the real size, and not merely an
    // upper bound.
    EXPECT_EQ(unit::runWithFileSizeLimit(newSize, [&] { journal.setProperties(files, shown, fields); }), "ok");
    EXPECT_EQ(listed().title, fields.title);
}

TEST_P(RecordCommands, LeavesWhatTheUserDidNotChange)
{
    // A date in quotes and an awareness in Windows-1251, as an old journal
    // may hold them: changing the title leaves their bytes as they were.
    const QByteArray old = "[Dream]\r\nTitle=Сон\r\nDate=\"1.2.2024\"\r\nPerception=\xDF\xF1\xED\xEE\r\n";
    ASSERT_TRUE(rawfiles::write(settingsPath(), old));
    const store::ListedRecord r = listed();
    const RecordFields shown{r.title, r.awareness, r.date};
    // The list decodes the Windows-1251 value as text, while the file keeps its old bytes.
    EXPECT_EQ(shown.awareness, QStringLiteral("Ясно"));

    // Nothing changed, no awareness chosen: nothing is written.
    const struct stat before = [&] { struct stat st {}; ::stat(settingsPath().constData(), &st); return st; }();
    EXPECT_EQ(journal.setProperties(r.files, shown, {shown.title, shown.date, shown.awareness}), shown);
    // `std::nullopt` means no awareness was chosen. It is treated like an unchanged awareness.
    EXPECT_EQ(journal.setProperties(r.files, shown, {shown.title, shown.date, std::nullopt}), shown);
    struct stat after {};
    ::stat(settingsPath().constData(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(rawfiles::read(settingsPath()), old);

    const RecordFields stored =
        journal.setProperties(r.files, shown, {QStringLiteral("Лес"), shown.date, shown.awareness});
    EXPECT_EQ(stored, (RecordFields{QStringLiteral("Лес"), shown.awareness, shown.date}));
    // Only the Title line changes. The quoted date and the Windows-1251 awareness keep their exact
    // bytes.
    EXPECT_EQ(rawfiles::read(settingsPath()),
              "[Dream]\r\nTitle=" + QStringLiteral("Лес").toUtf8() + "\r\nDate=\"1.2.2024\"\r\nPerception=\xDF\xF1\xED\xEE\r\n");
    EXPECT_EQ(rawfiles::names(rawData()), allNames());
}

TEST_P(RecordCommands, DeletesBothFiles)
{
    const journal::DeleteResult result = journal.remove(listed().files);
    EXPECT_EQ(result.failure, journal::DeleteFailure::None);
    EXPECT_EQ(rawfiles::names(rawData()), (QList<QByteArray>{"45000.ini", "45000.txt"}));
    // Only the neighbour is left in the list.
    EXPECT_EQ(journal.list().size(), 1u);
    expectNeighbourUntouched();
}

// The rows cover a stamp with a comma, a UTF-8 Cyrillic name, a name that is not UTF-8, a stamp
// followed by bytes that are not UTF-8, and a name ending in six X, the shape of a temporary-file
// template, which must still behave as a plain record name.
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
    const double at = stamp::fromDateAndTime(QDate(2024, 3, 4), QTime(5, 6, 7));
    const store::ListedRecord added = journal.add(at, settings);

    // A new record's title is "Новая запись от" followed by its date text. With no Perception
    // line, the awareness shows as "?".
    EXPECT_EQ(added.title, QStringLiteral("Новая запись от 2024-03-04 5:06:07"));
    EXPECT_EQ(added.date, QStringLiteral("2024-03-04 5:06:07"));
    EXPECT_EQ(added.awareness, QStringLiteral("?"));
    const QString stamp = stamp::text(at, u'.');
    EXPECT_EQ(added.files, journal.recordFiles(stamp));
    // The new .ini holds only the Title and Date lines in CRLF form, and the .txt is created
    // empty.
    EXPECT_EQ(unit::readBytes(data() + stamp + ".ini"),
              QStringLiteral("[Dream]\r\nTitle=Новая запись от 2024-03-04 5:06:07\r\nDate=2024-03-04 5:06:07\r\n")
                  .toUtf8());
    EXPECT_EQ(unit::readBytes(data() + stamp + ".txt"), QByteArray());

    // The same moment again gets the next free millisecond.
    const store::ListedRecord second = journal.add(at, settings);
    // The first name is now taken, so the second record is named one millisecond later. That gives
    // four files in all.
    EXPECT_EQ(second.files, journal.recordFiles(stamp::text(at + stamp::kMillisecond, u'.')));
    EXPECT_EQ(unit::entryNames(data()).size(), 4);
}

TEST_F(JournalTest, FailedAddLeavesNoRecord)
{
    DateSettings settings;
    const double at = stamp::fromDateAndTime(QDate(2024, 3, 4), QTime(5, 6, 7));
    unit::writeBytes(data() + "45000.ini", kSettings);
    const QString path = data() + stamp::text(at, u'.') + ".ini";
    // A settings file that got its title but not its date would come back at
    // the next start as a record nobody made: a full disk at any byte leaves
    // nothing at all.
    for (qint64 limit : {0, 1, 10, 40, 60}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(unit::runWithFileSizeLimit(limit, [&] { journal.add(at, settings); }),
                  "Не удалось сохранить свойства записи: файл больше, чем позволяет система");
        ASSERT_EQ(unit::entryNames(data()), QStringList{"45000.ini"});
    }
    // No data folder at all, or a file in its place.
    ASSERT_TRUE(QDir(data()).removeRecursively());
    // The first pass has no data folder at all; the second has a file named Data in its place. The
    // message tells the two apart, and the details give the path of the .ini that would have been
    // made.
    for (const bool fileInstead : {false, true}) {
        if (fileInstead)
            unit::writeBytes(base() + "Data", "not a folder");
        try {
            journal.add(at, settings);
            ADD_FAILURE() << "no error";
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), fileInstead ? QStringLiteral("Не удалось сохранить свойства записи: на месте папки — файл")
                                               : QStringLiteral("Не удалось сохранить свойства записи: папки нет"));
            EXPECT_EQ(e.details(), path);
        }
        // `add` does not create the missing folder, and it leaves the file in its place.
        EXPECT_EQ(unit::entryNames(base()), fileInstead ? QStringList{"Data"} : QStringList{});
    }
    EXPECT_EQ(unit::readBytes(base() + "Data"), QByteArray("not a folder"));
}

// ---------------------------------------------------------------------------
// Texts that cannot be edited

TEST_F(JournalTest, TextThatCannotBeReadIsNeverEdited)
{
    // The paths are built from the stem alone, before any of the files exist.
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
        EXPECT_EQ(e.message(), QStringLiteral("Не удалось открыть текст записи: на месте файла — папка"));
        EXPECT_EQ(e.details(), data() + "1.txt");
    }
}

// ---------------------------------------------------------------------------
// Names claimed and never filled

// Where a name can only be claimed by an empty file, a copy killed in the
// middle of adding a record leaves that file and no text: it is no record.
// Everything else that reads as three question marks still lists.
TEST_F(JournalTest, ListsEverySettingsFileButAnUnfinishedClaim)
{
    // An empty 1.ini with no text is an unfinished claim, so it is not listed. 2.ini is just as
    // empty but has its own text. 4.ini lacks the section, 5.ini is a folder, and 6.ini is empty
    // beside a folder named as its text. All of these are listed: a text entry of any kind means
    // the claim was not left unfinished.
    unit::writeBytes(data() + "1.ini", "");
    unit::writeBytes(data() + "2.ini", "");
    unit::writeBytes(data() + "2.txt", "a text of its own");
    unit::writeBytes(data() + "3.ini", kSettings);
    unit::writeBytes(data() + "4.ini", "no section at all");
    unit::makeFolder(data() + "5.ini");
    unit::writeBytes(data() + "6.ini", "");
    unit::makeFolder(data() + "6.txt");

    QStringList listed;
    for (const store::ListedRecord &r : journal.list())
        listed << QFileInfo(r.files.settingsPath().toString()).fileName();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"2.ini", "3.ini", "4.ini", "5.ini", "6.ini"}));
    // Never removed: it may yet be filled.
    EXPECT_TRUE(QFileInfo::exists(data() + "1.ini"));
}

// ---------------------------------------------------------------------------
// The data folder and the awareness list

TEST(JournalFolder, MakeDataFolderMakesOneLevelOnly)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // Only the Data folder is made inside the given folder.
    journal::Journal(other.path() + u'/').makeDataFolder();
    EXPECT_EQ(unit::entryNames(other.path()), QStringList{"Data"});

    // An existing folder and its records are left as they are.
    unit::writeBytes(other.path() + "/Data/x.ini", kSettings);
    journal::Journal(other.path() + u'/').makeDataFolder();
    EXPECT_EQ(unit::entryNames(other.path() + "/Data"), QStringList{"x.ini"});

    // When the given folder itself is missing, nothing is made, not even the parents.
    journal::Journal(other.path() + "/missing/").makeDataFolder();
    EXPECT_EQ(unit::entryNames(other.path()), QStringList{"Data"});
}

TEST_F(JournalTest, AwarenessListForEditingIsMadeOnlyWhenMissing)
{
    // The list lives in the program folder, not in Data/.
    const QString path = base() + "Perception.txt";
    // With no list file there are no options. Asking for the list to edit creates it from the
    // sample in the source tree and returns its path.
    EXPECT_TRUE(journal.awarenessOptions().isEmpty());
    EXPECT_EQ(journal.awarenessListForEditing().toString(), path);
    // Made with the levels of the sample list the program installs.
    EXPECT_EQ(unit::readBytes(path), unit::readBytes(MORVANTA_SOURCE_DIR "/resources/Perception.txt"));
    EXPECT_EQ(journal.awarenessOptions(), (QStringList{"1 - Обычный сон", "2 - Яркий сон", "3 - Смутное осознание",
                                                       "4 - Осознанный сон", "5 - Полный контроль"}));
    // The list is the user's own, as private as the journal when made here.
    EXPECT_EQ(QFile(path).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // An existing list is returned as it is and never overwritten with the sample.
    QFile::remove(path);
    unit::writeBytes(path, "1 a\r\n2 b");
    EXPECT_EQ(journal.awarenessListForEditing().toString(), path);
    EXPECT_EQ(unit::readBytes(path), QByteArray("1 a\r\n2 b"));
    EXPECT_EQ(journal.awarenessOptions(), (QStringList{"1 a", "2 b"}));
}

// ---------------------------------------------------------------------------
// Names of new records

struct NameTakenRow
{
    std::string name;
    friend void PrintTo(const NameTakenRow &row, std::ostream *os) { *os << row.name; }
    QChar separator;
    // A name ending in "/" becomes a folder and a name starting with "@" becomes a dangling link
    // to "gone". Any other name becomes a file holding "taken".
    QStringList taken; // names made before, in the data folder
    int expectedStep; // milliseconds after the moment
};

class AddRecordName : public JournalTest, public ::testing::WithParamInterface<NameTakenRow>
{
};

TEST_P(AddRecordName, TakesTheFirstFreeName)
{
    const NameTakenRow &row = GetParam();
    const double start = 46003.5;
    for (const QString &name : row.taken) {
        if (name.endsWith(QLatin1String("/")))
            unit::makeFolder(data() + name);
        else if (name.startsWith(QLatin1String("@")))
            unit::makeSymlink(data() + "gone", data() + name.mid(1));
        else
            unit::writeBytes(data() + name, "taken");
    }
    // This snapshot is used to check that `add` adds exactly its two names and nothing else.
    QStringList before = unit::entryNames(data());

    DateSettings settings;
    // The separator appears in the file names, so a comma gives "46003,5" rather than "46003.5".
    settings.decimalSeparator = row.separator;
    const store::ListedRecord added = journal.add(start, settings);
    // The expected name is the start moved by `expectedStep` milliseconds; for example, 3 gives
    // the stamp three milliseconds after 46003.5.
    const QString stamp = stamp::text(start + row.expectedStep * stamp::kMillisecond, row.separator);
    EXPECT_EQ(added.files, journal.recordFiles(stamp));
    EXPECT_EQ(added.files.settingsPath().toString(), data() + stamp + ".ini");
    EXPECT_EQ(added.files.textPath().toString(), data() + stamp + ".txt");
    // The record's two files, whole, and every taken name as it was.
    EXPECT_EQ(unit::readBytes(data() + stamp + ".ini"),
              "[Dream]\r\nTitle=" + added.title.toUtf8() + "\r\nDate=" + added.date.toUtf8() + "\r\n");
    EXPECT_EQ(unit::readBytes(data() + stamp + ".txt"), QByteArray());
    before << stamp + ".ini" << stamp + ".txt";
    before.sort();
    EXPECT_EQ(unit::entryNames(data()), before);
    for (const QString &name : row.taken) {
        if (!name.endsWith(QLatin1String("/")) && !name.startsWith(QLatin1String("@"))) {
            EXPECT_EQ(unit::readBytes(data() + name), QByteArray("taken")) << name.toStdString();
        }
    }
    // The link's target was never created, so `add` did not write through the dangling link.
    EXPECT_FALSE(QFileInfo::exists(data() + "gone"));
}

// A taken .ini or .txt, a dangling link or a folder each push the name on by one millisecond.
// Names made with the other separator, and names differing only in case, do not. In SeveralTaken
// the two longer names are the stamps one and two milliseconds after the start, so three steps are
// needed.
INSTANTIATE_TEST_SUITE_P(
    Rows, AddRecordName,
    ::testing::Values(NameTakenRow{"NothingTaken", u'.', {}, 0},
                      NameTakenRow{"CommaSeparator", u',', {"46003.5.ini", "46003.5.txt"}, 0},
                      NameTakenRow{"SettingsFileTaken", u'.', {"46003.5.ini"}, 1},
                      NameTakenRow{"TextFileTaken", u',', {"46003,5.txt"}, 1},
                      NameTakenRow{"DanglingLinkTakesTheName", u'.', {"@46003.5.txt"}, 1},
                      NameTakenRow{"DanglingSettingsLinkTakesTheName", u'.', {"@46003.5.ini"}, 1},
                      NameTakenRow{"FolderTakesTheName", u'.', {"46003.5.ini/"}, 1},
                      NameTakenRow{"SeveralTaken", u'.',
                                   {"46003.5.ini", "46003.5000000116.txt", "46003.5000000231.ini"}, 3},
                      NameTakenRow{"NamesDifferingInCaseAreFree", u'.', {"46003.5.INI", "46003.5.TXT"}, 0}),
    [](const ::testing::TestParamInfo<NameTakenRow> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Deleting

TEST_F(JournalTest, DeleteIgnoresMissingFiles)
{
    const RecordFiles iniOnly = journal.recordFiles("2");
    const RecordFiles none = journal.recordFiles("3");
    unit::writeBytes(data() + "2.ini", kSettings);
    unit::writeBytes(data() + "4.ini", kSettings);

    // A record with only its .ini, or with neither file, still deletes without failure. 4.ini,
    // which belongs to another record, stays.
    for (const RecordFiles &r : {iniOnly, none}) {
        const journal::DeleteResult result = journal.remove(r);
        EXPECT_EQ(result.failure, journal::DeleteFailure::None) << r.settingsPath().toString().toStdString();
    }
    EXPECT_EQ(unit::entryNames(data()), QStringList{"4.ini"});
}

TEST_F(JournalTest, DeleteRemovesTheRecordsTemporaryCopies)
{
    // What a crash during a save leaves: a copy of the text beside it.
    const RecordFiles r = journal.recordFiles("45000,5");
    unit::writeBytes(data() + "45000,5.ini", kSettings);
    unit::writeBytes(data() + "45000,5.txt", "text");
    // A temporary copy that belongs to a record is named ".morvanta-", then eight lower-case
    // letters or digits, then "-", then the record's own file name, then ".tmp". Copies of other
    // stems, an upper-case tag and the user's own backup or swap files must all survive.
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

    EXPECT_EQ(journal.remove(r).failure, journal::DeleteFailure::None);
    QStringList left = others;
    left.sort();
    EXPECT_EQ(unit::entryNames(data()), left);
}

TEST_F(JournalTest, StartUpRemovesOnlyOldTemporaryFiles)
{
    // Writes the file and then sets its access and modification times back by `seconds`.
    const auto age = [this](const QString &name, qint64 seconds) {
        unit::writeBytes(data() + name, "half a write");
        const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
        const utimbuf times{when, when};
        ASSERT_EQ(::utime(QFile::encodeName(data() + name).constData(), &times), 0);
    };
    // Copies two hours and three days old are removed, while one fifty minutes old stays. Files
    // with other name shapes, a folder and a link are never touched, however old they are.
    age(".morvanta-abcdefgh-45000.txt.tmp", 2 * 3600);
    age(".morvanta-01234567-" + QStringLiteral("сон").repeated(35) + ".tmp", 3 * 24 * 3600);
    // A write that may still be running.
    age(".morvanta-ijklmnop-45000.ini.tmp", 50 * 60);
    // Not the writer's: other names, a folder, a link.
    age(".morvanta-1x2y3z.tmp", 2 * 3600);
    age("45000.txt.AbCdEf", 2 * 3600);
    age(".morvanta-abcdefgh-45000.txt", 2 * 3600);
    unit::makeFolder(data() + ".morvanta-qrstuvwx-folder.tmp");
    unit::makeSymlink(data() + "45000.txt", data() + ".morvanta-qrstuvwx-link.tmp");

    journal.removeLeftoverTemporaryFiles();
    EXPECT_EQ(unit::entryNames(data()),
              (QStringList{".morvanta-1x2y3z.tmp", ".morvanta-abcdefgh-45000.txt", ".morvanta-ijklmnop-45000.ini.tmp",
                           ".morvanta-qrstuvwx-folder.tmp", ".morvanta-qrstuvwx-link.tmp", "45000.txt.AbCdEf"}));
}

TEST_F(JournalTest, DeleteKeepsTheTextWhenTheSettingsFileStays)
{
    // A folder cannot be removed as a file, even by root.
    const RecordFiles r = journal.recordFiles("1");
    unit::makeFolder(data() + "1.ini");
    unit::writeBytes(data() + "1.ini/inside", "x");
    unit::writeBytes(data() + "1.txt", "text");
    // The .ini cannot be removed, so the failure is Settings and the text is kept.
    const journal::DeleteResult result = journal.remove(r);
    EXPECT_EQ(result.failure, journal::DeleteFailure::Settings);
    EXPECT_EQ(result.message, QStringLiteral("Не удалось удалить файл %1: на месте файла — папка").arg(data() + "1.ini"));
    EXPECT_EQ(unit::readBytes(data() + "1.txt"), QByteArray("text"));
}

TEST_F(JournalTest, DeleteReportsATextThatStays)
{
    const RecordFiles r = journal.recordFiles("1");
    unit::writeBytes(data() + "1.ini", kSettings);
    unit::makeFolder(data() + "1.txt");
    unit::writeBytes(data() + "1.txt/inside", "x");
    // The .ini is removed, but the folder in the text's place stays and is reported as a Text
    // failure.
    const journal::DeleteResult result = journal.remove(r);
    EXPECT_EQ(result.failure, journal::DeleteFailure::Text);
    EXPECT_EQ(result.message, QStringLiteral("Не удалось удалить файл %1: на месте файла — папка").arg(data() + "1.txt"));
    EXPECT_EQ(unit::entryNames(data()), QStringList{"1.txt"});
}

} // namespace
