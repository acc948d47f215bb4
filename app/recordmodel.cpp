/*
 * Shows a journal::RecordList as a three-column Qt table and wraps each change to the list in the
 * matching model signals. Cell text comes from the list's rows. The title cell adds a warning icon
 * and tooltip for a marked record, and a date that cannot be read is italic, dimmed and carries a
 * hint. Added and changed rows go through placeRecords, which moves them to their places once the
 * list is sorted. Sorting, filtering and narrowing go through relayout, which keeps the view's
 * persistent indexes on the same records while their rows change.
 */
#include "recordmodel.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QStyle>

RecordModel::RecordModel(QObject *parent) : QAbstractTableModel(parent) {}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    // Rows hang only under the invisible root; a cell has no children.
    return parent.isValid() ? 0 : list.size();
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        const Row &r = at(index.row());
        switch (index.column()) {
        case TitleColumn:
            return r.title;
        case AwarenessColumn:
            return r.awareness;
        case DateColumn:
            return r.date;
        default:
            return {};
        }
    }
    // Icon and tooltip both come from the mark; an unmarked title returns nothing for either role.
    if (index.column() == TitleColumn && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
        const QString mark = markOf(index.row());
        if (mark.isEmpty())
            return {};
        if (role == Qt::ToolTipRole)
            return mark;
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    // A date that cannot be read shows as written, set apart, and says what
    // form would be read.
    if (index.column() != DateColumn || (role != Qt::FontRole && role != Qt::ForegroundRole && role != Qt::ToolTipRole)
        || list.dateReadable(index.row()))
        return {};
    // Past the check above, the cell is an unreadable date and the role is one of three; the
    // default branch is the tooltip.
    switch (role) {
    case Qt::FontRole: {
        QFont font;
        font.setItalic(true);
        return font;
    }
    case Qt::ForegroundRole:
        return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    default:
        return unreadableHint;
    }
}

void RecordModel::setMarks(QHash<QByteArray, QString> newMarks)
{
    // Equal marks emit nothing, so setting the same marks again costs no repaint.
    if (newMarks == marks)
        return;
    marks = std::move(newMarks);
    // With no rows, index(0, TitleColumn) would be invalid, so the signal is skipped.
    if (rowCount() > 0)
        emit dataChanged(index(0, TitleColumn), index(rowCount() - 1, TitleColumn),
                         {Qt::DecorationRole, Qt::ToolTipRole});
}

QString RecordModel::markOf(int row) const
{
    // Marks are keyed by the native form of the settings path; a row with no entry gets an empty
    // string, which data() reads as unmarked.
    return marks.value(at(row).files.settingsPath().native());
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TitleColumn:
        return tr("Title");
    case AwarenessColumn:
        return tr("Awareness");
    case DateColumn:
        return tr("Date");
    default:
        return {};
    }
}

void RecordModel::setRows(std::vector<Row> rows)
{
    // A reset makes the view drop every index, focus and selection included.
    beginResetModel();
    list.assign(std::move(rows));
    endResetModel();
}

int RecordModel::appendRow(Row row)
{
    // The row is announced at the end, where it really lands, before placeRecords may move it.
    const int at = list.size();
    beginInsertRows({}, at, at);
    list.append(std::move(row));
    endInsertRows();
    const int record = list.recordAt(at);
    placeRecords({&record, 1});
    // With five rows, the new one is appended at row 5; if the list is sorted and it belongs
    // first, placeRecords moves it and rowOfRecord gives 0.
    return list.sortedBy() ? list.rowOfRecord(record) : at;
}

void RecordModel::removeRecordRow(int row)
{
    beginRemoveRows({}, row, row);
    list.remove(row);
    endRemoveRows();
}

void RecordModel::setFields(int row, const RecordFields &fields)
{
    const FieldsOfRow changed{row, fields};
    // A single change takes the same path as many: update with nothing added.
    update({&changed, 1}, {});
}

void RecordModel::update(std::span<const FieldsOfRow> changed, std::vector<Row> added)
{
    std::vector<int> records;
    records.reserve(changed.size() + added.size());
    for (const auto &[row, fields] : changed) {
        // Emitted before the fields change, so listeners still see the old values.
        emit rowAboutToChange(row);
        list.setFields(row, fields);
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole});
        // Record numbers are collected, not rows, because placeRecords works on record numbers.
        records.push_back(list.recordAt(row));
    }
    if (!added.empty()) {
        const int at = list.size();
        // With 10 rows and 3 added, rows 10 to 12 are announced.
        beginInsertRows({}, at, at + int(added.size()) - 1);
        for (Row &row : added)
            list.append(std::move(row));
        endInsertRows();
        for (int row = at; row < list.size(); ++row)
            records.push_back(list.recordAt(row));
    }
    placeRecords(records);
}

