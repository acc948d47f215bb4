// The list model under Qt's model checker through every change the window
// makes, and the rows a view holds on to following their records through a
// sort and through a search that shows only some of them.

#include "recordmodel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QTest>

namespace {

// Builds a row whose files sit under one fixed folder and are named after the title plus ".ini",
// so titles in one test should differ.
RecordModel::Row row(const QString &title, const QString &awareness, const QString &date)
{
    RecordModel::Row r;
    r.files = RecordFiles(QStringLiteral("/journal/Data/"), (title + QStringLiteral(".ini")).toUtf8());
    r.title = title;
    r.awareness = awareness;
    r.date = date;
    return r;
}

// Reads the display text of one column from the top row down, which is the order a view shows.
QStringList column(const RecordModel &model, int column)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, column).data().toString();
    return texts;
}

} // namespace

class RecordModelTest : public QObject
{
    Q_OBJECT

private slots:
    void everyChangeKeepsTheModelSound();
    void persistentRowsFollowTheirRecords_data();
    void persistentRowsFollowTheirRecords();
    void filteredRowsKeepTheListOrder();
};

void RecordModelTest::everyChangeKeepsTheModelSound()
{
    RecordModel model;
    // QtTest reporting mode turns any model rule broken by the calls below into a failure of this
    // test rather than a warning.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const DateSettings settings;

    QCOMPARE(model.columnCount(), int(RecordModel::ColumnCount));
    QCOMPARE(model.headerData(RecordModel::TitleColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Название"));
    QCOMPARE(model.headerData(RecordModel::AwarenessColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Осознание"));
    QCOMPARE(model.headerData(RecordModel::DateColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Дата"));

    // setRows keeps the given order, b a c, until a sort is asked for.
    model.setRows({row(QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("2024-01-02")),
                   row(QStringLiteral("a"), QStringLiteral("3"), QStringLiteral("2024-01-01")),
                   row(QStringLiteral("c"), QStringLiteral("2"), QStringLiteral("2024-01-03"))});
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"b", "a", "c"}));
    // Date and awareness orders come out highest first, title order lowest first.
    model.sortRows(journal::Order::ByDate, settings, 2024);
    QCOMPARE(column(model, RecordModel::DateColumn), (QStringList{"2024-01-03", "2024-01-02", "2024-01-01"}));
    model.sortRows(journal::Order::ByAwareness, settings, 2024);
    QCOMPARE(column(model, RecordModel::AwarenessColumn), (QStringList{"3", "2", "1"}));

    // Once sorted, a new row goes to its place in the order, and so does a
    // changed one.
    QCOMPARE(model.appendRow(row(QStringLiteral("d"), QStringLiteral("4"), QStringLiteral("2023-12-31"))), 0);
    QCOMPARE(column(model, RecordModel::AwarenessColumn), (QStringList{"4", "3", "2", "1"}));
    model.sortRows(journal::Order::ByTitle, settings, 2024);
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"a", "b", "c", "d"}));

    // setFields takes a list row: row 1 is "b" here, and its new title "e" sends it to the end,
    // giving a c d e.
    model.setFields(1, {QStringLiteral("e"), QStringLiteral("5"), QStringLiteral("2025-01-01")});
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"a", "c", "d", "e"}));
    QCOMPARE(model.index(3, RecordModel::DateColumn).data().toString(), QStringLiteral("2025-01-01"));
    model.sortRows(journal::Order::ByDate, settings, 2024);
    // Dates descending: e (2025-01-01), c (2024-01-03), a (2024-01-01), d (2023-12-31).
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"e", "c", "a", "d"}));

    // List rows again: removing row 0 (e) leaves c a d, then row 2 (d) leaves c a.
    model.removeRecordRow(0);
    model.removeRecordRow(2);
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"c", "a"}));
    model.setRows({});
    QCOMPARE(model.rowCount(), 0);
}

void RecordModelTest::persistentRowsFollowTheirRecords_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("by title") << int(journal::Order::ByTitle);
    QTest::newRow("by awareness") << int(journal::Order::ByAwareness);
    QTest::newRow("by date") << int(journal::Order::ByDate);
}

