// The window and another program on one journal, interleaved: the other one
// saves, deletes or changes a record while the window edits or shows it.
// Each row checks the questions asked, what the window shows after and the
// exact record files on disk.

#include "journalwatcher.h"
#include "mainwindow.h"
#include "propertiesdialog.h"
#include "window_support.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

#include <map>

using namespace windowtest;

namespace {

const QString kStamp = QStringLiteral("46000,5");
const QString kSettingsName = kStamp + QStringLiteral(".ini");
const QString kTextName = kStamp + QStringLiteral(".txt");
// The record's text as stored on disk, with CRLF line ends; the editor shows the same text with a
// bare newline, as the comparisons of editorText below expect.
const QByteArray kSavedText = QByteArrayLiteral("Сон\r\n");
const QByteArray kTheirText = QByteArrayLiteral("Другой сон, сохранённый на ноутбуке.");
// These strings must match the watcher's summaries character for character: the "QMessageBox: "
// prefix followed by the box's exact text.
const QString kOverwrite =
    QStringLiteral("QMessageBox: Текст этой записи изменён другой программой после начала правки. Сохранить поверх?");
const QString kSaveAsNew =
    QStringLiteral("QMessageBox: Запись удалена другой программой. Сохранить текст как новую запись?");
const QString kFieldsOverwrite = QStringLiteral(
    "QMessageBox: Свойства этой записи изменены другой программой после открытия окна свойств. Сохранить поверх?");
const QString kPropertiesLost =
    QStringLiteral("QMessageBox: Запись удалена другой программой. Свойства не сохранены.");

// Rows compare the bytes built here with the files on disk, so a record the window writes must
// come out byte for byte as this helper builds it for the same title and date; the awareness value
// is the same for every record.
QByteArray record(const QString &title, const QString &date = QStringLiteral("2026-12-01 08:00:00"))
{
    return settingsFile(title, QStringLiteral("1 - Обычный сон"), date);
}

// The record files of the data folder by name, a record made meanwhile named
// "new" whatever its stamp; drafts and a writer's leftovers are not records.
using Files = std::map<QString, QByteArray>;

// Only .ini and .txt names count. A name missing from known becomes "new" plus its last four
// characters, so two such records of one kind share a single map entry, the later read one
// winning. A file that cannot be read is stored as "?" so that the comparison fails.
Files recordFiles(const ProgramFolder &folder, const QStringList &known)
{
    Files files;
    for (const QString &name : folder.dataFiles()) {
        if (!name.endsWith(u".ini") && !name.endsWith(u".txt"))
            continue;
        // For example "46000,5.ini" stays as it is when known, while "47001.txt" becomes
        // "new.txt".
        const QString key = known.contains(name) ? name : QStringLiteral("new") + name.right(4);
        files[key] = folder.readFile(QStringLiteral("Data/") + name).value_or("?");
    }
    return files;
}

// Writes as another copy of the program and sync tools do: a new file
// renamed over the old.
void replace(const ProgramFolder &folder, const QString &name, const QByteArray &bytes)
{
    // QSaveFile writes a temporary file and renames it over the target on commit, so the watch
    // sees a replaced file rather than an in-place write. A failed QVERIFY here returns from this
    // helper only.
    QSaveFile file(folder.dataPath() + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

// Both halves of the record go; QFile::remove returns false for a missing file, and that result is
// ignored here.
void removeRecord(const ProgramFolder &folder, const QString &stamp)
{
    QFile::remove(folder.dataPath() + stamp + QStringLiteral(".ini"));
    QFile::remove(folder.dataPath() + stamp + QStringLiteral(".txt"));
}

// The window's watch on its data folder.
JournalWatcher &folderWatch(const MainWindow &window)
{
    // findChild searches the whole child tree. qFatal ends the run, so the reference returned
    // below is never null.
    auto *watch = window.findChild<JournalWatcher *>();
    if (!watch)
        qFatal("the window has no watch on its folder");
    return *watch;
}

// The drafts folder may hold other names; only a .draft file shows that a draft exists.
bool hasDrafts(const ProgramFolder &folder)
{
    for (const QString &name : folder.draftFiles()) {
        if (name.endsWith(u".draft"))
            return true;
    }
    return false;
}

// What the other program does. editWhileOtherActs only tells SavesText apart, treating every other
// value as a delete, while the properties rows also use ChangesTitle and ChangesDate.
enum class Other { SavesText, DeletesRecord, ChangesTitle, ChangesDate };

// The window edits the record and types on while another program saves over
// its text or deletes it; null when the edit did not begin.
std::unique_ptr<MainWindow> editWhileOtherActs(ProgramFolder &folder, Other other)
{
    // The record starts with the text "Сон" and a CRLF. F2 opens the edit, and typing at the end
    // leaves "Сон\nу моря" in the editor, unsaved, before the other program acts.
    folder.writeRecord(kStamp, record(QStringLiteral("Полёт")), kSavedText);
    auto w = openWindow(folder);
    // A window that failed to open comes back as the null it already is.
    if (!w)
        return w;
    pressKey(Qt::Key_F2);
    if (!w->isEditing())
        return nullptr;
    textPane(*w)->moveCursor(QTextCursor::End);
    typeText(QStringLiteral("у моря"));
    if (other == Other::SavesText)
        replace(folder, kTextName, kTheirText);
    else
        removeRecord(folder, kStamp);
    return w;
}

} // namespace

// Custom types need a metatype before QTest::addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(Other)
Q_DECLARE_METATYPE(Files)

class TestWindowSharing : public WindowTest
{
    Q_OBJECT

private slots:
    void saveAfterOther_data();
    void saveAfterOther();
    void propertiesAfterOther_data();
    void propertiesAfterOther();
    void listFollows_data();
    void listFollows();
    void closeAfterOther_data();
    void closeAfterOther();
    void editWaitsForTheList();
    void textSaveKeepsOthersFields();
    void searchWaitsForTheList();
    void ownWritesAreNotFollowed();
};

// The default button differs by case: No for overwriting another program's text, Yes for keeping
// the words of a deleted record as a new one.
void TestWindowSharing::saveAfterOther_data()
{
    QTest::addColumn<Other>("other");
    QTest::addColumn<int>("answer"); // QMessageBox::StandardButton
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("defaultAnswer");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<Files>("files");

    // The window's save writes the editor's newline back as CRLF, so the typed words reach disk as
    // these bytes.
    const QByteArray mine = QByteArrayLiteral("Сон\r\nу моря");
    const QByteArray flight = record(QStringLiteral("Полёт"));
    // Yes: the window's text replaces theirs, the settings file is untouched, and the edit ends.
    QTest::newRow("after another's save, yes")
        << Other::SavesText << int(QMessageBox::Yes) << kOverwrite << int(QMessageBox::No) << false
        << Files{{kSettingsName, flight}, {kTextName, mine}};
    // No: their text stays on disk and the edit goes on.
    QTest::newRow("after another's save, no")
        << Other::SavesText << int(QMessageBox::No) << kOverwrite << int(QMessageBox::No) << true
        << Files{{kSettingsName, flight}, {kTextName, kTheirText}};
    // The new record keeps the deleted one's title, awareness and date.
    QTest::newRow("after a delete, yes")
        << Other::DeletesRecord << int(QMessageBox::Yes) << kSaveAsNew << int(QMessageBox::Yes) << false
        << Files{{QStringLiteral("new.ini"), flight}, {QStringLiteral("new.txt"), mine}};
    // No after a delete: nothing is written, so the folder holds no record files at all.
    QTest::newRow("after a delete, no")
        << Other::DeletesRecord << int(QMessageBox::No) << kSaveAsNew << int(QMessageBox::Yes) << true << Files{};
}

void TestWindowSharing::saveAfterOther()
{
    QFETCH(Other, other);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(int, defaultAnswer);
    QFETCH(bool, editing);
    QFETCH(Files, files);

    ProgramFolder folder;
    const auto w = editWhileOtherActs(folder, other);
    QVERIFY(w);
    // The answer is queued before the key press that raises the question, because the modal box
    // appears during that press.
    watcher->answer(QMessageBox::StandardButton(answer));
    pressKey(Qt::Key_F2);
    // The watcher answers asynchronously; this polls until the queued answer is used up or
    // kPatienceMs runs out.
    QTRY_VERIFY_WITH_TIMEOUT(watcher->allAnswered(), kPatienceMs);
    QVERIFY(reactivate(*w));

    // Exactly one question is asked, whichever way it is answered.
    QCOMPARE(watcher->summaries(), QStringList{asked});
    QCOMPARE(watcher->seen().first().caption, QStringLiteral("Сохранение"));
    QCOMPARE(watcher->seen().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(int(watcher->seen().first().defaultButton), defaultAnswer);
    QCOMPARE(w->isEditing(), editing);
    // The record saved as new gets a stamp not in the known list, so its files appear as "new.ini"
    // and "new.txt".
    QCOMPARE(recordFiles(folder, {kSettingsName, kTextName}), files);
    // The typed words are on screen, saved or not.
    QCOMPARE(w->editorText(), QStringLiteral("Сон\nу моря"));
    QCOMPARE(columnTexts(*w, 0), QStringList{QStringLiteral("Полёт")});
    if (editing) {
        // The edit goes on, its draft kept for a crash.
        QTRY_VERIFY_WITH_TIMEOUT(hasDrafts(folder), kPatienceMs);
        return;
    }
    // A save through the question ends the edit as any save does.
    QTRY_VERIFY_WITH_TIMEOUT(!hasDrafts(folder), kPatienceMs);
    QCOMPARE(currentTitle(*w), QStringLiteral("Полёт"));
    // Both yes rows leave a single record: an overwrite keeps the old one, and a save as new takes
    // the deleted one's place.
    QCOMPARE(recordCountLabel(*w)->text(), QStringLiteral("Всего записей: 1"));
    // The list holds nothing of the deleted record once it looked again.
    folderWatch(*w).lookAndWait();
    QCOMPARE(columnTexts(*w, 0), QStringList{QStringLiteral("Полёт")});
}

// answers may be empty when no question is expected, and titles is empty when the record is gone
// after the dialog closes.
void TestWindowSharing::propertiesAfterOther_data()
{
    QTest::addColumn<Other>("other");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<Files>("files");

    const QString mine = QStringLiteral("Полёт над морем");
    const QString theirs = QStringLiteral("Полёт над лесом");
    const QString theirDate = QStringLiteral("2026-12-02 09:00:00");
    // The user changed the title too, so a clash is asked about; No keeps the other program's
    // settings file as it is.
    QTest::newRow("after another's title, no")
        << Other::ChangesTitle << QList<int>{QMessageBox::No} << QStringList{kFieldsOverwrite} << QStringList{theirs}
        << Files{{kSettingsName, record(theirs)}, {kTextName, kSavedText}};
    QTest::newRow("after another's title, yes")
        << Other::ChangesTitle << QList<int>{QMessageBox::Yes} << QStringList{kFieldsOverwrite} << QStringList{mine}
        << Files{{kSettingsName, record(mine)}, {kTextName, kSavedText}};
    // A field the user left alone takes the other program's value unasked.
    QTest::newRow("after another's date") << Other::ChangesDate << QList<int>{} << QStringList{} << QStringList{mine}
                                          << Files{{kSettingsName, record(mine, theirDate)}, {kTextName, kSavedText}};
    // No settings file comes back without its text.
    QTest::newRow("after a delete") << Other::DeletesRecord << QList<int>{QMessageBox::Ok}
                                    << QStringList{kPropertiesLost} << QStringList{} << Files{};
}

void TestWindowSharing::propertiesAfterOther()
{
    QFETCH(Other, other);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, titles);
    QFETCH(Files, files);

    ProgramFolder folder;
    folder.writeRecord(kStamp, record(QStringLiteral("Полёт")), kSavedText);
    auto w = openWindow(folder);
    QVERIFY(w);
    bool opened = false;
    // Runs when the properties dialog opens. Ctrl+A selects the title field so the typing replaces
    // it. The other program writes after the user's change but before Return accepts, so the clash
    // exists at the moment the dialog is accepted.
    watcher->answer([&](QWidget *modal) {
        opened = qobject_cast<PropertiesDialog *>(modal) != nullptr;
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("Полёт над морем"));
        // The other program writes while the dialog is open.
        if (other == Other::ChangesTitle)
            replace(folder, kSettingsName, record(QStringLiteral("Полёт над лесом")));
        else if (other == Other::ChangesDate)
            replace(folder, kSettingsName, record(QStringLiteral("Полёт"), QStringLiteral("2026-12-02 09:00:00")));
        else
            removeRecord(folder, kStamp);
        pressKey(Qt::Key_Return);
    });
    // Answers for the boxes that follow the dialog are queued after its handler, in the order the
    // boxes appear.
    for (int answer : answers)
        watcher->answer(QMessageBox::StandardButton(answer));
    // F4 opens the properties dialog.
    pressKey(Qt::Key_F4);
    QTRY_VERIFY_WITH_TIMEOUT(watcher->allAnswered(), kPatienceMs);
    QVERIFY(reactivate(*w));

    QVERIFY(opened);
    QStringList boxes = watcher->summaries();
    // The first box seen is the dialog itself; the rest must be exactly the expected questions.
    boxes.removeFirst(); // the dialog
    QCOMPARE(boxes, asked);
    // The caption and default button are checked only for the title clash rows, the ones whose
    // second box is a question.
    if (!asked.isEmpty() && other == Other::ChangesTitle) {
        QCOMPARE(watcher->seen().at(1).caption, QStringLiteral("Сохранение"));
        QCOMPARE(watcher->seen().at(1).defaultButton, QMessageBox::No);
    }
    QCOMPARE(recordFiles(folder, {kSettingsName, kTextName}), files);
    // After a delete titles is empty, and value(0) then yields an empty string, so no current
    // title is expected.
    QTRY_COMPARE_WITH_TIMEOUT(columnTexts(*w, 0), titles, kPatienceMs);
    QCOMPARE(currentTitle(*w), titles.value(0));
}

// step names what the other program does; a "by title: " prefix switches the list to the order by
// title first.
void TestWindowSharing::listFollows_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("titles"); // by date, newest first
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("shownText");

