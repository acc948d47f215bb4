// Adding records with F1 and deleting them with F8, driven through the main
// window, and what the record commands do when no row has the focus.

#include "window_support.h"

#include "rawfiles.h"

#include "datetext.h"
#include "mainwindow.h"
#include "recordmodel.h"
#include "propertiesdialog.h"
#include "stamp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include <csignal>
#include <map>
#include <sys/resource.h>

using namespace windowtest;

namespace {

// The awareness texts the tests write into settings files and expect back; kFirst is what a new
// record's dialog selects, at row 0, as addToAnEmptyJournal checks.
const QString kFirst = QStringLiteral("1 - Обычный сон");
const QString kSecond = QStringLiteral("2 - Яркий сон");

// A record's file name: its stamp, written with the user's decimal separator,
// and its extension.
QString decimalSeparator()
{
    // The separator is escaped so that a '.' in the patterns built from it matches only a literal
    // dot and not any character.
    return QRegularExpression::escape(QString(DateSettings::fromSystem().decimalSeparator));
}

QRegularExpressionMatch matchStampName(const QString &name)
{
    // Capture 1 is the stamp (digits, optionally the separator and more digits) and capture 2 the
    // extension. The pattern is anchored at both ends, so names with anything extra fail. With '.'
    // as separator, "45000.5.ini" gives "45000.5" and "ini", and "45000.txt" gives "45000" and
    // "txt".
    return QRegularExpression(QStringLiteral("^(\\d+(?:%1\\d+)?)\\.(ini|txt)$").arg(decimalSeparator())).match(name);
}

// Every file of the data folder with its bytes; folders read as "<folder>".
std::map<QString, QByteArray> snapshot(const ProgramFolder &folder)
{
    // A std::map keeps the names sorted, so begin() is the lowest name; for one stamp the ".ini"
    // sorts before the ".txt", which addToAnEmptyJournal relies on.
    std::map<QString, QByteArray> files;
    for (const QString &name : folder.dataFiles()) {
        const QString path = folder.dataPath() + name;
        // Folders get a fixed marker instead of content, so a snapshot taken with blocked folders
        // still compares equal. An unreadable file becomes "<unreadable>" instead of stopping the
        // test, so a comparison still shows it.
        files[name] = QFileInfo(path).isDir()
            ? QByteArray("<folder>")
            : folder.readFile(QStringLiteral("Data/") + name).value_or("<unreadable>");
    }
    return files;
}

// Everything the user sees of the journal.
struct Screen
{
    QStringList titles, awareness, dates;
    QString current;
    QString text;
    QString count;
    bool editing = false;
    bool deleteEnabled = false;

    // The brace list must follow the field order: the list's columns 0–2 (titles, awareness,
    // dates), the focused row's title, the editor text, the count label, the editing state and
    // whether Delete is enabled.
    static Screen of(const MainWindow &window)
    {
        return {columnTexts(window, 0), columnTexts(window, 1),    columnTexts(window, 2), currentTitle(window),
                window.editorText(),    recordCountLabel(window)->text(), window.isEditing(),     actionNamed(window, "deleteAction")->isEnabled()};
    }
    // Memberwise equality over every field, so one QCOMPARE of two screens catches any visible
    // change.
    friend bool operator==(const Screen &, const Screen &) = default;
};

// Lets QCOMPARE print a Screen when it fails: the fields are joined with " / ", and each list's
// entries with '|'.
char *toString(const Screen &s)
{
    return QTest::toString(QStringList{s.titles.join(u'|'), s.awareness.join(u'|'), s.dates.join(u'|'), s.current,
                                       s.text, s.count, QString::number(s.editing), QString::number(s.deleteEnabled)}
                               .join(u" / "));
}

// The date text of the user's locale for a moment between two clock
// readings; the time is left out at midnight.
QStringList possibleDates(const QDateTime &from, const QDateTime &to)
{
    // Walks one second at a time from `from` truncated to a whole second, up to `to`, and collects
    // each second's text. From 10:00:00.700 to 10:00:02.100 this gives the texts of 10:00:00, :01
    // and :02. Whatever second the dialog read its clock in, its date is then in the list.
    const DateSettings settings = DateSettings::fromSystem();
    QStringList texts;
    for (QDateTime t = from.addMSecs(-from.time().msec()); t <= to; t = t.addSecs(1))
        texts << datetext::dateTimeText(stamp::fromDateTime(t), settings);
    return texts;
}

// What the properties dialog of a new record showed.
struct NewDialog
{
    // found stays false when the modal was not a properties dialog, and awarenessRow stays -1
    // until it is read. `at` is the clock when the modal was handled, the upper bound passed to
    // possibleDates.
    bool found = false;
    QString title;
    QString date;
    QString awareness;
    int awarenessRow = -1;
    QStringList rowTitles;
    QStringList rowAwareness;
    std::map<QString, QByteArray> files;
    QDateTime at;
};

} // namespace

