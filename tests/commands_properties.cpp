// The properties dialog opened with F4 and the About dialog opened from its
// menu item, driven through the main window as the user drives them.

#include "window_support.h"

#include "aboutdialog.h"
#include "mainwindow.h"
#include "propertiesdialog.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace windowtest;

namespace {

// writeRecord files the record under this stamp, and the tests then read Data/45000.5.ini and
// Data/45000.5.txt, so those literal paths must change with it.
const QString kStamp = QStringLiteral("45000.5");
// keptAwarenessIsOfferedFirst expects these three in this order right after the kept value, so
// they must match the list file's lines exactly.
const QString kFirst = QStringLiteral("1 - Обычный сон");
const QString kSecond = QStringLiteral("2 - Яркий сон");
const QString kThird = QStringLiteral("3 - Смутное осознание");

// propertiesAreStored expects every one of these ways of closing to store the changes, the close
// box included.
enum class Closing { Button, Enter, CloseBox };

// What the dialog showed when it opened.
struct Opened
{
    // Stays false when the modal is not a PropertiesDialog, so the test fails on that instead of
    // on empty strings.
    bool found = false;
    QString title;
    QString date;
    QString awareness;
    bool titleHasFocus = false;
};

// Waits for the dialog to become active before reading, so the focus check sees the dialog's own
// focus. The wait's result is ignored: a dialog that never activates shows up as titleHasFocus
// being false.
Opened look(QWidget *modal)
{
    Opened seen;
    auto *form = qobject_cast<PropertiesDialog *>(modal);
    if (!form)
        return seen;
    (void)QTest::qWaitForWindowActive(form);
    seen.found = true;
    seen.title = titleEdit(*form)->text();
    seen.date = dateEdit(*form)->text();
    seen.awareness = form->awareness();
    // The other tests start typing at once and use Backtab to reach the date, so they all rely on
    // the title having focus when the dialog opens.
    seen.titleHasFocus = QApplication::focusWidget() == titleEdit(*form);
    return seen;
}

// Button clicks OK only when the modal really is a PropertiesDialog. Enter sends Return to
// whatever has focus, so it relies on a default button. CloseBox calls close() on the widget, as
// the window's close box does.
void close(QWidget *modal, Closing how)
{
    auto *form = qobject_cast<PropertiesDialog *>(modal);
    switch (how) {
    case Closing::Button:
        if (form)
            QTest::mouseClick(okButton(*form), Qt::LeftButton);
        break;
    case Closing::Enter:
        pressKey(Qt::Key_Return);
        break;
    case Closing::CloseBox:
        modal->close();
        break;
    }
}

// Ctrl+A selects the whole field first, so the typed text replaces the old value instead of adding
// to it.
void retype(const QString &text)
{
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeText(text);
}

} // namespace

// Each slot builds its own ProgramFolder and window. Answers given to watcher before the key press
// are used in order, one for each modal that opens, as writeFailureKeepsTheRow shows with the
// dialog and then the error box. So each answer must be registered before the key that opens its
// modal.
class PropertiesCommandsTest : public WindowTest
{
    Q_OBJECT

private slots:
    void propertiesAreStored_data();
    void propertiesAreStored();
    void changedRowTakesItsPlace();
    void changingNothingWritesNothing_data();
    void changingNothingWritesNothing();
    void unchangedFieldsKeepTheirBytes_data();
    void unchangedFieldsKeepTheirBytes();
    void keptAwarenessIsOfferedFirst_data();
    void keptAwarenessIsOfferedFirst();
    void newRecordWithoutAListGetsNoAwareness();
    void writeFailureKeepsTheRow_data();
    void writeFailureKeepsTheRow();
    void aboutOpensFromItsMenuItem_data();
    void aboutOpensFromItsMenuItem();
};

