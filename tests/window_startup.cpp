// The main window's frame: what start-up shows, the menu and its keys, the
// status bar and its hints, and the two keys that leave the journal.

#include "datetext.h"
#include "journalclaim.h"
#include "mainwindow.h"
#include "window_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QWindow>
#include <QTreeView>

#include <map>

using namespace windowtest;

namespace {

// The menu bar's items, or a menu's, top to bottom, separators included.
QList<QAction *> itemsOf(const MainWindow &w, const QString &menu)
{
    // An empty menu name stands for the menu bar itself, whose items are the menus.
    if (menu.isEmpty())
        return w.menuBar()->actions();
    return menuNamed(w, qPrintable(menu))->actions();
}

// The eleven actions that journalWithRecords expects to be enabled once a record is selected.
QList<QAction *> allItems(const MainWindow &w)
{
    QList<QAction *> items;
    for (const char *name : {"addRecordAction", "editAction", "propertiesAction", "copyAction", "deleteAction",
                             "hideAction", "exitAction", "byTitleAction", "byAwarenessAction", "byDateAction",
                             "aboutAction"})
        items << actionNamed(w, name);
    return items;
}

// The newer record is "Река", dated 2023, so it comes first in the default date order. Its text is
// stored with CRLF line ends, which the pane shows as plain newlines.
void writeTwoRecords(const ProgramFolder &folder)
{
    folder.writeRecord(QStringLiteral("45000.5"),
                       settingsFile(QStringLiteral("Река"), QStringLiteral("2 - Яркий сон"),
                                    QStringLiteral("2023-03-04 05:06:07")),
                       QByteArrayLiteral("Я плыл по реке.\r\nВода была тёплой."));
    folder.writeRecord(QStringLiteral("44000.25"),
                       settingsFile(QStringLiteral("Горы"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("2020-01-02")),
                       QByteArrayLiteral("Горы."));
}

} // namespace

class TestWindowStartup : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyJournal_data();
    void emptyJournal();
    void journalWithRecords();

    void oldTemporaryFilesGoAtStart();
    void errorBoxShowsMarkupAsText_data();
    void errorBoxShowsMarkupAsText();

    void menuItems_data();
    void menuItems();
    void menusHoldNothingElse();
    void keysAreDistinct();

    void hintCoversPanels_data();
    void hintCoversPanels();

    void escMinimises_data();
    void escMinimises();
    void f10Closes_data();
    void f10Closes();
};

void TestWindowStartup::initTestCase()
{
    // The expected dates are written as yyyy-MM-dd, which requires the C locale's short date
    // format. The message tells how to run the test.
    QVERIFY2(DateSettings::fromSystem().shortDateFormat == u"yyyy-MM-dd",
             "run with LANG=C LC_ALL=C, as the test's CMake settings do");
}

void TestWindowStartup::emptyJournal_data()
{
    QTest::addColumn<bool>("hasDataFolder");
    QTest::newRow("empty data folder") << true;
    QTest::newRow("no data folder") << false;
}

