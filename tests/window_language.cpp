// The interface speaks the user's language: every text the window and its
// dialogs can show, walked under the language the environment asks for (the
// test's CMake settings run it under several), and the error a failed write
// gives, in both languages, through the real write path.

#include "apperror.h"
#include "language.h"
#include "mainwindow.h"
#include "recordtext.h"
#include "window_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <csignal>
#include <map>
#include <sys/resource.h>

using namespace windowtest;

namespace {

// The language the environment asks for, as the test's CMake settings name it.
bool expectRussian()
{
    // Compares with the variable the test's CMake settings set; any other value, unset included,
    // means English is expected.
    return qEnvironmentVariable("MORVANTA_EXPECTED_LANGUAGE") == u"ru";
}

// Matches any letter of the Unicode Cyrillic block; under English, no text that was found may
// contain one.
const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

// Texts found, each with where it was found, for the messages of a failure.
using Found = std::vector<std::pair<QString, QString>>;

// Adds one entry per horizontal header section, named after the view; a view with no model adds
// nothing.
void addHeader(Found &found, const QString &where, const QAbstractItemModel *model)
{
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        found.emplace_back(where + QStringLiteral(" column ") + QString::number(column),
                           model->headerData(column, Qt::Horizontal).toString());
}

// Every text of a window that is the program's own: its title, labels,
// buttons, hints, column headers and accessible names. Labels that show a
// value (empty until there is one) are left out of the emptiness check by
// the caller.
Found textsOf(const QWidget &window)
{
    // Entries are named after the window's object name, or its class name when it has none, so a
    // failure message shows where a text came from.
    Found found;
    const QString name = window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                       : window.objectName();
    // Only a top-level window contributes its title.
    if (window.isWindow())
        found.emplace_back(name + QStringLiteral(" title"), window.windowTitle());
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        // Widgets hidden within this window are skipped, so texts the user cannot see are neither
        // required nor checked.
        if (!w->isVisibleTo(&window))
            continue;
        // A child without an object name still gets an entry, one that ends in a slash.
        const QString where = name + u'/' + w->objectName();
        // Label and button texts, placeholders, accessible names and descriptions, and tooltips
        // are added only when they are set; header texts are always added, so a blank header fails
        // the emptiness check.
        if (const auto *label = qobject_cast<const QLabel *>(w); label && !label->text().isEmpty())
            found.emplace_back(where, label->text());
        if (const auto *button = qobject_cast<const QAbstractButton *>(w); button && !button->text().isEmpty())
            found.emplace_back(where, button->text());
        if (const auto *line = qobject_cast<const QLineEdit *>(w); line && !line->placeholderText().isEmpty())
            found.emplace_back(where + QStringLiteral(" placeholder"), line->placeholderText());
        if (const auto *tree = qobject_cast<const QTreeView *>(w))
            addHeader(found, where, tree->model());
        if (!w->accessibleName().isEmpty())
            found.emplace_back(where + QStringLiteral(" name"), w->accessibleName());
        if (!w->accessibleDescription().isEmpty())
            found.emplace_back(where + QStringLiteral(" description"), w->accessibleDescription());
        if (!w->toolTip().isEmpty())
            found.emplace_back(where + QStringLiteral(" tip"), w->toolTip());
    }
    return found;
}

} // namespace

// Derives from QObject rather than WindowTest and keeps its own modal watcher, which init makes
// fresh for each test.
class TestWindowLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyTextInTheUsersLanguage();
    void qtTextsFollow();
    void failedWriteSaysWhy_data();
    void failedWriteSaysWhy();

private:
    std::unique_ptr<ModalWatcher> watcher;
};

void TestWindowLanguage::init()
{
    watcher = std::make_unique<ModalWatcher>();
}

void TestWindowLanguage::cleanup()
{
    // The watcher's problems are read before it is destroyed and checked afterwards, so the
    // watcher is gone even when the check fails and returns early.
    const QString problems = watcher->problems();
    watcher.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // Whatever a test installed, the next starts from the environment's.
    language::installForSystem();
}

