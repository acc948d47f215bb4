// Finding records: the folded form of texts, the words of a query, matching
// the fields in memory and the texts on worker threads.

#include "encoding.h"
#include "fieldindex.h"
#include "journal.h"
#include "searchquery.h"
#include "storedtextsource.h"
#include "textsearch.h"
#include "unit_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <unistd.h>

namespace {

template<typename Row>
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

// ---------------------------------------------------------------------------
// Folding

struct FoldRow
{
    std::string name;
    QString text;
    QString folded;
};

class FoldTest : public ::testing::TestWithParam<FoldRow>
{
};

TEST_P(FoldTest, FoldsAsTheUserExpects)
{
    EXPECT_EQ(folding::folded(GetParam().text), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FoldTest,
    ::testing::Values(FoldRow{"latin", "Lucid DREAM", "lucid dream"},
                      FoldRow{"cyrillic_capitals", "СОН Про МОРЕ", "сон про море"},
                      FoldRow{"small_yo_is_ie", "ёлка", "елка"},
                      FoldRow{"capital_yo_is_ie", "ЁЖ", "еж"},
                      FoldRow{"ukrainian_and_belarusian", "ЇЖАК Ў", "їжак ў"},
                      FoldRow{"greek_final_sigma", "ΣΟΦΟΣ ς", "σοφοσ σ"},
                      FoldRow{"digits_and_marks_stay", "13.12.2026 05:22 — «сон»!", "13.12.2026 05:22 — «сон»!"},
                      FoldRow{"outside_the_table", "ǄŐŁ", "ǆőł"},
                      FoldRow{"surrogate_pair", QString::fromUtf8("\xF0\x90\x90\x80x"),
                              QString::fromUtf8("\xF0\x90\x90\xA8x")},
                      FoldRow{"lone_surrogate_kept", QString(QChar(0xD801)) + u'A', QString(QChar(0xD801)) + u'a'},
                      FoldRow{"empty", "", ""}),
    rowName<FoldRow>);

// Highlighting marks the places found in the folded text in the shown one,
// so folding may never change a text's length; and a folded text folds to
// itself, or a word typed in capitals would miss what it found in small.
TEST(Fold, KeepsEveryCodePointsLengthAndIsStable)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        const QString once = folding::folded(one);
        ASSERT_EQ(once.size(), one.size()) << std::hex << unsigned(c);
        ASSERT_EQ(folding::folded(once), once) << std::hex << unsigned(c);
    }
}

// Texts are searched in UTF-8 as stored: folding the bytes must give what
// folding the characters gives.
TEST(Fold, Utf8FoldsAsTheCharactersDo)
{
    std::vector<char> out;
    QString all;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        all += QString::fromUcs4(&c, 1);
        if (all.size() < 4096 && c != 0x10FFFF)
            continue;
        const QByteArray bytes = all.toUtf8();
        out.resize(size_t(folding::maxFoldedUtf8(bytes.size())));
        const qsizetype size = folding::foldUtf8(bytes, out.data());
        ASSERT_EQ(QByteArray(out.data(), size), folding::folded(all).toUtf8()) << std::hex << unsigned(c);
        all.clear();
    }
}

// Texts are folded sixteen bytes at a time where they hold only ASCII and
// Cyrillic, and one character at a time elsewhere: every mixture, at every
// place a block may begin or end, folds as the characters do.
TEST(Fold, Utf8MixturesFoldAsTheCharactersDo)
{
    std::vector<QByteArray> pieces = {"A", "z", " ", "Z.", "\r\n", "\xE2\x80\x94", "\xC3\x89", "\xF0\x90\x90\x80"};
    for (char32_t c = 0x400; c < 0x480; ++c)
        pieces.push_back(QString::fromUcs4(&c, 1).toUtf8());
    const std::vector<QByteArray> broken = {"\xD0", "\x80", "\xD1\x41", "\xC0\x80", "\xFF"};
    std::mt19937 rng(7);
    std::vector<char> out;
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        const int count = int(rng() % 120);
        for (int i = 0; i < count; ++i) {
            // Mostly letters, as a journal holds them.
            const size_t pick = rng() % 4 == 0 ? rng() % 8 : 8 + rng() % 128;
            text += pieces[pick];
        }
        const bool breakIt = round % 10 == 0 && !text.isEmpty();
        if (breakIt)
            text.insert(qsizetype(rng() % size_t(text.size())), broken[rng() % broken.size()]);
        out.assign(size_t(folding::maxFoldedUtf8(text.size())), '\0');
        const qsizetype size = folding::foldUtf8(text, out.data());
        if (!encoding::isValidUtf8(text)) {
            ASSERT_EQ(size, -1) << round;
            continue;
        }
        ASSERT_EQ(QByteArray(out.data(), size), folding::folded(QString::fromUtf8(text)).toUtf8()) << round;
    }
}