namespace {

// True only for the identity order, sorted[i] == i at every i; an empty vector counts as standing
// so.
bool standsSo(const std::vector<int> &sorted)
{
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i] != int(i))
            return false;
    }
    return true;
}

} // namespace

void RecordModel::placeRecords(std::span<const int> records)
{
    const std::optional<journal::Order> order = list.sortedBy();
    // An unsorted list leaves rows where they were added.
    if (!order || records.empty())
        return;
    const std::vector<int> sorted = list.placedOrder(records);
    // Only a real move costs a layout change; an identity order leaves the view untouched.
    if (!standsSo(sorted))
        relayout([&] { list.reorder(sorted, order); }, QAbstractItemModel::VerticalSortHint);
}

void RecordModel::setDateSettings(const DateSettings &settings, int currentYear)
{
    // Returns early only when useDateSettings returns false and a hint already exists, so the
    // first call always builds the hint.
    if (!list.useDateSettings(settings, currentYear) && !unreadableHint.isEmpty())
        return;
    unreadableHint = datetext::unreadableDateHint(settings);
    // Only the date column's styling roles are refreshed; its text stays as written.
    if (list.size() > 0)
        emit dataChanged(index(0, DateColumn), index(list.size() - 1, DateColumn),
                         {Qt::FontRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

void RecordModel::sortRows(journal::Order order, const DateSettings &settings, int currentYear)
{
    // Keys made under other settings are made anew, and the date cells show
    // what these settings read.
    if (order == journal::Order::ByDate)
        setDateSettings(settings, currentYear);
    // Sorting again by the current order returns at once.
    if (list.sortedBy() == order)
        return;
    const std::vector<int> sorted = list.sortedOrder(order, settings, currentYear);
    // Even in the identity order, reorder runs so the list takes on the order, but the view has
    // nothing to follow.
    if (standsSo(sorted))
        list.reorder(sorted, order);
    else
        relayout([&] { list.reorder(sorted, order); }, QAbstractItemModel::VerticalSortHint);
}

void RecordModel::showAll()
{
    // An unfiltered list has nothing to undo, so no layout change is sent.
    if (list.isFiltered())
        relayout([&] { list.showAll(); }, QAbstractItemModel::NoLayoutChangeHint);
}

void RecordModel::showOnly(std::span<const int> records)
{
    relayout([&] { list.showOnly(records); }, QAbstractItemModel::NoLayoutChangeHint);
}

void RecordModel::showAlso(std::span<const int> records)
{
    // An empty set adds nothing to show.
    if (!records.empty())
        relayout([&] { list.showAlso(records); }, QAbstractItemModel::NoLayoutChangeHint);
}

void RecordModel::narrow(std::vector<journal::RecordList::Narrowing> verdicts)
{
    relayout([&] { list.narrow(std::move(verdicts)); }, QAbstractItemModel::NoLayoutChangeHint);
}

void RecordModel::widen()
{
    // Without a narrowing there is nothing to widen and no layout change is sent.
    if (list.isNarrowed())
        relayout([&] { list.widen(); }, QAbstractItemModel::NoLayoutChangeHint);
}

template<typename Change>
void RecordModel::relayout(Change change, LayoutChangeHint hint)
{
    emit layoutAboutToBeChanged({}, hint);
    // Only the few rows the view holds on to (focus, selection) are followed.
    const QModelIndexList before = persistentIndexList();
    // Each held index's record is noted before the change, since rows mean other records
    // afterwards.
    std::vector<int> recordOf;
    recordOf.reserve(size_t(before.size()));
    for (const QModelIndex &old : before)
        recordOf.push_back(list.recordAt(old.row()));
    change();
    if (!before.isEmpty()) {
        // Maps every record number, shown or not, to its new row, with -1 for hidden ones; shown
        // records 3 then 1 of five give {-1, 1, -1, 0, -1}.
        std::vector<int> rowOf(size_t(list.totalSize()), -1);
        for (int row = 0; row < list.size(); ++row)
            rowOf[size_t(list.recordAt(row))] = row;
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const int row = rowOf[size_t(recordOf[size_t(i)])];
            // A record no longer shown gets an invalid index, which drops it from focus or
            // selection.
            after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
        }
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, hint);
}

int RecordModel::rowOf(const RecordFiles &files) const
{
    // The records lie side by side in memory, the rows only point at them.
    const std::vector<Row> &all = list.records();
    // The file name is compared first as a cheap test before the full files comparison.
    const QByteArray &name = files.settingsFileName();
    for (size_t r = 0; r < all.size(); ++r) {
        if (all[r].files.settingsFileName() == name && all[r].files == files)
            return list.rowOfRecord(int(r));
    }
    return -1;
}