// Each private slot is a test case; a slot ending in _data supplies the rows for the slot of the
// same name without it.
class RecordCommandsTest : public WindowTest
{
    Q_OBJECT

private slots:
    void addToAnEmptyJournal();
    void addInQuickSuccession();
    void addSkipsTakenNames();
    void addFailsToWrite_data();
    void addFailsToWrite();
    void deleteAnsweredNo();
    void deleteAnsweredYes_data();
    void deleteAnsweredYes();
    void deleteFailureIsReported_data();
    void deleteFailureIsReported();
    void commandsNeedAFocusedRow_data();
    void commandsNeedAFocusedRow();
    void recordNamedInWindows1251();

private:
    // Resets both pointers to null so no later answer callback reaches a window or folder that
    // belonged to a finished test.
    void tearDown() override;
    // Answers the next properties dialog with Enter and records what it showed.
    void answerNewRecord(NewDialog &seen);

    // Not owned: both point at objects local to the running test. Each test that uses
    // answerNewRecord must set them before pressing the key.
    const MainWindow *window = nullptr;
    const ProgramFolder *folder = nullptr;
};

void RecordCommandsTest::tearDown()
{
    window = nullptr;
    folder = nullptr;
}

void RecordCommandsTest::answerNewRecord(NewDialog &seen)
{
    // The callback runs while the modal is open, in the middle of the F1 command. So the row and
    // file captures show the state before the dialog is accepted, and Return then accepts it.
    watcher->answer([this, &seen](QWidget *modal) {
        // Read first, so the time is taken right after the dialog filled in its date.
        seen.at = QDateTime::currentDateTime();
        if (auto *form = qobject_cast<PropertiesDialog *>(modal)) {
            (void)QTest::qWaitForWindowActive(form);
            seen.found = true;
            seen.title = titleEdit(*form)->text();
            seen.date = dateEdit(*form)->text();
            seen.awareness = form->awareness();
            seen.awarenessRow = awarenessList(*form)->currentRow();
        }
        seen.rowTitles = columnTexts(*window, 0);
        seen.rowAwareness = columnTexts(*window, 1);
        seen.files = snapshot(*folder);
        pressKey(Qt::Key_Return);
    });
}