struct Utf8Row
{
    std::string name;
    QByteArray bytes;
    QByteArray folded; // empty: not UTF-8
};

class Utf8FoldTest : public ::testing::TestWithParam<Utf8Row>
{
};

TEST_P(Utf8FoldTest, FoldsOnlyValidUtf8)
{
    const Utf8Row &row = GetParam();
    std::vector<char> out(size_t(folding::maxFoldedUtf8(row.bytes.size())));
    const qsizetype size = folding::foldUtf8(row.bytes, out.data());
    if (row.folded.isEmpty())
        EXPECT_EQ(size, -1);
    else
        EXPECT_EQ(QByteArray(out.data(), size), row.folded);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8FoldTest,
    ::testing::Values(Utf8Row{"ascii_longer_than_a_word", "The QUICK Brown FOX @[`{", "the quick brown fox @[`{"},
                      Utf8Row{"byte_order_mark_dropped", "\xEF\xBB\xBFСОН", "сон"},
                      Utf8Row{"grows_by_half", "\xC8\xBA\xC8\xBA", "\xE2\xB1\xA5\xE2\xB1\xA5"},
                      Utf8Row{"windows_1251", "\xD1\xCE\xCD", ""},
                      Utf8Row{"overlong", "\xC0\xAF", ""},
                      Utf8Row{"surrogate", "\xED\xA0\x80", ""},
                      Utf8Row{"past_the_last_code_point", "\xF4\x90\x80\x80", ""},
                      Utf8Row{"cut_at_the_end", "сон\xD0", ""}),
    rowName<Utf8Row>);

// ---------------------------------------------------------------------------
// The words of a query

struct QueryRow
{
    std::string name;
    QString typed;
    QStringList words;
};

class QueryTest : public ::testing::TestWithParam<QueryRow>
{
};

