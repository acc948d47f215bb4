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
    // Rows whose date text cannot be read go after all others in the order
    // by date, in the order they were listed.
    void sortRows(Order order, const DateSettings &settings, int currentYear);

    // The key pass and the sort of the keys, without touching the rows:
    // entry i is the row that goes to place i. Rows with equal keys keep
    // their order.
    std::vector<int> sortedOrder(Order order, const DateSettings &settings, int currentYear);

    // The settings the date cells are read with, until a sort brings others:
    // a date that cannot be read is marked in its cell.
    void setDateSettings(const DateSettings &settings, int currentYear);
    bool dateReadable(int row) const;

private:
    enum KeyState : char { Unknown, Valid, Invalid };

    // A sort moves only the place of each record in the list, never the
    // records themselves: at 100,000 rows the list is then rewritten as one
    // small array of indexes.
    std::vector<Row> rows;
    std::vector<int> places; // row of the list -> index into rows
    // Both by index into rows; made when a sort or a date cell needs them.
    mutable std::vector<double> dateKeys;
    mutable std::vector<KeyState> keyStates;
    // The keys follow the user's settings and, for two-number dates and
    // two-digit years, the year they were made in.
    DateSettings keySettings;
    // By index into rows: the order the records were listed in, new ones
    // after all others.
    std::vector<int> listedAs;
    int nextListed = 0;
    int keyYear = 0;
    QString unreadableHint;

    // Returns whether the settings or the year changed.
    bool useDateSettings(const DateSettings &settings, int currentYear);
    bool readable(size_t record) const;
};
