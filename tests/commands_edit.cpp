// Editing and saving a record's text, the question on closing during an edit,
// and copying the text, driven through the main window with the keyboard.

#include "window_support.h"

#include "mainwindow.h"
#include "recordmodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTreeView>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace windowtest;

namespace {

// Base names of two records' files in Data, such as Data/45000.5.txt and Data/45000.5.ini.
const QString kStamp = QStringLiteral("45000.5");
const QString kOther = QStringLiteral("44000.25");

// Every record in these tests has the same middle field; only the title and the date vary.
QByteArray recordSettings(const QString &title, const QString &date)
{
    return settingsFile(title, QStringLiteral("1 - Обычный сон"), date);
}

// The data folder goes away under the running program (another program, a
// removed disk), so nothing can be created in it. The old folder keeps its
// files for the test to look at.
enum class Breakage { DataFolderMoved, DataFolderReplacedByFile, FileSizeLimit };

// Breaks the store while it lives and undoes it in repair(), which the destructor also calls. The
// broken flag makes repair() act once, so an early repair() followed by destruction does not undo
// twice.
class BrokenStore
{
public:
    // broken is set only at the end. QVERIFY and QCOMPARE return from the constructor on failure,
    // so repair() never undoes a breakage that did not happen.
    BrokenStore(const ProgramFolder &folder, Breakage how)
        : folder(folder)
        , how(how)
    {
        switch (how) {
        case Breakage::DataFolderMoved:
        case Breakage::DataFolderReplacedByFile:
            // The folder and its files move to Data-moved, where heldFolder() finds them.
            QVERIFY(QDir().rename(folder.path(QStringLiteral("Data")), movedPath()));
            if (how == Breakage::DataFolderReplacedByFile)
                folder.writeFile(QStringLiteral("Data"), QByteArrayLiteral("not a folder"));
            break;
        case Breakage::FileSizeLimit:
            // The way a full disk looks to the writer: a short write. The
            // signal would otherwise end the test program.
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            // The old limit and the old handler are kept for repair().
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
            rlimit small = oldLimit;
            // An 8-byte file size limit for the whole process: writing any text longer than that
            // falls short.
            small.rlim_cur = 8;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            break;
        }
        broken = true;
    }

    ~BrokenStore() { repair(); }

    // Where the record files are while the store is broken.
    QString heldFolder() const { return how == Breakage::FileSizeLimit ? folder.dataPath() : movedPath() + u'/'; }

    void repair()
    {
        if (!broken)
            return;
        broken = false;
        switch (how) {
        case Breakage::DataFolderMoved:
        case Breakage::DataFolderReplacedByFile:
            // The file that took Data's place, if any, must go before the folder can be renamed
            // back. For DataFolderMoved the remove finds nothing.
            QFile::remove(folder.path(QStringLiteral("Data")));
            QDir().rename(movedPath(), folder.path(QStringLiteral("Data")));
            break;
        case Breakage::FileSizeLimit:
            // The limit goes back before the handler, so SIGXFSZ is still ignored while the small
            // limit holds.
            setrlimit(RLIMIT_FSIZE, &oldLimit);
            std::signal(SIGXFSZ, oldHandler);
            break;
        }
    }

private:
    QString movedPath() const { return folder.path(QStringLiteral("Data-moved")); }