void TestWindowStartup::emptyJournal()
{
    QFETCH(bool, hasDataFolder);
    // The test runs once with an empty data folder and once without one, so the window must create
    // the folder itself.
    ProgramFolder folder(hasDataFolder ? ProgramFolder::WithDataFolder : ProgramFolder::WithoutDataFolder);
    QVERIFY(folder.isValid());
    QCOMPARE(QFileInfo(folder.dataPath()).isDir(), hasDataFolder);
    const QFile::Permissions before = QFileInfo(folder.dataPath()).permissions();

    auto w = openWindow(folder);
    QVERIFY(w);

    QVERIFY(QFileInfo(folder.dataPath()).isDir());
    // A new data folder is private; the user's own keeps its mode.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
        | QFile::WriteUser | QFile::ExeUser;
    QCOMPARE(QFileInfo(folder.dataPath()).permissions(), hasDataFolder ? before : owner);
    QCOMPARE(folder.dataFiles(), QStringList());
    QCOMPARE(recordList(*w)->model()->rowCount(), 0);
    QVERIFY(!recordList(*w)->currentIndex().isValid());

    QCOMPARE(w->editorText(), QString());
    QVERIFY(textPane(*w)->isReadOnly());
    const QPalette app = QApplication::palette();
    // The pane's colour check below only proves something if the two palette colours differ.
    QVERIFY(app.color(QPalette::Base) != app.color(QPalette::Button));
    // When viewing, the pane's background uses the Button colour, while the list keeps the normal
    // Base colour.
    QCOMPARE(textPane(*w)->palette().color(QPalette::Base), app.color(QPalette::Button));
    QCOMPARE(recordList(*w)->palette().color(QPalette::Base), app.color(QPalette::Base));

    QCOMPARE(recordCountLabel(*w)->text(), QStringLiteral("Всего записей: 0"));
    QVERIFY(recordCountLabel(*w)->isVisible());
    QCOMPARE(w->statusBar()->currentMessage(), QString());

    QVERIFY(!actionNamed(*w, "deleteAction")->isEnabled());
    QVERIFY(!actionNamed(*w, "propertiesAction")->isEnabled());
    QVERIFY(!actionNamed(*w, "editAction")->isEnabled());
    for (QAction *other : {actionNamed(*w, "addRecordAction"), actionNamed(*w, "copyAction"), actionNamed(*w, "hideAction"), actionNamed(*w, "exitAction"), actionNamed(*w, "byTitleAction"), actionNamed(*w, "byAwarenessAction"), actionNamed(*w, "byDateAction"), actionNamed(*w, "aboutAction")})
        QVERIFY2(other->isEnabled(), qPrintable(other->text()));
    QVERIFY(actionNamed(*w, "byDateAction")->isChecked());

    // The keys of the disabled items do nothing at all.
    for (const int key : {Qt::Key_F2, Qt::Key_F4, Qt::Key_F8})
        pressKey(key);
    QVERIFY(!w->isEditing());
    QVERIFY(textPane(*w)->isReadOnly());
    QCOMPARE(recordList(*w)->model()->rowCount(), 0);
    QCOMPARE(watcher->seen().size(), 0);
    QCOMPARE(folder.dataFiles(), QStringList());
}

void TestWindowStartup::journalWithRecords()
{
    ProgramFolder folder;
    writeTwoRecords(folder);
    auto w = openWindow(folder);
    QVERIFY(w);

    QCOMPARE(w->windowHandle()->title(), QStringLiteral("Morvanta"));
    QCOMPARE(recordList(*w)->model()->rowCount(), 2);
    // Newest first, the first row focused, selected and shown.
    QCOMPARE(currentTitle(*w), QStringLiteral("Река"));
    QCOMPARE(recordList(*w)->currentIndex().row(), 0);
    QCOMPARE(selectedTitles(*w), QStringList{QStringLiteral("Река")});
    QCOMPARE(QApplication::focusWidget(), recordList(*w));
    QCOMPARE(w->editorText(), QStringLiteral("Я плыл по реке.\nВода была тёплой."));
    QCOMPARE(characterCountLabel(*w)->text(), QStringLiteral(" Символов в тексте: 34"));
    QCOMPARE(recordCountLabel(*w)->text(), QStringLiteral("Всего записей: 2"));
    QVERIFY(recordCountLabel(*w)->isVisible());
    QVERIFY(characterCountLabel(*w)->isVisible());

    QVERIFY(!w->isEditing());
    QVERIFY(textPane(*w)->isReadOnly());
    QCOMPARE(textPane(*w)->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    for (QAction *a : allItems(*w))
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    QVERIFY(actionNamed(*w, "byDateAction")->isChecked());
    QVERIFY(!actionNamed(*w, "byTitleAction")->isChecked());
    QVERIFY(!actionNamed(*w, "byAwarenessAction")->isChecked());

    // Looking is not changing: start-up writes nothing.
    QCOMPARE(folder.dataFiles(), (QStringList{QStringLiteral("44000.25.ini"), QStringLiteral("44000.25.txt"),
                                              QStringLiteral("45000.5.ini"), QStringLiteral("45000.5.txt")}));
    // The file on disk still has its CRLF line ends, although the pane shows plain newlines.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")),
             std::optional(QByteArrayLiteral("Я плыл по реке.\r\nВода была тёплой.")));
}