TEST_P(QueryTest, SplitsAtWhiteSpace)
{
    const SearchQuery query(GetParam().typed);
    EXPECT_EQ(query.words(), GetParam().words);
    EXPECT_EQ(query.isEmpty(), GetParam().words.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Typed, QueryTest,
    ::testing::Values(QueryRow{"empty", "", {}}, QueryRow{"spaces_only", "  \t ", {}},
                      QueryRow{"one_word", "Сон", {"сон"}},
                      QueryRow{"extra_spaces", "  море   Дом ", {"море", "дом"}},
                      QueryRow{"tabs_breaks_and_no_break_space", QString("a\tb\nc") + QChar(0xA0) + u'd',
                               {"a", "b", "c", "d"}},
                      QueryRow{"repeated_in_other_case", "сон СОН Сон", {"сон"}},
                      QueryRow{"yo_and_ie_are_one_word", "ёлка елка", {"елка"}},
                      QueryRow{"punctuation_is_part_of_a_word", "сон, море.", {"сон,", "море."}}),
    rowName<QueryRow>);

TEST(Query, PlacesAreWhereTheShownTextHoldsTheWords)
{
    const SearchQuery query(u"ёж сон");
    using Places = QList<std::pair<qsizetype, qsizetype>>;
    EXPECT_EQ(query.placesIn(u"Сон: ЕЖ и ёжик, сонный", 10), (Places{{0, 3}, {5, 2}, {10, 2}, {16, 3}}));
    EXPECT_EQ(query.placesIn(u"Сон: ЕЖ и ёжик, сонный", 2), (Places{{0, 3}, {5, 2}}));
    EXPECT_EQ(query.placesIn(u"ничего", 10), Places{});
    EXPECT_EQ(SearchQuery().placesIn(u"сон", 10), Places{});
}

// ---------------------------------------------------------------------------
// Fields in memory

struct Fields
{
    QString title;
    QString awareness;
    QString date;
};

struct IndexRow
{
    std::string name;
    std::vector<Fields> records;
    QString query;
    std::vector<int> found;
    std::vector<int> candidates;
};

class FieldIndexTest : public ::testing::TestWithParam<IndexRow>
{
};

// The list shows the records backwards, so that list order and record order
// differ.
TEST_P(FieldIndexTest, FindsWhatTheFieldsHoldAndLeavesTheRestToTexts)
{
    const IndexRow &row = GetParam();
    std::vector<store::ListedRecord> listed;
    std::vector<int> order;
    for (size_t i = 0; i < row.records.size(); ++i) {
        const Fields &f = row.records[i];
        listed.push_back({{f.title, f.awareness, f.date},
                          RecordFiles(QStringLiteral("/nowhere/"), QByteArray::number(i) + ".ini")});
        order.insert(order.begin(), int(i));
    }
    const FieldMatch match = FieldIndex(listed).match(SearchQuery(row.query), order);
    EXPECT_EQ(match.found, row.found);
    EXPECT_EQ(match.candidates.recordIndexes(), row.candidates);
}

const std::vector<Fields> kThreeRecords = {
    {"Дом у Моря", "2 - Яркий сон", "01.05.2024 03:10"},
    {"Море", "1 - Обычный сон", "02.05.2024 04:00"},
    {"Яркий дом", "2 - Яркий сон", "03.05.2024 05:00"},
};

INSTANTIATE_TEST_SUITE_P(
    Queries, FieldIndexTest,
    ::testing::Values(
        IndexRow{"every_field_holds_a_word", kThreeRecords, "ДОМ 2024 яркий", {2, 0}, {1}},
        IndexRow{"a_word_no_field_holds", kThreeRecords, "море", {1}, {2, 0}},
        IndexRow{"awareness_alone", kThreeRecords, "обычный", {1}, {2, 0}},
        IndexRow{"date_alone", kThreeRecords, "03:10", {0}, {2, 1}},
        IndexRow{"empty_query", kThreeRecords, "  ", {}, {}},
        IndexRow{"no_word_spans_title_and_date", {{"дом", "?", "яркий"}}, "домяркий", {}, {0}},
        IndexRow{"no_word_spans_two_records", {{"конец", "?", "?"}, {"начало", "?", "?"}}, "?начало", {}, {1, 0}},
        IndexRow{"at_the_edges_of_records", {{"сон", "", ""}, {"x", "", "сон"}, {"сон", "", "сон"}}, "сон", {2, 1, 0}, {}},
        IndexRow{"empty_fields", {{"", "", ""}, {"", "сон", ""}}, "сон", {1}, {0}}),
    rowName<IndexRow>);

// ---------------------------------------------------------------------------
// A journal on disk, searched as the window searches it

struct Record
{
    QString title;
    QString awareness;
    QString date;
    QByteArray text; // written as given; an empty one is not written at all
};

// The journal every query of the table runs against.
const std::vector<Record> &smallJournal()
{
    static const std::vector<Record> records = {
        {"Море и дом", "1 - Обычный сон", "2024-05-01 03:10", "Шли по берегу, вода была тёплая.\r\nПотом дом."},
        {"Полёт над городом", "4 - Осознанный сон", "2024-05-02 04:00", "Я ЛЕТАЛ над крышами и видел ёлку."},
        {"Экзамен", "2 - Яркий сон", "2023-12-31 23:59", "Опять школа и экзамен по химии."},
        {"Lucid tower", "4 - Осознанный сон", "2025-01-07 06:30", "Climbing the STAIRS of an old tower."},
        {"Поезд", "1 - Обычный сон", "2024-06-15 02:00", ""},
        {"Брат", "3 - Смутное осознание", "2024-06-16 05:45", "Брат звал к морю, в ельник."},
        // Windows-1251, from the old program: "Ёж в РЕКЕ"
        {"Старый", "?", "?", "\xA8\xE6 \xE2 \xD0\xC5\xCA\xC5"},
        // The text pane shows what follows a NUL.
        {"Обрыв", "?", "?", QByteArray("видно\0невидимое", 29)},
    };
    return records;
}

class JournalOnDisk
{
public:
    explicit JournalOnDisk(const std::vector<Record> &records)
    {
        unit::makeFolder(base() + QStringLiteral("Data"));
        for (size_t i = 0; i < records.size(); ++i) {
            const Record &r = records[i];
            const RecordFiles files = journal::Journal(base()).recordFiles(QStringLiteral("45000,%1").arg(i + 1));
            unit::writeBytes(files.settingsPath().toString(), {});
            if (!r.text.isEmpty())
                unit::writeBytes(files.textPath().toString(), r.text);
            listed.push_back({{r.title, r.awareness, r.date}, files});
            order.push_back(int(i));
        }
    }

    QString base() const { return dir.path() + u'/'; }
    const RecordFiles &files(int i) const { return listed[size_t(i)].files; }

    QTemporaryDir dir;
    std::vector<store::ListedRecord> listed;
    std::vector<int> order;
};

// Runs a search to its end; the keys found, in list order.
struct Outcome
{
    std::vector<int> keys;
    std::vector<int> percents;
    bool finished = false;
};

bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

Outcome search(TextSearch &engine, const QString &typed, const std::vector<int> &order,
               const std::vector<store::ListedRecord> &records)
{
    Outcome out;
    const SearchQuery query(typed);
    FieldMatch match = FieldIndex(records).match(query, order);
    std::set<int> found(match.found.begin(), match.found.end());
    const bool texts = match.candidates.size() > 0;
    QObject context;
    QObject::connect(&engine, &TextSearch::matched, &context,
                     [&](const QList<int> &keys) { found.insert(keys.begin(), keys.end()); });
    QObject::connect(&engine, &TextSearch::progressed, &context, [&](int p) { out.percents.push_back(p); });
    QObject::connect(&engine, &TextSearch::finished, &context, [&] { out.finished = true; });
    engine.start(query, std::move(match.candidates));
    if (texts) {
        EXPECT_TRUE(waitFor([&] { return out.finished; })) << "the search never ended";
    }
    for (const int i : order) {
        if (found.count(i))
            out.keys.push_back(i);
    }
    return out;
}

struct MatchRow
{
    std::string name;
    QString query;
    std::vector<int> keys;
};

class MatchTest : public ::testing::TestWithParam<MatchRow>
{
};

TEST_P(MatchTest, FindsRecordsHoldingEveryWord)
{
    JournalOnDisk journal(smallJournal());
    TextSearch engine(std::make_shared<StoredTextSource>());
    EXPECT_EQ(search(engine, GetParam().query, journal.order, journal.listed).keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, MatchTest,
    ::testing::Values(
        MatchRow{"title_word_and_text_word", "дом тёплая", {0}},
        MatchRow{"case_and_yo", "ЁЛКУ летал", {1}},
        MatchRow{"yo_typed_as_ie", "полет", {1}},
        MatchRow{"ie_typed_as_yo", "ёльник", {5}},
        MatchRow{"capital_cyrillic_letter", "Э", {2}},
        MatchRow{"word_only_in_a_text", "химии", {2}},
        MatchRow{"latin_in_capitals_in_the_text", "stairs TOWER", {3}},
        MatchRow{"word_in_no_record", "дракон", {}},
        MatchRow{"extra_spaces", "   море    ", {0}},
        MatchRow{"awareness_value", "осознанный", {1, 3}},
        MatchRow{"awareness_and_date", "обычный 2024-06", {4}},
        MatchRow{"date_text", "23:59", {2}},
        MatchRow{"part_of_a_word", "мор", {0, 5}},
        MatchRow{"record_without_a_text_by_its_fields", "поезд сон", {4}},
        MatchRow{"one_word_missing_everywhere", "брат дракон", {}},
        MatchRow{"windows_1251_text", "еж реке", {6}},
        MatchRow{"text_with_a_nul", "видно", {7}},
        MatchRow{"words_after_a_nul", "невидимое", {7}}),
    rowName<MatchRow>);

TEST(Search, ReportsProgressUpToTheEnd)
{
    JournalOnDisk journal(smallJournal());
    TextSearch engine(std::make_shared<StoredTextSource>());
    const Outcome out = search(engine, QStringLiteral("берегу"), journal.order, journal.listed);
    EXPECT_EQ(out.keys, std::vector<int>{0});
    ASSERT_FALSE(out.percents.empty());
    EXPECT_EQ(out.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(out.percents.begin(), out.percents.end()));
    EXPECT_FALSE(engine.isRunning());
}

TEST(Search, OnlyRecordsWhoseFieldsLackAWordAreCandidates)
{
    JournalOnDisk journal(smallJournal());
    FieldMatch match = FieldIndex(journal.listed).match(SearchQuery(u"20"), journal.order);
    EXPECT_EQ(match.found.size(), 6u);
    EXPECT_EQ(match.candidates.size(), 2u) << "the two records without a date";
}

TEST(Search, QueryOfMoreWordsThanABlockHolds)
{
    QString typed;
    QString title;
    for (int i = 0; i < 130; ++i) {
        typed += QStringLiteral("w%1| ").arg(i);
        if (i != 100)
            title += QStringLiteral("w%1| ").arg(i);
    }
    JournalOnDisk journal({{title, "?", "?", "w100|"}, {title, "?", "?", "w10|"}});
    TextSearch engine(std::make_shared<StoredTextSource>());
    EXPECT_EQ(search(engine, typed, journal.order, journal.listed).keys, std::vector<int>{0});
}

// Texts the search cannot read hold no word, and none of them stops it, blocks
// it or shows a box; the files stay as they were.
TEST(Search, UnreadableAndMissingTextsAreEmpty)
{
    std::vector<Record> records(7, Record{"Сон", "?", "?", "море"});
    JournalOnDisk journal(records);
    const auto text = [&](int i) { return journal.files(i).textPath().toString(); };
    for (int i = 1; i <= 5; ++i)
        QFile::remove(text(i));
    // 1 is missing.
    unit::makeFifo(text(2));
    unit::makeFolder(text(3));
    unit::makeSparseFile(text(4), store::kMaxTextBytes + 1);
    unit::makeSymlink(text(5), text(5)); // a loop
    if (::geteuid() != 0)
        QFile::setPermissions(text(6), QFileDevice::WriteOwner);
    const QStringList before = unit::entryNames(journal.base() + QStringLiteral("Data"));

    TextSearch engine(std::make_shared<StoredTextSource>());
    const Outcome out = search(engine, QStringLiteral("море"), journal.order, journal.listed);
    EXPECT_TRUE(out.finished);
    const std::vector<int> expected = ::geteuid() != 0 ? std::vector<int>{0} : std::vector<int>{0, 6};
    EXPECT_EQ(out.keys, expected);
    EXPECT_EQ(unit::entryNames(journal.base() + QStringLiteral("Data")), before);
}

// ---------------------------------------------------------------------------
// A slow disk

// Every text reads after a pause, and says which texts were asked for.
class SlowTexts : public TextSource
{
public:
    explicit SlowTexts(std::map<QString, QString> texts, int pauseMs) : texts(std::move(texts)), pauseMs(pauseMs) {}

    QByteArray bytes(const RecordFiles &files) const override
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            asked.push_back(files.textPath().toString());
        }
        QThread::msleep(pauseMs);
        const auto it = texts.find(files.textPath().toString());
        return it == texts.end() ? QByteArray() : it->second.toUtf8();
    }

    size_t askedCount() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return asked.size();
    }

    std::vector<QString> askedPaths() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return asked;
    }

