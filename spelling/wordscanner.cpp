/*
 * Splits text into the spans a spell checker should look at, and tells which script a word's
 * letters are in. wordsToCheck works through the text one space-separated chunk at a time. It
 * drops whole chunks that look like addresses. In the rest it grows runs of letters, digits and
 * marks, carrying a run across a single joiner. worthChecking then filters each run.
 */
#include "wordscanner.h"

namespace spelling {

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// Characters that stay inside a word when letters stand on both sides:
// "кто-то", "don't", "O’Neil".
bool isJoiner(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case u'\'':
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case 0x2019: // right single quotation mark, the typographic apostrophe
    case 0x02BC: // modifier letter apostrophe
        return true;
    default:
        return false;
    }
}

bool isAddress(QStringView chunk)
{
    if (chunk.contains(u"://") || chunk.startsWith(u"www.", Qt::CaseInsensitive)
        || chunk.startsWith(u"mailto:", Qt::CaseInsensitive))
        return true;
    const qsizetype at = chunk.indexOf(u'@');
    // An '@' counts only with something before and after it, so the words in "@name" and "name@"
    // are still checked.
    return at > 0 && at < chunk.size() - 1;
}

bool worthChecking(QStringView word)
{
    int letters = 0;
    bool lower = false;
    for (const QChar c : word) {
        if (c.isDigit())
            return false;
        if (c.isLetter()) {
            ++letters;
            lower = lower || !c.isUpper();
        }
    }
    // Needs two letters and at least one that is not upper-case: "ab" passes, "NASA" and "a" do
    // not. A letter with no case also counts as not upper-case.
    return letters >= 2 && lower;
}

} // namespace

QList<WordSpan> wordsToCheck(QStringView text)
{
    QList<WordSpan> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        // An address is skipped from one space to the next, whatever its
        // letters: its parts are no words.
        qsizetype end = i;
        while (end < n && !text[end].isSpace())
            ++end;
        if (isAddress(text.sliced(i, end - i))) {
            i = end;
            continue;
        }
        for (qsizetype k = i; k < end;) {
            if (!isWordCharacter(text[k])) {
                ++k;
                continue;
            }
            const qsizetype start = k;
            // A joiner stays in the word only when a word character follows it inside the chunk:
            // "don't" is one word, while "word-" ends before its hyphen.
            while (k < end) {
                if (isWordCharacter(text[k]))
                    ++k;
                else if (isJoiner(text[k]) && k + 1 < end && isWordCharacter(text[k + 1]))
                    ++k;
                else
                    break;
            }
            if (worthChecking(text.sliced(start, k - start)))
                words.append({start, k - start});
        }
        i = end;
    }
    return words;
}

Script scriptOf(QStringView word)
{
    bool cyrillic = false;
    bool latin = false;
    for (const QChar c : word) {
        if (!c.isLetter())
            continue;
        switch (c.script()) {
        case QChar::Script_Cyrillic:
            cyrillic = true;
            break;
        case QChar::Script_Latin:
            latin = true;
            break;
        default:
            break;
        }
    }
    // A word with no Cyrillic or Latin letter, such as a Greek one, is Other.
    if (cyrillic && latin)
        return Script::Mixed;
    return cyrillic ? Script::Cyrillic : latin ? Script::Latin : Script::Other;
}

} // namespace spelling