void TestWindowStartup::oldTemporaryFilesGoAtStart()
{
    ProgramFolder folder;
    writeTwoRecords(folder);
    // Copies of texts that a crash during a save left behind, and one of a
    // save that may still be running in a second copy of the program.
    const QString old = QStringLiteral(".morvanta-k3j5h7g9-45000.5.txt.tmp");
    const QString recent = QStringLiteral(".morvanta-a1b2c3d4-44000.25.txt.tmp");
    // One copy is 61 minutes old and one is 59 minutes old. Only the older one is expected to go,
    // so the age limit lies between the two.
    for (const auto &[name, age] : {std::pair(old, 61 * 60), std::pair(recent, 59 * 60)}) {
        folder.writeFile(QStringLiteral("Data/") + name, QByteArrayLiteral("Я плыл"));
        QFile file(folder.dataPath() + name);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The age is set through the file's modification time, relative to the current time.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    }

    auto w = openWindow(folder);
    QVERIFY(w);
    QCOMPARE(recordList(*w)->model()->rowCount(), 2);
    // Only the window that holds the journal clears up.
    QVERIFY(QFile::exists(folder.dataPath() + old));
    JournalClaim sharing(folder.basePath(), w.get());
    QVERIFY(sharing.claim());
    // Cleared off the window's thread, once the window is up.
    QTRY_COMPARE(folder.dataFiles(), (QStringList{recent, QStringLiteral("44000.25.ini"), QStringLiteral("44000.25.txt"),
                                              QStringLiteral("45000.5.ini"), QStringLiteral("45000.5.txt")}));
}

void TestWindowStartup::errorBoxShowsMarkupAsText_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("date");
    // The key is pressed once the window shows. A key of 0 means the error box appears during
    // start-up.
    QTest::addColumn<int>("key"); // pressed once the window shows; 0: the box comes at start-up
    QTest::addColumn<QString>("message");

    // A file name holds no slash, so no closing tag: markup does without.
    // The name is in the box's details, which are plain text.
    const QString name = QStringLiteral("<h1>X<a href=mailto:repair@example.org>Click here");
    QTest::newRow("a file name") << name << QStringLiteral("2030-01-01") << int(Qt::Key_F2)
                                 << QStringLiteral("Не удалось открыть текст записи: на месте файла — папка.");
}

