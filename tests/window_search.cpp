// Finding records in the real window: the search line, the rows it leaves in
// the list, the count, the marked words, and the commands while a query is
// active, over a small journal whose texts include a missing and an
// unreadable one.

#include "mainwindow.h"
#include "propertiesdialog.h"
#include "recordsearch.h"
#include "recordtext.h"
#include "storedtextsource.h"
#include "window_support.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <memory>

using namespace windowtest;

namespace {

// While a search runs, the second panel's text starts with this prefix, as "Поиск… 0 %" does;
// searching() only checks that prefix.
const QString kSearching = QStringLiteral("Поиск…");

// Newest first, as the list shows them: the texts hold words their titles
// lack; Дом has no text file, Сад a folder in the place of one.
void writeJournal(const ProgramFolder &folder)
{
    // The capitals and the line break in this text are what the case queries and the marked-words
    // test read back; no other record holds "волны" or "лестница" in its text.
    folder.writeRecord(QStringLiteral("45000.1"),
                       settingsFile(QStringLiteral("Море и лестница"), QStringLiteral("2 - Яркий сон"),
                                    QStringLiteral("2023-01-02")),
                       QStringLiteral("Я шёл по берегу. Волны.\nПотом ЛЕСТНИЦА вверх.").toUtf8());
    // An ё in both the title and the text, so that е and ё queries can each be tried against a
    // title and against a text.
    folder.writeRecord(QStringLiteral("45000.2"),
                       settingsFile(QStringLiteral("Ёлка в лесу"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("2024-05-06")),
                       QStringLiteral("зелёные иголки и снег").toUtf8());
    // "море" here lies only in the text, so the query "море" finds this record by its text and
    // Море и лестница by its title.
    folder.writeRecord(QStringLiteral("45000.3"),
                       settingsFile(QStringLiteral("Полёт"), QStringLiteral("3 - Смутное"), QStringLiteral("2022-07-08")),
                       QStringLiteral("летал над городом, видел море").toUtf8());
    // No text file at all; "дом" still finds Полёт too, because its text holds "городом".
    folder.writeRecord(QStringLiteral("45000.4"),
                       settingsFile(QStringLiteral("Дом"), QStringLiteral("1 - Обычный сон"), QStringLiteral("2021-03-04")),
                       std::nullopt);
    // Written without a text; the folder made next takes the text file's name, so reading that
    // text fails.
    folder.writeRecord(QStringLiteral("45000.5"),
                       settingsFile(QStringLiteral("Сад"), QStringLiteral("3 - Смутное"), QStringLiteral("2020-01-01")),
                       std::nullopt);
    QDir(folder.dataPath()).mkdir(QStringLiteral("45000.5.txt"));
}

// The dates 2024-05-06, 2023-01-02, 2022-07-08, 2021-03-04 and 2020-01-01, newest first.
const QStringList kAllByDate{QStringLiteral("Ёлка в лесу"), QStringLiteral("Море и лестница"), QStringLiteral("Полёт"),
                             QStringLiteral("Дом"), QStringLiteral("Сад")};

QLineEdit *searchLine(const MainWindow &window)
{
    return partNamed<QLineEdit>(window, "searchLine");
}

// Until this turns false, the rows and counts may still change, so each test waits on it before
// comparing.
bool searching(const MainWindow &window)
{
    return characterCountLabel(window)->text().startsWith(kSearching);
}

// Opens the line with Ctrl+F and types the query over what it held.
void search(const QString &query)
{
    // When the line already holds a query, Ctrl+F selects it, so the typed text replaces the old
    // query.
    pressKey(Qt::Key_F, Qt::ControlModifier);
    // An empty query types nothing, so the Backspace removes the selected old query instead.
    if (query.isEmpty())
        pressKey(Qt::Key_Backspace);
    typeText(query);
}

// Reads the stored texts, each only once the test lets it.
class GatedTextSource : public TextSource
{
public:
    // Runs on the search's workers and busy-waits in 2 ms steps until the test opens the gate;
    // until then no text match can be found.
    QByteArray bytes(const RecordFiles &files) const override
    {
        while (!open.load())
            QThread::msleep(2);
        return stored.bytes(files);
    }

    // Set by the test thread and read by the workers, hence atomic; mutable because bytes() is
    // const.
    mutable std::atomic<bool> open{false};

private:
    StoredTextSource stored;
};

} // namespace

// Each test starts from the five-record journal in list order; tearDown fails the test if any box
// was shown and not forgotten.
class TestWindowSearch : public WindowTest
{
    Q_OBJECT

private slots:
    void queries_data();
    void queries();
    void lineComesAndGoes();
    void firstMatchTakesTheFocusWithItsWordsMarked();
    void orderChangeOrdersTheMatches();
    void clearingKeepsTheFocusedRecord();
    void newRecordClearsTheQuery();
    void changedRecordStaysUntilTheQueryChanges();
    void deletingAMatch();
    void editingDisablesTheLine();
    void newQueryWhileTextsAreRead();

private:
    void setUp() override;
    void tearDown() override;