void TestWindowLanguage::everyTextInTheUsersLanguage()
{
    ProgramFolder folder;
    // Data in Latin letters, so that any Cyrillic letter under English is
    // the program's own.
    folder.writeFile(QStringLiteral("Perception.txt"), QByteArray("1 - dim\r\n2 - clear\r\n"));
    // The two awareness entries written above are the ones these records name, so every data text
    // stays in Latin letters.
    folder.writeRecord(QStringLiteral("45000.5"), settingsFile(QStringLiteral("Flight"), QStringLiteral("2 - clear"),
                                                               QStringLiteral("2023-05-06")),
                       QByteArray("over the sea"));
    folder.writeRecord(QStringLiteral("45001.5"), settingsFile(QStringLiteral("Sea"), QStringLiteral("1 - dim"),
                                                               QStringLiteral("2023-05-07")),
                       QByteArray("waves"));
    const auto window = openWindow(folder);
    QVERIFY(window);

    // Starts with the main window's own texts; the menu texts and the dialog texts are added
    // below.
    Found found = textsOf(*window);
    std::map<QString, QString> byName; // "<action>" and "<action> tip", menus by name
    // Every top-level menu and each of its actions, separators skipped: an action's text and
    // status tip go into found, to be checked for emptiness and script, and into byName, for the
    // exact comparisons.
    for (QAction *menuAction : window->menuBar()->actions()) {
        QMenu *menu = menuAction->menu();
        QVERIFY(menu);
        found.emplace_back(menu->objectName(), menu->title());
        byName[menu->objectName()] = menu->title();
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            found.emplace_back(action->objectName(), action->text());
            found.emplace_back(action->objectName() + QStringLiteral(" tip"), action->statusTip());
            byName[action->objectName()] = action->text();
            byName[action->objectName() + QStringLiteral(" tip")] = action->statusTip();
        }
    }
    // The characters label would read 12 with "over the sea" focused and 5 with "waves" focused;
    // whichever length the editor holds is replaced by N, so one expected text fits both.
    byName[QStringLiteral("count")] = recordCountLabel(*window)->text();
    // The count is the shown text's, whichever record the order put first.
    byName[QStringLiteral("characters")] =
        characterCountLabel(*window)->text().replace(QString::number(window->editorText().size()), QStringLiteral("N"));

    // The dialogs and the question, as a user opens them.
    const auto collect = [&](const QString &key) {
        // key is captured by value because collect's parameter is gone by the time the callback
        // runs; found and byName are captured by reference, since they outlive every dialog of the
        // test.
        return [&found, &byName, key](QWidget *modal) {
            const Found texts = textsOf(*modal);
            found.insert(found.end(), texts.begin(), texts.end());
            byName[key] = modal->windowTitle();
            // For the delete question its text and its Yes label are kept and No is clicked, so
            // the record stays; any other dialog is simply closed.
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                byName[key + QStringLiteral(" text")] = box->text();
                byName[key + QStringLiteral(" yes")] = box->button(QMessageBox::Yes)->text();
                box->button(QMessageBox::No)->click();
            } else {
                modal->close();
            }
        };
    };
    // Properties with F4, the delete question with F8, statistics with F9, then About through its
    // action; after each one the main window is made active again so that the next key reaches it.
    watcher->answer(collect(QStringLiteral("properties")));
    pressKey(Qt::Key_F4);
    QVERIFY(reactivate(*window));
    watcher->answer(collect(QStringLiteral("delete")));
    pressKey(Qt::Key_F8);
    QVERIFY(reactivate(*window));
    watcher->answer(collect(QStringLiteral("statistics")));
    pressKey(Qt::Key_F9);
    QVERIFY(reactivate(*window));
    watcher->answer(collect(QStringLiteral("about")));
    actionNamed(*window, "aboutAction")->trigger();
    QVERIFY(reactivate(*window));
    QTRY_VERIFY(watcher->allAnswered());
    // Exactly four modals were seen, one per command.
    QCOMPARE(watcher->seen().size(), 4);

    // A floor on the number of texts, so a walk that finds almost nothing cannot pass.
    QVERIFY(found.size() > 60);
    for (const auto &[where, text] : found) {
        // Every text holds something besides white space, in either language.
        QVERIFY2(!text.trimmed().isEmpty(), qPrintable(where));
        if (!expectRussian())
            QVERIFY2(!text.contains(kCyrillic), qPrintable(where + QStringLiteral(": ") + text));
    }

    // Exact texts under Russian; the English map checks a smaller set.
    const std::map<QString, QString> russian = {
        {QStringLiteral("recordMenu"), QStringLiteral("Запись")},
        {QStringLiteral("orderMenu"), QStringLiteral("Упорядочить")},
        {QStringLiteral("journalMenu"), QStringLiteral("Журнал")},
        {QStringLiteral("helpMenu"), QStringLiteral("Справка")},
        {QStringLiteral("addRecordAction"), QStringLiteral("Добавить")},
        {QStringLiteral("addRecordAction tip"), QStringLiteral("Добавить новую запись")},
        {QStringLiteral("editAction"), QStringLiteral("Править/Сохранить")},
        {QStringLiteral("editAction tip"), QStringLiteral("Переключить режим просмотр/редактирование")},
        {QStringLiteral("propertiesAction"), QStringLiteral("Свойства")},
        {QStringLiteral("copyAction"), QStringLiteral("Копировать")},
        {QStringLiteral("deleteAction"), QStringLiteral("Удалить")},
        {QStringLiteral("hideAction"), QStringLiteral("Шухер!")},
        {QStringLiteral("exitAction"), QStringLiteral("Выйти")},
        {QStringLiteral("aboutAction"), QStringLiteral("О программе")},
        {QStringLiteral("aboutAction tip"), QStringLiteral("Показать информацию о версии программы и разработчике")},
        {QStringLiteral("byTitleAction"), QStringLiteral("По названию")},
        {QStringLiteral("byAwarenessAction"), QStringLiteral("По осознанности")},
        {QStringLiteral("byDateAction"), QStringLiteral("По дате")},
        {QStringLiteral("findAction"), QStringLiteral("Найти")},
        {QStringLiteral("statisticsAction"), QStringLiteral("Статистика")},
        {QStringLiteral("exportAction"), QStringLiteral("Экспорт…")},
        {QStringLiteral("printAction"), QStringLiteral("Печать…")},
        {QStringLiteral("count"), QStringLiteral("Всего записей: 2")},
        {QStringLiteral("characters"), QStringLiteral(" Символов в тексте: N")},
        {QStringLiteral("properties"), QStringLiteral("Свойства")},
        {QStringLiteral("delete"), QStringLiteral("Удаление записи")},
        {QStringLiteral("delete text"), QStringLiteral("Удалить запись «Sea» от 2023-05-07?")},
        {QStringLiteral("delete yes"), QStringLiteral("&Да")},
        {QStringLiteral("statistics"), QStringLiteral("Статистика")},
        {QStringLiteral("about"), QStringLiteral("О программе")},
    };
    const std::map<QString, QString> english = {
        {QStringLiteral("recordMenu"), QStringLiteral("Record")},
        {QStringLiteral("editAction tip"), QStringLiteral("Switch between viewing and editing")},
        {QStringLiteral("count"), QStringLiteral("Records: 2")},
        {QStringLiteral("characters"), QStringLiteral(" Characters in the text: N")},
        {QStringLiteral("delete text"), QStringLiteral("Delete the record “Sea” of 2023-05-07?")},
        {QStringLiteral("delete yes"), QStringLiteral("&Yes")},
    };
    // Each expected key has to have been collected before its text is compared, so a renamed
    // action fails with its key as the message.
    for (const auto &[key, expected] : expectRussian() ? russian : english) {
        QVERIFY2(byName.count(key), qPrintable(key));
        QCOMPARE(byName.at(key), expected);
    }
}

