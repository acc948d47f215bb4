#include "spellchecker.h"

#include <QRegularExpression>

#include <map>
#include <mutex>

namespace spelling {

namespace {

// Past this many remembered words the memory is given back and filled anew.
constexpr qsizetype kMaxVerdicts = 200000;

// The forms a dictionary holds: without stress marks, with the plain
// apostrophe.
QString normalized(QStringView word)
{
    QString out;
    out.reserve(word.size());
    for (const QChar c : word) {
        switch (c.unicode()) {
        case 0x0300: // grave and acute accents put over a vowel for stress
        case 0x0301:
            break;
        case 0x2019:
        case 0x02BC:
            out.append(u'\'');
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

// Latin letters that look like Cyrillic ones, typed with the other keyboard
// layout by mistake, and back.
constexpr std::pair<char16_t, char16_t> kLookAlikes[] = {
    {u'a', u'а'}, {u'c', u'с'}, {u'e', u'е'}, {u'o', u'о'}, {u'p', u'р'}, {u'x', u'х'}, {u'y', u'у'},
    {u'A', u'А'}, {u'B', u'В'}, {u'C', u'С'}, {u'E', u'Е'}, {u'H', u'Н'}, {u'K', u'К'}, {u'M', u'М'},
    {u'O', u'О'}, {u'P', u'Р'}, {u'T', u'Т'}, {u'X', u'Х'},
};

// The word with its letters of one script replaced by their look-alikes of
// the other, or an empty string when some letter has none.
QString inScript(const QString &word, bool cyrillic)
{
    QString out = word;
    for (QChar &c : out) {
        for (const auto &[l, r] : kLookAlikes) {
            if (cyrillic && c == QChar(l))
                c = QChar(r);
            else if (!cyrillic && c == QChar(r))
                c = QChar(l);
        }
    }
    return scriptOf(out) == Script::Mixed ? QString() : out;
}

} // namespace

std::unique_ptr<SpellChecker> SpellChecker::load(const DictionaryChoice &choice, const QString &personalPath)
{
    // Reading a dictionary takes a few hundred milliseconds and tens of
    // megabytes: a process that opens a window again (the tests do it
    // often) reads it once.
    static std::mutex guard;
    static std::map<QString, std::shared_ptr<const Dictionary>> opened;
    auto open = [](const std::optional<DictionaryFiles> &files) -> std::shared_ptr<const Dictionary> {
        if (!files)
            return nullptr;
        const QString key = files->affixPath + u'\n' + files->wordsPath;
        {
            const std::lock_guard lock(guard);
            if (const auto it = opened.find(key); it != opened.end())
                return it->second;
        }
        std::shared_ptr<const Dictionary> d = Dictionary::open(*files);
        if (d) {
            const std::lock_guard lock(guard);
            d = opened.try_emplace(key, d).first->second;
        }
        return d;
    };
    return std::make_unique<SpellChecker>(open(choice.cyrillic), open(choice.latin), PersonalDictionary(personalPath));
}

SpellChecker::SpellChecker(std::shared_ptr<const Dictionary> cyrillicWords,
                           std::shared_ptr<const Dictionary> latinWords, PersonalDictionary personalWords)
    : cyrillic(std::move(cyrillicWords)), latin(std::move(latinWords)), personal(std::move(personalWords))
{
    for (const QString &word : personal.read())
        accept(word);
}

const Dictionary *SpellChecker::dictionaryFor(Script script) const
{
    switch (script) {
    case Script::Cyrillic:
        return cyrillic.get();
    case Script::Latin:
        return latin.get();
    case Script::Mixed:
    case Script::Other:
        break;
    }
    return nullptr;
}

QList<WordSpan> SpellChecker::misspelt(QStringView text)
{
    QList<WordSpan> wrong;
    for (const WordSpan &span : wordsToCheck(text)) {
        if (!isCorrect(text.sliced(span.start, span.length)))
            wrong.append(span);
    }
    return wrong;
}

bool SpellChecker::isCorrect(QStringView word)
{
    const QString key = normalized(word);
    const auto known = verdicts.constFind(key);
    if (known != verdicts.cend())
        return *known;
    if (verdicts.size() >= kMaxVerdicts)
        verdicts.clear();
    const bool right = check(key);
    verdicts.insert(key, right);
    return right;
}

bool SpellChecker::isAccepted(const QString &word) const
{
    if (accepted.contains(word))
        return true;
    // A word accepted in small letters is right at a sentence's start too.
    if (word.size() > 1 && word[0].isUpper() && !word[1].isUpper()) {
        QString small = word;
        small[0] = word[0].toLower();
        return accepted.contains(small);
    }
    return false;
}

bool SpellChecker::check(const QString &word) const
{
    if (isAccepted(word))
        return true;
    const Script script = scriptOf(word);
    if (script == Script::Mixed) {
        // "iPhone-чехол": each part in its own language. A part of two
        // scripts is a slip of the keyboard layout.
        if (!word.contains(u'-') && !word.contains(QChar(0x2010)) && !word.contains(QChar(0x2011)))
            return false;
        const QStringList parts = word.split(QRegularExpression(QStringLiteral("[-\\x{2010}\\x{2011}]")));
        for (const QString &part : parts) {
            const Script partScript = scriptOf(part);
            if (partScript == Script::Mixed)
                return false;
            const Dictionary *d = dictionaryFor(partScript);
            if (d && !isAccepted(part) && !knowsWithYoOrYe(*d, part))
                return false;
        }
        return true;
    }
    const Dictionary *dictionary = dictionaryFor(script);
    return !dictionary || knowsWithYoOrYe(*dictionary, word);
}

bool SpellChecker::knowsWithYoOrYe(const Dictionary &dictionary, const QString &word) const
{
    if (dictionary.knows(word))
        return true;
    // Russian is written with and without "ё"; a dictionary may hold either
    // spelling of a word.
    if (word.contains(u'ё') || word.contains(u'Ё')) {
        QString plain = word;
        plain.replace(u'ё', u'е').replace(u'Ё', u'Е');
        return dictionary.knows(plain);
    }
    // Trying "ё" for each "е" of every wrong word would cost a lookup each.
    if (dictionary.takesYeForYo())
        return false;
    int tried = 0;
    for (qsizetype i = 0; i < word.size() && tried < 6; ++i) {
        if (word[i] != u'е' && word[i] != u'Е')
            continue;
        ++tried;
        QString yo = word;
        yo[i] = word[i] == u'е' ? u'ё' : u'Ё';
        if (dictionary.knows(yo))
            return true;
    }
    return false;
}

QStringList SpellChecker::suggestions(QStringView word, int max) const
{
    QString key = normalized(word);
    QStringList out;
    if (scriptOf(key) == Script::Mixed) {
        // The spelling in either script that a dictionary knows comes first.
        QString fallback;
        for (const bool cyrillicLetters : {true, false}) {
            const QString candidate = inScript(key, cyrillicLetters);
            if (candidate.isEmpty())
                continue;
            const Dictionary *d = dictionaryFor(scriptOf(candidate));
            if (d && knowsWithYoOrYe(*d, candidate))
                out.append(candidate);
            else if (fallback.isEmpty())
                fallback = candidate;
        }
        key = out.isEmpty() ? fallback : out.first();
        if (key.isEmpty())
            return {};
    }
    if (const Dictionary *d = dictionaryFor(scriptOf(key))) {
        for (const QString &s : d->suggest(key)) {
            if (!out.contains(s))
                out.append(s);
        }
    }
    return out.mid(0, max);
}

void SpellChecker::addToPersonal(const QString &word)
{
    const QString key = normalized(word);
    personal.add(key);
    accept(key);
}

void SpellChecker::ignore(const QString &word)
{
    accept(normalized(word));
}

void SpellChecker::accept(const QString &word)
{
    accepted.insert(word);
    verdicts.clear();
}

} // namespace spelling