    // Declared before the window, so the files outlive it even without tearDown's explicit order.
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
};

// A failed QVERIFY here returns at once, so the check on the list runs only with a valid folder
// and window.
void TestWindowSearch::setUp()
{
    folder = std::make_unique<ProgramFolder>();
    QVERIFY(folder->isValid());
    writeJournal(*folder);
    window = openWindow(*folder);
    QVERIFY(window);
    QCOMPARE(columnTexts(*window, 0), kAllByDate);
}

void TestWindowSearch::tearDown()
{
    // The window goes first, while its folder and files still exist.
    window.reset();
    folder.reset();
    // No box at all: a missing or unreadable text counts as empty.
    QVERIFY2(watcher->seen().isEmpty(), qPrintable(watcher->summaries().join(u'\n')));
}

void TestWindowSearch::queries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    // Queries are UTF-16 literals, so the Cyrillic text does not depend on the source file's
    // narrow encoding.
    const auto row = [](const char *label, const char16_t *query, QStringList titles) {
        QTest::newRow(label) << QString::fromUtf16(query) << titles;
    };
    // Every word must match, each in the title or the text: Полёт has "полёт" in its title and
    // "море" in its text, while Море и лестница lacks "полёт".
    row("one word in the title, one in the text", u"полёт море", {QStringLiteral("Полёт")});
    row("title or text, in list order", u"море", {QStringLiteral("Море и лестница"), QStringLiteral("Полёт")});
    row("capitals find small letters", u"ЛЕСТНИЦА", {QStringLiteral("Море и лестница")});
    row("е finds ё in a title", u"елка", {QStringLiteral("Ёлка в лесу")});
    row("ё finds е", u"лёсу", {QStringLiteral("Ёлка в лесу")});
    row("е finds ё in a text", u"зеленые", {QStringLiteral("Ёлка в лесу")});
    row("capital Cyrillic word of a text", u"ВОЛНЫ", {QStringLiteral("Море и лестница")});
    row("word only in a text", u"городом", {QStringLiteral("Полёт")});
    row("part of a word", u"город", {QStringLiteral("Полёт")});
    row("word in no record", u"дракон", {});
    row("extra spaces", u"   море    полёт  ", {QStringLiteral("Полёт")});
    // Matches the awareness text "1 - Обычный сон" of Ёлка в лесу and Дом.
    row("awareness", u"обычный", {QStringLiteral("Ёлка в лесу"), QStringLiteral("Дом")});
    row("date", u"2022-07", {QStringLiteral("Полёт")});
    // "дом" is part of "городом" in Полёт's text, so two rows match, in list order.
    row("title of a record whose text is missing", u"дом", {QStringLiteral("Полёт"), QStringLiteral("Дом")});
    row("title of a record whose text cannot be read", u"сад", {QStringLiteral("Сад")});
    // Trimmed to nothing, this is no query: all five rows and the total count.
    row("only spaces", u"   ", kAllByDate);
}

