// The list's three orders, chosen by menu, key and column header, and where
// the rows whose date text cannot be read go. The journal's dates are ISO
// dates, which read under every locale; the suite runs under the C locale
// and under a Russian one.

#include "datetext.h"
#include "mainwindow.h"
#include "propertiesdialog.h"
#include "window_support.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

using namespace windowtest;

namespace {

struct Dream
{
    const char *stamp;
    QString title;
    QString awareness;
    QString date;
};

// Every order puts these in a different sequence, and none is the order of
// their stamps. Titles go in the alphabet of the locale the suite runs in,
// small and capital letters together; "10 - " goes between "1 - " and "2 - ".
const Dream kDreams[] = {
    {"45000.1", QStringLiteral("Zebra"), QStringLiteral("1 - Обычный сон"), QStringLiteral("2022-01-01")},
    {"45000.2", QStringLiteral("apple"), QStringLiteral("5 - Полный контроль"), QStringLiteral("1999-12-31 23:59:59")},
    {"45000.3", QStringLiteral("Лес"), QStringLiteral("10 - За гранью"), QStringLiteral("2023-11-20 22:15:00")},
    {"45000.4", QStringLiteral("Ёж"), QStringLiteral("3 - Смутное осознание"), QStringLiteral("2021-03-05 8:00:00")},
    {"45000.5", QStringLiteral("banana"), QStringLiteral("2 - Яркий сон"), QStringLiteral("2023-11-20 7:00:00")},
};

// Russian puts its own letters first, any other language Latin ones.
QStringList inAlphabet(const QStringList &latin, const QStringList &cyrillic)
{
    return QLocale().language() == QLocale::Russian ? cyrillic + latin : latin + cyrillic;
}

const QStringList kByTitle = inAlphabet({QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("Zebra")},
                                        {QStringLiteral("Ёж"), QStringLiteral("Лес")});
const QStringList kByPerception = {QStringLiteral("apple"), QStringLiteral("Ёж"), QStringLiteral("banana"),
                                   QStringLiteral("Лес"), QStringLiteral("Zebra")};
const QStringList kByDate = {QStringLiteral("Лес"), QStringLiteral("banana"), QStringLiteral("Zebra"),
                             QStringLiteral("Ёж"), QStringLiteral("apple")};

QByteArray textOf(const QString &title)
{
    return (QStringLiteral("Сон о ") + title).toUtf8();
}

void writeDreams(const ProgramFolder &folder)
{
    for (const Dream &d : kDreams)
        folder.writeRecord(QString::fromLatin1(d.stamp), settingsFile(d.title, d.awareness, d.date), textOf(d.title));
}

const Dream *dreamTitled(const QString &title)
{
    for (const Dream &d : kDreams) {
        if (d.title == title)
            return &d;
    }
    return nullptr;
}

enum Way { ByMenu, ByKeyInList, ByKeyInPane, ByHeader };

QAction *orderItem(const MainWindow &w, int order)
{
    QAction *const items[] = {actionNamed(w, "byTitleAction"), actionNamed(w, "byAwarenessAction"), actionNamed(w, "byDateAction")};
    return items[order];
}

// Chooses the order (0 title, 1 awareness, 2 date) as the user would.
bool pickOrder(MainWindow &w, int order, Way way)
{
    switch (way) {
    case ByMenu:
        return clickMenuItem(w, orderItem(w, order));
    case ByKeyInList:
    case ByKeyInPane: {
        // The keys act only while the window is active.
        if (!QTest::qWaitForWindowActive(&w))
            return false;
        QWidget *focus = way == ByKeyInList ? static_cast<QWidget *>(recordList(w)) : textPane(w);
        focus->setFocus();
        if (QApplication::focusWidget() != focus)
            return false;
        const int keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3};
        pressKey(keys[order], Qt::ControlModifier);
        return true;
    }
    case ByHeader:
        clickHeader(w, order);
        return true;
    }
    return false;
}

QString checkedItems(const MainWindow &w)
{
    QStringList names;
    for (const QAction *a : {actionNamed(w, "byTitleAction"), actionNamed(w, "byAwarenessAction"), actionNamed(w, "byDateAction")}) {
        if (a->isChecked())
            names << a->text();
    }
    return names.join(u", ");
}

} // namespace