    // Held by reference: the ProgramFolder must outlive this object.
    const ProgramFolder &folder;
    Breakage how;
    bool broken = false;
    rlimit oldLimit{};
    void (*oldHandler)(int) = SIG_DFL;
};

// Reads with QFile directly, since heldFolder() may lie outside Data. A file that cannot be opened
// gives a marker that no expected content equals.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Hidden entries are included, so that a leftover temporary file, whose name starts with a dot,
// would show. Names are sorted, so lists compare as they are.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QColor baseOf(const QWidget *widget)
{
    return widget->palette().color(QPalette::Base);
}

// Everything the two modes of the text pane differ in, and the commands that
// stay available in both.
void checkMode(const MainWindow &window, bool editing)
{
    // The two colors must differ, or the swapped backgrounds below would prove nothing.
    const QColor window_ = QApplication::palette().color(QPalette::Base);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    QVERIFY(window_ != buttonFace);

    QCOMPARE(window.isEditing(), editing);
    QCOMPARE(textPane(window)->isReadOnly(), !editing);
    // Editing gives the text pane the normal base and the list the button face; viewing swaps
    // them.
    QCOMPARE(baseOf(textPane(window)), editing ? window_ : buttonFace);
    QCOMPARE(baseOf(recordList(window)), editing ? buttonFace : window_);
    QCOMPARE(recordList(window)->isEnabled(), !editing);
    // Adding, deleting and properties are locked during an edit; edit stays on because F2 also
    // ends the edit by saving.
    QCOMPARE(actionNamed(window, "addRecordAction")->isEnabled(), !editing);
    QCOMPARE(actionNamed(window, "deleteAction")->isEnabled(), !editing);
    QCOMPARE(actionNamed(window, "propertiesAction")->isEnabled(), !editing);
    QVERIFY(actionNamed(window, "editAction")->isEnabled());
    for (const QAction *always :
         {actionNamed(window, "copyAction"), actionNamed(window, "hideAction"), actionNamed(window, "exitAction"), actionNamed(window, "byTitleAction"), actionNamed(window, "byAwarenessAction"), actionNamed(window, "byDateAction"), actionNamed(window, "aboutAction")})
        QVERIFY2(always->isEnabled(), qPrintable(always->objectName()));
    // Focus follows the mode: the pane while editing, the list otherwise.
    QCOMPARE(window.focusWidget(), editing ? static_cast<QWidget *>(textPane(window)) : recordList(window));
}

// Replaces the whole pane with text, typed as the user types it.
void retype(const QString &text)
{
    // Ctrl+A then Delete clears the pane through the keyboard, as a user would.
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Delete);
    typeText(text);
}

} // namespace

// Each test builds its own ProgramFolder and opens a window on it with the keyboard focus. The
// watcher records every modal box and answers it with the answers queued beforehand.
class EditCommandsTest : public WindowTest
{
    Q_OBJECT

private slots:
    void saveWritesTheTypedText_data();
    void saveWritesTheTypedText();
    void editModeLocksTheListAndItsCommands();
    void editStartsFromTheSavedText();
    void textFileStates_data();
    void textFileStates();
    void textWithNulsAndTheirMarkIsNotEdited();
    void failedSaveKeepsTheEdit_data();
    void failedSaveKeepsTheEdit();
    void textTooLargeToReadBackIsNotSaved();
    void closingDuringAnEdit_data();
    void closingDuringAnEdit();
    void escapeOnTheQuestions_data();
    void escapeOnTheQuestions();
    void copyTakesTheWholeText_data();
    void copyTakesTheWholeText();
};

void EditCommandsTest::saveWritesTheTypedText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("typed"); // null: F2 twice without typing
    QTest::addColumn<QByteArray>("after");

    // A typed LF is saved as CR LF, and no break is added at the end when none was typed.
    QTest::newRow("line break in the middle, none at the end")
        << QByteArray("old") << QStringLiteral("first line\nsecond") << QByteArray("first line\r\nsecond");
    QTest::newRow("line break typed at the end")
        << QByteArray("old") << QStringLiteral("last\n") << QByteArray("last\r\n");
    QTest::newRow("no-break space and Cyrillic")
        << QByteArray("old") << QStringLiteral("сон\u00A0наяву 10\u00A0%")
        << QByteArray("\xD1\x81\xD0\xBE\xD0\xBD\xC2\xA0\xD0\xBD\xD0\xB0\xD1\x8F\xD0\xB2\xD1\x83 10\xC2\xA0%");
    QTest::newRow("blank lines kept") << QByteArray("old") << QStringLiteral("\n\na\n\n")
                                      << QByteArray("\r\n\r\na\r\n\r\n");
    // QString("") is not null, so retype runs and erases everything; the saved file is empty.
    QTest::newRow("everything erased") << QByteArray("old text\r\n") << QString("") << QByteArray("");
    // A null typed value leaves the loaded text as it is. F2 twice then saves it, so every kind of
    // line break comes back as CR LF.
    QTest::newRow("lone LF and CR of an old file become CR LF")
        << QByteArray("a\nb\rc\r\n") << QString() << QByteArray("a\r\nb\r\nc\r\n");
    // A NUL shows as a mark and is saved as a NUL again, with what follows it.
    QTest::newRow("NUL bytes and what follows them kept")
        << QByteArray("a\0b\r\n\0c\0", 8) << QString() << QByteArray("a\0b\r\n\0c\0", 8);
    QTest::newRow("typing beside a NUL")
        << QByteArray("a\0b", 3) << QStringLiteral("a\u2400b and more") << QByteArray("a\0b and more", 12);
    // In a text without NULs the mark is only a character.
    QTest::newRow("a mark typed in a text without NULs")
        << QByteArray("old") << QStringLiteral("x\u2400y") << QByteArray("x\xE2\x90\x80y");
}