// The upper-case awareness in full is shown as stored in the row, yet the dialog selects kSecond,
// so the dialog matches list lines without regard to case. One step Down from that then stores
// kThird.
void PropertiesCommandsTest::propertiesAreStored_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("shownDate"); // in the row and the dialog
    QTest::addColumn<QString>("shownAwareness"); // in the row
    QTest::addColumn<QString>("selected"); // in the dialog
    // The list line just below the selected one, since the test presses Down once.
    QTest::addColumn<QString>("stored"); // one row further down
    QTest::addColumn<Closing>("closing");

    const QByteArray full = settingsFile(QStringLiteral("Old title"), QStringLiteral("2 - ЯРКИЙ СОН"),
                                         QStringLiteral("2021-03-04 05:06:07"));
    // A record whose dialog never closed since it was added.
    const QByteArray noAwareness = settingsFile({{QStringLiteral("Title"), QStringLiteral("Old title")},
                                                 {QStringLiteral("Date"), QStringLiteral("2021-03-04 05:06:07")}});

    // Keys go where they were first written: a file with the title alone
    // gets the date before the awareness.
    const QByteArray titleOnly = settingsFile({{QStringLiteral("Title"), QStringLiteral("Old title")}});
    const QString date = QStringLiteral("2021-03-04 05:06:07");
    const QString upper = QStringLiteral("2 - ЯРКИЙ СОН");

    QTest::newRow("OK button") << full << date << upper << kSecond << kThird << Closing::Button;
    QTest::newRow("Enter") << full << date << upper << kSecond << kThird << Closing::Enter;
    QTest::newRow("close box") << full << date << upper << kSecond << kThird << Closing::CloseBox;
    // A missing Perception key shows as "?" in the row, and the dialog starts on the list's first
    // line, so Down stores kSecond.
    QTest::newRow("no awareness yet") << noAwareness << date << QStringLiteral("?") << kFirst << kSecond
                                      << Closing::Enter;
    // With the date missing too, the date field reads "?", and after the edit the expected file
    // holds Date before Perception.
    QTest::newRow("title alone") << titleOnly << QStringLiteral("?") << QStringLiteral("?") << kFirst << kSecond
                                 << Closing::Enter;
}

void PropertiesCommandsTest::propertiesAreStored()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, shownDate);
    QFETCH(QString, shownAwareness);
    QFETCH(QString, selected);
    QFETCH(QString, stored);
    QFETCH(Closing, closing);

    ProgramFolder folder;
    folder.writeRecord(kStamp, settings, QByteArray("text"));
    const auto window = openWindow(folder);
    QVERIFY(window);
    // Column 1 holds the awareness, and the folder has one record, so there is exactly one row.
    QCOMPARE(columnTexts(*window, 1), QStringList(shownAwareness));

    // The doubled inner space and the trailing space check that the inner spacing is kept and that
    // the outer spaces survive by being quoted.
    const QString newTitle = QStringLiteral("Полёт над  городом ");
    const QString newDate = QStringLiteral("2022-01-02 03:04:05");
    Opened seen;
    // The opening state is read first, before any typing changes it.
    watcher->answer([&](QWidget *modal) {
        seen = look(modal);
        retype(newTitle);
        // From the title the tab order is the list, the link, OK, Cancel, and then the date. Five
        // Tabs wrap around to the date, so any change to the dialog's tab order breaks this test.
        pressKey(Qt::Key_Tab); // the awareness list
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Tab); // the link to the list file
        pressKey(Qt::Key_Tab); // OK
        pressKey(Qt::Key_Tab); // Cancel
        pressKey(Qt::Key_Tab); // the date
        retype(newDate);
        close(modal, closing);
    });
    // F4 opens the properties of the current row, which is the only row here.
    pressKey(Qt::Key_F4);

    QVERIFY(seen.found);
    QCOMPARE(seen.title, QStringLiteral("Old title"));
    QCOMPARE(seen.date, shownDate);
    QCOMPARE(seen.awareness, selected);
    QVERIFY(seen.titleHasFocus);

    // The title's outer spaces are kept by quoting it.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.ini")),
             std::optional(QByteArray("[Dream]\r\n"
                                      "Title=\""
                                      + newTitle.toUtf8()
                                      + "\"\r\n"
                                        "Date="
                                      + newDate.toUtf8()
                                      + "\r\n"
                                        "Perception="
                                      + stored.toUtf8() + "\r\n")));
    // The row takes the new values at once, without the window being reopened: title in column 0,
    // awareness in 1, date in 2.
    QCOMPARE(columnTexts(*window, 0), QStringList(newTitle));
    QCOMPARE(columnTexts(*window, 1), QStringList(stored));
    QCOMPARE(columnTexts(*window, 2), QStringList(newDate));
    // A properties change leaves the text file alone.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(QByteArray("text")));
    // Saving the properties leaves the window in view mode.
    QVERIFY(!window->isEditing());
}

