// The commands that can be taken back: F1's and F4's dialog cancelled, the
// question of a closing window cancelled, and F8's deletion, which goes to
// the trash (a trash of the test's own) and comes back with Ctrl+Z.

#include "mainwindow.h"
#include "recordmodel.h"
#include "window_support.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace windowtest;

namespace {

// One record of the fixture: the stamp names its pair of files, stamp.ini and stamp.txt as the
// deletion test reads them; the title and date go into the settings file, and the date is what the
// delete question shows after the title.
struct Dream
{
    const char *stamp;
    const char *title;
    const char *date;
};

// Three records whose dates follow neither their stamps nor their titles, so ordering by stamp (1,
// 2, 3), by date (1, 3, 2) or by title (3, 2, 1) gives three different lists.
const Dream kDreams[] = {
    {"45000.1", "Полёт", "2026-12-01 07:00"},
    {"45000.2", "Море", "2026-12-03 06:30"},
    {"45000.3", "Лес", "2026-12-02 05:00"},
};

// Writes the three records, six files in all; each text is "Сон: " followed by the title, which is
// what the editor is expected to show for the focused record.
void writeDreams(const ProgramFolder &folder)
{
    for (const Dream &d : kDreams)
        folder.writeRecord(QString::fromLatin1(d.stamp),
                           settingsFile(QString::fromUtf8(d.title), QStringLiteral("1 - Обычный сон"),
                                        QString::fromUtf8(d.date)),
                           QByteArray("Сон: ") + d.title);
}

// Every file of the data folder with its bytes.
QMap<QString, QByteArray> dataBytes(const ProgramFolder &folder)
{
    QMap<QString, QByteArray> bytes;
    // Every file gets an entry, and an unreadable one gets a placeholder, so a file that appears,
    // vanishes or changes makes two snapshots differ.
    for (const QString &name : folder.dataFiles())
        bytes.insert(name, folder.readFile(QStringLiteral("Data/") + name).value_or(QByteArray("<unreadable>")));
    return bytes;
}

// The two ways a dialog is cancelled: Esc pressed in its title field, or a click on its button
// named cancelButton.
enum class Way { Escape, CancelButton };

} // namespace

// Tests that change HOME and XDG_DATA_HOME do so through useOwnHome; setUp and tearDown wrap every
// test, so the next one sees the environment as it was before.
class TestWindowForgiving : public WindowTest
{
    Q_OBJECT

private slots:
    void cancelledDialogLeavesNoTrace_data();
    void cancelledDialogLeavesNoTrace();
    void deletionGoesToTheTrashAndComesBack_data();
    void deletionGoesToTheTrashAndComesBack();
    void withoutTrashDeletionSaysItIsForGood();

protected:
    // Runs before each test and remembers both variables so that tearDown can put them back.
    void setUp() override;
    // Puts both variables back first, then drops the temporary home, deleting it together with any
    // trash made inside it.
    void tearDown() override;

private:
    // A home folder and a trash of the test's own, on the journal's file
    // system; hasTrash false leaves the trash's folder unmakeable.
    void useOwnHome(bool hasTrash);
    // The trash lies under XDG_DATA_HOME as the freedesktop trash layout places it: files/ holds
    // the moved files and info/ holds one .trashinfo per file.
    QString trashPath(const QString &relative) const { return home->path() + QStringLiteral("/share/Trash/") + relative; }

    // Empty until useOwnHome is called; only the deletion tests make one.
    std::unique_ptr<QTemporaryDir> home;
    QByteArray oldHome, oldData;
};

void TestWindowForgiving::setUp()
{
    oldHome = qgetenv("HOME");
    oldData = qgetenv("XDG_DATA_HOME");
}

void TestWindowForgiving::tearDown()
{
    qputenv("HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldData);
    home.reset();
}

// With hasTrash the share folder exists, so a Trash folder can be made under it; without it,
// XDG_DATA_HOME names a folder that does not exist, and the test without a trash checks that
// deletion never creates it.
void TestWindowForgiving::useOwnHome(bool hasTrash)
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("HOME", QFile::encodeName(home->path()));
    if (hasTrash)
        QVERIFY(QDir(home->path()).mkdir(QStringLiteral("share")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home->path() + QStringLiteral("/share")));
}

// Each dialog key is crossed with each way of cancelling, giving four rows.
void TestWindowForgiving::cancelledDialogLeavesNoTrace_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Way>("way");

    QTest::newRow("F1, Esc") << int(Qt::Key_F1) << Way::Escape;
    QTest::newRow("F1, Cancel") << int(Qt::Key_F1) << Way::CancelButton;
    QTest::newRow("F4, Esc") << int(Qt::Key_F4) << Way::Escape;
    QTest::newRow("F4, Cancel") << int(Qt::Key_F4) << Way::CancelButton;
}