void EditCommandsTest::saveWritesTheTypedText()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    QFETCH(QByteArray, after);

    ProgramFolder folder;
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Сон"), QStringLiteral("2023-05-06")), before);
    const auto window = openWindow(folder);
    QVERIFY(window);

    // The first F2 starts the edit; the second saves and ends it.
    pressKey(Qt::Key_F2);
    QVERIFY(window->isEditing());
    if (!typed.isNull())
        retype(typed);
    pressKey(Qt::Key_F2);

    QVERIFY(!window->isEditing());
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(after));
    // The replacement leaves nothing behind beside the record.
    QCOMPARE(folder.dataFiles(), QStringList({QStringLiteral("45000.5.ini"), QStringLiteral("45000.5.txt")}));
    // The saved text stays on screen as it was typed.
    if (!typed.isNull())
        QCOMPARE(window->editorText(), typed);
}

void EditCommandsTest::editModeLocksTheListAndItsCommands()
{
    ProgramFolder folder;
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Newer"), QStringLiteral("2023-05-06")),
                       QByteArray("newer text"));
    folder.writeRecord(kOther, recordSettings(QStringLiteral("Older"), QStringLiteral("2020-01-02")),
                       QByteArray("older text"));
    const auto window = openWindow(folder);
    QVERIFY(window);
    checkMode(*window, false);

    pressKey(Qt::Key_F2);
    checkMode(*window, true);
    typeText(QStringLiteral("!"));

    // Neither the locked commands' keys nor a click on the list reach
    // anything: no dialog, no question, no other record, and the unsaved
    // text stays.
    for (const int key : {Qt::Key_F1, Qt::Key_F4, Qt::Key_F8})
        pressKey(key);
    // Row 1 is the older record, since the list shows Newer above Older.
    clickRow(*window, 1);
    // Commands run as their keys are pressed; whatever they left queued runs
    // now.
    QCoreApplication::processEvents();
    // No modal box appeared.
    QCOMPARE(watcher->seen().size(), 0);
    QCOMPARE(columnTexts(*window, 0), QStringList({QStringLiteral("Newer"), QStringLiteral("Older")}));
    QCOMPARE(currentTitle(*window), QStringLiteral("Newer"));
    QCOMPARE(window->editorText(), QStringLiteral("!newer text"));
    // Two records with two files each: nothing was created or removed.
    QCOMPARE(folder.dataFiles().size(), 4);
    checkMode(*window, true);

    pressKey(Qt::Key_F2);
    checkMode(*window, false);
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(QByteArray("!newer text")));
    QCOMPARE(folder.readFile(QStringLiteral("Data/44000.25.txt")), std::optional(QByteArray("older text")));
}

void EditCommandsTest::editStartsFromTheSavedText()
{
    ProgramFolder folder;
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Сон"), QStringLiteral("2023-05-06")),
                       QByteArray("as shown"));
    const auto window = openWindow(folder);
    QVERIFY(window);
    QCOMPARE(window->editorText(), QStringLiteral("as shown"));

    // Another copy of the program saved the text meanwhile.
    folder.writeFile(QStringLiteral("Data/45000.5.txt"), QByteArray("saved elsewhere\r\nsince"));
    pressKey(Qt::Key_F2);
    QVERIFY(window->isEditing());
    // F2 reads the file again instead of keeping what the pane showed; its CR LF shows as LF.
    QCOMPARE(window->editorText(), QStringLiteral("saved elsewhere\nsince"));
    pressKey(Qt::Key_F2);
    // Saving without typing writes the reread text back unchanged.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")),
             std::optional(QByteArray("saved elsewhere\r\nsince")));
}