// Titles and dates rise together in these records, and Zulu is dated 2023, so it ends last in the
// Ctrl+F1 order whether that order follows the title or the date.
void PropertiesCommandsTest::changedRowTakesItsPlace()
{
    ProgramFolder folder;
    folder.writeRecord(QStringLiteral("1"),
                       settingsFile(QStringLiteral("Alpha"), kFirst, QStringLiteral("2020-01-01")));
    folder.writeRecord(QStringLiteral("2"), settingsFile(QStringLiteral("Beta"), kFirst, QStringLiteral("2021-01-01")));
    folder.writeRecord(QStringLiteral("3"),
                       settingsFile(QStringLiteral("Gamma"), kFirst, QStringLiteral("2022-01-01")));
    const auto window = openWindow(folder);
    QVERIFY(window);
    pressKey(Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(columnTexts(*window, 0), QStringList({"Alpha", "Beta", "Gamma"}));
    // Selecting the first row makes F4 open Alpha's dialog.
    clickRow(*window, 0);

    watcher->answer([](QWidget *modal) {
        retype(QStringLiteral("Zulu"));
        // Back from the title to the date.
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        retype(QStringLiteral("2023-01-01"));
        close(modal, Closing::Enter);
    });
    pressKey(Qt::Key_F4);
    // Gives the main window focus again, so later key presses reach it.
    QVERIFY(reactivate(*window));

    // The row goes to its place in the order at once, still focused.
    QCOMPARE(columnTexts(*window, 0), QStringList({"Beta", "Gamma", "Zulu"}));
    // The current row follows the record to its new place.
    QCOMPARE(currentTitle(*window), QStringLiteral("Zulu"));
    // Sorting again changes nothing, which shows the row was already in place before this.
    pressKey(Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(columnTexts(*window, 0), QStringList({"Beta", "Gamma", "Zulu"}));
    pressKey(Qt::Key_F3, Qt::ControlModifier);
    QCOMPARE(columnTexts(*window, 0), QStringList({"Zulu", "Gamma", "Beta"}));
}

// Each case is added twice, once closed with Enter and once with the close box. Between them they
// cover: a value matched by case, a value not in the list, "?", no list file, missing keys, and
// stored bytes that differ from what the dialog shows.
void PropertiesCommandsTest::changingNothingWritesNothing_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("withList");
    QTest::addColumn<Closing>("closing");

    const QString date = QStringLiteral("2021-03-04");
    const struct
    {
        const char *name;
        QByteArray settings;
        bool withList;
    } rows[] = {
        {"in the list", settingsFile(QStringLiteral("Сон"), kSecond, date), true},
        {"in the list in another case", settingsFile(QStringLiteral("Сон"), kSecond.toUpper(), date), true},
        {"not in the list", settingsFile(QStringLiteral("Сон"), QStringLiteral("7 - свой уровень"), date), true},
        {"a question mark", settingsFile(QStringLiteral("Сон"), QStringLiteral("?"), date), true},
        {"list missing", settingsFile(QStringLiteral("Сон"), kSecond, date), false},
        {"list missing, no awareness yet",
         settingsFile({{QStringLiteral("Title"), QStringLiteral("Сон")}, {QStringLiteral("Date"), date}}), false},
        {"no date", settingsFile({{QStringLiteral("Title"), QStringLiteral("Сон")}, {QStringLiteral("Perception"), kFirst}}),
         true},
        // Values the dialog shows differently from their bytes.
        {"a title longer than a field reads", settingsFile(QString(700, u'ж'), kFirst, date), true},
        {"Windows-1251 and LF line ends",
         QByteArray("[Dream]\nTitle=\xD1\xEE\xED\nDate=2021-03-04\nPerception=1 - \xCE\xE1\xFB\xF7\xED\xFB\xE9 "
                    "\xF1\xEE\xED\n"),
         true},
        {"quoted outer spaces", QByteArray("[Dream]\r\nTitle=\"  Сон  \"\r\nDate='2021-03-04'\r\nPerception=") +
                                    kFirst.toUtf8() + "\r\n",
         true},
    };
    for (const auto &row : rows) {
        // Each row name is formatted with its closing method, so every pair of rows gets names
        // that differ.
        QTest::addRow("%s, Enter", row.name) << row.settings << row.withList << Closing::Enter;
        QTest::addRow("%s, close box", row.name) << row.settings << row.withList << Closing::CloseBox;
    }
}

void PropertiesCommandsTest::changingNothingWritesNothing()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, withList);
    QFETCH(Closing, closing);

    ProgramFolder folder;
    // QVERIFY makes sure the file existed, so a fresh ProgramFolder holds a Perception.txt.
    if (!withList)
        QVERIFY(QFile::remove(folder.path(QStringLiteral("Perception.txt"))));
    folder.writeRecord(kStamp, settings, QByteArray("text"));
    const QString ini = folder.dataPath() + kStamp + QStringLiteral(".ini");
    // Long ago, so that any write shows in the time.
    const QDateTime then(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        QFile file(ini);
        // Opening the file for writing is needed to set its time. The scope closes it before the
        // window opens it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(then, QFileDevice::FileModificationTime));
    }
    const auto window = openWindow(folder);
    QVERIFY(window);
    // Kept so the test can show that the row, and not just the file, is unchanged.
    const QStringList before[] = {columnTexts(*window, 0), columnTexts(*window, 1), columnTexts(*window, 2)};

    watcher->answer([closing](QWidget *modal) {
        (void)QTest::qWaitForWindowActive(modal);
        close(modal, closing);
    });
    pressKey(Qt::Key_F4);
    // Exactly one modal opened, so no error or question followed the dialog.
    QCOMPARE(watcher->seen().size(), 1);

    // Both the bytes and the time are checked, because the same bytes could still have been
    // rewritten.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.ini")), std::optional(settings));
    QCOMPARE(QFileInfo(ini).lastModified(), then);
    // No extra file is left in the data folder.
    QCOMPARE(folder.dataFiles(), QStringList({QStringLiteral("45000.5.ini"), QStringLiteral("45000.5.txt")}));
    QCOMPARE(columnTexts(*window, 0), before[0]);
    QCOMPARE(columnTexts(*window, 1), before[1]);
    QCOMPARE(columnTexts(*window, 2), before[2]);
}

