// The list's three orders against a plain stable sort of the same rows: the
// key shortcuts of the real sort (eight units packed in two integers, shared
// awareness strings, cached date keys, collation keys) must never change its
// result, nor must placing a few rows by halves. Titles follow the alphabet
// of the locale, checked against orders written out by hand.

#include "recordlist.h"
#include "stamp.h"
#include "unit_support.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>

namespace {

using journal::Order;
using Row = journal::RecordList::Row;

// Code point order, the byte order of UTF-8, for texts without lone
// surrogates: the comparison the list promises, spelled the plain way.
bool codePointsBefore(const QString &a, const QString &b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// Texts that defeat shortcuts: long shared prefixes that end around the
// eighth unit, texts that are prefixes of others, capital and small Latin,
// Cyrillic, characters above U+E000 and surrogate pairs on either side of
// them.
QString text(std::mt19937 &rng)
{
    static const QString alphabet[] = {
        QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("z"), QStringLiteral(" "),
        QStringLiteral("Б"), QStringLiteral("б"), QStringLiteral("Ё"), QString(QChar(0xE000)),
        QString(QChar(0xFFFD)), QString::fromUcs4(U"\U0001F600", 1), QString::fromUcs4(U"\U00010000", 1),
    };
    static const QString prefixes[] = {QString(), QStringLiteral("Сон про"), QStringLiteral("Сон про "),
                                       QStringLiteral("Сон про м"), QStringLiteral("Сон про море и ")};
    QString t = prefixes[rng() % std::size(prefixes)];
    const int length = int(rng() % 5);
    for (int i = 0; i < length; ++i)
        t += alphabet[rng() % std::size(alphabet)];
    return t;
}

QString date(std::mt19937 &rng)
{
    // Now and then a date that cannot be read.
    static const QString unreadable[] = {QStringLiteral("?"), QString(), QStringLiteral("31.02.2024")};
    if (rng() % 8 == 0)
        return unreadable[rng() % std::size(unreadable)];
    // Few distinct moments, so that equal dates are common.
    const QDate day(2020 + int(rng() % 3), 1 + int(rng() % 2), 1 + int(rng() % 3));
    return rng() % 2 ? day.toString(QStringLiteral("yyyy-MM-dd"))
                     : day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 1:02:0") + QChar(char16_t(u'0' + rng() % 3));
}

std::vector<Row> randomRows(std::mt19937 &rng, int count)
{
    // Awareness texts repeat, as they do in a journal.
    std::vector<QString> awareness;
    for (int i = 0; i < 4; ++i)
        awareness.push_back(text(rng));
    std::vector<Row> rows{size_t(count)};
    for (size_t i = 0; i < rows.size(); ++i) {
        Row &r = rows[i];
        // The name tells the order the rows were listed in.
        r.files = RecordFiles(QStringLiteral("/Data/"), QByteArray::number(qulonglong(i)) + ".ini");
        r.title = text(rng);
        r.awareness = awareness[rng() % awareness.size()];
        r.date = date(rng);
    }
    return rows;
}

// The row's moment, or nothing when its date cannot be read.
std::optional<double> momentOf(const Row &row, const DateSettings &settings)
{
    double moment = 0;
    if (datetext::tryParseDateTime(row.date, settings, 2024, moment))
        return moment;
    return std::nullopt;
}

int listedAs(const Row &row)
{
    const QByteArray name = row.files.settingsPath().native();
    return name.sliced(6, name.size() - 10).toInt();
}

// The sorts below run in a Russian locale, whatever the machine's.
class RussianLocale
{
public:
    RussianLocale() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    ~RussianLocale() { QLocale::setDefault(QLocale::c()); }
};

const QCollator &collator()
{
    static const QCollator c = [] {
        QCollator made{QLocale(QLocale::Russian, QLocale::Russia)};
        made.setNumericMode(true);
        return made;
    }();
    return c;
}

// The places the rows of the list go to, by a plain stable sort.
std::vector<int> plainOrder(const journal::RecordList &list, Order order, const DateSettings &settings)
{
    std::vector<int> places(size_t(list.size()));
    std::iota(places.begin(), places.end(), 0);
    std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
        const Row &x = list.at(a);
        const Row &y = list.at(b);
        switch (order) {
        case Order::ByTitle:
            return collator().compare(x.title, y.title) < 0;
        case Order::ByAwareness:
            return codePointsBefore(y.awareness, x.awareness);
        case Order::ByDate:
            break;
        }
        // Newest first; rows whose date cannot be read after all others, in
        // the order they were listed.
        const std::optional<double> mx = momentOf(x, settings);
        const std::optional<double> my = momentOf(y, settings);
        if (mx && my)
            return *mx > *my;
        if (mx || my)
            return bool(mx);
        return listedAs(x) < listedAs(y);
    });
    return places;
}

class SortAgainstPlainSort : public ::testing::TestWithParam<Order>
{
};

