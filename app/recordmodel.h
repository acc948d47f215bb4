#pragma once

#include "datetext.h"
#include "journalstore.h"

#include <QAbstractTableModel>

#include <vector>

enum class Order { ByTitle, ByPerception, ByDate };

// Compares texts by code point, the byte order of their UTF-8 form: capital
// Latin before small, Cyrillic after Latin, no case folding, no collation.
int compareCodePoints(const QString &a, const QString &b);

// The rows of the record list: title, awareness and date text of each record
// with its files. The rows are the working copy of the records' fields.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Row = journal::ListedRecord;

    explicit RecordModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const Row &at(int row) const { return rows[size_t(places[size_t(row)])]; }

    void setRows(std::vector<Row> newRows);
    // Adds a row at the end and returns its index.
    int appendRow(Row row);
    void removeRecordRow(int row);
    void setTexts(int row, const QString &title, const QString &perception, const QString &date);

    // Reorders the rows; the focused and selected rows stay the same rows.
    // Every key is made before anything moves: a date text that does not
    // parse throws AppError and leaves the order as it was.
    void sortRows(Order order, const DateSettings &settings, int currentYear);

    // The key pass and the sort of the keys, without touching the rows:
    // entry i is the row that goes to place i. Rows with equal keys keep
    // their order. Throws as sortRows() does.
    std::vector<int> sortedOrder(Order order, const DateSettings &settings, int currentYear);

    // The date keys follow the user's settings; a change of settings makes
    // them anew at the next sort.
    void forgetDateKeys();

private:
    enum KeyState : char { Unknown, Valid, Invalid };

    // A sort moves only the place of each record in the list, never the
    // records themselves: at 100,000 rows the list is then rewritten as one
    // small array of indexes.
    std::vector<Row> rows;
    std::vector<int> places; // row of the list -> index into rows
    // Both by index into rows.
    std::vector<double> dateKeys;
    std::vector<KeyState> keyStates;
    // Two-number dates and two-digit years depend on the year the keys were
    // made in.
    int keyYear = 0;
};
