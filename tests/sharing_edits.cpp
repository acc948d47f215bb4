// Two copies of the program on one journal, interleaved: copy A edits a
// record while copy B (or another program) saves, rewrites or deletes it.
// Every row checks the exact files at the end, and that no words B saved are
// gone unless A was asked first.

#include "apperror.h"
#include "journal.h"
#include "settingsfile.h"
#include "propertiesedit.h"
#include "stamp.h"
#include "textedit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>

#include <sys/stat.h>
#include <utime.h>

namespace {

// Stem of the record every row edits; its files are kStamp.ini and kStamp.txt.
const QString kStamp = QStringLiteral("45000.5");
const QByteArray kSettings = QByteArrayLiteral(
    "[Dream]\r\nTitle=Сон у моря\r\nDate=2023-03-05 07:30\r\nPerception=2 - Яркий сон\r\n");
// Stored with CRLF. textSave expects A to read it as "…\n", so reading turns CRLF into LF.
const QByteArray kStartText = QByteArrayLiteral("Я шёл по берегу.\r\n");
const QString kTextA = QStringLiteral("Я шёл по берегу, и волны пели.");
// kBytesA and kBytesB are the UTF-8 bytes of kTextA and kTextB with no line break. The expected
// files show a save writes exactly these for them.
const QByteArray kBytesA = QByteArrayLiteral("Я шёл по берегу, и волны пели.");
const QString kTextB = QStringLiteral("Море было зелёным.");
const QByteArray kBytesB = QByteArrayLiteral("Море было зелёным.");

// The data folder's files by name; a record made during the row is named
// "new" whatever its stamp.
using Files = std::map<QString, QByteArray>;

enum class Other {
    Nothing,
    SavesText,          // B edits and saves the same record
    SavesSameText,      // B saves the words A started from
    TouchesText,        // a sync tool sets a new time on the same bytes
    RewritesInPlace,    // an editor rewrites the file: same size and time
    DeletesRecord,      // B deletes the record (F8)
    DeletesText,        // the text file alone goes
    MakesText,          // a text file appears where there was none
};

// Which question A's save asked, if any.
enum class Asked { Nothing, Overwrite, SaveAsNew };

// Owns a temporary folder used as a journal base. data() and record() ask journal::Journal every
// time, so the tests follow its folder layout instead of hard-coding it.
class Journal
{
public:
    Journal()
    {
        // QVERIFY here returns only from the constructor, so a failed setup is recorded and the
        // test still runs on.
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(data()));
    }