void TestWindowStartup::errorBoxShowsMarkupAsText()
{
    QFETCH(QString, stamp);
    QFETCH(QString, date);
    QFETCH(int, key);
    QFETCH(QString, message);

    ProgramFolder folder;
    writeTwoRecords(folder);
    folder.writeRecord(stamp, settingsFile(QStringLiteral("<b>x</b>"), QStringLiteral("<i>y</i>"), date), std::nullopt);
    // A text that cannot be read: F2 refuses it, naming the file.
    QVERIFY(QDir().mkdir(folder.dataPath() + stamp + QStringLiteral(".txt")));
    // The placeholder is filled with the data folder's path. The row shown here has no
    // placeholder, so its message is used unchanged.
    if (message.contains(QLatin1String("%1")))
        message = message.arg(folder.dataPath());

    Qt::TextFormat format = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString labelText;
    // The callback records the text format of the box and of its Qt label, then presses OK. Other
    // dialogs are closed. If no box appears, the formats stay AutoText and the PlainText checks
    // fail.
    watcher->answer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        format = box->textFormat();
        if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            labelFormat = label->textFormat();
            labelText = label->text();
        }
        box->button(QMessageBox::Ok)->click();
    });
    auto w = openWindow(folder);
    QVERIFY(w);
    if (key) {
        // The record dated 2030 is the newest, so it is current, and F2 tries to open its text,
        // which is a folder.
        QCOMPARE(currentTitle(*w), QStringLiteral("<b>x</b>"));
        pressKey(key);
    }
    // This waits until the watcher has used its answer, that is, until the box has been shown and
    // closed.
    QTRY_COMPARE(watcher->pendingAnswers(), 0);

    QCOMPARE(watcher->seen().size(), 1);
    QCOMPARE(watcher->seen().constFirst().text, message);
    // The file's full path goes into the box's details, apart from the message.
    QCOMPARE(watcher->seen().constFirst().details, folder.dataPath() + stamp + QStringLiteral(".txt"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(labelFormat, Qt::PlainText);
    QCOMPARE(labelText, message);
}

void TestWindowStartup::menuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("hint");

    // A menu's own row names the menu and leaves "menu" empty (the menu
    // bar); a separator's row has no name and the caption "-".
    const auto row = [](const char *label, const char *name, const char *menu, int position, const QString &caption,
                        const QKeySequence &key, const QString &hint) {
        QTest::newRow(label) << QString::fromLatin1(name) << QString::fromLatin1(menu) << position << caption << key
                             << hint;
    };
    // An empty key sequence marks an item without a shortcut.
    const QKeySequence none;
    row("record menu", "recordMenu", "", 0, QStringLiteral("Запись"), none, QString());
    row("add", "addRecordAction", "recordMenu", 0, QStringLiteral("Добавить"), Qt::Key_F1,
        QStringLiteral("Добавить новую запись"));
    row("edit", "editAction", "recordMenu", 1, QStringLiteral("Править/Сохранить"), Qt::Key_F2,
        QStringLiteral("Переключить режим просмотр/редактирование"));
    row("properties", "propertiesAction", "recordMenu", 2, QStringLiteral("Свойства"), Qt::Key_F4,
        QStringLiteral("Вызвать окно изменения свойств записи"));
    row("copy", "copyAction", "recordMenu", 3, QStringLiteral("Копировать"), Qt::Key_F5,
        QStringLiteral("Скопировать текст записи в буфер обмена"));
    row("delete", "deleteAction", "recordMenu", 4, QStringLiteral("Удалить"), Qt::Key_F8,
        QStringLiteral("Удалить активную запись"));
    row("undo delete", "undoDeleteAction", "recordMenu", 5, QStringLiteral("Отменить удаление"),
        QKeySequence(Qt::CTRL | Qt::Key_Z), QStringLiteral("Вернуть последнюю удалённую запись"));
    row("first separator", "", "recordMenu", 6, QStringLiteral("-"), none, QString());
    row("hide", "hideAction", "recordMenu", 7, QStringLiteral("Шухер!"), Qt::Key_Escape,
        QStringLiteral("Свернуться от посторонних глаз"));
    row("second separator", "", "recordMenu", 8, QStringLiteral("-"), none, QString());
    row("exit", "exitAction", "recordMenu", 9, QStringLiteral("Выйти"), Qt::Key_F10, QStringLiteral("Выйти из программы"));
    row("third separator", "", "recordMenu", 10, QStringLiteral("-"), none, QString());
    row("spelling", "spellingAction", "recordMenu", 11, QStringLiteral("Проверять орфографию"), none,
        QStringLiteral("Подчёркивать слова с ошибками при правке текста"));
    row("resolve conflict", "resolveConflictAction", "recordMenu", 12, QStringLiteral("Разрешить конфликт…"), none,
        QStringLiteral("Сравнить две версии записи после конфликта синхронизации"));
    row("order menu", "orderMenu", "", 1, QStringLiteral("Упорядочить"), none, QString());
    row("by title", "byTitleAction", "orderMenu", 0, QStringLiteral("По названию"), QKeySequence(Qt::CTRL | Qt::Key_F1),
        QStringLiteral("Упорядочить список записей по названию"));
    row("by awareness", "byAwarenessAction", "orderMenu", 1, QStringLiteral("По осознанности"),
        QKeySequence(Qt::CTRL | Qt::Key_F2), QStringLiteral("Упорядочить список записей по осознанности"));
    row("by date", "byDateAction", "orderMenu", 2, QStringLiteral("По дате"), QKeySequence(Qt::CTRL | Qt::Key_F3),
        QStringLiteral("Упорядочить список записей по дате"));
    row("journal menu", "journalMenu", "", 2, QStringLiteral("Журнал"), none, QString());
    row("find", "findAction", "journalMenu", 0, QStringLiteral("Найти"), QKeySequence(Qt::CTRL | Qt::Key_F),
        QStringLiteral("Найти записи по словам из названия и текста"));
    row("statistics", "statisticsAction", "journalMenu", 1, QStringLiteral("Статистика"), Qt::Key_F9,
        QStringLiteral("Показать статистику журнала"));
    row("export", "exportAction", "journalMenu", 2, QStringLiteral("Экспорт…"), QKeySequence(Qt::CTRL | Qt::Key_E),
        QStringLiteral("Сохранить записи списка в один файл"));
    row("print", "printAction", "journalMenu", 3, QStringLiteral("Печать…"), QKeySequence(Qt::CTRL | Qt::Key_P),
        QStringLiteral("Напечатать текущую запись"));
    row("journal separator", "", "journalMenu", 4, QStringLiteral("-"), none, QString());
    row("calendar", "calendarAction", "journalMenu", 5, QStringLiteral("Календарь"), QKeySequence(Qt::CTRL | Qt::Key_L),
        QStringLiteral("Показать или скрыть календарь и отбор по дате и осознанию"));
    row("on this day", "onThisDayAction", "journalMenu", 6, QStringLiteral("В этот день"), none,
        QStringLiteral("Записи, датированные сегодняшним числом и месяцем прошлых лет"));
    row("help menu", "helpMenu", "", 3, QStringLiteral("Справка"), none, QString());
    row("about", "aboutAction", "helpMenu", 0, QStringLiteral("О программе"), none,
        QStringLiteral("Показать информацию о версии программы и разработчике"));
}