void TestWindowSearch::queries()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);

    search(query);
    QTRY_VERIFY(!searching(*window));
    QCOMPARE(columnTexts(*window, 0), titles);
    // A blank query shows the total; any other query shows found of total, e.g. "Найдено: 2 из 5"
    // for "море".
    const QString count = query.trimmed().isEmpty()
        ? QStringLiteral("Всего записей: 5")
        : QStringLiteral("Найдено: %1 из 5").arg(titles.size());
    QCOMPARE(recordCountLabel(*window)->text(), count);
    // Panel 1 tells of the shown text again, and the pane shows the focused
    // record's; with no row left it is empty.
    if (titles.isEmpty()) {
        // With no row left there is no current record, so the title is null rather than empty.
        QVERIFY(currentTitle(*window).isNull());
        QCOMPARE(textPane(*window)->toPlainText(), QString());
    } else {
        QVERIFY(titles.contains(currentTitle(*window)));
    }
    // The label begins with a space and counts the pane's text by the store's own rule.
    QCOMPARE(characterCountLabel(*window)->text(),
             QStringLiteral(" Символов в тексте: %1").arg(store::characterCount(textPane(*window)->toPlainText())));
}

void TestWindowSearch::lineComesAndGoes()
{
    QLineEdit *line = searchLine(*window);
    QVERIFY(!line->isVisible());
    QCOMPARE(line->placeholderText(), QStringLiteral("Поиск: слова из названия или текста"));
    QCOMPARE(line->accessibleName(), QStringLiteral("Поиск"));
    QVERIFY(line->isClearButtonEnabled());

    pressKey(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(line->isVisible());
    QTRY_VERIFY(line->hasFocus());
    typeText(QStringLiteral("море"));
    // Ctrl+F again selects the query, so that typing replaces it.
    clickRow(*window, 0);
    QVERIFY(!line->hasFocus());
    QVERIFY(line->isVisible());
    pressKey(Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(line->hasFocus());
    QCOMPARE(line->selectedText(), QStringLiteral("море"));

    // Esc keeps its one meaning: the window minimises at once.
    pressKey(Qt::Key_Escape);
    // The query survives the minimising; the window is then restored and made active again for the
    // later keys.
    QVERIFY(window->windowState() & Qt::WindowMinimized);
    QCOMPARE(line->text(), QStringLiteral("море"));
    window->setWindowState(Qt::WindowNoState);
    QVERIFY(reactivate(*window));

    // Emptied, it goes once it loses the focus.
    line->setFocus();
    pressKey(Qt::Key_Backspace);
    QTRY_COMPARE(columnTexts(*window, 0), kAllByDate);
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Всего записей: 5"));
    // Tab moves the focus on; only then does the empty line hide.
    pressKey(Qt::Key_Tab);
    QTRY_VERIFY(!line->isVisible());
}

void TestWindowSearch::firstMatchTakesTheFocusWithItsWordsMarked()
{
    // Both Down and Return leave the line for the first match; each pass starts again from Сад.
    for (const int key : {Qt::Key_Down, Qt::Key_Return}) {
        // Сад is the last row, so the focus visibly has to move to the match.
        clickRow(*window, 4);
        search(QStringLiteral("ЛЕСТНИЦА волны"));
        QTRY_VERIFY(!searching(*window));
        pressKey(key);
        QVERIFY(recordList(*window)->hasFocus());
        QCOMPARE(currentTitle(*window), QStringLiteral("Море и лестница"));
        QCOMPARE(selectedTitles(*window), QStringList(QStringLiteral("Море и лестница")));
        QPlainTextEdit *pane = textPane(*window);
        QCOMPARE(pane->toPlainText(), QStringLiteral("Я шёл по берегу. Волны.\nПотом ЛЕСТНИЦА вверх."));
        QStringList marked;
        // Each mark is an extra selection on the Highlight colour; they come in text order, so
        // Волны precedes ЛЕСТНИЦА although the query names them the other way round.
        for (const QTextEdit::ExtraSelection &mark : pane->extraSelections()) {
            marked << mark.cursor.selectedText();
            QCOMPARE(mark.format.background().color(), pane->palette().color(QPalette::Highlight));
        }
        QCOMPARE(marked, (QStringList{QStringLiteral("Волны"), QStringLiteral("ЛЕСТНИЦА")}));
        // Scrolled to the first of them.
        QCOMPARE(pane->textCursor().position(), pane->toPlainText().indexOf(QStringLiteral("Волны")));
    }
    // No query, no marks.
    search(QString());
    QTRY_VERIFY(textPane(*window)->extraSelections().isEmpty());
}

void TestWindowSearch::orderChangeOrdersTheMatches()
{
    // "сон" matches the awareness of three records; Полёт and Сад are "3 - Смутное" and drop out.
    search(QStringLiteral("сон"));
    const QStringList byDate{QStringLiteral("Ёлка в лесу"), QStringLiteral("Море и лестница"), QStringLiteral("Дом")};
    QTRY_COMPARE(columnTexts(*window, 0), byDate);
    QTRY_VERIFY(!searching(*window));
    // Ctrl+F1 orders the three matches by title: Д, Ё, М.
    pressKey(Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(columnTexts(*window, 0),
             (QStringList{QStringLiteral("Дом"), QStringLiteral("Ёлка в лесу"), QStringLiteral("Море и лестница")}));
    // The awareness header puts the higher number first, so "2 - Яркий сон" leads the two "1 -
    // Обычный сон" rows.
    clickHeader(*window, 1);
    QCOMPARE(columnTexts(*window, 1),
             (QStringList{QStringLiteral("2 - Яркий сон"), QStringLiteral("1 - Обычный сон"),
                          QStringLiteral("1 - Обычный сон")}));
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: 3 из 5"));
    // Ctrl+F3 brings back the date order the matches were first shown in.
    pressKey(Qt::Key_F3, Qt::ControlModifier);
    QCOMPARE(columnTexts(*window, 0), byDate);
}

void TestWindowSearch::clearingKeepsTheFocusedRecord()
{
    // A journal long enough to scroll.
    for (int i = 0; i < 200; ++i)
        folder->writeRecord(QStringLiteral("44000.%1").arg(i + 1),
                            settingsFile(QStringLiteral("Запись %1").arg(i), QStringLiteral("1 - Обычный сон"),
                                         QStringLiteral("2025-01-01")),
                            "");
    // Reloading reads the 200 new records; their 2025 date puts them all before the journal.
    window->reloadList();
    search(QStringLiteral("сад"));
    QTRY_COMPARE(columnTexts(*window, 0), QStringList(QStringLiteral("Сад")));
    pressKey(Qt::Key_Down);
    QCOMPARE(currentTitle(*window), QStringLiteral("Сад"));

    // The clear button.
    QLineEdit *line = searchLine(*window);
    // The line's clear button is one of its tool-button children; the loop keeps the last visible
    // one.
    QToolButton *clearButton = nullptr;
    for (QToolButton *button : line->findChildren<QToolButton *>()) {
        if (button->isVisible())
            clearButton = button;
    }
    QVERIFY(clearButton);
    QTest::mouseClick(clearButton, Qt::LeftButton);
    QCOMPARE(line->text(), QString());
    // 200 added plus 5 written rows; Сад has the oldest date, so it stands last, at row 204.
    QCOMPARE(columnTexts(*window, 0).size(), 205);
    QCOMPARE(currentTitle(*window), QStringLiteral("Сад"));
    QTreeView *list = recordList(*window);
    QCOMPARE(list->currentIndex().row(), 204);
    // Clearing scrolls the list so that the kept record is in view.
    QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
}

void TestWindowSearch::newRecordClearsTheQuery()
{
    search(QStringLiteral("море"));
    QTRY_VERIFY(!searching(*window));
    watcher->answer([](QWidget *modal) {
        QVERIFY(qobject_cast<PropertiesDialog *>(modal));
        // Return in the title field accepts the dialog, which leaves the window editing the new
        // record's text.
        titleEdit(*modal)->setText(QStringLiteral("Новый сон"));
        QTest::keyClick(titleEdit(*modal), Qt::Key_Return);
    });
    pressKey(Qt::Key_F1);
    QVERIFY(reactivate(*window));
    QTRY_VERIFY(watcher->allAnswered());
    QVERIFY(window->isEditing());
    // Adding a record empties the line, so all six rows show and the new one can be focused.
    QCOMPARE(searchLine(*window)->text(), QString());
    QCOMPARE(columnTexts(*window, 0).size(), 6);
    QCOMPARE(currentTitle(*window), QStringLiteral("Новый сон"));
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Всего записей: 6"));
    pressKey(Qt::Key_F2);
    QVERIFY(!window->isEditing());
    // The answered box would otherwise fail the check in tearDown.
    watcher->forget();
}

void TestWindowSearch::changedRecordStaysUntilTheQueryChanges()
{
    search(QStringLiteral("лес"));
    // "лес" matches Ёлка в лесу by its title and Море и лестница by "лестница".
    const QStringList found{QStringLiteral("Ёлка в лесу"), QStringLiteral("Море и лестница")};
    QTRY_COMPARE(columnTexts(*window, 0), found);
    QTRY_VERIFY(!searching(*window));
    pressKey(Qt::Key_Down);
    // F4 acts on the focused visible row; its new title no longer matches.
    watcher->answer([](QWidget *modal) {
        QVERIFY(qobject_cast<PropertiesDialog *>(modal));
        QCOMPARE(titleEdit(*modal)->text(), QStringLiteral("Ёлка в лесу"));
        titleEdit(*modal)->setText(QStringLiteral("Ель"));
        QTest::keyClick(titleEdit(*modal), Qt::Key_Return);
    });
    pressKey(Qt::Key_F4);
    QVERIFY(reactivate(*window));
    QTRY_VERIFY(watcher->allAnswered());
    watcher->forget();
    QCOMPARE(columnTexts(*window, 0), (QStringList{QStringLiteral("Ель"), QStringLiteral("Море и лестница")}));
    QVERIFY(folder->readFile(QStringLiteral("Data/45000.2.ini"))->contains(QStringLiteral("Ель").toUtf8()));

    // Spaces change no query; a letter does, and the changed record goes.
    searchLine(*window)->setFocus();
    // Moves the cursor to the end, so the spaces and the letter go after "лес".
    searchLine(*window)->end(false);
    typeText(QStringLiteral("  "));
    QCOMPARE(columnTexts(*window, 0).size(), 2);
    pressKey(Qt::Key_Backspace);
    pressKey(Qt::Key_Backspace);
    QCOMPARE(columnTexts(*window, 0).size(), 2);
    // "лест" is a new query; Ель matches it nowhere and leaves.
    typeText(QStringLiteral("т"));
    QTRY_VERIFY(!searching(*window));
    QCOMPARE(columnTexts(*window, 0), QStringList(QStringLiteral("Море и лестница")));
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: 1 из 5"));
}

void TestWindowSearch::deletingAMatch()
{
    // "море" matches Море и лестница and Полёт; the current row is then moved to Полёт, the second
    // match.
    search(QStringLiteral("море"));
    QTRY_VERIFY(!searching(*window));
    pressKey(Qt::Key_Down);
    recordList(*window)->setCurrentIndex(recordList(*window)->model()->index(1, 0));
    QCOMPARE(currentTitle(*window), QStringLiteral("Полёт"));
    // The box answered Yes lets F8 delete the focused record.
    watcher->answer(QMessageBox::Yes);
    pressKey(Qt::Key_F8);
    QVERIFY(reactivate(*window));
    watcher->forget();
    QCOMPARE(columnTexts(*window, 0), QStringList(QStringLiteral("Море и лестница")));
    // The count drops to four records in all, with one match left.
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: 1 из 4"));
    QVERIFY(!folder->dataFiles().contains(QStringLiteral("45000.3.ini")));
    QVERIFY(folder->dataFiles().contains(QStringLiteral("45000.1.ini")));
    // The record that took the deleted one's place in memory is still found
    // by its own words, not the deleted one's.
    search(QStringLiteral("сад"));
    QTRY_VERIFY(!searching(*window));
    QCOMPARE(columnTexts(*window, 0), QStringList(QStringLiteral("Сад")));
    search(QStringLiteral("полёт"));
    QTRY_VERIFY(!searching(*window));
    QCOMPARE(columnTexts(*window, 0), QStringList());
}

void TestWindowSearch::editingDisablesTheLine()
{
    search(QStringLiteral("волны"));
    QTRY_VERIFY(!searching(*window));
    pressKey(Qt::Key_Down);
    QVERIFY(!textPane(*window)->extraSelections().isEmpty());
    // F2 starts editing: the line is disabled and the marks are removed from the pane.
    pressKey(Qt::Key_F2);
    QVERIFY(window->isEditing());
    QVERIFY(!searchLine(*window)->isEnabled());
    QVERIFY(textPane(*window)->extraSelections().isEmpty());
    // Ctrl+F does nothing while the text is edited: the keys stay in the pane.
    pressKey(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(textPane(*window)->hasFocus());
    pressKey(Qt::Key_F2);
    QVERIFY(!window->isEditing());
    QVERIFY(searchLine(*window)->isEnabled());
    // Leaving the edit brings the marks back for the still-active query.
    QVERIFY(!textPane(*window)->extraSelections().isEmpty());
    // The marks are no part of the text.
    QCOMPARE(folder->readFile(QStringLiteral("Data/45000.1.txt")).value_or(QByteArray()),
             QStringLiteral("Я шёл по берегу. Волны.\r\nПотом ЛЕСТНИЦА вверх.").toUtf8());
}

void TestWindowSearch::newQueryWhileTextsAreRead()
{
    auto texts = std::make_shared<GatedTextSource>();
    // From here on the texts come only through the gate.
    partNamed<RecordSearch>(*window, "recordSearch")->useTextSource(texts);
    // The window and this test; every search holds the source as well while
    // its workers run or anything it sent waits to be delivered.
    const long held = texts.use_count();
    const QAbstractItemModel *model = recordList(*window)->model();
    QStringList everShown;
    const auto note = [&] { everShown << columnTexts(*window, 0); };
    // Records every list the model lays out, so that a row shown only for a moment is still
    // caught.
    connect(model, &QAbstractItemModel::layoutChanged, this, note);

    // Only the texts hold it: nothing is found until they are read.
    search(QStringLiteral("видел"));
    // "видел" lies only in Полёт's text, so nothing is shown until the texts are read.
    QCOMPARE(columnTexts(*window, 0), QStringList());
    QCOMPARE(characterCountLabel(*window)->text(), QStringLiteral("Поиск… 0 %"));
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: 0 из 5"));

    // Typed over the first while its texts are still being read; no record
    // answers any part of this one by its fields, nor Полёт by its text.
    everShown.clear();
    // "берегу" lies only in Море и лестница's text.
    search(QStringLiteral("берегу"));
    QCOMPARE(columnTexts(*window, 0), QStringList());
    QCOMPARE(characterCountLabel(*window)->text(), QStringLiteral("Поиск… 0 %"));
    // Opening the gate lets both searches' workers read; the first search's results must not reach
    // the list.
    texts->open = true;
    QTRY_VERIFY_WITH_TIMEOUT(!searching(*window), kPatienceMs);
    // Both searches are over, and whatever the first one sent has come.
    QTRY_COMPARE_WITH_TIMEOUT(texts.use_count(), held, kPatienceMs);
    QCOMPARE(columnTexts(*window, 0), QStringList(QStringLiteral("Море и лестница")));
    // Полёт would appear only if the first search's result were shown after the query changed.
    QVERIFY2(!everShown.contains(QStringLiteral("Полёт")), qPrintable(everShown.join(u',')));
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Найдено: 1 из 5"));
}

QTEST_MAIN(TestWindowSearch)
#include "window_search.moc"