private:
    std::map<QString, QString> texts;
    int pauseMs;
    mutable std::mutex lock;
    mutable std::vector<QString> asked;
};

// Reads a text only once the test has let it through: the test knows where
// the workers are, whatever else the machine is doing.
class GatedTexts : public TextSource
{
public:
    explicit GatedTexts(std::map<QString, QString> texts) : texts(std::move(texts)) {}

    QByteArray bytes(const RecordFiles &files) const override
    {
        const QString path = files.textPath().toString();
        const int record = QFileInfo(path).baseName().mid(1).toInt();
        std::unique_lock<std::mutex> guard(lock);
        asked.push_back({record, std::this_thread::get_id()});
        ++inside;
        changed.notify_all();
        changed.wait(guard, [&] { return record < through; });
        --inside;
        changed.notify_all();
        const auto it = texts.find(path);
        return it == texts.end() ? QByteArray() : it->second.toUtf8();
    }

    // Every text of a record below this one is read; the others wait.
    void letThrough(int record)
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            through = record;
        }
        changed.notify_all();
    }
    void open() { letThrough(std::numeric_limits<int>::max()); }

    size_t askedCount() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return asked.size();
    }
    // How many workers are reading a text or waiting to be let through.
    int insideCount() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return inside;
    }
    // A worker asked for a text that does not follow the one it asked for
    // before: it went on to another slice of the list, and so has reported
    // the slice it finished, if a report was due.
    bool someWorkerMovedOn() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::map<std::thread::id, int> last;
        for (const Ask &ask : asked) {
            const auto before = last.find(ask.worker);
            if (before != last.end() && ask.record != before->second + 1)
                return true;
            last[ask.worker] = ask.record;
        }
        return false;
    }
    // Waits without running this thread's events, so that what the workers
    // send stays queued; false when the condition did not come in time.
    bool waitUntil(const std::function<bool()> &condition) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::unique_lock<std::mutex> guard(lock);
            changed.wait_for(guard, std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    struct Ask
    {
        int record;
        std::thread::id worker;
    };

    std::map<QString, QString> texts;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    mutable std::vector<Ask> asked;
    mutable int inside = 0;
    int through = 0;
};