void EditCommandsTest::textFileStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("editable");

    QTest::newRow("missing") << QStringLiteral("missing") << true;
    QTest::newRow("a folder") << QStringLiteral("folder") << false;
    QTest::newRow("a FIFO") << QStringLiteral("fifo") << false;
}

void EditCommandsTest::textFileStates()
{
    QFETCH(QString, state);
    QFETCH(bool, editable);

    ProgramFolder folder;
    // The record shown first has a text, so that a pane left as it was would
    // show.
    folder.writeRecord(kOther, recordSettings(QStringLiteral("Shown first"), QStringLiteral("2023-05-06")),
                       QByteArray("first record's text"));
    // No text file for this record, so its place can be left empty, or filled with a folder or a
    // FIFO.
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Odd text"), QStringLiteral("2020-01-02")), std::nullopt);
    const QString textPath = folder.dataPath() + QStringLiteral("45000.5.txt");
    if (state == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(textPath));
    else if (state == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(textPath).constData(), 0600), 0);

    const auto window = openWindow(folder);
    QVERIFY(window);
    // The first record shown has the newer date; clicking row 1 moves to the record under test.
    QCOMPARE(window->editorText(), QStringLiteral("first record's text"));
    clickRow(*window, 1);
    QCOMPARE(currentTitle(*window), QStringLiteral("Odd text"));
    QCOMPARE(window->editorText(), QString());
    // The count label tells a missing text, which counts as empty and can be edited, from an entry
    // that is not a file.
    QCOMPARE(characterCountLabel(*window)->text(), editable ? QStringLiteral(" Символов в тексте: 0")
                                                            : QStringLiteral("Текст не прочитан: это не файл"));

    if (editable) {
        pressKey(Qt::Key_F2);
        checkMode(*window, true);
        QCOMPARE(window->editorText(), QString());
        typeText(QStringLiteral("now\nwritten"));
        pressKey(Qt::Key_F2);
        checkMode(*window, false);
        QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(QByteArray("now\r\nwritten")));
        return;
    }

    // The error box's answer is queued before F2 opens it.
    watcher->answer(QMessageBox::Ok);
    pressKey(Qt::Key_F2);
    QVERIFY(reactivate(*window));
    QCOMPARE(watcher->seen().size(), 1);
    const ModalBox box = watcher->seen().constFirst();
    QCOMPARE(box.caption, QStringLiteral("Morvanta"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The reason is the system's, asked again: a folder or a FIFO in the file's place.
    QCOMPARE(box.text, state == QLatin1String("folder")
                 ? QStringLiteral("Не удалось открыть текст записи: на месте файла — папка.")
                 : QStringLiteral("Не удалось открыть текст записи: это не обычный файл."));
    QCOMPARE(box.details, textPath);
    checkMode(*window, false);
    // The odd entry is left as it is.
    const QFileInfo info(textPath);
    QCOMPARE(info.isDir(), state == QLatin1String("folder"));
    // isFile is false for both a folder and a FIFO.
    QCOMPARE(info.isFile(), false);
}

// A save could not tell the NULs from the mark typed as itself: the edit is
// refused rather than any byte changed.
void EditCommandsTest::textWithNulsAndTheirMarkIsNotEdited()
{
    ProgramFolder folder;
    // Seven bytes: a, NUL, b, a space and the UTF-8 form of the mark ␀. The explicit length keeps
    // the NUL from ending the literal.
    const QByteArray bytes("a\0b \xE2\x90\x80", 7);
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Сон"), QStringLiteral("2023-05-06")), bytes);
    const auto window = openWindow(folder);
    QVERIFY(window);
    QCOMPARE(window->editorText(), QStringLiteral("a\u2400b \u2400"));

    watcher->answer(QMessageBox::Ok);
    pressKey(Qt::Key_F2);
    QVERIFY(reactivate(*window));
    QCOMPARE(watcher->seen().size(), 1);
    QCOMPARE(watcher->seen().constFirst().text,
             QStringLiteral("Этот текст нельзя править: в нём есть и нулевые байты, и знак ␀, которым они показаны, "
                            "и при сохранении их было бы не различить."));
    checkMode(*window, false);
    // Every byte of the file is kept.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(bytes));
}

void EditCommandsTest::failedSaveKeepsTheEdit_data()
{
    QTest::addColumn<Breakage>("how");
    QTest::addColumn<QString>("message");

    QTest::newRow("data folder moved away")
        << Breakage::DataFolderMoved << QStringLiteral("Не удалось сохранить текст записи «Сон»: папки нет.");
    QTest::newRow("data folder replaced by a file")
        << Breakage::DataFolderReplacedByFile
        << QStringLiteral("Не удалось сохранить текст записи «Сон»: на месте папки — файл.");
    QTest::newRow("file size limit")
        << Breakage::FileSizeLimit
        << QStringLiteral("Не удалось сохранить текст записи «Сон»: файл больше, чем позволяет система.");
}

void EditCommandsTest::failedSaveKeepsTheEdit()
{
    QFETCH(Breakage, how);
    QFETCH(QString, message);

    const QByteArray old("the old text\r\nof two lines");
    ProgramFolder folder;
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Сон"), QStringLiteral("2023-05-06")), old);
    const QString textPath = folder.dataPath() + QStringLiteral("45000.5.txt");
    const auto window = openWindow(folder);
    QVERIFY(window);

    pressKey(Qt::Key_F2);
    // Far over the 8-byte size limit, so in that row the write is cut short.
    const QString typed = QStringLiteral("a new text, longer than the disk has room for");
    retype(typed);

    {
        // Scoped, so the store is repaired before the same key saves again below.
        BrokenStore broken(folder, how);
        watcher->answer(QMessageBox::Ok);
        pressKey(Qt::Key_F2);
        QVERIFY(reactivate(*window));
        QCOMPARE(watcher->seen().size(), 1);
        QCOMPARE(watcher->seen().constFirst().icon, QMessageBox::Critical);
        QCOMPARE(watcher->seen().constFirst().text, message);
        QCOMPARE(watcher->seen().constFirst().details, textPath);
        // The old text is whole and nothing half-written is left beside it.
        const QString held = broken.heldFolder();
        // The old text is read where the folder is held while the store is broken.
        QCOMPARE(readAll(held + QStringLiteral("45000.5.txt")), old);
        QCOMPARE(namesIn(held), QStringList({QStringLiteral("45000.5.ini"), QStringLiteral("45000.5.txt")}));
    }
    // A failed save leaves the edit open with the typed text.
    checkMode(*window, true);
    QCOMPARE(window->editorText(), typed);

    // Once the disk is back, the same key saves the kept text.
    pressKey(Qt::Key_F2);
    checkMode(*window, false);
    // Saved as UTF-8; the typed text has no breaks that would become CR LF.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(typed.toUtf8()));
}

void EditCommandsTest::textTooLargeToReadBackIsNotSaved()
{
    const QByteArray old("the old text");
    ProgramFolder folder;
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Сон"), QStringLiteral("2023-05-06")), old);
    const auto window = openWindow(folder);
    QVERIFY(window);

    // Short lines that take one byte more each on disk (CR LF): the text
    // fits the read limit in the pane, but not in the file.
    const QString line = QString(63, u'z') + u'\n';
    // Each line is 64 characters in the pane and 65 bytes on disk. 16777216 / 65 = 258111, plus
    // one gives 258112 lines: 16519168 characters in the pane, but 16777280 bytes on disk, 64 over
    // the limit.
    const QString pasted = line.repeated(16 * 1024 * 1024 / 65 + 1);
    // The pasted text itself is under 16 MiB, so only its CR LF form is too large.
    QVERIFY(pasted.size() < 16 * 1024 * 1024);
    pressKey(Qt::Key_F2);
    QApplication::clipboard()->setText(pasted);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window->editorText(), pasted);

    watcher->answer(QMessageBox::Ok);
    pressKey(Qt::Key_F2);
    QVERIFY(reactivate(*window));
    QCOMPARE(watcher->seen().size(), 1);
    QCOMPARE(watcher->seen().constFirst().icon, QMessageBox::Critical);
    QCOMPARE(watcher->seen().constFirst().text,
             QStringLiteral("Текст слишком велик: в записи можно сохранить не больше 16 МБ."));
    checkMode(*window, true);
    QCOMPARE(window->editorText(), pasted);
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(old));
    QCOMPARE(folder.dataFiles(), QStringList({QStringLiteral("45000.5.ini"), QStringLiteral("45000.5.txt")}));

    // Cut to size, the same key saves it, and it reads back whole.
    pressKey(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 2; ++i)
        pressKey(Qt::Key_Down, Qt::ShiftModifier);
    pressKey(Qt::Key_Delete);
    pressKey(Qt::Key_F2);
    checkMode(*window, false);
    // The pane keeps the text as it was shown, two lines shorter.
    QCOMPARE(window->editorText(), pasted.sliced(2 * line.size()));
    // What was written reads back: the next edit starts from all of it.
    pressKey(Qt::Key_F2);
    checkMode(*window, true);
    QCOMPARE(window->editorText(), pasted.sliced(2 * line.size()));
}

