#pragma once

#include "dictionary.h"
#include "dictionaryfinder.h"
#include "personaldictionary.h"
#include "wordscanner.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace spelling {

// Each word checked in the language of its letters, against the dictionary
// chosen for that script and the words the user accepted. Words of a script
// with no dictionary are taken as right: nothing is marked that cannot be
// checked.
class SpellChecker
{
public:
    // Reads the dictionaries and the personal dictionary: the slow part, a
    // few hundred milliseconds, safe in another thread.
    // A dictionary is read once in a process and shared by the checkers
    // that follow.
    static std::unique_ptr<SpellChecker> load(const DictionaryChoice &choice, const QString &personalPath);

    SpellChecker(std::shared_ptr<const Dictionary> cyrillic, std::shared_ptr<const Dictionary> latin,
                 PersonalDictionary personal);

    bool hasDictionary() const { return cyrillic || latin; }
    // The misspelt words of a text, where they stand in it.
    QList<WordSpan> misspelt(QStringView text);
    bool isCorrect(QStringView word);
    // Up to max replacements, the likeliest first.
    QStringList suggestions(QStringView word, int max = 7) const;

    // Right from now on and in every later run; throws AppError, and changes
    // nothing, when the personal dictionary cannot be written.
    void addToPersonal(const QString &word);
    // Right until the program ends.
    void ignore(const QString &word);

private:
    const Dictionary *dictionaryFor(Script script) const;
    bool isAccepted(const QString &word) const;
    bool check(const QString &word) const;
    bool knowsWithYoOrYe(const Dictionary &dictionary, const QString &word) const;
    void accept(const QString &word);

    std::shared_ptr<const Dictionary> cyrillic;
    std::shared_ptr<const Dictionary> latin;
    PersonalDictionary personal;
    // The personal dictionary's words and those skipped in this run.
    QSet<QString> accepted;
    // Texts repeat their words: each is looked up once.
    QHash<QString, bool> verdicts;
};

} // namespace spelling
