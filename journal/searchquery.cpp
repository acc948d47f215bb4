#include "searchquery.h"

#include <array>

namespace folding {

namespace {

constexpr char16_t kSmallYo = 0x0451;
constexpr char16_t kSmallIe = 0x0435;

// One unit outside the surrogates. A folding that would leave the plane
// (none does in Unicode 15) keeps the unit, so that sizes never change.
char16_t foldUnit(char16_t unit)
{
    if (QChar::isSurrogate(unit))
        return unit;
    const char32_t f = QChar::toCaseFolded(char32_t(unit));
    if (f > 0xFFFF)
        return unit;
    return f == kSmallYo ? kSmallIe : char16_t(f);
}

// Latin and Cyrillic, the bulk of every journal, by table.
constexpr char16_t kTableSize = 0x500;

const std::array<char16_t, kTableSize> &foldTable()
{
    static const std::array<char16_t, kTableSize> table = [] {
        std::array<char16_t, kTableSize> t{};
        for (char16_t c = 0; c < kTableSize; ++c)
            t[c] = foldUnit(c);
        return t;
    }();
    return table;
}

} // namespace

void foldInPlace(QChar *text, qsizetype size)
{
    const auto &table = foldTable();
    auto *p = reinterpret_cast<char16_t *>(text);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = p[i];
        if (c < kTableSize) {
            p[i] = table[c];
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[i + 1]));
            if (QChar::requiresSurrogates(f)) {
                p[i] = QChar::highSurrogate(f);
                p[i + 1] = QChar::lowSurrogate(f);
            }
            ++i;
        } else {
            p[i] = foldUnit(c);
        }
    }
}

QString folded(QStringView text)
{
    QString out = text.toString();
    foldInPlace(out.data(), out.size());
    return out;
}

} // namespace folding

bool WordSet::isEmpty() const
{
    for (const quint64 block : bits) {
        if (block)
            return false;
    }
    return true;
}

SearchQuery::SearchQuery(QStringView typed)
{
    qsizetype i = 0;
    const qsizetype size = typed.size();
    while (i < size) {
        while (i < size && typed[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < size && !typed[i].isSpace())
            ++i;
        if (i > start) {
            QString word = folding::folded(typed.sliced(start, i - start));
            if (!folded.contains(word))
                folded.append(std::move(word));
        }
    }
}

WordSet SearchQuery::missingFrom(std::initializer_list<QStringView> texts) const
{
    // One buffer for every record a thread matches: no allocation per row.
    thread_local QString buffer;
    buffer.resize(0);
    for (const QStringView text : texts) {
        // A line break is white space, so no word spans two texts.
        if (!buffer.isEmpty())
            buffer += u'\n';
        buffer += text;
    }
    folding::foldInPlace(buffer.data(), buffer.size());
    WordSet missing(wordCount());
    const QStringView all(buffer);
    for (int w = 0; w < wordCount(); ++w) {
        if (!all.contains(folded[w]))
            missing.insert(w);
    }
    return missing;
}

bool SearchQuery::holdsAll(QStringView foldedText, const quint64 *wanted) const
{
    for (int w = 0; w < wordCount(); ++w) {
        if ((wanted[w / 64] >> (w % 64) & 1) && !foldedText.contains(folded[w]))
            return false;
    }
    return true;
}