void EditCommandsTest::closingDuringAnEdit_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("byKey"); // F10, or else the close box
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("failingSave");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");

    QTest::newRow("close box, Yes") << true << false << QMessageBox::Yes << false << true << true;
    QTest::newRow("F10, Yes") << true << true << QMessageBox::Yes << false << true << true;
    QTest::newRow("close box, No") << true << false << QMessageBox::No << false << true << false;
    QTest::newRow("F10, No") << true << true << QMessageBox::No << false << true << false;
    // Yes with a failing save: the window stays open in edit mode, and the file keeps its old
    // text.
    QTest::newRow("Yes, but the save fails") << true << false << QMessageBox::Yes << true << false << false;
    QTest::newRow("F10, Cancel") << true << true << QMessageBox::Cancel << false << false << false;
    QTest::newRow("close box, Cancel") << true << false << QMessageBox::Cancel << false << false << false;
    // Without an edit, nothing is asked; NoButton means no answer is queued.
    QTest::newRow("view mode asks nothing") << false << true << QMessageBox::NoButton << false << true << false;
}

void EditCommandsTest::closingDuringAnEdit()
{
    QFETCH(bool, edit);
    QFETCH(bool, byKey);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, failingSave);
    QFETCH(bool, closes);
    QFETCH(bool, saved);

    const QByteArray old("kept as it was");
    ProgramFolder folder;
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Сон"), QStringLiteral("2023-05-06")), old);
    const auto window = openWindow(folder);
    QVERIFY(window);

    const QString typed = QStringLiteral("typed before closing");
    if (edit) {
        pressKey(Qt::Key_F2);
        retype(typed);
    }

    std::optional<BrokenStore> broken;
    if (failingSave)
        broken.emplace(folder, Breakage::DataFolderReplacedByFile);
    // Answers are taken in the order the boxes appear: the closing question first, then Ok for the
    // error box of a failing save.
    if (answer != QMessageBox::NoButton)
        watcher->answer(answer);
    if (failingSave)
        watcher->answer(QMessageBox::Ok);

    if (byKey)
        pressKey(Qt::Key_F10);
    else
        window->close();
    // The store is put back right after the close attempt, so the record's text can be read from
    // Data below.
    if (broken)
        broken->repair();
    if (!closes)
        QVERIFY(reactivate(*window));

    QCOMPARE(window->isVisible(), !closes);
    if (edit) {
        // At least one box, because a failing save adds an error box after the question.
        QVERIFY(watcher->seen().size() >= 1);
        const ModalBox question = watcher->seen().constFirst();
        QCOMPARE(question.caption, QStringLiteral("Сохранение"));
        QCOMPARE(question.text, QStringLiteral("Сохранить перед выходом?"));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
    }
    if (answer == QMessageBox::Cancel) {
        // Back to the edit as it was left.
        checkMode(*window, true);
        QCOMPARE(window->editorText(), typed);
        QCOMPARE(QApplication::focusWidget(), textPane(*window));
    }
    if (failingSave) {
        QCOMPARE(watcher->seen().size(), 2);
        QCOMPARE(watcher->seen().constLast().text,
                 QStringLiteral("Не удалось сохранить текст записи «Сон»: на месте папки — файл."));
        QCOMPARE(watcher->seen().constLast().details, folder.dataPath() + QStringLiteral("45000.5.txt"));
        checkMode(*window, true);
        QCOMPARE(window->editorText(), typed);
    } else {
        // Without a failing save, only the question was shown, and only during an edit.
        QCOMPARE(watcher->seen().size(), edit ? 1 : 0);
    }
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(saved ? typed.toUtf8() : old));
}