void PropertiesCommandsTest::unchangedFieldsKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("title"); // the stored bytes
    QTest::addColumn<QByteArray>("awareness");

    const QByteArray awareness = kFirst.toUtf8();
    QTest::newRow("10,000 Latin letters") << QByteArray(10000, 'a') << awareness;
    QTest::newRow("10,000 Cyrillic letters") << QString(10000, u'ж').toUtf8() << awareness;
    QTest::newRow("long Windows-1251") << QByteArray(3000, '\xE6') << QByteArray(2000, '\xC6');
    // The explicit lengths, 12 and 4, keep the bytes past each NUL. Built from the literal alone,
    // the array would stop at the NUL.
    QTest::newRow("a NUL inside") << QByteArray("shown\0hidden", 12) << QByteArray("1 \0x", 4);
}

// The dialog shows at most what a field reads; a field the user did not
// change goes back exactly as it was stored, however long.
void PropertiesCommandsTest::unchangedFieldsKeepTheirBytes()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, awareness);

    ProgramFolder folder;
    // Everything but the date sits in head and tail, so the expected file is head, then the new
    // date, then tail: only the date bytes may change.
    const QByteArray head = "[Dream]\r\nTitle=" + title + "\r\nDate=";
    const QByteArray tail = "\r\nPerception=" + awareness + "\r\n";
    folder.writeRecord(kStamp, head + "2021-03-04" + tail, QByteArray("text"));
    const auto window = openWindow(folder);
    QVERIFY(window);

    watcher->answer([](QWidget *modal) {
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier); // from the title to the date
        retype(QStringLiteral("2022-01-02"));
        close(modal, Closing::Enter);
    });
    pressKey(Qt::Key_F4);
    QVERIFY(reactivate(*window));
    QCOMPARE(watcher->seen().size(), 1);
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.ini")), std::optional(head + "2022-01-02" + tail));
    QCOMPARE(columnTexts(*window, 2), QStringList(QStringLiteral("2022-01-02")));
}

// The first entry of offered is also written as the stored awareness. Without the list, the two
// lines after it are the notice lines.
void PropertiesCommandsTest::keptAwarenessIsOfferedFirst_data()
{
    QTest::addColumn<bool>("withList");
    QTest::addColumn<QStringList>("offered");

    const QString kept = QStringLiteral("7 - свой уровень");
    QTest::newRow("with the list") << true
                                   << QStringList{kept, kFirst, kSecond, kThird, QStringLiteral("4 - Осознанный сон"),
                                                  QStringLiteral("5 - Полный контроль")};
    QTest::newRow("list missing") << false
                                  << QStringList{kept, QStringLiteral("Список не найден или пуст!"),
                                                 QStringLiteral("Щёлкните Perception.txt внизу, чтобы создать его.")};
}