void TestWindowStartup::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, key);
    QFETCH(QString, hint);

    ProgramFolder folder;
    auto w = openWindow(folder);
    QVERIFY(w);

    const QList<QAction *> items = itemsOf(*w, menu);
    QVERIFY(position < items.size());
    QAction *a = items.at(position);
    // A separator row is only checked for being a separator at that position.
    if (caption == u"-") {
        QVERIFY(a->isSeparator());
        return;
    }
    // Menu-bar rows compare against the menu's own action; other rows compare against the named
    // action.
    if (menu.isEmpty())
        QCOMPARE(a, menuNamed(*w, qPrintable(name))->menuAction());
    else
        QCOMPARE(a, actionNamed(*w, qPrintable(name)));
    QVERIFY(!a->isSeparator());
    QCOMPARE(a->text(), caption);
    // An item has either no shortcut or exactly the one from the table, never several.
    QCOMPARE(a->shortcuts(), key.isEmpty() ? QList<QKeySequence>() : QList<QKeySequence>{key});
    QCOMPARE(a->statusTip(), hint);
    // The items that can be checked are the three order items, whose names start with "by", plus
    // the spelling and calendar switches.
    QCOMPARE(a->isCheckable(), name.startsWith(u"by") || name == u"spellingAction" || name == u"calendarAction");
}

void TestWindowStartup::menusHoldNothingElse()
{
    ProgramFolder folder;
    auto w = openWindow(folder);
    QVERIFY(w);
    // These counts match the table: 4 menus; 13, 3, 7 and 1 items in them, separators included.
    QCOMPARE(itemsOf(*w, QString()).size(), 4);
    QCOMPARE(itemsOf(*w, QStringLiteral("recordMenu")).size(), 13);
    QCOMPARE(itemsOf(*w, QStringLiteral("orderMenu")).size(), 3);
    QCOMPARE(itemsOf(*w, QStringLiteral("journalMenu")).size(), 7);
    QCOMPARE(itemsOf(*w, QStringLiteral("helpMenu")).size(), 1);
}

void TestWindowStartup::keysAreDistinct()
{
    ProgramFolder folder;
    auto w = openWindow(folder);
    QVERIFY(w);
    // Any action of the window, menu or not, could take a key from an item.
    std::map<QString, QString> owner;
    const QList<QAction *> actions = w->findChildren<QAction *>();
    for (const QAction *a : actions) {
        for (const QKeySequence &key : a->shortcuts()) {
            const QString text = key.toString(QKeySequence::PortableText);
            // emplace adds nothing for a key already in the map. The failure message then names
            // both actions that hold it.
            const auto [at, added] = owner.emplace(text, a->text());
            QVERIFY2(added, qPrintable(QStringLiteral("%1 is taken by %2 and %3").arg(text, at->second, a->text())));
        }
    }
    // The 16 keys match the rows with shortcuts in menuItems_data, so no other action of the
    // window may hold a key.
    QCOMPARE(owner.size(), size_t(16));
}

void TestWindowStartup::hintCoversPanels_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("status tip event") << false;
    QTest::newRow("item highlighted in the open menu") << true;
}