void EditCommandsTest::escapeOnTheQuestions_data()
{
    QTest::addColumn<bool>("deleting"); // F8's question, or else the closing one

    QTest::newRow("save before closing") << false;
    QTest::newRow("delete the record") << true;
}

// The question of a closing window takes Esc as its Cancel, back to the edit;
// F8's question takes only Yes or No, and its default keeps the record.
void EditCommandsTest::escapeOnTheQuestions()
{
    QFETCH(bool, deleting);

    ProgramFolder folder;
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Сон"), QStringLiteral("2023-05-06")), QByteArray("old"));
    const QStringList files = folder.dataFiles();
    const auto window = openWindow(folder);
    QVERIFY(window);
    if (!deleting) {
        pressKey(Qt::Key_F2);
        retype(QStringLiteral("new"));
    }

    bool stayedOpen = false;
    // One handler answers the one box. Esc alone must cancel the closing question. On F8's
    // question, Esc and the close box must both leave it open; Return then takes its default,
    // which keeps the record.
    watcher->answer([&stayedOpen, deleting](QWidget *box) {
        pressKey(Qt::Key_Escape);
        if (!deleting)
            return;
        box->close(); // the close box
        QCoreApplication::processEvents();
        // After the close box, the question must still be visible and the active modal widget.
        stayedOpen = box->isVisible() && QApplication::activeModalWidget() == box;
        pressKey(Qt::Key_Return); // the default answer
    });
    pressKey(deleting ? Qt::Key_F8 : Qt::Key_F10);

    // Wait until every box is gone before checking what the answers did.
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));
    QCOMPARE(watcher->seen().size(), 1);
    // The record's files are the same as before: nothing was deleted or added.
    QCOMPARE(folder.dataFiles(), files);
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(QByteArray("old")));
    QVERIFY(window->isVisible());
    if (deleting) {
        QVERIFY(stayedOpen);
        QCOMPARE(window->records()->rowCount(), 1);
    } else {
        checkMode(*window, true);
        QCOMPARE(window->editorText(), QStringLiteral("new"));
    }
}