// Records "r<i>" whose texts say "кот" at every even i and "пёс" at every
// third; no file is ever read.
struct SlowJournal
{
    explicit SlowJournal(int count)
    {
        for (int i = 0; i < count; ++i) {
            const RecordFiles files(QStringLiteral("/nowhere/"), "r" + QByteArray::number(i) + ".ini");
            listed.push_back({{QStringLiteral("Запись %1").arg(i), QStringLiteral("?"), QStringLiteral("?")}, files});
            order.push_back(i);
            QString text = QStringLiteral("текст");
            if (i % 2 == 0)
                text += QStringLiteral(" кот");
            if (i % 3 == 0)
                text += QStringLiteral(" ПЁС");
            texts[files.textPath().toString()] = text;
        }
        source = std::make_shared<SlowTexts>(texts, 2);
    }

    std::vector<store::ListedRecord> listed;
    std::vector<int> order;
    std::map<QString, QString> texts; // by path
    std::shared_ptr<SlowTexts> source;
};

// Every search holds its text source while its workers run or anything it
// sent waits in the queue: once only the engine and the test hold it, the
// searches before are over. Runs this thread's events meanwhile.
bool searchesOver(const std::shared_ptr<GatedTexts> &texts, long held = 2)
{
    return waitFor([&] { return texts.use_count() == held; });
}