class TestWindowOrders : public WindowTest
{
    Q_OBJECT

private slots:
    void startsNewestFirst();
    void chooseOrder_data();
    void chooseOrder();
    void choosingCurrentOrderSortsAgain_data();
    void choosingCurrentOrderSortsAgain();
    void focusedRecordKeepsFocus_data();
    void focusedRecordKeepsFocus();

    void changedRowTakesItsPlace_data();
    void changedRowTakesItsPlace();
    void placedRowStaysInSight();

    void unreadableDate_data();
    void unreadableDate();
    void unreadableDateAlone();
};

void TestWindowOrders::startsNewestFirst()
{
    ProgramFolder folder;
    writeDreams(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    QCOMPARE(columnTexts(*w, 0), kByDate);
    QCOMPARE(checkedItems(*w), QStringLiteral("По дате"));
    QCOMPARE(currentTitle(*w), kByDate.first());
}

void TestWindowOrders::chooseOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("way");
    QTest::addColumn<QStringList>("titles");

    const char *orderNames[] = {"title", "awareness", "date"};
    const QStringList expected[] = {kByTitle, kByPerception, kByDate};
    const std::pair<Way, const char *> ways[] = {
        {ByMenu, "menu"}, {ByKeyInList, "key in list"}, {ByKeyInPane, "key in pane"}, {ByHeader, "header"}};
    for (int order = 0; order < 3; ++order) {
        for (const auto &[way, wayName] : ways)
            QTest::addRow("%s by %s", orderNames[order], wayName) << order << int(way) << expected[order];
    }
}

void TestWindowOrders::chooseOrder()
{
    QFETCH(int, order);
    QFETCH(int, way);
    QFETCH(QStringList, titles);

    ProgramFolder folder;
    writeDreams(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    // The date order is the one at start: leave it first so that choosing it
    // has something to do.
    if (order == 2) {
        actionNamed(*w, "byTitleAction")->trigger();
        QCOMPARE(columnTexts(*w, 0), kByTitle);
    }

    QVERIFY(pickOrder(*w, order, Way(way)));

    QCOMPARE(columnTexts(*w, 0), titles);
    // Whole rows move: every row still holds one record's three texts.
    for (int row = 0; row < titles.size(); ++row) {
        const Dream *d = dreamTitled(titles.at(row));
        QVERIFY(d);
        QCOMPARE(columnTexts(*w, 1).at(row), d->awareness);
        QCOMPARE(columnTexts(*w, 2).at(row), d->date);
    }
    QCOMPARE(checkedItems(*w), orderItem(*w, order)->text());
    QCOMPARE(watcher->seen().size(), 0);
}

void TestWindowOrders::choosingCurrentOrderSortsAgain_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("menu") << int(ByMenu);
    QTest::newRow("key in list") << int(ByKeyInList);
    QTest::newRow("key in pane") << int(ByKeyInPane);
    QTest::newRow("header") << int(ByHeader);
}

void TestWindowOrders::choosingCurrentOrderSortsAgain()
{
    QFETCH(int, way);
    ProgramFolder folder;
    writeDreams(folder);
    auto w = openWindow(folder);
    QVERIFY(w);

    // The oldest record gets the newest date and goes first at once.
    const int last = int(kByDate.size()) - 1;
    clickRow(*w, last);
    QCOMPARE(currentTitle(*w), QStringLiteral("apple"));
    watcher->answer([](QWidget *modal) {
        if (auto *form = qobject_cast<PropertiesDialog *>(modal)) {
            dateEdit(*form)->setText(QStringLiteral("2030-01-01"));
            form->accept();
        } else {
            modal->close();
        }
    });
    pressKey(Qt::Key_F4);
    QCOMPARE(watcher->seen().size(), 1);
    QCOMPARE(watcher->seen().constFirst().className, QStringLiteral("PropertiesDialog"));
    // A window manager gives the activation back to the main window when
    // the dialog closes; the offscreen platform leaves that to the caller.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(columnTexts(*w, 2).at(0), QStringLiteral("2030-01-01"));
    const QStringList placed{QStringLiteral("apple"), QStringLiteral("Лес"), QStringLiteral("banana"),
                             QStringLiteral("Zebra"), QStringLiteral("Ёж")};
    QCOMPARE(columnTexts(*w, 0), placed);

    QVERIFY(pickOrder(*w, 2, Way(way)));

    QCOMPARE(columnTexts(*w, 0), placed);
    QCOMPARE(checkedItems(*w), QStringLiteral("По дате"));
    QCOMPARE(currentTitle(*w), QStringLiteral("apple"));
    QCOMPARE(watcher->seen().size(), 1);
}