void PropertiesCommandsTest::keptAwarenessIsOfferedFirst()
{
    QFETCH(bool, withList);
    QFETCH(QStringList, offered);

    ProgramFolder folder;
    if (!withList)
        QVERIFY(QFile::remove(folder.path(QStringLiteral("Perception.txt"))));
    folder.writeRecord(kStamp, settingsFile(QStringLiteral("Сон"), offered.constFirst(), QStringLiteral("2021-03-04")),
                       QByteArray("text"));
    const auto window = openWindow(folder);
    QVERIFY(window);

    // Opened again, the dialog offers the kept value first; one step down
    // is the first line of the list, or a line that is never stored.
    QStringList seen;
    watcher->answer([&seen](QWidget *modal) {
        auto *form = qobject_cast<PropertiesDialog *>(modal);
        (void)QTest::qWaitForWindowActive(modal);
        // The loop is guarded by form, so a modal of another type leaves seen empty and the
        // comparison below fails.
        for (int i = 0; form && i < awarenessList(*form)->count(); ++i)
            seen << awarenessList(*form)->item(i)->text();
        // One Tab from the title reaches the list; Down moves from the kept value in row 0 to row
        // 1.
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_Down);
        close(modal, Closing::Enter);
    });
    pressKey(Qt::Key_F4);
    QCOMPARE(seen, offered);
    // With the list, row 1 is kFirst and is stored. Without it, row 1 is a notice line, which is
    // never stored, so the kept value stays.
    const QString stored = withList ? kFirst : offered.constFirst();
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.ini")),
             std::optional(settingsFile(QStringLiteral("Сон"), stored, QStringLiteral("2021-03-04"))));
    QCOMPARE(columnTexts(*window, 1), QStringList(stored));
}

void PropertiesCommandsTest::newRecordWithoutAListGetsNoAwareness()
{
    ProgramFolder folder;
    QVERIFY(QFile::remove(folder.path(QStringLiteral("Perception.txt"))));
    const auto window = openWindow(folder);
    QVERIFY(window);

    // Filled while the dialog is still open, to show that F1 had already written the settings file
    // by then.
    QByteArray whileOpen;
    QString title;
    QString date;
    watcher->answer([&](QWidget *modal) {
        auto *form = qobject_cast<PropertiesDialog *>(modal);
        (void)QTest::qWaitForWindowActive(modal);
        if (form) {
            title = titleEdit(*form)->text();
            date = dateEdit(*form)->text();
        }
        const QStringList names = folder.dataFiles();
        if (!names.isEmpty())
            whileOpen = folder.readFile(QStringLiteral("Data/") + names.constFirst()).value_or(QByteArray());
        close(modal, Closing::Enter);
    });
    // F1 makes a new record and opens its dialog; the dialog's title and date are read back to
    // build the expected file.
    pressKey(Qt::Key_F1);
    QVERIFY(reactivate(*window));

    // The settings file is as the command wrote it: the line that says the
    // list is missing is no awareness.
    const QStringList names = folder.dataFiles();
    // The new record's settings file and its text file.
    QCOMPARE(names.size(), 2);
    const QByteArray expected =
        settingsFile({{QStringLiteral("Title"), title}, {QStringLiteral("Date"), date}});
    QCOMPARE(whileOpen, expected);
    QCOMPARE(folder.readFile(QStringLiteral("Data/") + names.constFirst()), std::optional(expected));
    QCOMPARE(columnTexts(*window, 1), QStringList(QStringLiteral("?")));
    // Unlike F4, the new-record command leaves the window in edit mode.
    QVERIFY(window->isEditing());
}

void PropertiesCommandsTest::writeFailureKeepsTheRow_data()
{
    // The false case renames the data folder away and puts a file in its place while the dialog is
    // open.
    QTest::addColumn<bool>("settingsIsFolder"); // or else the data folder goes while the dialog is open

    QTest::newRow("data folder replaced by a file") << false;
    QTest::newRow("settings path is a folder") << true;
}