void TestWindowStartup::hintCoversPanels()
{
    QFETCH(bool, fromMenu);
    ProgramFolder folder;
    writeTwoRecords(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    const QString count = recordCountLabel(*w)->text();
    const QString chars = characterCountLabel(*w)->text();
    QVERIFY(!count.isEmpty());
    QVERIFY(!chars.isEmpty());

    const QString hint = QStringLiteral("Вызвать окно изменения свойств записи");
    QMenu *menu = menuNamed(*w, "recordMenu");
    if (fromMenu) {
        QMenuBar *bar = w->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        // Hovering an item of the open menu makes Qt send the item's status tip, which is the
        // properties hint.
        QTest::mouseMove(menu, menu->actionGeometry(actionNamed(*w, "propertiesAction")).center());
    } else {
        // Sending the status tip directly produces the same hint without opening any menu.
        QStatusTipEvent tip(hint);
        QApplication::sendEvent(w.get(), &tip);
    }
    QTRY_COMPARE(w->statusBar()->currentMessage(), hint);
    // While a hint is shown, both count labels are hidden so the hint can use the whole status
    // bar.
    QVERIFY(!recordCountLabel(*w)->isVisible());
    QVERIFY(!characterCountLabel(*w)->isVisible());

    if (fromMenu) {
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        // Esc closed the menu; it is not the window's Esc.
        QVERIFY(!(w->windowState() & Qt::WindowMinimized));
    } else {
        // An empty status tip clears the message. The labels must then come back with their old
        // texts.
        QStatusTipEvent cleared{QString()};
        QApplication::sendEvent(w.get(), &cleared);
    }
    QTRY_COMPARE(w->statusBar()->currentMessage(), QString());
    QVERIFY(recordCountLabel(*w)->isVisible());
    QVERIFY(characterCountLabel(*w)->isVisible());
    QCOMPARE(recordCountLabel(*w)->text(), count);
    QCOMPARE(characterCountLabel(*w)->text(), chars);
}

void TestWindowStartup::escMinimises_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("list has the focus") << QStringLiteral("list");
    QTest::newRow("pane has the focus") << QStringLiteral("pane");
    QTest::newRow("pane in edit mode") << QStringLiteral("edit");
}

void TestWindowStartup::escMinimises()
{
    QFETCH(QString, where);
    ProgramFolder folder;
    writeTwoRecords(folder);
    const std::optional<QByteArray> stored = folder.readFile(QStringLiteral("Data/45000.5.txt"));
    auto w = openWindow(folder);
    QVERIFY(w);

    const bool editing = where == u"edit";
    if (where == u"pane")
        textPane(*w)->setFocus();
    if (editing) {
        pressKey(Qt::Key_F2);
        QVERIFY(w->isEditing());
        // The typed text is never saved, so Esc must neither save it nor ask about it.
        QTest::keyClicks(textPane(*w), QStringLiteral("unsaved "));
    }
    QCOMPARE(QApplication::focusWidget(), where == u"list" ? static_cast<QWidget *>(recordList(*w)) : textPane(*w));
    const QString text = w->editorText();

    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(w->windowState() & Qt::WindowMinimized);
    QCOMPARE(watcher->seen().size(), 0);

    // The window is brought back by clearing the minimised flag. After that, editing mode, the
    // unsaved text and the file on disk must all be unchanged.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    QVERIFY(!(w->windowState() & Qt::WindowMinimized));
    QVERIFY(w->isVisible());
    QCOMPARE(w->isEditing(), editing);
    QCOMPARE(textPane(*w)->isReadOnly(), !editing);
    QCOMPARE(w->editorText(), text);
    if (editing)
        QVERIFY(text.startsWith(QStringLiteral("unsaved ")));
    // The stored file is compared byte for byte with what was read before the window opened.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.5.txt")), stored);
}

void TestWindowStartup::f10Closes_data()
{
    QTest::addColumn<bool>("paneFocused");
    QTest::newRow("list has the focus") << false;
    QTest::newRow("pane has the focus") << true;
}

void TestWindowStartup::f10Closes()
{
    QFETCH(bool, paneFocused);
    ProgramFolder folder;
    writeTwoRecords(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    if (paneFocused)
        textPane(*w)->setFocus();

    pressKey(Qt::Key_F10);
    // This is polled because the window may close only after the key's event has been handled.
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(watcher->seen().size(), 0);
    // F10 must close the window without also leaving an item of the menu bar active.
    QVERIFY(!w->menuBar()->activeAction());
    // The two records are still four files; closing writes and removes nothing.
    QCOMPARE(folder.dataFiles().size(), 4);
}

QTEST_MAIN(TestWindowStartup)
#include "window_startup.moc"