void TestWindowForgiving::cancelledDialogLeavesNoTrace()
{
    QFETCH(int, key);
    QFETCH(Way, way);

    ProgramFolder folder;
    writeDreams(folder);
    const auto window = openWindow(folder);
    QVERIFY(window);
    // Row 1 is clicked so that the focused record is not simply the first one; the list, the
    // focused title and the folder's bytes are then snapshotted before the dialog opens.
    clickRow(*window, 1);
    const QStringList titles = columnTexts(*window, 0);
    const QString focused = currentTitle(*window);
    const QMap<QString, QByteArray> before = dataBytes(folder);

    QString caption;
    // Runs once the dialog is modal: it notes the Cancel button's label, types into the title
    // field and moves the awareness choice, then cancels, so the checks below show that edits made
    // before cancelling are dropped.
    watcher->answer([&](QWidget *dialog) {
        caption = partNamed<QPushButton>(*dialog, "cancelButton")->text();
        // What is typed and chosen before the cancel goes nowhere.
        titleEdit(*dialog)->setFocus();
        QTest::keyClicks(titleEdit(*dialog), QStringLiteral("Forgotten"));
        QTest::keyClick(awarenessList(*dialog), Qt::Key_Down);
        if (way == Way::Escape)
            QTest::keyClick(titleEdit(*dialog), Qt::Key_Escape);
        else
            QTest::mouseClick(partNamed<QPushButton>(*dialog, "cancelButton"), Qt::LeftButton);
    });
    pressKey(key);
    // Waits until no modal widget is left, that is, until the cancelled dialog has closed.
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));

    QCOMPARE(caption, QStringLiteral("Отмена"));
    // The folder is byte for byte as it was, so the cancelled dialog changed no file.
    QCOMPARE(dataBytes(folder), before);
    QCOMPARE(columnTexts(*window, 0), titles);
    QCOMPARE(currentTitle(*window), focused);
    QVERIFY(!window->isEditing());
    QCOMPARE(window->editorText(), QStringLiteral("Сон: ") + focused);
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Всего записей: 3"));
}

void TestWindowForgiving::deletionGoesToTheTrashAndComesBack_data()
{
    // nameTakenMeanwhile puts a new record under the deleted record's stamp before the undo, so
    // the restore has to choose another name; byMenu undoes from the menu instead of with Ctrl+Z.
    QTest::addColumn<bool>("nameTakenMeanwhile");
    QTest::addColumn<bool>("byMenu");

    QTest::newRow("Ctrl+Z") << false << false;
    QTest::newRow("menu item") << false << true;
    QTest::newRow("its name taken meanwhile") << true << false;
}