TEST_P(SortAgainstPlainSort, GivesTheSameOrder)
{
    const RussianLocale russian;
    const DateSettings settings;
    std::mt19937 rng(20240304);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        journal::RecordList list;
        list.assign(randomRows(rng, 1 + int(rng() % 60)));
        // The list stands in some other order first, as after an earlier
        // sort, and the date keys of that sort are kept.
        list.reorder(list.sortedOrder(Order(rng() % 3), settings, 2024));

        const std::vector<int> sorted = list.sortedOrder(GetParam(), settings, 2024);
        ASSERT_EQ(sorted, plainOrder(list, GetParam(), settings));

        // Moving the rows puts them in that order, each row whole.
        std::vector<Row> expected;
        for (const int place : sorted)
            expected.push_back(list.at(place));
        list.reorder(sorted);
        for (int i = 0; i < list.size(); ++i) {
            ASSERT_EQ(list.at(i).title, expected[size_t(i)].title);
            ASSERT_EQ(list.at(i).date, expected[size_t(i)].date);
        }
    }
}

// A list in order, then a few rows changed and a few added: placed by
// halves, they stand where a sort of the whole list puts them.
TEST_P(SortAgainstPlainSort, PlacingGivesTheOrderOfASort)
{
    const RussianLocale russian;
    const DateSettings settings;
    std::mt19937 rng(20261213);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        journal::RecordList list;
        std::vector<Row> rows = randomRows(rng, 1 + int(rng() % 60));
        list.assign(rows);
        EXPECT_FALSE(list.sortedBy());
        list.reorder(list.sortedOrder(GetParam(), settings, 2024), GetParam());
        ASSERT_EQ(list.sortedBy(), GetParam());

        std::vector<int> moved;
        const int changes = int(rng() % 4);
        for (int i = 0; i < changes; ++i) {
            const int row = int(rng() % unsigned(list.size()));
            const Row &other = rows[rng() % rows.size()];
            list.setFields(row, {text(rng), other.awareness, date(rng)});
            moved.push_back(list.recordAt(row));
        }
        const int added = int(rng() % 4);
        for (int i = 0; i < added; ++i) {
            Row row = rows[rng() % rows.size()];
            row.files = RecordFiles(QStringLiteral("/Data/"), QByteArray::number(qulonglong(list.totalSize())) + ".ini");
            row.date = date(rng);
            moved.push_back(list.recordAt(list.append(row)));
        }
        const std::vector<int> sorted = list.sortedOrder(GetParam(), settings, 2024);
        ASSERT_EQ(list.placedOrder(moved), sorted);
    }
}

// Rows placed while the list stands in no order stay where they are.
TEST(RecordListTest, NothingIsPlacedInNoOrder)
{
    const DateSettings settings;
    journal::RecordList list;
    std::vector<Row> rows(2);
    rows[0].date = QStringLiteral("2024-01-01");
    rows[1].date = QStringLiteral("2024-01-02");
    list.assign(rows);
    const int second[] = {1};
    EXPECT_TRUE(list.placedOrder(second).empty());
    list.reorder(list.sortedOrder(Order::ByDate, settings, 2024), Order::ByDate);
    EXPECT_EQ(list.sortedBy(), Order::ByDate);
    // Dates read otherwise under other settings: the order is gone.
    DateSettings other = settings;
    other.dateSeparator = u'/';
    list.useDateSettings(other, 2024);
    EXPECT_FALSE(list.sortedBy());
}

std::string orderName(const ::testing::TestParamInfo<Order> &info)
{
    static const char *const names[] = {"ByTitle", "ByAwareness", "ByDate"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Orders, SortAgainstPlainSort,
                         ::testing::Values(Order::ByTitle, Order::ByAwareness, Order::ByDate), orderName);

TEST(RecordListTest, ChangedRowsAreSortedByTheirNewFields)
{
    const DateSettings settings;
    journal::RecordList list;
    std::vector<Row> rows(3);
    rows[0].title = QStringLiteral("b"), rows[0].date = QStringLiteral("2024-01-01");
    rows[1].title = QStringLiteral("a"), rows[1].date = QStringLiteral("2024-01-02");
    rows[2].title = QStringLiteral("c"), rows[2].date = QStringLiteral("2024-01-03");
    list.assign(rows);
    EXPECT_EQ(list.sortedOrder(Order::ByDate, settings, 2024), (std::vector<int>{2, 1, 0}));

    // A new date makes its key anew; a removed row takes its key with it.
    list.setFields(0, {QStringLiteral("b"), QString(), QStringLiteral("2025-01-01")});
    EXPECT_EQ(list.sortedOrder(Order::ByDate, settings, 2024), (std::vector<int>{0, 2, 1}));
    list.remove(0);
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).title, QStringLiteral("a"));
    EXPECT_EQ(list.sortedOrder(Order::ByDate, settings, 2024), (std::vector<int>{1, 0}));
    const int added = list.append(rows[0]);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(list.sortedOrder(Order::ByTitle, settings, 2024), (std::vector<int>{0, 2, 1}));
}