void TestWindowOrders::focusedRecordKeepsFocus_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("title") << 0;
    QTest::newRow("awareness") << 1;
    QTest::newRow("date") << 2;
}

void TestWindowOrders::focusedRecordKeepsFocus()
{
    QFETCH(int, order);
    ProgramFolder folder;
    writeDreams(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    if (order == 2)
        actionNamed(*w, "byTitleAction")->trigger();

    // banana moves to another row whichever order is chosen.
    const QString title = QStringLiteral("banana");
    clickRow(*w, int(columnTexts(*w, 0).indexOf(title)));
    QCOMPARE(currentTitle(*w), title);

    QVERIFY(pickOrder(*w, order, ByKeyInList));

    QCOMPARE(currentTitle(*w), title);
    QCOMPARE(selectedTitles(*w), QStringList{title});
    QCOMPARE(w->editorText(), QString::fromUtf8(textOf(title)));
    // The next key goes on from the record's new place.
    pressKey(Qt::Key_Down);
    const QStringList titles = columnTexts(*w, 0);
    QCOMPARE(currentTitle(*w), titles.at(titles.indexOf(title) + 1));
}

namespace {

// What the properties dialog is given: one field the order sorts by.
struct FieldChange
{
    enum Field { Title, Awareness, Date } field;
    QString value;
};

void answerProperties(ModalWatcher &watcher, const FieldChange &change)
{
    watcher.answer([change](QWidget *modal) {
        auto *form = qobject_cast<PropertiesDialog *>(modal);
        if (!form) {
            modal->close();
            return;
        }
        switch (change.field) {
        case FieldChange::Title:
            titleEdit(*form)->setText(change.value);
            break;
        case FieldChange::Date:
            dateEdit(*form)->setText(change.value);
            break;
        case FieldChange::Awareness: {
            QListWidget *list = awarenessList(*form);
            const QList<QListWidgetItem *> found = list->findItems(change.value, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            list->setCurrentItem(found.first());
            break;
        }
        }
        form->accept();
    });
}

} // namespace

void TestWindowOrders::changedRowTakesItsPlace_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("changed"); // empty: a new record (F1), else the one F4 changes
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("title"); // of the changed row, afterwards
    QTest::addColumn<QStringList>("titles");

    const QString added = QStringLiteral("Новая запись");
    // A small Cyrillic letter goes among the capitals: by code point it
    // would follow every one of them.
    QTest::newRow("F4 title") << 0 << QStringLiteral("Лес") << int(FieldChange::Title) << QStringLiteral("автобус")
                              << QStringLiteral("автобус")
                              << inAlphabet({QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("Zebra")},
                                            {QStringLiteral("автобус"), QStringLiteral("Ёж")});
    // Equal awareness: the row that stood first stays first.
    QTest::newRow("F4 awareness") << 1 << QStringLiteral("Zebra") << int(FieldChange::Awareness)
                                  << QStringLiteral("5 - Полный контроль") << QStringLiteral("Zebra")
                                  << QStringList{QStringLiteral("apple"), QStringLiteral("Zebra"), QStringLiteral("Ёж"),
                                                 QStringLiteral("banana"), QStringLiteral("Лес")};
    QTest::newRow("F4 date") << 2 << QStringLiteral("apple") << int(FieldChange::Date) << QStringLiteral("2023-11-20 12:00:00")
                             << QStringLiteral("apple")
                             << QStringList{QStringLiteral("Лес"), QStringLiteral("apple"), QStringLiteral("banana"),
                                            QStringLiteral("Zebra"), QStringLiteral("Ёж")};
    QTest::newRow("F1 title") << 0 << QString() << int(FieldChange::Title) << QStringLiteral("Бабушкин дом")
                              << QStringLiteral("Бабушкин дом")
                              << inAlphabet({QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("Zebra")},
                                            {QStringLiteral("Бабушкин дом"), QStringLiteral("Ёж"), QStringLiteral("Лес")});
    QTest::newRow("F1 awareness") << 1 << QString() << int(FieldChange::Awareness) << QStringLiteral("4 - Осознанный сон")
                                  << added
                                  << QStringList{QStringLiteral("apple"), added, QStringLiteral("Ёж"),
                                                 QStringLiteral("banana"), QStringLiteral("Лес"), QStringLiteral("Zebra")};
    QTest::newRow("F1 date") << 2 << QString() << int(FieldChange::Date) << QStringLiteral("2000-06-01") << added
                             << QStringList{QStringLiteral("Лес"), QStringLiteral("banana"), QStringLiteral("Zebra"),
                                            QStringLiteral("Ёж"), added, QStringLiteral("apple")};
}

void TestWindowOrders::changedRowTakesItsPlace()
{
    QFETCH(int, order);
    QFETCH(QString, changed);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, title);
    QFETCH(QStringList, titles);

    ProgramFolder folder;
    writeDreams(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    QVERIFY(pickOrder(*w, order, ByMenu));
    answerProperties(*watcher, {FieldChange::Field(field), value});
    if (changed.isEmpty()) {
        pressKey(Qt::Key_F1);
    } else {
        clickRow(*w, int(columnTexts(*w, 0).indexOf(changed)));
        QCOMPARE(currentTitle(*w), changed);
        pressKey(Qt::Key_F4);
    }
    QCOMPARE(watcher->seen().size(), 1);
    QVERIFY(reactivate(*w));

    // A new record's title tells its moment: only its beginning is known.
    QStringList shown = columnTexts(*w, 0);
    const QString current = currentTitle(*w);
    for (QString &t : shown) {
        if (t.startsWith(QStringLiteral("Новая запись от ")))
            t = QStringLiteral("Новая запись");
    }
    QCOMPARE(shown, titles);
    QCOMPARE(current.startsWith(QStringLiteral("Новая запись от ")) ? QStringLiteral("Новая запись") : current, title);
    QCOMPARE(selectedTitles(*w), QStringList{current});
    // The menu and the header still say the order the list stands in.
    QCOMPARE(checkedItems(*w), orderItem(*w, order)->text());
    QCOMPARE(recordList(*w)->header()->sortIndicatorSection(), order);
    // Choosing the order again finds nothing to move.
    QVERIFY(pickOrder(*w, order, ByHeader));
    QCOMPARE(columnTexts(*w, 0).size(), titles.size());
    QCOMPARE(currentTitle(*w), current);
}

void TestWindowOrders::placedRowStaysInSight()
{
    // More rows than the list shows at once, newest first; the newest gets
    // the oldest date of all and goes to the far end, still focused.
    ProgramFolder folder;
    for (int i = 1; i <= 80; ++i) {
        const QString day = QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate);
        folder.writeRecord(QStringLiteral("45000.%1").arg(i, 3, 10, QLatin1Char('0')),
                           settingsFile(QStringLiteral("Сон %1").arg(i), QStringLiteral("1 - Обычный сон"), day));
    }
    auto w = openWindow(folder);
    QVERIFY(w);
    QCOMPARE(currentTitle(*w), QStringLiteral("Сон 80"));
    answerProperties(*watcher, {FieldChange::Date, QStringLiteral("2019-01-01")});
    pressKey(Qt::Key_F4);
    QVERIFY(reactivate(*w));
    QTreeView *list = recordList(*w);
    QCOMPARE(list->currentIndex().row(), 79);
    QCOMPARE(currentTitle(*w), QStringLiteral("Сон 80"));
    QTRY_VERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
    // In the order by title, numbers go by their value.
    QVERIFY(pickOrder(*w, 0, ByMenu));
    const QStringList titles = columnTexts(*w, 0);
    QCOMPARE(titles.first(3), (QStringList{QStringLiteral("Сон 1"), QStringLiteral("Сон 2"), QStringLiteral("Сон 3")}));
    QCOMPARE(titles.last(), QStringLiteral("Сон 80"));
}