void TestWindowLanguage::qtTextsFollow()
{
    // The program's language decides Qt's too: never a box of two languages.
    QCOMPARE(language::install({QStringLiteral("ru-RU")}), QStringLiteral("ru"));
    // install returns the language it chose, here ru for ru-RU; Qt's own texts, looked up in the
    // QPlatformTheme context, then come in Russian too.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Нет"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    // A language without a translation of the program's: English, the
    // next language in the list is not looked at.
    QCOMPARE(language::install({QStringLiteral("de-DE"), QStringLiteral("en"), QStringLiteral("ru")}),
             QStringLiteral("en"));
    // After the switch to English, both Qt's texts and the program's own come back untranslated.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&No"));
    QCOMPARE(QCoreApplication::translate("MainWindow", "Add"), QStringLiteral("Add"));
    // One without English in the list goes on to the next it knows.
    QCOMPARE(language::install({QStringLiteral("fr-FR"), QStringLiteral("ru")}), QStringLiteral("ru"));
}

// Five ways to make a write fail; their order has to match names[] below, which is indexed by the
// enum's value.
enum class Breakage { MissingFolder, FileInFolderPlace, FolderInFilePlace, NameTooLong, FileSizeLimit };

void TestWindowLanguage::failedWriteSaysWhy_data()
{
    QTest::addColumn<Breakage>("how");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");

    // For each breakage, the reason the message ends with, in Russian and in English.
    const std::pair<Breakage, std::pair<const char *, const char *>> rows[] = {
        {Breakage::MissingFolder, {"папки нет", "the folder does not exist"}},
        {Breakage::FileInFolderPlace, {"на месте папки — файл", "a file stands where the folder should be"}},
        {Breakage::FolderInFilePlace, {"на месте файла — папка", "a folder stands where the file should be"}},
        {Breakage::NameTooLong, {"слишком длинное имя", "the name is too long"}},
        {Breakage::FileSizeLimit, {"файл больше, чем позволяет система", "the file is larger than the system allows"}},
    };
    const char *names[] = {"missing folder", "file for folder", "folder for file", "name too long", "size limit"};
    // Two rows per breakage, ten in all, each carrying the full expected message.
    for (const auto &[how, reasons] : rows) {
        const char *name = names[int(how)];
        QTest::addRow("%s, ru", name) << how << QStringLiteral("ru")
                                      << QStringLiteral("Не удалось сохранить текст записи: ")
                + QString::fromUtf8(reasons.first);
        QTest::addRow("%s, en", name) << how << QStringLiteral("en")
                                      << QStringLiteral("Could not save the record's text: ")
                + QString::fromUtf8(reasons.second);
    }
}