void RecordCommandsTest::addToAnEmptyJournal()
{
    ProgramFolder programFolder;
    const auto mainWindow = openWindow(programFolder);
    QVERIFY(mainWindow);
    window = mainWindow.get();
    folder = &programFolder;
    QCOMPARE(recordCountLabel(*mainWindow)->text(), QStringLiteral("Всего записей: 0"));

    NewDialog seen;
    answerNewRecord(seen);
    // The clock is read before and after F1; the stamp the record is named by must lie between the
    // two, allowing a millisecond either side.
    const QDateTime before = QDateTime::currentDateTime();
    const double momentBefore = stamp::fromDateTime(before);
    pressKey(Qt::Key_F1);
    const double momentAfter = stamp::now();
    QVERIFY(reactivate(*mainWindow));

    QVERIFY(seen.found);
    // The date shown must be the text of some second between the press of F1 and the moment the
    // dialog was seen.
    QVERIFY2(possibleDates(before, seen.at).contains(seen.date), qPrintable(seen.date));
    const QString caption = QStringLiteral("Новая запись от ") + seen.date;
    QCOMPARE(seen.title, caption);
    QCOMPARE(seen.awareness, kFirst);
    QCOMPARE(seen.awarenessRow, 0);

    // While the dialog was open the row was there, and its settings file
    // held the title and the date, its text file nothing.
    QCOMPARE(seen.rowTitles, QStringList(caption));
    // While the dialog is open the awareness column shows "?"; once it is accepted, the row shows
    // kFirst (checked further down).
    QCOMPARE(seen.rowAwareness, QStringList(QStringLiteral("?")));
    QCOMPARE(seen.files.size(), size_t(2));
    // Sorting puts the .ini first, so this is the settings file.
    const QString iniName = seen.files.begin()->first;
    const QRegularExpressionMatch stamp = matchStampName(iniName);
    QVERIFY2(stamp.hasMatch() && stamp.captured(2) == QLatin1String("ini"), qPrintable(iniName));
    const QString textName = stamp.captured(1) + QStringLiteral(".txt");
    // Mid-dialog the settings file holds only Title and Date. The awareness is written only after
    // acceptance, as the three-argument settingsFile checked below shows.
    QCOMPARE(seen.files.at(iniName),
             settingsFile({{QStringLiteral("Title"), caption}, {QStringLiteral("Date"), seen.date}}));
    QCOMPARE(seen.files.at(textName), QByteArray());
    // The name is the moment of the command.
    const double named = QString(stamp.captured(1)).replace(DateSettings::fromSystem().decimalSeparator, u'.').toDouble();
    QVERIFY2(named >= momentBefore - stamp::kMillisecond && named <= momentAfter + stamp::kMillisecond,
             qPrintable(stamp.captured(1)));

    QCOMPARE(programFolder.dataFiles(), QStringList({iniName, textName}));
    QCOMPARE(programFolder.readFile(QStringLiteral("Data/") + iniName),
             std::optional(settingsFile(caption, kFirst, seen.date)));
    QCOMPARE(programFolder.readFile(QStringLiteral("Data/") + textName), std::optional(QByteArray()));
    QCOMPARE(columnTexts(*mainWindow, 0), QStringList(caption));
    QCOMPARE(columnTexts(*mainWindow, 1), QStringList(kFirst));
    QCOMPARE(columnTexts(*mainWindow, 2), QStringList(seen.date));
    QCOMPARE(currentTitle(*mainWindow), caption);
    QCOMPARE(recordCountLabel(*mainWindow)->text(), QStringLiteral("Всего записей: 1"));

    // After acceptance the window is editing an empty text. The list and the add, delete and
    // properties commands are disabled, and the focus is in the text pane.
    QVERIFY(mainWindow->isEditing());
    QVERIFY(!textPane(*mainWindow)->isReadOnly());
    QVERIFY(!recordList(*mainWindow)->isEnabled());
    QVERIFY(!actionNamed(*mainWindow, "addRecordAction")->isEnabled());
    QVERIFY(!actionNamed(*mainWindow, "deleteAction")->isEnabled());
    QVERIFY(!actionNamed(*mainWindow, "propertiesAction")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), textPane(*mainWindow));
    QCOMPARE(mainWindow->editorText(), QString());

    // F2 ends editing and saves. The typed "\n" lands on disk as "\r\n" in UTF-8, and no file is
    // added or renamed.
    typeText(QStringLiteral("Сон про море\nконец"));
    pressKey(Qt::Key_F2);
    QVERIFY(!mainWindow->isEditing());
    QVERIFY(actionNamed(*mainWindow, "deleteAction")->isEnabled() && actionNamed(*mainWindow, "propertiesAction")->isEnabled() && actionNamed(*mainWindow, "editAction")->isEnabled());
    QCOMPARE(programFolder.readFile(QStringLiteral("Data/") + textName),
             std::optional(QStringLiteral("Сон про море\r\nконец").toUtf8()));
    QCOMPARE(programFolder.dataFiles(), QStringList({iniName, textName}));
}