TEST(SlowSearch, NewQueryWhileTextsAreReadReportsNothingStale)
{
    SlowJournal journal(600);
    const auto texts = std::make_shared<GatedTexts>(journal.texts);
    TextSearch engine(texts);
    std::vector<QList<int>> reports;
    bool finished = false;
    QObject context;
    QObject::connect(&engine, &TextSearch::matched, &context, [&](const QList<int> &keys) { reports.push_back(keys); });
    QObject::connect(&engine, &TextSearch::finished, &context, [&] { finished = true; });

    FieldMatch cats = FieldIndex(journal.listed).match(SearchQuery(u"кот"), journal.order);
    engine.start(SearchQuery(u"кот"), std::move(cats.candidates));
    const auto started = std::chrono::steady_clock::now();
    // The workers find cats among the first hundred texts once a report is
    // due, and their report waits in the queue of this thread, which runs no
    // events, while they wait at the hundredth when the query changes.
    ASSERT_TRUE(texts->waitUntil([&] { return texts->askedCount() > 0; }));
    ASSERT_TRUE(texts->waitUntil([&] { return std::chrono::steady_clock::now() - started > TextSearch::kReportInterval; }));
    texts->letThrough(100);
    ASSERT_TRUE(texts->waitUntil([&] { return texts->someWorkerMovedOn(); }));
    ASSERT_LT(texts->askedCount(), 200u);
    FieldMatch dogs = FieldIndex(journal.listed).match(SearchQuery(u"пес"), journal.order);
    engine.start(SearchQuery(u"пес"), std::move(dogs.candidates));
    texts->open();
    ASSERT_TRUE(waitFor([&] { return finished; }));
    ASSERT_TRUE(searchesOver(texts));
    std::vector<int> found;
    for (const QList<int> &keys : reports)
        found.insert(found.end(), keys.begin(), keys.end());
    std::sort(found.begin(), found.end());
    std::vector<int> expected;
    for (int i = 0; i < 600; i += 3)
        expected.push_back(i);
    EXPECT_EQ(found, expected);
}