void RecordModelTest::persistentRowsFollowTheirRecords()
{
    QFETCH(int, order);
    RecordModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::vector<RecordModel::Row> rows;
    // Multiplying by 7, which shares no factor with 20, gives twenty distinct titles 00 to 19, and
    // 3i mod 20 gives twenty distinct days; awareness i mod 3 repeats, so that sort has ties.
    for (int i = 0; i < 20; ++i) {
        rows.push_back(row(QString::number((i * 7) % 20).rightJustified(2, u'0'), QString::number(i % 3),
                           QStringLiteral("2024-01-%1").arg((i * 3) % 20 + 1, 2, 10, QLatin1Char('0'))));
    }
    model.setRows(rows);
    QList<QPersistentModelIndex> held;
    QStringList titles;
    // Rows 0, 5 and 19 hold titles "00", "15" and "13"; each title is kept so the row a held index
    // points at after the sort can be checked.
    for (const int r : {0, 5, 19}) {
        held << QPersistentModelIndex(model.index(r, RecordModel::AwarenessColumn));
        titles << model.at(r).title;
    }
    // Held indexes must survive the move and keep their column; only the row may change.
    model.sortRows(journal::Order(order), DateSettings(), 2024);
    for (qsizetype i = 0; i < held.size(); ++i) {
        QVERIFY(held[i].isValid());
        QCOMPARE(held[i].column(), int(RecordModel::AwarenessColumn));
        QCOMPARE(model.at(held[i].row()).title, titles[i]);
    }
}

void RecordModelTest::filteredRowsKeepTheListOrder()
{
    RecordModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Records 0..4, by the numbers a search reports.
    model.setRows({row(QStringLiteral("e"), QStringLiteral("1"), QStringLiteral("2024-01-01")),
                   row(QStringLiteral("d"), QStringLiteral("2"), QStringLiteral("2024-01-05")),
                   row(QStringLiteral("c"), QStringLiteral("3"), QStringLiteral("2024-01-02")),
                   row(QStringLiteral("b"), QStringLiteral("4"), QStringLiteral("2024-01-04")),
                   row(QStringLiteral("a"), QStringLiteral("5"), QStringLiteral("2024-01-03"))});
    // Records 0 to 4 are titled e d c b a, so title order puts a (record 4) at row 0 and d (record
    // 1) at row 3.
    model.sortRows(journal::Order::ByTitle, DateSettings(), 2024);
    const QPersistentModelIndex d(model.index(3, 0));
    const QPersistentModelIndex a(model.index(0, 0));

    // showOnly takes record numbers, not rows: 1 is d and 3 is b, shown in list order b d.
    const int found[] = {1, 3};
    model.showOnly(found);
    QVERIFY(model.isFiltered());
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"b", "d"}));
    QCOMPARE(model.totalCount(), 5);
    // The held index to d follows it to row 1, while the index to the hidden a becomes invalid and
    // is not brought back when a is shown again.
    QCOMPARE(d.row(), 1);
    QVERIFY(!a.isValid());

    const int more[] = {4};
    model.showAlso(more);
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"a", "b", "d"}));
    // With a added the shown rows sort by date: d (01-05), b (01-04), a (01-03).
    model.sortRows(journal::Order::ByDate, DateSettings(), 2024);
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"d", "b", "a"}));
    QCOMPARE(model.at(d.row()).title, QStringLiteral("d"));

    // The first record goes; the last takes its number and stays shown.
    model.showAlso(std::vector<int>{0});
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"d", "b", "a", "e"}));
    // Row 3 is e, record 0; the last record, a, takes number 0, which records() shows.
    model.removeRecordRow(3);
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"d", "b", "a"}));
    QCOMPARE(model.records()[0].title, QStringLiteral("a"));
    // A new row is shown, in its place; a changed one moves among the shown
    // rows and the hidden ones alike.
    QCOMPARE(model.appendRow(row(QStringLiteral("f"), QStringLiteral("6"), QStringLiteral("2024-01-06"))), 0);
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"f", "d", "b", "a"}));
    // Row 2 is b; its new date 2024-01-07 puts it first as g, and the hidden c stays hidden.
    model.setFields(2, {QStringLiteral("g"), QStringLiteral("4"), QStringLiteral("2024-01-07")});
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"g", "f", "d", "a"}));
    // Row 0 is g; dated 2023 it drops below every shown row.
    model.setFields(0, {QStringLiteral("g"), QStringLiteral("4"), QStringLiteral("2023-01-01")});
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"f", "d", "a", "g"}));

    // Dates descending over all records: f 06, d 05, a 03, c 02, g 2023; d's held index still
    // finds it.
    model.showAll();
    QVERIFY(!model.isFiltered());
    QCOMPARE(column(model, RecordModel::TitleColumn), (QStringList{"f", "d", "a", "c", "g"}));
    QCOMPARE(model.at(d.row()).title, QStringLiteral("d"));
}

QTEST_GUILESS_MAIN(RecordModelTest)
#include "unit_recordmodel.moc"