void TestWindowOrders::unreadableDate_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("date");
    QTest::newRow("no Date key") << settingsFile({{QStringLiteral("Title"), QStringLiteral("Пустота")},
                                                  {QStringLiteral("Perception"), QStringLiteral("4 - Осознанный сон")}})
                                 << QStringLiteral("?");
    QTest::newRow("typed freely") << settingsFile(QStringLiteral("Пустота"), QStringLiteral("4 - Осознанный сон"),
                                                  QStringLiteral("9 декабря, утро"))
                                  << QStringLiteral("9 декабря, утро");
    QTest::newRow("American") << settingsFile(QStringLiteral("Пустота"), QStringLiteral("4 - Осознанный сон"),
                                              QStringLiteral("12/13/2026 3:48:49 AM"))
                              << QStringLiteral("12/13/2026 3:48:49 AM");
}

void TestWindowOrders::unreadableDate()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, date);
    ProgramFolder folder;
    writeDreams(folder);
    folder.writeRecord(QStringLiteral("45000.6"), settings, QByteArrayLiteral("Ничего."));
    // A second one: the two keep the order they were listed in.
    folder.writeRecord(QStringLiteral("45000.7"),
                       settingsFile(QStringLiteral("Ничто"), QStringLiteral("1 - Обычный сон"), QStringLiteral("?")),
                       QByteArrayLiteral("Совсем ничего."));

    // No box at start-up: the rows with a date go newest first, then the two
    // without one.
    auto w = openWindow(folder);
    QVERIFY(w);
    QCOMPARE(watcher->seen().size(), 0);
    const QStringList atStart = columnTexts(*w, 0);
    QCOMPARE(atStart.first(kByDate.size()), kByDate);
    const QStringList unreadable = atStart.sliced(kByDate.size());
    QCOMPARE(QSet<QString>(unreadable.cbegin(), unreadable.cend()),
             (QSet<QString>{QStringLiteral("Ничто"), QStringLiteral("Пустота")}));
    QCOMPARE(recordCountLabel(*w)->text(), QStringLiteral("Всего записей: 7"));
    QCOMPARE(recordList(*w)->currentIndex().row(), 0);
    QCOMPARE(currentTitle(*w), kByDate.first());
    QCOMPARE(checkedItems(*w), QStringLiteral("По дате"));

    // Their date cells show the text as written, set apart, and say what
    // would be read.
    const QAbstractItemModel *model = recordList(*w)->model();
    const QStringList dates = columnTexts(*w, 2);
    const QString hint = datetext::unreadableDateHint(DateSettings::fromSystem());
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, 2);
        const bool unreadable = row >= kByDate.size();
        QCOMPARE(qvariant_cast<QFont>(cell.data(Qt::FontRole)).italic(), unreadable);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), unreadable ? hint : QString());
        if (unreadable)
            QCOMPARE(qvariant_cast<QBrush>(cell.data(Qt::ForegroundRole)).color(),
                     recordList(*w)->palette().color(QPalette::Disabled, QPalette::Text));
        else
            QVERIFY(!cell.data(Qt::ForegroundRole).isValid());
        // The title cells stay as they were.
        QVERIFY(!model->index(row, 0).data(Qt::FontRole).isValid());
    }
    QVERIFY(dates.contains(date));

    // Whatever order the list had, the order by date is the same. Title
    // order puts Ничто first, awareness order Пустота.
    for (const int other : {0, 1}) {
        QVERIFY(pickOrder(*w, other, ByHeader));
        QVERIFY(pickOrder(*w, 2, other == 0 ? ByKeyInList : ByMenu));
        QCOMPARE(columnTexts(*w, 0), atStart);
    }
    QCOMPARE(checkedItems(*w), QStringLiteral("По дате"));

    // A new record goes first, the unread ones stay last.
    watcher->answer([](QWidget *modal) {
        QVERIFY(qobject_cast<PropertiesDialog *>(modal));
        modal->close();
    });
    pressKey(Qt::Key_F1);
    QVERIFY(reactivate(*w));
    const QStringList afterAdding = columnTexts(*w, 0);
    QCOMPARE(afterAdding.size(), 8);
    QVERIFY(afterAdding.first().startsWith(QStringLiteral("Новая запись от ")));
    QCOMPARE(afterAdding.sliced(1), atStart);
    QCOMPARE(watcher->seen().size(), 1);
}

void TestWindowOrders::unreadableDateAlone()
{
    ProgramFolder folder;
    folder.writeRecord(QStringLiteral("45000.6"),
                       settingsFile({{QStringLiteral("Title"), QStringLiteral("Пустота")}}),
                       QByteArrayLiteral("Ничего."));
    auto w = openWindow(folder);
    QVERIFY(w);
    QCOMPARE(columnTexts(*w, 2), QStringList{QStringLiteral("?")});
    QVERIFY(qvariant_cast<QFont>(recordList(*w)->model()->index(0, 2).data(Qt::FontRole)).italic());
    QVERIFY(pickOrder(*w, 0, ByKeyInList));
    QVERIFY(pickOrder(*w, 2, ByKeyInList));
    QCOMPARE(checkedItems(*w), QStringLiteral("По дате"));
    QCOMPARE(watcher->seen().size(), 0);
}

QTEST_MAIN(TestWindowOrders)
#include "window_orders.moc"