void RecordCommandsTest::addInQuickSuccession()
{
    ProgramFolder programFolder;
    const auto mainWindow = openWindow(programFolder);
    QVERIFY(mainWindow);
    window = mainWindow.get();
    folder = &programFolder;

    // Each record is added and its text saved before the next F1. Names come from the moment of
    // the command, so commands close together must still get distinct names and keep their own
    // texts.
    constexpr int kCount = 3;
    NewDialog seen[kCount];
    for (int i = 0; i < kCount; ++i) {
        answerNewRecord(seen[i]);
        pressKey(Qt::Key_F1);
        QVERIFY(reactivate(*mainWindow));
        QVERIFY(seen[i].found);
        typeText(QString::number(i));
        pressKey(Qt::Key_F2);
    }

    QCOMPARE(mainWindow->records()->rowCount(), kCount);
    QCOMPARE(recordCountLabel(*mainWindow)->text(), QStringLiteral("Всего записей: 3"));
    const QStringList names = programFolder.dataFiles();
    QCOMPARE(names.size(), 2 * kCount);
    QSet<QString> texts;
    for (const QString &name : names) {
        const QRegularExpressionMatch m = matchStampName(name);
        QVERIFY2(m.hasMatch(), qPrintable(name));
        // Each file must have its partner with the other extension and the same stamp.
        QVERIFY(names.contains(
            m.captured(1) + (m.captured(2) == QLatin1String("ini") ? QStringLiteral(".txt") : QStringLiteral(".ini"))));
        if (m.captured(2) == QLatin1String("txt"))
            texts << QString::fromUtf8(programFolder.readFile(QStringLiteral("Data/") + name).value_or("?"));
    }
    // Every record kept its own text.
    QCOMPARE(texts, QSet<QString>({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
}

void RecordCommandsTest::addSkipsTakenNames()
{
    ProgramFolder programFolder;
    programFolder.writeRecord(QStringLiteral("45000.5"),
                              settingsFile(QStringLiteral("Old one"), kSecond, QStringLiteral("2023-03-04")),
                              QByteArray("old text"));
    const auto mainWindow = openWindow(programFolder);
    QVERIFY(mainWindow);
    window = mainWindow.get();
    folder = &programFolder;

    // Every name of the next seconds is taken, by a text file alone (left by
    // a record whose settings file went), which lists as nothing.
    constexpr int kTakenMs = 5000;
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime end = start.addMSecs(kTakenMs);
    for (int ms = 0; ms < kTakenMs; ++ms) {
        const QString name = stamp::text(stamp::fromDateTime(start.addMSecs(ms)), u'.') + QStringLiteral(".txt");
        // Each file holds its own name, so every file's bytes differ and any overwrite shows up in
        // the comparison below.
        programFolder.writeFile(QStringLiteral("Data/") + name, name.toLatin1());
    }
    const std::map<QString, QByteArray> before = snapshot(programFolder);

    NewDialog seen;
    answerNewRecord(seen);
    pressKey(Qt::Key_F1);
    QVERIFY(seen.found);
    // If the command ran after the taken span, it may have found a free name without skipping, and
    // the test would prove nothing.
    QVERIFY2(seen.at < end, "the taken names ran out before the command ran");

    const std::map<QString, QByteArray> after = snapshot(programFolder);
    QStringList added;
    // Every file that existed before must be byte-for-byte unchanged; names not seen before are
    // collected in sorted order, so the .ini comes before the .txt.
    for (const auto &[name, bytes] : after) {
        if (const auto old = before.find(name); old != before.end())
            QVERIFY2(old->second == bytes, qPrintable(name + QStringLiteral(" was changed")));
        else
            added << name;
    }
    QCOMPARE(after.size(), before.size() + 2);
    QCOMPARE(added.size(), 2);
    const QRegularExpressionMatch ini = matchStampName(added[0]);
    QVERIFY(ini.hasMatch());
    QCOMPARE(added, QStringList({ini.captured(1) + QStringLiteral(".ini"), ini.captured(1) + QStringLiteral(".txt")}));
    // The new record's text file is empty.
    QCOMPARE(after.at(added[1]), QByteArray());

    // The new record is the newest, so it heads the list, focused.
    QCOMPARE(columnTexts(*mainWindow, 0), QStringList({seen.title, QStringLiteral("Old one")}));
    QCOMPARE(currentTitle(*mainWindow), seen.title);
    QVERIFY(mainWindow->isEditing());
}

void RecordCommandsTest::addFailsToWrite_data()
{
    // False: a plain file named Data stands where the data folder goes. True: a real folder with
    // two records, written to under a one-byte file size limit.
    QTest::addColumn<bool>("withRecords"); // on a full disk, or else with a file where the data folder should be

    QTest::newRow("empty journal, no data folder") << false;
    QTest::newRow("journal on screen, disk full") << true;
}

void RecordCommandsTest::addFailsToWrite()
{
    QFETCH(bool, withRecords);

    // Starts without the data folder so the test creates Data itself, as a folder or as a file.
    ProgramFolder programFolder(ProgramFolder::WithoutDataFolder);
    if (withRecords) {
        QVERIFY(QDir().mkdir(programFolder.path(QStringLiteral("Data"))));
        programFolder.writeRecord(QStringLiteral("45000.5"),
                                  settingsFile(QStringLiteral("Newer"), kSecond, QStringLiteral("2023-03-04")),
                                  QByteArray("newer text"));
        programFolder.writeRecord(QStringLiteral("44000.5"),
                                  settingsFile(QStringLiteral("Older"), kFirst, QStringLiteral("2020-03-04")),
                                  QByteArray("older text"));
    } else {
        programFolder.writeFile(QStringLiteral("Data"), QByteArray("not a folder"));
    }
    const auto mainWindow = openWindow(programFolder);
    QVERIFY(mainWindow);
    if (withRecords)
        clickRow(*mainWindow, 1);
    const Screen before = Screen::of(*mainWindow);
    const auto files = withRecords ? snapshot(programFolder) : std::map<QString, QByteArray>();

    // Queues the answer for the one error box that is expected.
    watcher->answer(QMessageBox::Ok);
    if (withRecords) {
        // A short write is how a full disk looks to the writer; the signal
        // would end the test program.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        rlimit full = oldLimit;
        // Only the soft limit changes, to one byte; the hard limit stays, so setting the old limit
        // back is allowed.
        full.rlim_cur = 1;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
        pressKey(Qt::Key_F1);
        // The limit and the handler are restored right after F1, so the test's own snapshot and
        // later writes are not cut short.
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
    } else {
        pressKey(Qt::Key_F1);
    }
    QVERIFY(reactivate(*mainWindow));

    // seen() also counts properties dialogs, as the two modals in recordNamedInWindows1251 show,
    // so a count of one here means the dialog never opened and only the error box did.
    QCOMPARE(watcher->seen().size(), 1);
    const ModalBox error = watcher->seen().constFirst();
    QCOMPARE(error.caption, QStringLiteral("Morvanta"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.text, withRecords
                 ? QStringLiteral("Не удалось сохранить свойства записи: файл больше, чем позволяет система.")
                 : QStringLiteral("Не удалось сохранить свойства записи: на месте папки — файл."));
    // The details must hold the full path of the .ini in the data folder, named by a stamp written
    // with the user's separator.
    const QRegularExpression path(QStringLiteral("^") + QRegularExpression::escape(programFolder.dataPath())
                                  + QStringLiteral("\\d+(%1\\d+)?\\.ini$").arg(decimalSeparator()));
    QVERIFY2(path.match(error.details).hasMatch(), qPrintable(error.details));
    // No row is left for a record that is not on disk, and the focus is back
    // on the row that had it.
    QCOMPARE(Screen::of(*mainWindow), before);
    QCOMPARE(mainWindow->records()->rowCount(), withRecords ? 2 : 0);
    QCOMPARE(actionNamed(*mainWindow, "propertiesAction")->isEnabled(), withRecords);
    QCOMPARE(actionNamed(*mainWindow, "editAction")->isEnabled(), withRecords);
    QVERIFY(actionNamed(*mainWindow, "addRecordAction")->isEnabled());
    // Disk full: no file is added or changed. No folder: the file named Data keeps its bytes.
    if (withRecords)
        QVERIFY(snapshot(programFolder) == files);
    else
        QCOMPARE(programFolder.readFile(QStringLiteral("Data")), std::optional(QByteArray("not a folder")));
}

void RecordCommandsTest::deleteAnsweredNo()
{
    ProgramFolder programFolder;
    // Dates run 2022, 2021, 2020, so the list reads Third, Second, First and row 1 is Second.
    programFolder.writeRecord(QStringLiteral("3"),
                              settingsFile(QStringLiteral("Third"), kFirst, QStringLiteral("2022-01-01")),
                              QByteArray("third"));
    programFolder.writeRecord(QStringLiteral("2"),
                              settingsFile(QStringLiteral("Second"), kFirst, QStringLiteral("2021-01-01")),
                              QByteArray("second"));
    programFolder.writeRecord(QStringLiteral("1"),
                              settingsFile(QStringLiteral("First"), kFirst, QStringLiteral("2020-01-01")),
                              QByteArray("first"));
    const auto mainWindow = openWindow(programFolder);
    QVERIFY(mainWindow);
    clickRow(*mainWindow, 1);
    const Screen before = Screen::of(*mainWindow);
    const auto files = snapshot(programFolder);

    // Answering No must leave the screen and every file as they were.
    watcher->answer(QMessageBox::No);
    pressKey(Qt::Key_F8);

    QCOMPARE(watcher->seen().size(), 1);
    const ModalBox question = watcher->seen().constFirst();
    QCOMPARE(question.caption, QStringLiteral("Удаление записи"));
    QCOMPARE(question.text, QStringLiteral("Удалить запись «Second» от 2021-01-01?"));
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so Enter alone never deletes.
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(Screen::of(*mainWindow), before);
    QCOMPARE(before.current, QStringLiteral("Second"));
    QVERIFY(snapshot(programFolder) == files);
}

void RecordCommandsTest::deleteAnsweredYes_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("withText");

    QTest::newRow("one of three") << 3 << true;
    QTest::newRow("one of three, its text file missing") << 3 << false;
    QTest::newRow("the last record") << 1 << true;
}

void RecordCommandsTest::deleteAnsweredYes()
{
    QFETCH(int, records);
    QFETCH(bool, withText);

    // Stamp, title, text; newest first by date.
    const std::map<QString, std::pair<QString, QByteArray>> all = {
        {QStringLiteral("3"), {QStringLiteral("Third"), QByteArray("third text")}},
        {QStringLiteral("2"), {QStringLiteral("Second"), QByteArray("second text")}},
        {QStringLiteral("1"), {QStringLiteral("First"), QByteArray("first text")}},
    };
    const QString doomed = QStringLiteral("2");
    ProgramFolder programFolder;
    for (const auto &[stamp, record] : all) {
        // With one record, only the one to be deleted, "2", is written.
        if (records == 1 && stamp != doomed)
            continue;
        std::optional<QByteArray> text = record.second;
        // An empty optional makes writeRecord leave out the text file, which the deletion must
        // then take in stride without an error.
        if (stamp == doomed && !withText)
            text.reset();
        // The stamp becomes the year's last digit: "3" gives 2022-01-01, so the newest date goes
        // with Third.
        programFolder.writeRecord(stamp, settingsFile(record.first, kFirst, QStringLiteral("202%1-01-01").arg(stamp)),
                                  text);
    }
    const auto mainWindow = openWindow(programFolder);
    QVERIFY(mainWindow);
    // A single record already has the focus, as the next check confirms.
    if (records > 1)
        clickRow(*mainWindow, 1);
    QCOMPARE(currentTitle(*mainWindow), QStringLiteral("Second"));

    watcher->answer(QMessageBox::Yes);
    pressKey(Qt::Key_F8);

    QCOMPARE(watcher->seen().size(), 1); // the question, no error
    QStringList left;
    // The expected files are the surviving pairs, sorted to match dataFiles().
    for (const auto &[stamp, record] : all)
        if (records > 1 && stamp != doomed)
            left << stamp + QStringLiteral(".ini") << stamp + QStringLiteral(".txt");
    left.sort();
    QCOMPARE(programFolder.dataFiles(), left);
    QCOMPARE(mainWindow->records()->rowCount(), records - 1);
    QCOMPARE(recordCountLabel(*mainWindow)->text(), QStringLiteral("Всего записей: %1").arg(records - 1));
    QVERIFY(!columnTexts(*mainWindow, 0).contains(QStringLiteral("Second")));

    if (records > 1) {
        QCOMPARE(columnTexts(*mainWindow, 0), QStringList({QStringLiteral("Third"), QStringLiteral("First")}));
        // Whatever row took the focus shows its own text.
        const QString current = currentTitle(*mainWindow);
        for (const auto &[stamp, record] : all)
            if (record.first == current)
                QCOMPARE(mainWindow->editorText(), QString::fromLatin1(record.second));
        QVERIFY(!current.isNull());
        QVERIFY(actionNamed(*mainWindow, "deleteAction")->isEnabled() && actionNamed(*mainWindow, "propertiesAction")->isEnabled()
                && actionNamed(*mainWindow, "editAction")->isEnabled());
        return;
    }
    // Nothing left: an empty grey pane and no record commands.
    QCOMPARE(mainWindow->editorText(), QString());
    QVERIFY(textPane(*mainWindow)->isReadOnly());
    // The empty pane takes the Button colour as its base, the grey of the comment above, while the
    // list keeps the normal base.
    QCOMPARE(textPane(*mainWindow)->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    QCOMPARE(recordList(*mainWindow)->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    QVERIFY(!actionNamed(*mainWindow, "deleteAction")->isEnabled());
    QVERIFY(!actionNamed(*mainWindow, "propertiesAction")->isEnabled());
    QVERIFY(!actionNamed(*mainWindow, "editAction")->isEnabled());
    QVERIFY(actionNamed(*mainWindow, "addRecordAction")->isEnabled());
    // The disabled commands' keys do nothing.
    for (const int key : {Qt::Key_F2, Qt::Key_F4, Qt::Key_F8})
        pressKey(key);
    QCOMPARE(watcher->seen().size(), 1);
    QVERIFY(!mainWindow->isEditing());
}

void RecordCommandsTest::deleteFailureIsReported_data()
{
    // The extension whose "file" is really a folder; rowKept is whether the record's row survives
    // the failed delete.
    QTest::addColumn<QString>("blocked"); // the file that is a folder
    QTest::addColumn<bool>("rowKept");

    // If the .ini cannot go, the record is kept whole, text included. If only the .txt cannot go,
    // the .ini goes and the row with it, leaving the folder.
    QTest::newRow("settings file cannot go") << QStringLiteral("ini") << true;
    QTest::newRow("text file cannot go") << QStringLiteral("txt") << false;
}

void RecordCommandsTest::deleteFailureIsReported()
{
    QFETCH(QString, blocked);
    QFETCH(bool, rowKept);

    ProgramFolder programFolder;
    const QString blockedName = QStringLiteral("45000.5.") + blocked;
    // A folder with something in it: nothing deletes it as a file.
    QVERIFY(QDir().mkdir(programFolder.dataPath() + blockedName));
    // A file inside the folder makes it non-empty.
    programFolder.writeFile(QStringLiteral("Data/") + blockedName + QStringLiteral("/inside"), QByteArray("x"));
    if (blocked == QLatin1String("ini"))
        programFolder.writeFile(QStringLiteral("Data/45000.5.txt"), QByteArray("text"));
    else
        programFolder.writeFile(QStringLiteral("Data/45000.5.ini"),
                                settingsFile(QStringLiteral("Сон"), kFirst, QStringLiteral("2021-01-01")));
    const auto mainWindow = openWindow(programFolder);
    QVERIFY(mainWindow);
    // The record lists as one row in both cases, even when its settings "file" is a folder.
    QCOMPARE(mainWindow->records()->rowCount(), 1);

    // Answers are used in order: Yes to the question, then Ok to the error box.
    watcher->answer(QMessageBox::Yes);
    watcher->answer(QMessageBox::Ok);
    pressKey(Qt::Key_F8);

    QCOMPARE(watcher->seen().size(), 2);
    const ModalBox error = watcher->seen().constLast();
    QCOMPARE(error.icon, QMessageBox::Critical);
    // The error names the full path of the blocked entry.
    QCOMPARE(error.text, QStringLiteral("Не удалось удалить файл %1: на месте файла — папка.")
                             .arg(programFolder.dataPath() + blockedName));
    QCOMPARE(mainWindow->records()->rowCount(), rowKept ? 1 : 0);
    QCOMPARE(recordCountLabel(*mainWindow)->text(), QStringLiteral("Всего записей: %1").arg(rowKept ? 1 : 0));
    QCOMPARE(actionNamed(*mainWindow, "deleteAction")->isEnabled(), rowKept);
    // When the settings file stays, so does the text: the record stays whole.
    QCOMPARE(programFolder.dataFiles(),
             rowKept ? QStringList({QStringLiteral("45000.5.ini"), QStringLiteral("45000.5.txt")})
                     : QStringList(QStringLiteral("45000.5.txt")));
}

void RecordCommandsTest::commandsNeedAFocusedRow_data()
{
    QTest::addColumn<int>("key");

    // F2 edits, F4 opens properties and F8 deletes; each needs a focused row.
    QTest::newRow("F2") << int(Qt::Key_F2);
    QTest::newRow("F4") << int(Qt::Key_F4);
    QTest::newRow("F8") << int(Qt::Key_F8);
}

void RecordCommandsTest::commandsNeedAFocusedRow()
{
    QFETCH(int, key);

    ProgramFolder programFolder;
    programFolder.writeRecord(QStringLiteral("2"),
                              settingsFile(QStringLiteral("Newer"), kFirst, QStringLiteral("2022-01-01")),
                              QByteArray("newer"));
    programFolder.writeRecord(QStringLiteral("1"),
                              settingsFile(QStringLiteral("Older"), kFirst, QStringLiteral("2021-01-01")),
                              QByteArray("older"));
    const auto mainWindow = openWindow(programFolder);
    QVERIFY(mainWindow);
    // Only the current index is cleared. The rows stay and the actions stay enabled, as the next
    // line checks, so the commands themselves must see that no row has the focus.
    recordList(*mainWindow)->selectionModel()->clearCurrentIndex();
    QCOMPARE(currentTitle(*mainWindow), QString());
    QVERIFY(actionNamed(*mainWindow, "deleteAction")->isEnabled() && actionNamed(*mainWindow, "propertiesAction")->isEnabled() && actionNamed(*mainWindow, "editAction")->isEnabled());
    const Screen before = Screen::of(*mainWindow);
    const auto files = snapshot(programFolder);

    pressKey(key);
    // The command runs as its key is pressed; whatever it left queued runs
    // now.
    QCoreApplication::processEvents();

    // No modal opened, and neither the screen nor the files changed.
    QCOMPARE(watcher->seen().size(), 0);
    QCOMPARE(Screen::of(*mainWindow), before);
    QVERIFY(snapshot(programFolder) == files);
}

void RecordCommandsTest::recordNamedInWindows1251()
{
    // A journal copied from Windows as it was: its names are Windows-1251,
    // which no text path leads to. Every command still reaches the record's
    // own files, and only them.
    ProgramFolder programFolder;
    // encodeName gives the folder path as bytes; the raw stem is appended to it, so both files are
    // named and written as bytes, never through a QString.
    const QByteArray data = QFile::encodeName(programFolder.dataPath());
    const QByteArray stem("\xD1\xEE\xED"); // "Сон"
    QVERIFY(rawfiles::write(data + stem + ".ini",
                            settingsFile(QStringLiteral("Сон"), kFirst, QStringLiteral("2020-01-01"))));
    QVERIFY(rawfiles::write(data + stem + ".txt", QByteArray("old text")));
    // The expected listing; after each command the raw listing is compared with it, so nothing was
    // renamed, added or left behind.
    const QList<QByteArray> names = {stem + ".ini", stem + ".txt"};

    const auto mainWindow = openWindow(programFolder);
    QVERIFY(mainWindow);
    window = mainWindow.get();
    folder = &programFolder;
    QCOMPARE(currentTitle(*mainWindow), QStringLiteral("Сон"));
    QCOMPARE(mainWindow->editorText(), QStringLiteral("old text"));

    // F4: the new values land in the record's own settings file.
    watcher->answer([](QWidget *modal) {
        auto *dialog = qobject_cast<PropertiesDialog *>(modal);
        QVERIFY(dialog);
        titleEdit(*dialog)->setText(QStringLiteral("Лес"));
        dialog->setAwareness(kSecond);
        okButton(*dialog)->click();
    });
    pressKey(Qt::Key_F4);
    QVERIFY(reactivate(*mainWindow));
    QCOMPARE(rawfiles::names(data), names);
    // The date is not changed by the dialog, so it stays 2020-01-01.
    QCOMPARE(rawfiles::read(data + stem + ".ini"),
             settingsFile(QStringLiteral("Лес"), kSecond, QStringLiteral("2020-01-01")));
    QCOMPARE(currentTitle(*mainWindow), QStringLiteral("Лес"));

    // F2, typing, F2: the text lands in the record's own text file.
    pressKey(Qt::Key_F2);
    QVERIFY(mainWindow->isEditing());
    // Ctrl+End moves the cursor to the end, so the typed text is appended: "old text" becomes "old
    // text, new".
    pressKey(Qt::Key_End, Qt::ControlModifier);
    typeText(QStringLiteral(", new"));
    pressKey(Qt::Key_F2);
    QVERIFY(!mainWindow->isEditing());
    QCOMPARE(rawfiles::names(data), names);
    QCOMPARE(rawfiles::read(data + stem + ".txt"), QByteArray("old text, new"));

    // F8: both files go, and the record with them.
    watcher->answer(QMessageBox::Yes);
    pressKey(Qt::Key_F8);
    // Two modals in all: the F4 properties dialog and the delete question.
    QCOMPARE(watcher->seen().size(), 2);
    QCOMPARE(rawfiles::names(data), QList<QByteArray>());
    QCOMPARE(mainWindow->records()->rowCount(), 0);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(RecordCommandsTest)
#include "commands_records.moc"