void TestWindowLanguage::failedWriteSaysWhy()
{
    QFETCH(Breakage, how);
    QFETCH(QString, language);
    QFETCH(QString, message);
    // install has to pick exactly the requested language.
    QCOMPARE(language::install({language}), language);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = QStringLiteral("the old text");
    // The record's text file is written first, so a stored text exists whose bytes have to survive
    // each failure.
    QString path = dir.filePath(QStringLiteral("Data/45000.5.txt"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Data")));
    store::writeText(path, old);
    switch (how) {
    case Breakage::MissingFolder:
        // Aims at a folder that was never made.
        path = dir.filePath(QStringLiteral("Gone/45000.5.txt"));
        break;
    case Breakage::FileInFolderPlace:
        // Uses the stored text file as if it were a folder.
        path = dir.filePath(QStringLiteral("Data/45000.5.txt/inner.txt"));
        break;
    case Breakage::FolderInFilePlace:
        // Makes a folder under a file's name and aims the write at it.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Data/45001.5.txt")));
        path = dir.filePath(QStringLiteral("Data/45001.5.txt"));
        break;
    case Breakage::NameTooLong:
        // 300 letters plus the suffix, past the 255-byte name limit of common file systems.
        path = dir.filePath(QStringLiteral("Data/") + QString(300, u'n') + QStringLiteral(".txt"));
        break;
    case Breakage::FileSizeLimit:
        // The path stays on the stored file; the size limit set below is what makes this write
        // fail.
        break;
    }

    rlimit oldLimit{};
    // SIGXFSZ is ignored before the limit is lowered, so going past the limit makes the write fail
    // with an error instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    if (how == Breakage::FileSizeLimit) {
        rlimit limit = oldLimit;
        limit.rlim_cur = 4;
        // Four bytes, far fewer than the new text needs, so the write cannot complete.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // Both stay empty when no AppError is thrown, and the comparison below then reports it.
    QString error;
    QString details;
    try {
        store::writeText(path, QStringLiteral("a new text, longer than the limit"));
    } catch (const AppError &e) {
        error = e.message();
        details = e.details();
    }
    // The limit and the handler are put back before any check, since a failing QCOMPARE returns at
    // once and would otherwise leave them lowered for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(error, message);
    // The details carry the path the write was aimed at, with native separators.
    QCOMPARE(details, QDir::toNativeSeparators(path));
    // Nothing stored is lost, and nothing is left beside it.
    QFile kept(dir.filePath(QStringLiteral("Data/45000.5.txt")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old.toUtf8());
    // The listing includes hidden entries, so a temporary file left by the failed write would show
    // up; only the stored file may be there, plus the folder made for FolderInFilePlace.
    QStringList expected{QStringLiteral("45000.5.txt")};
    if (how == Breakage::FolderInFilePlace)
        expected.append(QStringLiteral("45001.5.txt"));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("Data"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             expected);
}

QTEST_MAIN(TestWindowLanguage)
#include "window_language.moc"
