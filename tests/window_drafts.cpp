// Drafts of an edit in the window: offered back at start-up through the real
// questions, gone when the edit ends, and a full disk that never interrupts
// typing.

#include "draftowner.h"
#include "mainwindow.h"
#include "window_support.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace windowtest;

namespace {

const QString kStamp = QStringLiteral("46000,5");
const QString kCaption = QStringLiteral("Восстановление");
const QString kOnRecord =
    QStringLiteral("QMessageBox: Найден несохранённый текст записи «Полёт» от 2026-12-01 08:00:00. Восстановить?");
const QString kOnDeleted =
    QStringLiteral("QMessageBox: Найден несохранённый текст удалённой записи. Восстановить как новую запись?");
const QString kRecoveredTitle = QStringLiteral("Восстановленная запись");

QByteArray flight()
{
    return settingsFile(QStringLiteral("Полёт"), QStringLiteral("1 - Обычный сон"),
                        QStringLiteral("2026-12-01 08:00:00"));
}

// Every draft and writer's leftover, in the data folder (where none may be)
// and in the journal's drafts on this machine.
QStringList draftsIn(const ProgramFolder &folder)
{
    QStringList found;
    for (const QString &name : folder.dataFiles() + folder.draftFiles()) {
        if (name.endsWith(u".draft") || name.endsWith(u".tmp"))
            found << name;
    }
    return found;
}

// The bytes of the one draft of the journal on this machine.
std::optional<QByteArray> draftBytes(const ProgramFolder &folder)
{
    QDirIterator it(DraftOwner::journalFolder(folder.basePath()), {QStringLiteral("*.draft")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (!it.hasNext())
        return std::nullopt;
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The window on the folder with one record, "Полёт", in edit mode.
std::unique_ptr<MainWindow> editFlight(const ProgramFolder &folder)
{
    folder.writeRecord(kStamp, flight(), QByteArray("Сон\r\n"));
    auto w = openWindow(folder);
    if (w)
        pressKey(Qt::Key_F2);
    return w;
}

} // namespace

class TestWindowDrafts : public WindowTest
{
    Q_OBJECT

private slots:
    void recovery_data();
    void recovery();
    void endOfEditRemovesDraft_data();
    void endOfEditRemovesDraft();
    void fullDiskNeverInterruptsTyping();
    void otherWindowNeverTakesTheDraft_data();
    void otherWindowNeverTakesTheDraft();
};

void TestWindowDrafts::recovery_data()
{
    QTest::addColumn<bool>("recordThere");
    QTest::addColumn<QByteArray>("draft");
    QTest::addColumn<QList<int>>("answers"); // QMessageBox::StandardButton
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("draftsAfter");

    const QStringList flightOnly{QStringLiteral("Полёт")};
    QTest::newRow("record there, yes") << true << QByteArray("Сон\r\nи ещё") << QList<int>{QMessageBox::Yes}
                                       << QStringList{kOnRecord} << true << flightOnly << 1;
    QTest::newRow("record there, no") << true << QByteArray("Сон\r\nи ещё") << QList<int>{QMessageBox::No}
                                      << QStringList{kOnRecord} << false << flightOnly << 0;
    QTest::newRow("record gone, yes") << false << QByteArray("Сон\r\nи ещё") << QList<int>{QMessageBox::Yes}
                                      << QStringList{kOnDeleted} << true << QStringList{kRecoveredTitle} << 1;
    QTest::newRow("record gone, no") << false << QByteArray("Сон\r\nи ещё") << QList<int>{QMessageBox::No}
                                     << QStringList{kOnDeleted} << false << QStringList{} << 0;
    QTest::newRow("same as saved") << true << QByteArray("Сон\r\n") << QList<int>{} << QStringList{} << false
                                   << flightOnly << 0;
}

void TestWindowDrafts::recovery()
{
    QFETCH(bool, recordThere);
    QFETCH(QByteArray, draft);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, editing);
    QFETCH(QStringList, titles);
    QFETCH(int, draftsAfter);

    ProgramFolder folder;
    if (recordThere)
        folder.writeRecord(kStamp, flight(), QByteArray("Сон\r\n"));
    folder.writeFile(QStringLiteral("Data/") + kStamp + QStringLiteral(".draft"), draft);
    for (int answer : answers)
        watcher->answer(QMessageBox::StandardButton(answer));

    // The questions come as soon as the window is shown, before it is active.
    auto w = std::make_unique<MainWindow>(folder.basePath());
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(watcher->allAnswered(), kPatienceMs);
    QVERIFY(reactivate(*w));
    QTRY_COMPARE_WITH_TIMEOUT(w->isEditing(), editing, kPatienceMs);
    QCOMPARE(watcher->summaries(), asked);
    for (const ModalBox &box : watcher->seen()) {
        QCOMPARE(box.caption, kCaption);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.defaultButton, QMessageBox::Yes);
    }
    QCOMPARE(columnTexts(*w, 0), titles);
    // A taken draft of a gone record moves to the new record's draft.
    QTRY_COMPARE_WITH_TIMEOUT(draftsIn(folder).size(), draftsAfter, kPatienceMs);
    // A draft an earlier version left in the data folder is moved out.
    QVERIFY(!folder.dataFiles().join(u' ').contains(u".draft"));
    if (!editing)
        return;

    // The draft's text is in the pane of the focused record, not yet saved.
    QCOMPARE(currentTitle(*w), titles.first());
    QCOMPARE(w->editorText(), QStringLiteral("Сон\nи ещё"));
    if (recordThere)
        QCOMPARE(folder.readFile(QStringLiteral("Data/") + kStamp + QStringLiteral(".txt")).value_or("?"), QByteArray("Сон\r\n"));

    // F2 stores it, and the draft goes.
    pressKey(Qt::Key_F2);
    QVERIFY(!w->isEditing());
    QTRY_COMPARE_WITH_TIMEOUT(draftsIn(folder), QStringList(), kPatienceMs);
    QCOMPARE(w->editorText(), QStringLiteral("Сон\nи ещё"));
}

void TestWindowDrafts::endOfEditRemovesDraft_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QByteArray>("textAfter");

