#pragma once

#include "datetext.h"
#include "recordlist.h"

#include <QAbstractTableModel>
#include <QHash>

#include <span>
#include <utility>
#include <vector>

// The rows of the record list for the view: title, awareness and date text
// of each record, with its files; a date that cannot be read is marked in
// its cell. The rows and their sort keys are a journal::RecordList; this
// tells the view what changes.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { TitleColumn, AwarenessColumn, DateColumn, ColumnCount };
    using Row = journal::RecordList::Row;

    explicit RecordModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const Row &at(int row) const { return list.at(row); }
    // The rows of these records, by their numbers in records(); -1 for a
    // record the list does not show, or no record (-1).
    std::vector<int> rowsOfRecords(std::vector<int> records) const { return list.rowsOfRecords(std::move(records)); }
    // The row of the record, -1 when the list does not show it.
    int rowOf(const RecordFiles &files) const;

    // Every record, shown or not, by the numbers a search reports, and those
    // numbers in list order: what a search is made over.
    const std::vector<Row> &records() const { return list.records(); }
    const std::vector<int> &listOrder() const { return list.listOrder(); }
    int totalCount() const { return list.totalSize(); }
    bool isFiltered() const { return list.isFiltered(); }
    // The rows shown change; the focused and selected records stay so while
    // they are shown.
    void showAll();
    void showOnly(std::span<const int> records);
    void showAlso(std::span<const int> records);
    // A filter's verdicts over what the search shows, by record number.
    bool isNarrowed() const { return list.isNarrowed(); }
    void narrow(std::vector<journal::RecordList::Narrowing> verdicts);
    void widen();
    int heldUndated() const { return list.heldUndated(); }
    const journal::RecordList &recordList() const { return list; }

    void setRows(std::vector<Row> rows);
    // Once the rows are sorted, a row added or changed goes to its place in
    // the order at once, the focused and selected rows staying the same
    // rows; until then, a new row goes at the end.
    // Adds a row and returns its index.
    int appendRow(Row row);
    void removeRecordRow(int row);
    void setFields(int row, const RecordFields &fields);
    // Changes these rows and adds those, then puts them in their places at
    // once: what many changes at a time cost is one pass over the list.
    using FieldsOfRow = std::pair<int, RecordFields>;
    void update(std::span<const FieldsOfRow> changed, std::vector<Row> added);

    // Reorders the rows; the focused and selected rows stay the same rows.
    // Rows whose date text cannot be read go after all others in the order
    // by date, in the order they were listed. The rows already standing in
    // that order, as placing keeps them, do not move.
    void sortRows(journal::Order order, const DateSettings &settings, int currentYear);
    // The sort's key work alone: the rows do not move.
    std::vector<int> sortedOrder(journal::Order order, const DateSettings &settings, int currentYear)
    {
        return list.sortedOrder(order, settings, currentYear);
    }

    // The settings the date cells are read with, until a sort brings others.
    void setDateSettings(const DateSettings &settings, int currentYear);

    // Records marked in their title cell, with the mark's tooltip, by the
    // path of their settings file: those a sync tool left a conflict copy of.
    void setMarks(QHash<QByteArray, QString> marks);
    QString markOf(int row) const;
    bool dateReadable(int row) const { return list.dateReadable(row); }

signals:
    // The row's fields are about to change: what counts them takes the old
    // ones out; dataChanged() brings the new.
    void rowAboutToChange(int row);

private:
    // Puts the records (by their numbers) in their places in the order.
    void placeRecords(std::span<const int> records);
    // Runs change, a change of which records are shown where, and keeps the
    // rows the view holds on to (focus, selection) on their records.
    template<typename Change>
    void relayout(Change change, LayoutChangeHint hint);

    journal::RecordList list;
    QString unreadableHint;
    QHash<QByteArray, QString> marks;
};

// Each column stands in the place of the order that sorts by it: a click on
// a column header picks that order, and the sort indicator shows it.
static_assert(int(journal::Order::ByTitle) == RecordModel::TitleColumn
              && int(journal::Order::ByAwareness) == RecordModel::AwarenessColumn
              && int(journal::Order::ByDate) == RecordModel::DateColumn);