    const QString text = QStringLiteral("Текст Б");
    // A, B and C from 1 to 3 December, B focused.
    QTest::newRow("nothing") << "nothing" << QStringList{"В", "Б", "А"} << "Б" << text;
    QTest::newRow("a record added") << "add" << QStringList{"Г", "В", "Б", "А"} << "Б" << text;
    QTest::newRow("another's title changed") << "retitle A" << QStringList{"В", "Б", "Я"} << "Б" << text;
    QTest::newRow("the focused record moved by its date")
        << "redate B" << QStringList{"Б", "В", "А"} << "Б" << text;
    QTest::newRow("the shown text changed") << "text B" << QStringList{"В", "Б", "А"} << "Б"
                                            << QStringLiteral("Новый текст Б");
    QTest::newRow("another record removed") << "remove C" << QStringList{"Б", "А"} << "Б" << text;
    // When the focused Б goes, focus moves to А, the record below it in the list.
    QTest::newRow("the focused record removed") << "remove B" << QStringList{"В", "А"} << "А"
                                                << QStringLiteral("Текст А");
    // In the order by title: a changed title goes to its place, and a sync
    // tool's burst takes its places at once, numbers by their value.
    QTest::newRow("by title: another's title changed") << "by title: retitle A" << QStringList{"Б", "В", "Я"} << "Б"
                                                       << text;
    // Numbers sort by value, so "Д 2" comes before "Д 10"; a plain comparison of strings would put
    // "Д 10" first.
    QStringList many{"А", "Б", "В"};
    for (int i = 1; i <= 40; ++i)
        many << QStringLiteral("Д %1").arg(i);
    QTest::newRow("by title: many records added") << "by title: add 40" << many << "Б" << text;
}