void TestWindowForgiving::deletionGoesToTheTrashAndComesBack()
{
    QFETCH(bool, nameTakenMeanwhile);
    QFETCH(bool, byMenu);

    // The home with a trash folder is set up before the journal folder and the window.
    useOwnHome(true);
    ProgramFolder folder;
    writeDreams(folder);
    const QMap<QString, QByteArray> before = dataBytes(folder);
    const auto window = openWindow(folder);
    QVERIFY(window);
    const QStringList titles = columnTexts(*window, 0);
    // Selects Море by its position in the shown list, whatever order the window uses.
    clickRow(*window, int(titles.indexOf(QStringLiteral("Море"))));
    // There is nothing to undo before a deletion.
    QVERIFY(!actionNamed(*window, "undoDeleteAction")->isEnabled());

    watcher->answer(QMessageBox::Yes);
    pressKey(Qt::Key_F8);
    // Checked without waiting: the question has to be asked and answered while F8 is being
    // handled.
    QVERIFY(watcher->allAnswered());
    const ModalBox question = watcher->seen().constFirst();
    QCOMPARE(question.text, QStringLiteral("Удалить запись «Море» от 2026-12-03 06:30?"));
    QCOMPARE(question.caption, QStringLiteral("Удаление записи"));
    // No is the default button, so pressing Enter alone never deletes.
    QCOMPARE(question.defaultButton, QMessageBox::No);

    // Gone from the folder and the list, whole in the trash, which knows
    // where each file came from.
    QCOMPARE(folder.dataFiles().size(), 4);
    // Six files less the deleted pair leave four, and the model drops from three rows to two.
    QCOMPARE(window->records()->rowCount(), 2);
    QVERIFY(!columnTexts(*window, 0).contains(QStringLiteral("Море")));
    // Both files of the deleted record are in files/ with their old bytes, and each .trashinfo
    // holds the file's original path, which the undo needs to put the file back.
    for (const QString &name : {QStringLiteral("45000.2.ini"), QStringLiteral("45000.2.txt")}) {
        QFile trashed(trashPath(QStringLiteral("files/") + name));
        QVERIFY2(trashed.open(QIODevice::ReadOnly), qPrintable(trashed.fileName()));
        QCOMPARE(trashed.readAll(), before.value(name));
        QFile info(trashPath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
        QVERIFY(info.open(QIODevice::ReadOnly));
        QVERIFY(info.readAll().contains(QFile::encodeName(folder.dataPath() + name)));
    }

    QMap<QString, QByteArray> expected = before;
    // Another record is written under the same stamp behind the window's back; the window picks it
    // up and is back to three rows, and that record has to survive the undo unchanged.
    if (nameTakenMeanwhile) {
        const QByteArray other = settingsFile(QStringLiteral("Другой"), QStringLiteral("1 - Обычный сон"),
                                              QStringLiteral("2020-01-01"));
        folder.writeRecord(QStringLiteral("45000.2"), other, QByteArray("другой"));
        QTRY_COMPARE(window->records()->rowCount(), 3);
        expected.insert(QStringLiteral("45000.2.ini"), other);
        expected.insert(QStringLiteral("45000.2.txt"), QByteArray("другой"));
    }
    // Brings the window back to the front so that the shortcut or the menu click reaches it.
    QVERIFY(reactivate(*window));
    // After a deletion the undo action is enabled, and its label is checked too.
    QVERIFY(actionNamed(*window, "undoDeleteAction")->isEnabled());
    QCOMPARE(actionNamed(*window, "undoDeleteAction")->text(), QStringLiteral("Отменить удаление"));
    if (byMenu)
        QVERIFY(clickMenuItem(*window, actionNamed(*window, "undoDeleteAction")));
    else
        pressKey(Qt::Key_Z, Qt::ControlModifier);

    // The restored record is focused and its text is shown.
    QCOMPARE(currentTitle(*window), QStringLiteral("Море"));
    QCOMPARE(window->editorText(), QStringLiteral("Сон: Море"));
    QVERIFY(!actionNamed(*window, "undoDeleteAction")->isEnabled());
    // The restored files leave the trash, their .trashinfo included.
    QVERIFY(!QFile::exists(trashPath(QStringLiteral("info/45000.2.ini.trashinfo"))));
    QVERIFY(!QFile::exists(trashPath(QStringLiteral("files/45000.2.ini"))));
    const QMap<QString, QByteArray> after = dataBytes(folder);
    // With its name still free, the folder is exactly as it was before the deletion and the list
    // is in its old order.
    if (!nameTakenMeanwhile) {
        QCOMPARE(after, expected);
        QCOMPARE(columnTexts(*window, 0), titles);
        return;
    }
    // Under a name of its own, its bytes as they were.
    QCOMPARE(after.size(), 8);
    // Each file of expected is there with its bytes; the eight files are the six of expected plus
    // two new names.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    // The two names that are not in expected are the restored pair; keys() comes sorted, so with
    // one shared stem the .ini name comes before the .txt.
    QStringList fresh = after.keys();
    fresh.removeIf([&](const QString &name) { return expected.contains(name); });
    QCOMPARE(fresh.size(), 2);
    QCOMPARE(after.value(fresh.at(0)), before.value(QStringLiteral("45000.2.ini")));
    QCOMPARE(after.value(fresh.at(1)), before.value(QStringLiteral("45000.2.txt")));
    // Four records: Полёт and Лес, the record written meanwhile, and Море under its new name.
    QCOMPARE(window->records()->rowCount(), 4);
}

void TestWindowForgiving::withoutTrashDeletionSaysItIsForGood()
{
    // With no share folder the trash cannot be made, so F8 has to warn that the deletion is final.
    useOwnHome(false);
    ProgramFolder folder;
    writeDreams(folder);
    const auto window = openWindow(folder);
    QVERIFY(window);
    clickRow(*window, int(columnTexts(*window, 0).indexOf(QStringLiteral("Полёт"))));

    watcher->answer(QMessageBox::Yes);
    pressKey(Qt::Key_F8);
    QVERIFY(watcher->allAnswered());
    QCOMPARE(watcher->seen().constFirst().text,
             QStringLiteral("Удалить запись «Полёт» от 2026-12-01 07:00 навсегда? В папке этого журнала нет "
                            "корзины: запись нельзя будет вернуть."));
    QCOMPARE(watcher->seen().constFirst().defaultButton, QMessageBox::No);
    // Both files of Полёт are gone from the data folder.
    QVERIFY(!folder.dataFiles().contains(QStringLiteral("45000.1.ini")));
    QVERIFY(!folder.dataFiles().contains(QStringLiteral("45000.1.txt")));
    QCOMPARE(window->records()->rowCount(), 2);
    // The program did not create the missing data folder just to get a trash.
    QVERIFY(!QFileInfo::exists(home->path() + QStringLiteral("/share")));
    // No undo is offered, and the Ctrl+Z below brings nothing back: there are still two rows.
    QVERIFY(!actionNamed(*window, "undoDeleteAction")->isEnabled());
    QVERIFY(reactivate(*window));
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window->records()->rowCount(), 2);
}

QTEST_MAIN(TestWindowForgiving)
#include "window_forgiving.moc"