TEST(RecordListTest, UnreadableDatesGoLastInTheOrderTheyWereListed)
{
    const DateSettings settings;
    journal::RecordList list;
    std::vector<Row> rows(4);
    rows[0].date = QStringLiteral("?");
    rows[1].date = QStringLiteral("2024-01-01");
    rows[2].date = QStringLiteral("неизвестно");
    rows[3].date = QStringLiteral("2024-01-03");
    list.assign(rows);
    EXPECT_TRUE(list.useDateSettings(settings, 2024));
    EXPECT_FALSE(list.useDateSettings(settings, 2024));
    EXPECT_FALSE(list.dateReadable(0));
    EXPECT_TRUE(list.dateReadable(1));
    EXPECT_EQ(list.sortedOrder(Order::ByDate, settings, 2024), (std::vector<int>{3, 1, 0, 2}));

    // Whatever order the list stands in, and a new row with no date after them.
    list.reorder({2, 3, 0, 1});
    list.append(rows[0]);
    EXPECT_EQ(list.sortedOrder(Order::ByDate, settings, 2024), (std::vector<int>{1, 3, 2, 0, 4}));

    // A date that reads once it is mended.
    list.setFields(2, {QString(), QString(), QStringLiteral("2025-05-05")});
    EXPECT_TRUE(list.dateReadable(2));
    EXPECT_EQ(list.sortedOrder(Order::ByDate, settings, 2024).front(), 2);
}

// The title order in a locale's alphabet, against orders written out by
// hand: letters whatever their case, Ё after Е, numbers by their value,
// equal titles in the order they stood.
struct Collation
{
    const char *name;
    QLocale locale;
    std::vector<const char16_t *> sorted; // each title given once; "=" marks a second of one title
};

class TitleCollation : public ::testing::TestWithParam<Collation>
{
};

TEST_P(TitleCollation, FollowsTheAlphabet)
{
    const Collation &c = GetParam();
    QLocale::setDefault(c.locale);
    std::vector<Row> rows;
    for (const char16_t *title : c.sorted) {
        Row row;
        const bool second = title[0] == u'=';
        row.title = QString::fromUtf16(second ? title + 1 : title);
        // Which of two equal titles stood first.
        row.awareness = second ? QStringLiteral("2") : QStringLiteral("1");
        rows.push_back(row);
    }
    // Listed in reverse, except that equal titles keep their order.
    std::vector<Row> listed(rows.rbegin(), rows.rend());
    for (size_t i = 0; i + 1 < listed.size(); ++i) {
        if (listed[i].title == listed[i + 1].title)
            std::swap(listed[i], listed[i + 1]);
    }
    journal::RecordList list;
    list.assign(listed);
    list.reorder(list.sortedOrder(Order::ByTitle, DateSettings(), 2024), Order::ByTitle);
    QStringList got;
    QStringList expected;
    for (int i = 0; i < list.size(); ++i) {
        got << (list.at(i).awareness == QStringLiteral("2") ? QStringLiteral("=") : QString()) + list.at(i).title;
        expected << QString::fromUtf16(c.sorted[size_t(i)]);
    }
    EXPECT_EQ(got.join(u" | ").toStdString(), expected.join(u" | ").toStdString());
    QLocale::setDefault(QLocale::c());
}

const std::vector<const char16_t *> kCyrillicFirst = {
    u"автобус без водителя", u"Бабушкин дом", u"Ежевика", u"ежик", u"Ёжик", u"Ёлка", u"Ель", u"Жук",
    u"Потерянный паспорт", u"сон", u"Сон", u"=Сон", u"Сон 2", u"сон 3", u"Сон 10", u"Äpfel", u"apple", u"Apple",
    u"banana", u"Zebra",
};
const std::vector<const char16_t *> kLatinFirst = {
    u"Äpfel", u"apple", u"Apple", u"banana", u"Ol", u"Öl", u"Ozean", u"Strand", u"Straße", u"Zebra",
    u"автобус без водителя", u"Бабушкин дом", u"Ёлка", u"Сон 2", u"Сон 10", u"=Сон 10",
};

INSTANTIATE_TEST_SUITE_P(
    Locales, TitleCollation,
    ::testing::Values(Collation{"ru_RU", QLocale(QLocale::Russian, QLocale::Russia), kCyrillicFirst},
                      Collation{"en_US", QLocale(QLocale::English, QLocale::UnitedStates), kLatinFirst},
                      Collation{"de_DE", QLocale(QLocale::German, QLocale::Germany), kLatinFirst},
                      // No alphabet of its own: that of no language in particular.
                      Collation{"C", QLocale::c(), kLatinFirst}),
    [](const ::testing::TestParamInfo<Collation> &info) { return std::string(info.param.name); });

} // namespace