void PropertiesCommandsTest::writeFailureKeepsTheRow()
{
    QFETCH(bool, settingsIsFolder);

    ProgramFolder folder;
    const QByteArray settings = settingsFile(QStringLiteral("Old title"), kSecond, QStringLiteral("2021-03-04"));
    if (settingsIsFolder) {
        // A folder under the settings file's name makes the save fail, while the text file is
        // still written beside it.
        QVERIFY(QDir().mkdir(folder.dataPath() + QStringLiteral("45000.5.ini")));
        folder.writeFile(QStringLiteral("Data/45000.5.txt"), QByteArray("text"));
    } else {
        folder.writeRecord(kStamp, settings, QByteArray("text"));
    }
    const auto window = openWindow(folder);
    QVERIFY(window);
    const QStringList before[] = {columnTexts(*window, 0), columnTexts(*window, 1), columnTexts(*window, 2)};

    const QString moved = folder.path(QStringLiteral("Data-moved"));
    watcher->answer([&](QWidget *modal) {
        retype(QStringLiteral("New title"));
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_Down);
        // The folder goes after the edits and before Enter, so the window loaded normally and only
        // the save fails.
        if (!settingsIsFolder) {
            QDir().rename(folder.path(QStringLiteral("Data")), moved);
            folder.writeFile(QStringLiteral("Data"), QByteArray("not a folder"));
        }
        close(modal, Closing::Enter);
    });
    // The second answer closes the error box with OK.
    watcher->answer(QMessageBox::Ok);
    pressKey(Qt::Key_F4);

    // Two modals opened: the dialog and then the error box.
    QCOMPARE(watcher->seen().size(), 2);
    const ModalBox error = watcher->seen().constLast();
    QCOMPARE(error.caption, QStringLiteral("Morvanta"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.text, settingsIsFolder
                 ? QStringLiteral("Не удалось сохранить свойства записи: на месте файла — папка.")
                 : QStringLiteral("Не удалось сохранить свойства записи: на месте папки — файл."));
    // The details name the settings path that could not be written.
    QCOMPARE(error.details, folder.dataPath() + QStringLiteral("45000.5.ini"));
    // After a failed save the row keeps its old values.
    QCOMPARE(columnTexts(*window, 0), before[0]);
    QCOMPARE(columnTexts(*window, 1), before[1]);
    QCOMPARE(columnTexts(*window, 2), before[2]);
    if (settingsIsFolder) {
        QVERIFY(QFileInfo(folder.dataPath() + QStringLiteral("45000.5.ini")).isDir());
    } else {
        // The moved folder still holds the original settings bytes, and no extra file was added to
        // it.
        QFile kept(moved + QStringLiteral("/45000.5.ini"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), settings);
        QCOMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("45000.5.ini"), QStringLiteral("45000.5.txt")}));
    }
}

void PropertiesCommandsTest::aboutOpensFromItsMenuItem_data()
{
    QTest::addColumn<bool>("editing");

    QTest::newRow("view mode") << false;
    QTest::newRow("edit mode") << true;
}

void PropertiesCommandsTest::aboutOpensFromItsMenuItem()
{
    QFETCH(bool, editing);

    ProgramFolder folder;
    folder.writeRecord(kStamp, settingsFile(QStringLiteral("Сон"), kFirst, QStringLiteral("2021-03-04")),
                       QByteArray("text"));
    const auto window = openWindow(folder);
    QVERIFY(window);
    // F2 enters edit mode, which the check at the end expects to survive the About dialog.
    if (editing)
        pressKey(Qt::Key_F2);

    bool stayedAfterEsc = false;
    watcher->answer([&stayedAfterEsc](QWidget *modal) {
        (void)QTest::qWaitForWindowActive(modal);
        // Escape must not close the About dialog. processEvents lets any close take effect before
        // the check, and Return then closes the dialog.
        pressKey(Qt::Key_Escape);
        QCoreApplication::processEvents();
        stayedAfterEsc = modal->isVisible() && QApplication::activeModalWidget() == modal;
        pressKey(Qt::Key_Return);
    });
    // Opens About through its menu item, as the user would, and not by triggering the action
    // directly.
    QVERIFY(clickMenuItem(*window, actionNamed(*window, "aboutAction")));
    // Waits until every answer has been used and no modal is left, so the checks below run after
    // the dialog has closed.
    QVERIFY(QTest::qWaitFor([this] { return watcher->pendingAnswers() == 0 && !QApplication::activeModalWidget(); }));

    QCOMPARE(watcher->seen().size(), 1);
    QCOMPARE(watcher->seen().constFirst().className, QStringLiteral("AboutDialog"));
    QCOMPARE(watcher->seen().constFirst().caption, QStringLiteral("О программе"));
    QVERIFY(stayedAfterEsc);
    // Opening About changes neither the mode nor the editor's text.
    QCOMPARE(window->isEditing(), editing);
    QCOMPARE(window->editorText(), QStringLiteral("text"));
}

QTEST_MAIN(PropertiesCommandsTest)
#include "commands_properties.moc"
