// The "Журнал" menu's look back over the journal, in the real window: when
// its items can be chosen, that the export follows the list's
// order, and that a text that cannot be read is not printed as an empty page.

#include "mainwindow.h"
#include "window_support.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

using namespace windowtest;

namespace {

// The three orders differ. By stamp the records are Бета, Альфа, Гамма, and by title Альфа, Бета,
// Гамма. The plain ASCII bodies can be found in the exported bytes.
void writeJournal(const ProgramFolder &folder)
{
    folder.writeRecord(QStringLiteral("45000.1"),
                       settingsFile(QStringLiteral("Бета"), QStringLiteral("2 - Яркий сон"), QStringLiteral("2023-01-02")),
                       "beta");
    folder.writeRecord(QStringLiteral("45000.2"),
                       settingsFile(QStringLiteral("Альфа"), QStringLiteral("1 - Обычный сон"), QStringLiteral("2024-05-06")),
                       "alpha");
    folder.writeRecord(QStringLiteral("45000.3"),
                       settingsFile(QStringLiteral("Гамма"), QStringLiteral("3 - Смутное"), QStringLiteral("2022-07-08")),
                       "gamma");
}

// Answers the save dialog with a typed name, as a user does.
ModalWatcher::Answer saveAs(const QString &path)
{
    // The Return press is queued, so it reaches the name field only after this answer returns and
    // the dialog's own event loop is running again.
    return [path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        QMetaObject::invokeMethod(
            name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
    };
}

} // namespace

class TestWindowLookBack : public WindowTest
{
    Q_OBJECT

private slots:
    void itemsNeedRows();
    void exportFollowsTheListOrder();
    void statisticsOfTheListedRows();
    void printPreviewsTheCurrentRecord();
    void unreadableTextIsNotPrinted();
};

// An empty journal disables all three items. After one record is written, a freshly opened window
// must enable each of them.
void TestWindowLookBack::itemsNeedRows()
{
    ProgramFolder folder;
    auto w = openWindow(folder);
    QVERIFY(w);
    for (const char *name : {"statisticsAction", "exportAction", "printAction"})
        QVERIFY2(!actionNamed(*w, name)->isEnabled(), name);
    folder.writeRecord(QStringLiteral("45000.1"),
                       settingsFile(QStringLiteral("a"), QStringLiteral("?"), QStringLiteral("2023-01-02")), "x");
    w = openWindow(folder);
    QVERIFY(w);
    for (const char *name : {"statisticsAction", "exportAction", "printAction"})
        QVERIFY2(actionNamed(*w, name)->isEnabled(), name);
}

void TestWindowLookBack::exportFollowsTheListOrder()
{
    ProgramFolder folder;
    writeJournal(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    // Title order is chosen first, so a correct export can be told apart from one in stamp order.
    QVERIFY(clickMenuItem(*w, actionNamed(*w, "byTitleAction")));
    QCOMPARE(columnTexts(*w, 0), (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")}));

    const QString path = folder.path(QStringLiteral("journal.txt"));
    watcher->answer(saveAs(path));
    recordList(*w)->setFocus();
    pressKey(Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY(watcher->allAnswered());
    QVERIFY2(watcher->problems().isEmpty(), qPrintable(watcher->problems()));
    const std::optional<QByteArray> bytes = folder.readFile(QStringLiteral("journal.txt"));
    QVERIFY(bytes);
    const QByteArray alpha = QStringLiteral("Альфа").toUtf8(), beta = QStringLiteral("Бета").toUtf8(),
                     gamma = QStringLiteral("Гамма").toUtf8();
    // The export must open with the first listed title on its own CRLF-terminated line. It must
    // also contain alpha's text as a separate line.
    QVERIFY2(bytes->startsWith(alpha + "\r\n"), bytes->constData());
    QVERIFY(bytes->indexOf(beta) < bytes->indexOf(gamma));
    QVERIFY(bytes->contains("\r\nalpha\r\n"));
}

// F9 opens the statistics dialog. Its total must count all three records. The dialog is rejected
// once the label has been read.
void TestWindowLookBack::statisticsOfTheListedRows()
{
    ProgramFolder folder;
    writeJournal(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    QString total;
    watcher->answer([&total](QWidget *modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("statisticsDialog"));
        auto *label = modal->findChild<QLabel *>(QStringLiteral("totalValue"));
        if (label)
            total = label->text();
        static_cast<QDialog *>(modal)->reject();
    });
    recordList(*w)->setFocus();
    pressKey(Qt::Key_F9);
    QTRY_VERIFY(watcher->allAnswered());
    QVERIFY2(watcher->problems().isEmpty(), qPrintable(watcher->problems()));
    QCOMPARE(total, QStringLiteral("3"));
}

// Ctrl+P opens the dialog named printPreview. Rejecting it must leave the same record current.
void TestWindowLookBack::printPreviewsTheCurrentRecord()
{
    ProgramFolder folder;
    writeJournal(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    clickRow(*w, 1);
    const QString title = currentTitle(*w);
    QString caption;
    watcher->answer([&caption](QWidget *modal) {
        caption = modal->objectName();
        static_cast<QDialog *>(modal)->reject();
    });
    pressKey(Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(watcher->allAnswered());
    QVERIFY2(watcher->problems().isEmpty(), qPrintable(watcher->problems()));
    QCOMPARE(caption, QStringLiteral("printPreview"));
    QCOMPARE(currentTitle(*w), title);
}

// The record's settings are written without a text file. A directory is then made at the text
// file's path, so the path exists but cannot be opened as a file. Ctrl+P must report this in a
// message box instead of previewing an empty page.
void TestWindowLookBack::unreadableTextIsNotPrinted()
{
    ProgramFolder folder;
    // A folder where the text file should be: it exists and cannot be read.
    folder.writeRecord(QStringLiteral("45000.1"),
                       settingsFile(QStringLiteral("a"), QStringLiteral("?"), QStringLiteral("2023-01-02")),
                       std::nullopt);
    QVERIFY(QDir().mkdir(folder.dataPath() + QStringLiteral("45000.1.txt")));
    auto w = openWindow(folder);
    QVERIFY(w);
    clickRow(*w, 0);
    QString shown;
    watcher->answer([&shown](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        shown = box->text();
        box->accept();
    });
    pressKey(Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(watcher->allAnswered());
    QCOMPARE(shown, QStringLiteral("Не удалось открыть текст записи: на месте файла — папка."));
}

QTEST_MAIN(TestWindowLookBack)
#include "window_lookback.moc"
