#include "recordmodel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <limits>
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
    return parent.isValid() ? 0 : int(places.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Row &r = at(index.row());
    if (role == Qt::DisplayRole) {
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
    // A date that cannot be read shows as written, set apart, and says what
    // form would be read.
    if (index.column() != 2 || (role != Qt::FontRole && role != Qt::ForegroundRole && role != Qt::ToolTipRole)
        || dateReadable(index.row()))
        return {};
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
    places.resize(rows.size());
    std::iota(places.begin(), places.end(), 0);
    dateKeys.assign(rows.size(), 0.0);
    keyStates.assign(rows.size(), Unknown);
    listedAs.resize(rows.size());
    std::iota(listedAs.begin(), listedAs.end(), 0);
    nextListed = int(rows.size());
    endResetModel();
}

int RecordModel::appendRow(Row row)
{
    const int at = int(places.size());
    beginInsertRows({}, at, at);
    rows.push_back(std::move(row));
    places.push_back(int(rows.size() - 1));
    dateKeys.push_back(0.0);
    keyStates.push_back(Unknown);
    listedAs.push_back(nextListed++);
    endInsertRows();
    return at;
}

void RecordModel::removeRecordRow(int row)
{
    beginRemoveRows({}, row, row);
    // The last record takes the freed slot, so nothing else moves.
    const int gone = places[size_t(row)];
    const int last = int(rows.size() - 1);
    places.erase(places.begin() + row);
    if (gone != last) {
        *std::find(places.begin(), places.end(), last) = gone;
        rows[size_t(gone)] = std::move(rows.back());
        dateKeys[size_t(gone)] = dateKeys.back();
        keyStates[size_t(gone)] = keyStates.back();
        listedAs[size_t(gone)] = listedAs.back();
    }
    rows.pop_back();
    dateKeys.pop_back();
    keyStates.pop_back();
    listedAs.pop_back();
    endRemoveRows();
}

void RecordModel::setTexts(int row, const QString &title, const QString &perception, const QString &date)
{
    const auto i = size_t(places[size_t(row)]);
    Row &r = rows[i];
    r.title = title;
    r.perception = perception;
    if (r.date != date) {
        r.date = date;
        keyStates[i] = Unknown;
    }
    emit dataChanged(index(row, 0), index(row, 2), {Qt::DisplayRole});
}

bool RecordModel::useDateSettings(const DateSettings &settings, int currentYear)
{
    if (settings == keySettings && currentYear == keyYear && !unreadableHint.isEmpty())
        return false;
    keySettings = settings;
    keyYear = currentYear;
    unreadableHint = unreadableDateHint(settings);
    std::fill(keyStates.begin(), keyStates.end(), Unknown);
    return true;
}

void RecordModel::setDateSettings(const DateSettings &settings, int currentYear)
{
    if (useDateSettings(settings, currentYear) && !places.empty())
        emit dataChanged(index(0, 2), index(rowCount() - 1, 2), {Qt::FontRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

bool RecordModel::readable(size_t r) const
{
    if (keyStates[r] == Unknown)
        keyStates[r] = tryParseDateTime(rows[r].date, keySettings, keyYear, dateKeys[r]) ? Valid : Invalid;
    return keyStates[r] == Valid;
}

bool RecordModel::dateReadable(int row) const
{
    return readable(size_t(places[size_t(row)]));
}

namespace {

// A text's key: its first eight UTF-16 units, mapped to code point order, in
// two integers, so that most comparisons touch neither the text nor its row.
// Only texts that begin alike are compared in full.
struct TextKey
{
    quint64 high;
    quint64 low;
    const char16_t *text;
    int size;
    int place;
};

TextKey textKey(const QString &text, int place)
{
    const auto *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    const auto unit = [&](qsizetype i) -> quint64 { return i < n ? fixup(p[i]) : 0u; };
    return {unit(0) << 48 | unit(1) << 32 | unit(2) << 16 | unit(3),
            unit(4) << 48 | unit(5) << 32 | unit(6) << 16 | unit(7), p, int(n), place};
}

// For two keys that are equal, so that their first eight units are too.
int compareTexts(const TextKey &a, const TextKey &b)
{
    // Awareness texts are shared between the rows that hold the same one.
    if (a.text == b.text && a.size == b.size)
        return 0;
    const qsizetype n = qMin(a.size, b.size);
    for (qsizetype i = 8; i < n; ++i) {
        if (a.text[i] != b.text[i])
            return fixup(a.text[i]) < fixup(b.text[i]) ? -1 : 1;
    }
    return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
}

// The rows' texts lie wherever the allocator put them; asking for them a few
// rows ahead keeps a pass over 100,000 rows from waiting on memory at each.
constexpr size_t kAhead = 8;

void prefetch(const void *at)
{
#if defined(__GNUC__)
    __builtin_prefetch(at);
#else
    Q_UNUSED(at);
#endif
}

struct DateKey
{
    double moment;
    int tie; // between equal moments, the smaller goes first
    int place;
};

} // namespace

std::vector<int> RecordModel::sortedOrder(Order order, const DateSettings &settings, int currentYear)
{
    const size_t n = places.size();
    std::vector<int> sorted(n);
    if (order == Order::ByDate) {
        // Keys made under other settings are made anew, and the date cells
        // show what these settings read.
        if (useDateSettings(settings, currentYear) && n > 0)
            emit dataChanged(index(0, 2), index(int(n) - 1, 2), {Qt::FontRole, Qt::ForegroundRole, Qt::ToolTipRole});
        // Dates are parsed in the order the records lie in memory.
        for (size_t r = 0; r < n; ++r) {
            if (r + kAhead < n && keyStates[r + kAhead] == Unknown)
                prefetch(rows[r + kAhead].date.constData());
            readable(r);
        }
        // A date that cannot be read is later than none, so its row goes
        // after every row that has one. Those rows stand in the order they
        // were listed whatever order came before, so the order by date is
        // the same each time; rows of one date keep their places.
        constexpr double kUnreadable = -std::numeric_limits<double>::infinity();
        std::vector<DateKey> keys(n);
        for (size_t i = 0; i < n; ++i) {
            const auto r = size_t(places[i]);
            if (keyStates[r] == Valid)
                keys[i] = {dateKeys[r], int(i), int(i)};
            else
                keys[i] = {kUnreadable, listedAs[r], int(i)};
        }
        // Newest first; equal dates keep their order.
        std::sort(keys.begin(), keys.end(), [](const DateKey &a, const DateKey &b) {
            return a.moment > b.moment || (a.moment == b.moment && a.tie < b.tie);
        });
        for (size_t i = 0; i < n; ++i)
            sorted[i] = keys[i].place;
        return sorted;
    }

    const bool byTitle = order == Order::ByTitle;
    // The keys are made in the order the records were listed, which is the
    // order their rows and texts lie in memory, then set in list order.
    const auto text = [&](size_t r) -> const QString & { return byTitle ? rows[r].title : rows[r].perception; };
    std::vector<TextKey> byRecord(n);
    for (size_t r = 0; r < n; ++r) {
        if (r + kAhead < n)
            prefetch(text(r + kAhead).constData());
        byRecord[r] = textKey(text(r), 0);
    }
    std::vector<TextKey> keys(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = byRecord[size_t(places[i])];
        keys[i].place = int(i);
    }
    // First by the first eight units alone, as integers: equal integers mean
    // equal units, and a text that ends sooner pads with the lowest unit.
    // Titles ascending, awareness descending; equal keys keep their order.
    if (byTitle) {
        std::sort(keys.begin(), keys.end(), [](const TextKey &a, const TextKey &b) {
            if (a.high != b.high)
                return a.high < b.high;
            if (a.low != b.low)
                return a.low < b.low;
            return a.place < b.place;
        });
    } else {
        std::sort(keys.begin(), keys.end(), [](const TextKey &a, const TextKey &b) {
            if (a.high != b.high)
                return a.high > b.high;
            if (a.low != b.low)
                return a.low > b.low;
            return a.place < b.place;
        });
    }
    // Then the rest of the text decides among the keys that begin alike. A
    // run of one text, the usual thing for awareness, needs no sort at all.
    for (size_t from = 0; from < n;) {
        size_t to = from + 1;
        while (to < n && keys[to].high == keys[from].high && keys[to].low == keys[from].low)
            ++to;
        bool alike = true;
        for (size_t k = from + 1; k < to && alike; ++k)
            alike = compareTexts(keys[from], keys[k]) == 0;
        if (!alike) {
            const auto first = keys.begin() + qsizetype(from);
            const auto last = keys.begin() + qsizetype(to);
            if (byTitle)
                std::stable_sort(first, last, [](const TextKey &a, const TextKey &b) { return compareTexts(a, b) < 0; });
            else
                std::stable_sort(first, last, [](const TextKey &a, const TextKey &b) { return compareTexts(a, b) > 0; });
        }
        from = to;
    }
    for (size_t i = 0; i < n; ++i)
        sorted[i] = keys[i].place;
    return sorted;
}

void RecordModel::sortRows(Order order, const DateSettings &settings, int currentYear)
{
    const size_t n = places.size();
    if (n < 2)
        return;
    const std::vector<int> sorted = sortedOrder(order, settings, currentYear);
    size_t first = 0;
    while (first < n && sorted[first] == int(first))
        ++first;
    if (first == n)
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPlaces(n);
    for (size_t i = 0; i < n; ++i)
        newPlaces[i] = places[size_t(sorted[i])];
    places = std::move(newPlaces);

    // Only the few rows the view holds on to (focus, selection) are followed.
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int> newRowOf(n);
        for (size_t i = 0; i < n; ++i)
            newRowOf[size_t(sorted[i])] = int(i);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &old : before)
            after.append(index(newRowOf[size_t(old.row())], old.column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
