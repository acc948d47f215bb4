#include "recordmodel.h"

#include "apperror.h"

#include <algorithm>
#include <numeric>

namespace {

// UTF-16 code units order surrogate pairs below U+E000..U+FFFF; this maps
// them so that the order is that of code points.
inline char16_t fixup(char16_t u)
{
    if (u >= 0xD800)
        return u >= 0xE000 ? char16_t(u - 0x800) : char16_t(u + 0x2000);
    return u;
}

} // namespace

int compareCodePoints(const QString &a, const QString &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return fixup(pa[i]) < fixup(pb[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

RecordModel::RecordModel(QObject *parent) : QAbstractTableModel(parent) {}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const Row &r = rows[size_t(index.row())];
    switch (index.column()) {
    case 0:
        return r.title;
    case 1:
        return r.perception;
    case 2:
        return r.date;
    default:
        return {};
    }
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Название");
    case 1:
        return QStringLiteral("Осознание");
    case 2:
        return QStringLiteral("Дата");
    default:
        return {};
    }
}

void RecordModel::setRows(std::vector<Row> newRows)
{
    beginResetModel();
    rows = std::move(newRows);
    dateKeys.assign(rows.size(), 0.0);
    keyStates.assign(rows.size(), Unknown);
    endResetModel();
}

int RecordModel::appendRow(Row row)
{
    const int at = int(rows.size());
    beginInsertRows({}, at, at);
    rows.push_back(std::move(row));
    dateKeys.push_back(0.0);
    keyStates.push_back(Unknown);
    endInsertRows();
    return at;
}

void RecordModel::removeRecordRow(int row)
{
    beginRemoveRows({}, row, row);
    rows.erase(rows.begin() + row);
    dateKeys.erase(dateKeys.begin() + row);
    keyStates.erase(keyStates.begin() + row);
    endRemoveRows();
}

void RecordModel::setTexts(int row, const QString &title, const QString &perception, const QString &date)
{
    Row &r = rows[size_t(row)];
    r.title = title;
    r.perception = perception;
    if (r.date != date) {
        r.date = date;
        keyStates[size_t(row)] = Unknown;
    }
    emit dataChanged(index(row, 0), index(row, 2), {Qt::DisplayRole});
}

void RecordModel::forgetDateKeys()
{
    std::fill(keyStates.begin(), keyStates.end(), Unknown);
}

void RecordModel::sortRows(Order order, const DateSettings &settings, int currentYear)
{
    const size_t n = rows.size();
    if (n < 2)
        return;

    std::vector<int> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    switch (order) {
    case Order::ByDate: {
        for (size_t i = 0; i < n; ++i) {
            if (keyStates[i] == Unknown)
                keyStates[i] = tryParseDateTime(rows[i].date, settings, currentYear, dateKeys[i]) ? Valid : Invalid;
        }
        for (size_t i = 0; i < n; ++i) {
            if (keyStates[i] == Invalid)
                throw AppError(QStringLiteral("'%1' is not a valid date and time").arg(rows[i].date));
        }
        const double *keys = dateKeys.data();
        std::stable_sort(perm.begin(), perm.end(), [keys](int a, int b) { return keys[a] > keys[b]; });
        break;
    }
    case Order::ByPerception:
        std::stable_sort(perm.begin(), perm.end(), [this](int a, int b) {
            return compareCodePoints(rows[size_t(a)].perception, rows[size_t(b)].perception) > 0;
        });
        break;
    case Order::ByTitle:
        std::stable_sort(perm.begin(), perm.end(), [this](int a, int b) {
            return compareCodePoints(rows[size_t(a)].title, rows[size_t(b)].title) < 0;
        });
        break;
    }

    bool moved = false;
    for (size_t i = 0; i < n && !moved; ++i)
        moved = perm[i] != int(i);
    if (!moved)
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sortedRows;
    sortedRows.reserve(n);
    std::vector<double> sortedKeys(n);
    std::vector<KeyState> sortedStates(n);
    std::vector<int> newRowOf(n);
    for (size_t i = 0; i < n; ++i) {
        const auto from = size_t(perm[i]);
        sortedRows.push_back(std::move(rows[from]));
        sortedKeys[i] = dateKeys[from];
        sortedStates[i] = keyStates[from];
        newRowOf[from] = int(i);
    }
    rows = std::move(sortedRows);
    dateKeys = std::move(sortedKeys);
    keyStates = std::move(sortedStates);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(newRowOf[size_t(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