void TestWindowSharing::listFollows()
{
    QFETCH(QString, step);
    QFETCH(QStringList, titles);
    QFETCH(QString, focused);
    QFETCH(QString, shownText);

    ProgramFolder folder;
    // The date takes a single digit for the day, which suits days 1 to 4 as used here. Each
    // record's text is "Текст " plus its title, so Б shows "Текст Б".
    const auto write = [&](const QString &stamp, const QString &title, int day) {
        folder.writeRecord(stamp, record(title, QStringLiteral("2026-12-0%1 08:00:00").arg(day)),
                           (QStringLiteral("Текст ") + title).toUtf8());
    };
    write(QStringLiteral("46001"), QStringLiteral("А"), 1);
    write(QStringLiteral("46002"), QStringLiteral("Б"), 2);
    write(QStringLiteral("46003"), QStringLiteral("В"), 3);
    auto w = openWindow(folder);
    QVERIFY(w);
    // "by title: " has ten characters, which remove(0, 10) strips before the step is matched.
    const bool byTitle = step.startsWith(u"by title: ");
    if (byTitle)
        step.remove(0, 10);
    // Ctrl+F1 sorts by title and Ctrl+F3 by date, as the check of before confirms.
    pressKey(byTitle ? Qt::Key_F1 : Qt::Key_F3, Qt::ControlModifier);
    const QStringList before = columnTexts(*w, 0);
    QCOMPARE(before, byTitle ? QStringList({"А", "Б", "В"}) : QStringList({"В", "Б", "А"}));
    // Row 1 holds Б in both orders, so the same record is focused either way.
    clickRow(*w, 1);
    QCOMPARE(currentTitle(*w), QStringLiteral("Б"));

    if (step == u"add 40") {
        // Written in reverse, each title on a day of its own.
        for (int i = 40; i >= 1; --i) {
            // Stamps run from "47001" to "47040", zero-padded to three digits. The day is 1 + i %
            // 28, so i = 5 gives "2026-11-06" and i = 28 gives "2026-11-01". Writing 40 down to 1
            // feeds records in reverse title order, so the expected order has to come from
            // sorting.
            folder.writeRecord(QStringLiteral("47%1").arg(i, 3, 10, QLatin1Char('0')),
                               record(QStringLiteral("Д %1").arg(i), QStringLiteral("2026-11-%1 08:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))),
                               QByteArrayLiteral("Текст"));
        }
    } else if (step == u"add")
        write(QStringLiteral("46004"), QStringLiteral("Г"), 4);
    else if (step == u"retitle A")
        replace(folder, QStringLiteral("46001.ini"), record(QStringLiteral("Я"), QStringLiteral("2026-12-01 08:00:00")));
    else if (step == u"redate B")
        replace(folder, QStringLiteral("46002.ini"), record(QStringLiteral("Б"), QStringLiteral("2026-12-09 08:00:00")));
    else if (step == u"text B")
        replace(folder, QStringLiteral("46002.txt"), QStringLiteral("Новый текст Б").toUtf8());
    else if (step == u"remove C")
        removeRecord(folder, QStringLiteral("46003"));
    else if (step == u"remove B")
        removeRecord(folder, QStringLiteral("46002"));

    // The watch reacts in its own time, so the list and the shown text are polled rather than read
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(columnTexts(*w, 0), titles, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(w->editorText(), shownText, kPatienceMs);
    QCOMPARE(currentTitle(*w), focused);
    // The focused record is also the only selected row.
    QCOMPARE(selectedTitles(*w), QStringList{focused});
    // The count follows the rows; the row that adds forty shows 43.
    QCOMPARE(recordCountLabel(*w)->text(), QStringLiteral("Всего записей: %1").arg(titles.size()));
}

// Declining the save's question writes nothing, so either their text stays or no record exists.
void TestWindowSharing::closeAfterOther_data()
{
    QTest::addColumn<Other>("other");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<Files>("files");

    QTest::newRow("after another save")
        << Other::SavesText << kOverwrite
        << Files{{kSettingsName, record(QStringLiteral("Полёт"))}, {kTextName, kTheirText}};
    QTest::newRow("after a delete") << Other::DeletesRecord << kSaveAsNew << Files{};
}

// Closing with "save first", then declining what the save asks: the window
// stays open with the words in it, as a save that failed keeps it.
void TestWindowSharing::closeAfterOther()
{
    QFETCH(Other, other);
    QFETCH(QString, asked);
    QFETCH(Files, files);

    ProgramFolder folder;
    const auto w = editWhileOtherActs(folder, other);
    QVERIFY(w);

    // Yes answers "save before exit?", and No declines the conflict question that the save then
    // raises.
    watcher->answer(QMessageBox::Yes);
    watcher->answer(QMessageBox::No);
    // close() returns false because the close is refused.
    QVERIFY(!w->close());
    QTRY_VERIFY_WITH_TIMEOUT(watcher->allAnswered(), kPatienceMs);

    QCOMPARE(watcher->summaries(), QStringList({QStringLiteral("QMessageBox: Сохранить перед выходом?"), asked}));
    QVERIFY(w->isVisible());
    QVERIFY(w->isEditing());
    QCOMPARE(w->editorText(), QStringLiteral("Сон\nу моря"));
    QCOMPARE(recordFiles(folder, {kSettingsName, kTextName}), files);
    // The draft is written on the writer's thread.
    QTRY_VERIFY_WITH_TIMEOUT(hasDrafts(folder), kPatienceMs);
}

// The record is dated 3 December and the newcomer gets the default 1 December, so by date Полёт
// stays first once the list catches up.
void TestWindowSharing::editWaitsForTheList()
{
    ProgramFolder folder;
    folder.writeRecord(kStamp, record(QStringLiteral("Полёт"), QStringLiteral("2026-12-03 08:00:00")), kSavedText);
    auto w = openWindow(folder);
    QVERIFY(w);
    pressKey(Qt::Key_F2);
    QVERIFY(w->isEditing());
    folder.writeRecord(QStringLiteral("46009"), record(QStringLiteral("Чужой сон")), QByteArray("чужой"));
    // The watch's look during the edit leaves the list as the edit found it.
    folderWatch(*w).lookAndWait();
    QCOMPARE(columnTexts(*w, 0), QStringList{QStringLiteral("Полёт")});

    // Ending the edit lets the list take in what the watch found meanwhile, with the focus still
    // on Полёт.
    pressKey(Qt::Key_F2);
    QVERIFY(!w->isEditing());
    QTRY_COMPARE_WITH_TIMEOUT(columnTexts(*w, 0), QStringList({"Полёт", "Чужой сон"}), kPatienceMs);
    QCOMPARE(currentTitle(*w), QStringLiteral("Полёт"));
    // Nothing was typed, so the saved text is shown unchanged.
    QCOMPARE(w->editorText(), QStringLiteral("Сон\n"));
}

// The window saves only the text; a title another program gave the record
// meanwhile still reaches the list.
void TestWindowSharing::textSaveKeepsOthersFields()
{
    // F2 opens the edit with the cursor at the start, so the typed "!" comes before the old text
    // and is saved as "!Сон\r\n", while the settings file keeps the title the other program gave
    // it.
    ProgramFolder folder;
    folder.writeRecord(kStamp, record(QStringLiteral("Полёт")), kSavedText);
    auto w = openWindow(folder);
    QVERIFY(w);
    pressKey(Qt::Key_F2);
    QVERIFY(w->isEditing());
    replace(folder, kSettingsName, record(QStringLiteral("Полёт над морем")));
    typeText(QStringLiteral("!"));
    pressKey(Qt::Key_F2);
    QVERIFY(!w->isEditing());

    QTRY_COMPARE_WITH_TIMEOUT(columnTexts(*w, 0), QStringList{QStringLiteral("Полёт над морем")}, kPatienceMs);
    QCOMPARE(recordFiles(folder, {kSettingsName, kTextName}),
             (Files{{kSettingsName, record(QStringLiteral("Полёт над морем"))}, {kTextName, "!Сон\r\n"}}));
}

void TestWindowSharing::searchWaitsForTheList()
{
    // The rows a search found stay as found; the list catches up when the
    // search ends.
    ProgramFolder folder;
    // Only Сад matches the search for "сад"; Полёт and its text "небо" do not.
    folder.writeRecord(QStringLiteral("46001"), record(QStringLiteral("Полёт")), QByteArray("небо"));
    folder.writeRecord(QStringLiteral("46002"), record(QStringLiteral("Сад"), QStringLiteral("2026-12-02 08:00:00")),
                       QByteArray("яблони"));
    auto w = openWindow(folder);
    QVERIFY(w);
    pressKey(Qt::Key_F, Qt::ControlModifier);
    typeText(QStringLiteral("сад"));
    QTRY_COMPARE_WITH_TIMEOUT(columnTexts(*w, 0), QStringList{QStringLiteral("Сад")}, kPatienceMs);
    // The new Садовник and the retitled Полёт над садом would both match the search, yet stay out
    // of the found rows while the search lasts.
    folder.writeRecord(QStringLiteral("46003"), record(QStringLiteral("Садовник"), QStringLiteral("2026-12-03 08:00:00")),
                       QByteArray("грядки"));
    replace(folder, QStringLiteral("46001.ini"), record(QStringLiteral("Полёт над садом")));
    // The watch's look during the search leaves the found rows alone.
    folderWatch(*w).lookAndWait();
    QCOMPARE(columnTexts(*w, 0), QStringList{QStringLiteral("Сад")});

    partNamed<QLineEdit>(*w, "searchLine")->clear();
    // Once the search is cleared, the full list shows in date order: Садовник on 3 December, Сад
    // on 2 December, then Полёт над садом on the default 1 December.
    QTRY_COMPARE_WITH_TIMEOUT(columnTexts(*w, 0), QStringList({"Садовник", "Сад", "Полёт над садом"}), kPatienceMs);
    QCOMPARE(currentTitle(*w), QStringLiteral("Сад"));
}

void TestWindowSharing::ownWritesAreNotFollowed()
{
    ProgramFolder folder;
    folder.writeRecord(kStamp, record(QStringLiteral("Полёт")), kSavedText);
    auto w = openWindow(folder);
    QVERIFY(w);
    JournalWatcher &watch = folderWatch(*w);
    // Any recordsChanged the watch emits while the window writes its own files would be counted
    // here.
    QSignalSpy followed(&watch, &JournalWatcher::recordsChanged);

    // Add (with its dialog) and save, change the properties, delete; the
    // watch looks after each.
    watcher->answer([](QWidget *) {
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("Своя запись"));
        pressKey(Qt::Key_Return);
    });
    pressKey(Qt::Key_F1);
    QTRY_VERIFY_WITH_TIMEOUT(watcher->allAnswered(), kPatienceMs);
    QVERIFY(reactivate(*w));
    QVERIFY(w->isEditing());
    typeText(QStringLiteral("свой текст"));
    pressKey(Qt::Key_F2);
    QVERIFY(!w->isEditing());
    watch.lookAndWait();
    // The properties handler retitles the added record, which is still the focused one.
    watcher->answer([](QWidget *) {
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("Своя запись, другое название"));
        pressKey(Qt::Key_Return);
    });
    pressKey(Qt::Key_F4);
    QTRY_VERIFY_WITH_TIMEOUT(watcher->allAnswered(), kPatienceMs);
    QVERIFY(reactivate(*w));
    watch.lookAndWait();
    // Yes confirms the delete that F8 asks about; the deleted record is the one added above.
    watcher->answer(QMessageBox::Yes);
    pressKey(Qt::Key_F8);
    QTRY_VERIFY_WITH_TIMEOUT(watcher->allAnswered(), kPatienceMs);
    QVERIFY(reactivate(*w));
    watch.lookAndWait();

    QCOMPARE(followed.count(), 0);
    // The three boxes are the add dialog, the properties dialog and the delete confirmation.
    QCOMPARE(watcher->summaries().size(), 3); // no question of its own writes
    // The added record was deleted, so only the untouched first record is left on disk.
    QCOMPARE(recordFiles(folder, {kSettingsName, kTextName}),
             (Files{{kSettingsName, record(QStringLiteral("Полёт"))}, {kTextName, kSavedText}}));
}

QTEST_MAIN(TestWindowSharing)
#include "window_sharing.moc"