TEST(SlowSearch, CancelStopsTheWorkersAtOnce)
{
    SlowJournal journal(2000);
    const auto texts = std::make_shared<GatedTexts>(journal.texts);
    TextSearch engine(texts);
    bool reported = false;
    QObject context;
    QObject::connect(&engine, &TextSearch::matched, &context, [&] { reported = true; });
    QObject::connect(&engine, &TextSearch::progressed, &context, [&] { reported = true; });
    QObject::connect(&engine, &TextSearch::finished, &context, [&] { reported = true; });

    FieldMatch match = FieldIndex(journal.listed).match(SearchQuery(u"кот"), journal.order);
    engine.start(SearchQuery(u"кот"), std::move(match.candidates));
    texts->letThrough(100);
    ASSERT_TRUE(waitFor([&] { return texts->askedCount() > 20 && texts->insideCount() > 0; }));
    engine.cancel();
    EXPECT_FALSE(engine.isRunning());
    reported = false;
    const size_t atCancel = texts->askedCount();
    // The workers waiting for a text get it, and stop there.
    texts->open();
    ASSERT_TRUE(searchesOver(texts));
    // Each worker may have been about to ask for one more text.
    EXPECT_LE(texts->askedCount(), atCancel + 4);
    EXPECT_FALSE(reported) << "a cancelled search reported";
}

TEST(SlowSearch, TextsAreReadInListOrder)
{
    SlowJournal journal(1000);
    TextSearch engine(journal.source);
    std::vector<QList<int>> reports;
    bool finished = false;
    QObject context;
    QObject::connect(&engine, &TextSearch::matched, &context, [&](const QList<int> &keys) { reports.push_back(keys); });
    QObject::connect(&engine, &TextSearch::finished, &context, [&] { finished = true; });
    // The list shows the records backwards.
    std::vector<int> order(journal.order.rbegin(), journal.order.rend());
    FieldMatch match = FieldIndex(journal.listed).match(SearchQuery(u"кот"), order);
    engine.start(SearchQuery(u"кот"), std::move(match.candidates));
    ASSERT_TRUE(waitFor([&] { return finished; }));

    // A few workers share the list a slice at a time, so the texts are asked
    // for nearly in list order: none far from its place.
    const std::vector<QString> asked = journal.source->askedPaths();
    ASSERT_EQ(asked.size(), 1000u);
    for (size_t k = 0; k < asked.size(); ++k) {
        const int record = QFileInfo(asked[k]).baseName().mid(1).toInt();
        const int place = 999 - record;
        ASSERT_LT(std::abs(place - int(k)), 200) << "text " << k << " was record " << record;
    }
    ASSERT_GE(reports.size(), 2u);
    EXPECT_GT(*std::min_element(reports.front().begin(), reports.front().end()), 500)
        << "the first report reached the bottom half of the list";
}

// Lets the waiting workers through as it goes, so that they end while the
// search waits for them.
class OpeningSearch : public TextSearch
{
public:
    explicit OpeningSearch(std::shared_ptr<GatedTexts> texts) : TextSearch(texts), texts(std::move(texts)) {}
    ~OpeningSearch() override { texts->open(); }

private:
    std::shared_ptr<GatedTexts> texts;
};

TEST(SlowSearch, DestroyedWhileSearchingWaitsForItsWorkers)
{
    SlowJournal journal(500);
    auto texts = std::make_shared<GatedTexts>(journal.texts);
    {
        OpeningSearch engine(texts);
        FieldMatch match = FieldIndex(journal.listed).match(SearchQuery(u"кот"), journal.order);
        engine.start(SearchQuery(u"кот"), std::move(match.candidates));
        ASSERT_TRUE(texts->waitUntil([&] { return texts->askedCount() > 0; }));
    }
    // Gone with the search: no worker reads on, nothing it sent is left.
    const size_t after = texts->askedCount();
    EXPECT_EQ(texts->insideCount(), 0);
    EXPECT_EQ(texts.use_count(), 1);
    QCoreApplication::processEvents(); // nothing queued for the gone engine may run
    EXPECT_EQ(texts->askedCount(), after);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