void EditCommandsTest::copyTakesTheWholeText_data()
{
    QTest::addColumn<bool>("edit");

    QTest::newRow("view mode") << false;
    QTest::newRow("edit mode, unsaved") << true;
}

void EditCommandsTest::copyTakesTheWholeText()
{
    QFETCH(bool, edit);

    // UTF-8 bytes of Cyrillic text with a no-break space and CR LF breaks; the expected clipboard
    // text has LF instead.
    const QByteArray saved("первая строка\r\nвторая\u00A0строка\r\n");
    ProgramFolder folder;
    folder.writeRecord(kStamp, recordSettings(QStringLiteral("Сон"), QStringLiteral("2023-05-06")), saved);
    const auto window = openWindow(folder);
    QVERIFY(window);

    QString expected = QString::fromUtf8(saved).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (edit) {
        pressKey(Qt::Key_F2);
        pressKey(Qt::Key_End, Qt::ControlModifier);
        typeText(QStringLiteral("и\u00A0ещё"));
        expected += QStringLiteral("и\u00A0ещё");
    }
    QApplication::clipboard()->setText(QStringLiteral("something older"));

    // F5 copies the whole text and leaves all of it selected, in either mode.
    pressKey(Qt::Key_F5);

    QCOMPARE(QApplication::clipboard()->text(), expected);
    const QTextCursor selection = textPane(*window)->textCursor();
    QCOMPARE(selection.selectionStart(), 0);
    // QTextDocument counts one extra paragraph separator at the end, so the whole text ends at
    // characterCount() - 1.
    QCOMPARE(selection.selectionEnd(), textPane(*window)->document()->characterCount() - 1);
    // selectedText() returns breaks as U+2029, so they are turned back into LF to compare.
    QCOMPARE(selection.selectedText().replace(QChar::ParagraphSeparator, u'\n'), expected);
    QCOMPARE(window->isEditing(), edit);
    // Copying saves nothing: the file keeps its bytes even when the edit holds unsaved text.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), std::optional(saved));
}

QTEST_MAIN(EditCommandsTest)
#include "commands_edit.moc"