    QString base() const { return dir.path() + u'/'; }
    QString data() const { return journal::Journal(base()).dataFolder().toString(); }
    RecordFiles record() const { return journal::Journal(base()).recordFiles(kStamp); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(data() + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    Files files(const QStringList &known) const
    {
        Files result;
        // Hidden and System are included so dot-files left by a save are seen too. A name in known
        // keeps its name; any other becomes "new" plus its last four characters, so 46123.7.ini
        // gives new.ini.
        const QStringList names = QDir(data()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            QFile file(data() + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString key = known.contains(name) ? name : QStringLiteral("new") + name.right(4);
            result[key] = file.readAll();
        }
        return result;
    }

    // A new record as the window makes one: a free stamp, its settings.
    RecordFiles addRecord(const QString &title, const QString &awareness, const QString &date) const
    {
        const journal::Journal journal(base());
        const store::ListedRecord made = journal.add(stamp::now(), DateSettings::fromSystem());
        journal.setProperties(made.files, {made.title, made.awareness, made.date}, {title, date, awareness});
        return made.files;
    }

private:
    QTemporaryDir dir;
};

void setTimes(const QString &path, qint64 seconds)
{
    // Access and modification time are set to the same whole second. That lets a row make a
    // rewrite look unchanged in time.
    const utimbuf times{seconds, seconds};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

qint64 modifiedSeconds(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return st.st_mtime;
}

} // namespace

Q_DECLARE_METATYPE(Other)
Q_DECLARE_METATYPE(Asked)
Q_DECLARE_METATYPE(TextEdit::Outcome)
Q_DECLARE_METATYPE(PropertiesEdit::Outcome)
Q_DECLARE_METATYPE(Files)

class SharingEditsTest : public QObject
{
    Q_OBJECT

private slots:
    void textSave_data();
    void textSave();
    void secondSaveAfterAnOverwriteAsksNothing();
    void saveAsNewThatFailsGoesOnWithTheNewRecord();
    void unreadableTextIsNotEdited();
    void propertiesSave_data();
    void propertiesSave();
    void propertiesShowTheFileNotTheList();
};

// textAtStart says whether the text exists before A begins. answer is what both questions return.
// asked is the one question expected. files is the whole data folder afterwards.
void SharingEditsTest::textSave_data()
{
    QTest::addColumn<bool>("textAtStart");
    QTest::addColumn<Other>("other");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<Asked>("asked");
    QTest::addColumn<TextEdit::Outcome>("outcome");
    QTest::addColumn<Files>("files");

    const QString ini = kStamp + QStringLiteral(".ini");
    const QString txt = kStamp + QStringLiteral(".txt");
    // A new record made on "save as new" is given the same title, awareness and date, so its
    // settings are expected to equal kSettings byte for byte.
    const QByteArray newSettings = QByteArrayLiteral(
        "[Dream]\r\nTitle=Сон у моря\r\nDate=2023-03-05 07:30\r\nPerception=2 - Яркий сон\r\n");
    using O = TextEdit::Outcome;

    QTest::newRow("alone") << true << Other::Nothing << false << Asked::Nothing << O::Saved
                           << Files{{ini, kSettings}, {txt, kBytesA}};
    QTest::newRow("after another save, declined")
        << true << Other::SavesText << false << Asked::Overwrite << O::NotSaved
        << Files{{ini, kSettings}, {txt, kBytesB}};
    QTest::newRow("after another save, overwritten")
        << true << Other::SavesText << true << Asked::Overwrite << O::Saved
        << Files{{ini, kSettings}, {txt, kBytesA}};
    // B saving exactly A's starting words is no conflict: A saves without a question.
    QTest::newRow("after another save of the same words")
        << true << Other::SavesSameText << false << Asked::Nothing << O::Saved
        << Files{{ini, kSettings}, {txt, kBytesA}};
    // Only the time changed, and still no question: the check looks at content, not at the time
    // alone.
    QTest::newRow("after a new time on the same bytes")
        << true << Other::TouchesText << false << Asked::Nothing << O::Saved
        << Files{{ini, kSettings}, {txt, kBytesA}};
    // Same size and time but other bytes: "!" and "." are one byte each. A is still asked, so size
    // and time are not all that is compared.
    QTest::newRow("after a rewrite of equal size and time, declined")
        << true << Other::RewritesInPlace << false << Asked::Overwrite << O::NotSaved
        << Files{{ini, kSettings}, {txt, QByteArrayLiteral("Я шёл по берегу!\r\n")}};
    // After a delete, saying yes leaves only the new record's pair, keyed new.ini and new.txt.
    QTest::newRow("after a delete, saved as new")
        << true << Other::DeletesRecord << true << Asked::SaveAsNew << O::SavedAsNew
        << Files{{QStringLiteral("new.ini"), newSettings}, {QStringLiteral("new.txt"), kBytesA}};
    QTest::newRow("after a delete, declined")
        << true << Other::DeletesRecord << false << Asked::SaveAsNew << O::NotSaved << Files{};
    // With only the text gone A is asked to overwrite. The settings stay either way.
    QTest::newRow("after the text file went, declined")
        << true << Other::DeletesText << false << Asked::Overwrite << O::NotSaved << Files{{ini, kSettings}};
    QTest::newRow("after the text file went, overwritten")
        << true << Other::DeletesText << true << Asked::Overwrite << O::Saved
        << Files{{ini, kSettings}, {txt, kBytesA}};
    QTest::newRow("no text file, alone")
        << false << Other::Nothing << false << Asked::Nothing << O::Saved << Files{{ini, kSettings}, {txt, kBytesA}};
    // A text appearing where A started with none counts as another's words, so A is asked.
    QTest::newRow("no text file, then another's, declined")
        << false << Other::MakesText << false << Asked::Overwrite << O::NotSaved
        << Files{{ini, kSettings}, {txt, kBytesB}};
}

void SharingEditsTest::textSave()
{
    QFETCH(bool, textAtStart);
    QFETCH(Other, other);
    QFETCH(bool, answer);
    QFETCH(Asked, asked);
    QFETCH(TextEdit::Outcome, outcome);
    QFETCH(Files, files);

    Journal j;
    const QString ini = kStamp + QStringLiteral(".ini");
    const QString txt = kStamp + QStringLiteral(".txt");
    j.write(ini, kSettings);
    if (textAtStart)
        j.write(txt, kStartText);
    const RecordFiles record = j.record();
    // A known start second lets TouchesText move the time and RewritesInPlace restore it exactly.
    if (textAtStart)
        setTimes(record.textPath().toString(), 1700000000);

    TextEdit a = TextEdit::begin(record);
    QCOMPARE(a.textAtStart(), textAtStart ? QStringLiteral("Я шёл по берегу.\n") : QString());

    // What the other copy or program does while A edits.
    QByteArray savedByOther;
    switch (other) {
    case Other::Nothing:
        break;
    case Other::SavesText:
    case Other::SavesSameText: {
        // B begins after A on the same record and declines every question. Nothing changed under
        // B, so it must save without asking.
        TextEdit b = TextEdit::begin(record);
        // SavesSameText has B save the words it read, which are A's starting words too.
        const QString words = other == Other::SavesText ? kTextB : b.textAtStart();
        const TextEdit::Answers never{[] { return false; }, [] { return false; }, {}};
        QCOMPARE(b.save(words, never), TextEdit::Outcome::Saved);
        // Kept as stored bytes, for the check after A's save.
        savedByOther = store::bytesFromText(words);
        break;
    }
    case Other::TouchesText:
        setTimes(record.textPath().toString(), 1700000100);
        break;
    case Other::RewritesInPlace:
        j.write(txt, QByteArrayLiteral("Я шёл по берегу!\r\n"));
        // The time is put back to A's start second, and the QCOMPARE confirms the file system kept
        // it. The row then really has equal size and time.
        setTimes(record.textPath().toString(), 1700000000);
        QCOMPARE(modifiedSeconds(record.textPath().toString()), 1700000000);
        savedByOther = QByteArrayLiteral("Я шёл по берегу!\r\n");
        break;
    case Other::DeletesRecord:
        QCOMPARE(journal::Journal(j.base()).remove(record).failure, journal::DeleteFailure::None);
        break;
    case Other::DeletesText:
        QVERIFY(QFile::remove(record.textPath().toString()));
        break;
    case Other::MakesText:
        j.write(txt, kBytesB);
        savedByOther = kBytesB;
        break;
    }

    Asked question = Asked::Nothing;
    int questions = 0;
    // In order: the overwrite question, the save-as-new question, and the maker of the new record.
    // Each question notes which was asked and counts it.
    const TextEdit::Answers answers{
        [&] {
            question = Asked::Overwrite;
            ++questions;
            return answer;
        },
        [&] {
            question = Asked::SaveAsNew;
            ++questions;
            return answer;
        },
        [&] { return j.addRecord(QStringLiteral("Сон у моря"), QStringLiteral("2 - Яркий сон"),
                                 QStringLiteral("2023-03-05 07:30")); },
    };
    QCOMPARE(a.save(kTextA, answers), outcome);
    QCOMPARE(question, asked);
    // No save may ask twice.
    QVERIFY(questions <= 1);
    QCOMPARE(j.files({ini, txt}), files);

    // Words someone else saved are replaced only after a question.
    if (!savedByOther.isEmpty() && savedByOther != kStartText && j.files({ini, txt})[txt] != savedByOther)
        QVERIFY(question != Asked::Nothing);
    // After "save as new", A goes on with the new record, not the deleted one.
    if (outcome == TextEdit::Outcome::SavedAsNew)
        QVERIFY(a.record() != record);
}

void SharingEditsTest::secondSaveAfterAnOverwriteAsksNothing()
{
    // After A chose to overwrite, A's own words are what the next save
    // starts from.
    Journal j;
    j.write(kStamp + QStringLiteral(".ini"), kSettings);
    j.write(kStamp + QStringLiteral(".txt"), kStartText);
    TextEdit a = TextEdit::begin(j.record());
    // B's bytes land after A began, so A's first save must ask.
    j.write(kStamp + QStringLiteral(".txt"), kBytesB);
    int questions = 0;
    // Comma expressions: count the question, then answer yes.
    const TextEdit::Answers yes{[&] { return ++questions, true; }, [&] { return ++questions, true; }, {}};
    QCOMPARE(a.save(kTextA, yes), TextEdit::Outcome::Saved);
    QCOMPARE(a.save(kTextA + QStringLiteral(" Ещё."), yes), TextEdit::Outcome::Saved);
    // Only the first save asked. The second starts from A's own overwrite.
    QCOMPARE(questions, 1);
}

void SharingEditsTest::saveAsNewThatFailsGoesOnWithTheNewRecord()
{
    Journal j;
    j.write(kStamp + QStringLiteral(".ini"), kSettings);
    j.write(kStamp + QStringLiteral(".txt"), kStartText);
    TextEdit a = TextEdit::begin(j.record());
    QCOMPARE(journal::Journal(j.base()).remove(j.record()).failure, journal::DeleteFailure::None);

    int added = 0;
    RecordFiles made;
    // Makes the record, then puts a folder where its text goes, so the text write fails after the
    // settings exist.
    const TextEdit::Answers answers{[] { return true; }, [] { return true; }, [&] {
                                        ++added;
                                        made = j.addRecord(QStringLiteral("Сон"), QStringLiteral("?"),
                                                           QStringLiteral("2023-03-05 07:30"));
                                        // The text's name is taken by a folder: its write fails.
                                        QFile::remove(made.textPath().toString());
                                        QDir().mkdir(made.textPath().toString());
                                        return made;
                                    }};
    // The save throws AppError, yet A already points at the made record and its settings file
    // stays.
    QVERIFY_THROWS_EXCEPTION(AppError, a.save(kTextA, answers));
    QCOMPARE(a.record(), made);
    QVERIFY(QFile::exists(made.settingsPath().toString()));
    // The folder goes; the second try writes the same record, no other.
    QVERIFY(QDir().rmdir(made.textPath().toString()));
    // The retry writes into that same record: added stays 1, so no second record was made.
    QCOMPARE(a.save(kTextA, answers), TextEdit::Outcome::Saved);
    QCOMPARE(added, 1);
    QCOMPARE(j.files({}).size(), size_t(2));
}

void SharingEditsTest::unreadableTextIsNotEdited()
{
    Journal j;
    j.write(kStamp + QStringLiteral(".ini"), kSettings);
    // A folder where the text file should be makes begin() throw rather than edit an empty text.
    QVERIFY(QDir().mkdir(j.record().textPath().toString()));
    QVERIFY_THROWS_EXCEPTION(AppError, TextEdit::begin(j.record()));
}

void SharingEditsTest::propertiesSave_data()
{
    // An empty otherSettings means untouched and "-" means deleted. An empty settingsAfter means
    // no settings file, and then no text either.
    QTest::addColumn<QByteArray>("otherSettings"); // empty: untouched; "-": deleted
    QTest::addColumn<bool>("titleChanged");        // A's change, or none at all
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<PropertiesEdit::Outcome>("outcome");
    QTest::addColumn<QByteArray>("settingsAfter"); // empty: no settings file
    using O = PropertiesEdit::Outcome;

    // Builds a settings file differing only in title and date, so rows can tell whose field
    // survived.
    const auto file = [](const char *title, const char *date) {
        return QByteArray("[Dream]\r\nTitle=") + title + "\r\nDate=" + date + "\r\nPerception=2 - Яркий сон\r\n";
    };
    const QByteArray mine = file("Сон у реки", "2023-03-05 07:30");
    const QByteArray theirs = file("Сон у озера", "2023-03-05 07:30");
    const QByteArray theirDate = file("Сон у моря", "2023-03-06 08:00");
    const QByteArray extraLine = QByteArrayLiteral("[Other]\r\nKey=1\r\n");

    QTest::newRow("alone") << QByteArray() << true << false << false << O::Saved << mine;
    QTest::newRow("after another's title, declined") << theirs << true << false << true << O::NotSaved << theirs;
    QTest::newRow("after another's title, overwritten") << theirs << true << true << true << O::Saved << mine;
    // Another changed only the date: no question, and the file ends with A's title and their date.
    QTest::newRow("after another's date") << theirDate << true << false << false << O::Saved
                                          << file("Сон у реки", "2023-03-06 08:00");
    // A section A never read survives A's save, after A's fields.
    QTest::newRow("after a line outside the fields")
        << kSettings + extraLine << true << false << false << O::Saved << mine + extraLine;
    // Fields compare as the listing reads them, not byte for byte.
    QTest::newRow("after the same title with quotes")
        << file("\"Сон у моря\"", "2023-03-05 07:30") << true << false << false << O::Saved << mine;
    // With no change from A the file is left as they wrote it, and nothing is asked.
    QTest::newRow("nothing changed after another's title")
        << theirs << false << false << false << O::Unchanged << theirs;
    // Answer is true here, yet nothing is asked: a deleted record is reported as RecordDeleted,
    // and no file remains.
    QTest::newRow("after a delete") << QByteArrayLiteral("-") << true << true << false << O::RecordDeleted
                                    << QByteArray();
}

void SharingEditsTest::propertiesSave()
{
    QFETCH(QByteArray, otherSettings);
    QFETCH(bool, titleChanged);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(PropertiesEdit::Outcome, outcome);
    QFETCH(QByteArray, settingsAfter);

    Journal j;
    const QString ini = kStamp + QStringLiteral(".ini");
    const QString txt = kStamp + QStringLiteral(".txt");
    j.write(ini, kSettings);
    j.write(txt, kStartText);
    const RecordFiles record = j.record();

    PropertiesEdit a = PropertiesEdit::begin(record);
    // The "-" sentinel removes the whole record through the journal instead of writing bytes.
    if (otherSettings == "-")
        QCOMPARE(journal::Journal(j.base()).remove(record).failure, journal::DeleteFailure::None);
    else if (!otherSettings.isEmpty())
        j.write(ini, otherSettings);

    bool question = false;
    // Comma expression: note that the question came, then return this row's answer.
    const PropertiesEdit::Answers answers{[&] { return question = true, answer; }};
    PropertiesEdit::Changes changes;
    // Without titleChanged, changes stays default-built, which the rows expect to count as no
    // change.
    if (titleChanged)
        changes.title = QStringLiteral("Сон у реки");
    QCOMPARE(a.save(changes, answers), outcome);
    QCOMPARE(question, asked);
    Files expected;
    if (!settingsAfter.isEmpty()) {
        // When settings remain, the text must stay the untouched start text.
        expected[ini] = settingsAfter;
        expected[txt] = kStartText;
    }
    QCOMPARE(j.files({ini, txt}), expected);
    // What the list shows next is what the file holds.
    if (outcome == PropertiesEdit::Outcome::Saved)
        QCOMPARE(a.fields().title, storedfields::readStoredFields(record.settingsPath().toString()).title);
}

void SharingEditsTest::propertiesShowTheFileNotTheList()
{
    Journal j;
    j.write(kStamp + QStringLiteral(".ini"),
            QByteArrayLiteral("[Dream]\r\nTitle=Сон у озера\r\nPerception=3 - Осознание\r\n"));
    // The settings have no Date line. The fields must come from that file as read, not from
    // defaults.
    const StoredFields fields = PropertiesEdit::begin(j.record()).fields();
    QCOMPARE(fields.title, QStringLiteral("Сон у озера"));
    QCOMPARE(fields.awareness, QStringLiteral("3 - Осознание"));
    // A missing date shows as "?", with no raw date behind it.
    QCOMPARE(fields.date, QStringLiteral("?"));
    QVERIFY(!fields.rawDate.has_value());
}

QTEST_GUILESS_MAIN(SharingEditsTest)
#include "sharing_edits.moc"