    QTest::newRow("F2 saves") << int(Qt::Key_F2) << QList<int>{} << QByteArray("Сон\r\nпотом");
    QTest::newRow("F10, no") << int(Qt::Key_F10) << QList<int>{QMessageBox::No} << QByteArray("Сон\r\n");
    QTest::newRow("F8 deletes") << int(Qt::Key_F8) << QList<int>{QMessageBox::Yes} << QByteArray();
}

void TestWindowDrafts::endOfEditRemovesDraft()
{
    QFETCH(int, key);
    QFETCH(QList<int>, answers);
    QFETCH(QByteArray, textAfter);

    ProgramFolder folder;
    auto w = editFlight(folder);
    QVERIFY(w && w->isEditing());
    textPane(*w)->moveCursor(QTextCursor::End);
    typeText(QStringLiteral("потом"));
    // Esc hides the window, and the draft is written at once.
    pressKey(Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(draftsIn(folder), QStringList{kStamp + QStringLiteral(".draft")}, kPatienceMs);
    QCOMPARE(draftBytes(folder).value_or("?"), QByteArray("Сон\r\nпотом"));
    w->showNormal();
    QVERIFY(reactivate(*w));

    if (key == Qt::Key_F8) {
        pressKey(Qt::Key_F2);
        QVERIFY(!w->isEditing());
    }
    for (int answer : answers)
        watcher->answer(QMessageBox::StandardButton(answer));
    pressKey(key);
    QTRY_VERIFY_WITH_TIMEOUT(watcher->allAnswered(), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(draftsIn(folder), QStringList(), kPatienceMs);
    const QString textFile = QStringLiteral("Data/") + kStamp + QStringLiteral(".txt");
    if (key == Qt::Key_F8)
        QVERIFY(!QFile::exists(folder.path(textFile)));
    else
        QCOMPARE(folder.readFile(textFile).value_or("?"), textAfter);
}

void TestWindowDrafts::fullDiskNeverInterruptsTyping()
{
    ProgramFolder folder;
    auto w = editFlight(folder);
    QVERIFY(w && w->isEditing());

    // A file size limit makes every write a short one, as a full disk does.
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);

    textPane(*w)->moveCursor(QTextCursor::End);
    typeText(QStringLiteral("длинный сон"));
    pressKey(Qt::Key_Escape);
    const bool noted =
        QTest::qWaitFor([&] { return characterCountLabel(*w)->text() == QStringLiteral("Черновик не сохранён"); }, kPatienceMs);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(noted);

    QVERIFY(watcher->seen().isEmpty());
    QVERIFY(w->isEditing());
    QCOMPARE(w->editorText(), QStringLiteral("Сон\nдлинный сон"));
    QCOMPARE(folder.readFile(QStringLiteral("Data/") + kStamp + QStringLiteral(".txt")).value_or("?"), QByteArray("Сон\r\n"));
    QCOMPARE(draftsIn(folder), QStringList());

    // Once the disk has room, a later write puts the note away.
    w->showNormal();
    QVERIFY(reactivate(*w));
    typeText(QStringLiteral("!"));
    QTRY_VERIFY_WITH_TIMEOUT(characterCountLabel(*w)->text() != QStringLiteral("Черновик не сохранён"), kPatienceMs);
    QCOMPARE(draftsIn(folder), QStringList{kStamp + QStringLiteral(".draft")});
}

enum class OtherWindow { DeletesTheRecord, StartsAndAsksNothing, EditsTheSameRecord };
Q_DECLARE_METATYPE(OtherWindow)

void TestWindowDrafts::otherWindowNeverTakesTheDraft_data()
{
    QTest::addColumn<OtherWindow>("other");
    QTest::addColumn<QList<int>>("answers"); // of the window that starts after both are gone
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("title");

    QTest::newRow("deletes the record") << OtherWindow::DeletesTheRecord << QList<int>{QMessageBox::Yes}
                                        << QStringList{kOnDeleted} << kRecoveredTitle;
    QTest::newRow("starts while it is kept") << OtherWindow::StartsAndAsksNothing << QList<int>{QMessageBox::Yes}
                                             << QStringList{kOnRecord} << QStringLiteral("Полёт");
    // The other window's draft is the newer one, asked first.
    QTest::newRow("edits the same record")
        << OtherWindow::EditsTheSameRecord << QList<int>{QMessageBox::No, QMessageBox::Yes}
        << QStringList{kOnRecord, kOnRecord} << QStringLiteral("Полёт");
}

// One window keeps a draft while another on the same journal (here or on
// another machine through the synced folder) acts; then the first one dies.
// Its words are offered at the next start, whatever the other did.
void TestWindowDrafts::otherWindowNeverTakesTheDraft()
{
    QFETCH(OtherWindow, other);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, title);

    ProgramFolder folder;
    auto typing = editFlight(folder);
    QVERIFY(typing && typing->isEditing());
    textPane(*typing)->moveCursor(QTextCursor::End);
    typeText(QStringLiteral("у моря"));
    pressKey(Qt::Key_Escape);
    QTRY_COMPARE(draftsIn(folder), QStringList{kStamp + QStringLiteral(".draft")});
    // Private, and on this machine only.
    QVERIFY(!folder.dataFiles().join(u' ').contains(u".draft"));
    QDirIterator it(DraftOwner::journalFolder(folder.basePath()), {QStringLiteral("*.draft")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QVERIFY(it.hasNext());
    const QFileInfo draft(it.next());
    QCOMPARE(draft.permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(QFileInfo(draft.path()).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto second = openWindow(folder);
    QVERIFY(second);
    switch (other) {
    case OtherWindow::DeletesTheRecord:
        watcher->answer(QMessageBox::Yes);
        pressKey(Qt::Key_F8);
        QTRY_VERIFY(!QFile::exists(folder.dataPath() + kStamp + QStringLiteral(".ini")));
        break;
    case OtherWindow::StartsAndAsksNothing:
        QVERIFY(reactivate(*second));
        break;
    case OtherWindow::EditsTheSameRecord:
        pressKey(Qt::Key_F2);
        QVERIFY(second->isEditing());
        textPane(*second)->moveCursor(QTextCursor::End);
        typeText(QStringLiteral("в горах"));
        pressKey(Qt::Key_Escape);
        QTRY_COMPARE(draftsIn(folder).size(), 2);
        break;
    }
    QTRY_VERIFY(watcher->allAnswered());
    QVERIFY(draftsIn(folder).contains(kStamp + QStringLiteral(".draft")));

    // Both go without a word, as in a crash.
    typing.reset();
    second.reset();
    const qsizetype before = watcher->seen().size();
    for (int answer : answers)
        watcher->answer(QMessageBox::StandardButton(answer));
    auto next = std::make_unique<MainWindow>(folder.basePath());
    next->show();
    QTRY_VERIFY(watcher->allAnswered());
    QVERIFY(reactivate(*next));
    QCOMPARE(watcher->summaries().mid(before), asked);
    QTRY_VERIFY(next->isEditing());
    QCOMPARE(currentTitle(*next), title);
    QCOMPARE(next->editorText(), QStringLiteral("Сон\nу моря"));
}

QTEST_MAIN(TestWindowDrafts)
#include "window_drafts.moc"
