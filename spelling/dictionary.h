#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QStringView>

#include <memory>

class Hunspell;

namespace spelling {

// A dictionary's two files, as Hunspell wants them: "ru_RU.aff" beside
// "ru_RU.dic"; name is the part before the extension.
struct DictionaryFiles
{
    QString name;
    QString affixPath;
    QString wordsPath;

    friend bool operator==(const DictionaryFiles &, const DictionaryFiles &) = default;
};

// One language's dictionary, read into memory; never changed once read, and
// so shared by every window. Not for two threads at once.
class Dictionary
{
public:
    // nullptr when either file cannot be read.
    static std::unique_ptr<Dictionary> open(const DictionaryFiles &files);
    ~Dictionary();
    Dictionary(const Dictionary &) = delete;
    Dictionary &operator=(const Dictionary &) = delete;

    const QString &name() const { return dictionaryName; }
    bool knows(QStringView word) const;
    QStringList suggest(QStringView word) const;
    // Whether the dictionary takes "е" where a word is written with "ё", as
    // Debian's Russian one does.
    bool takesYeForYo() const { return yeForYo; }

private:
    Dictionary(const DictionaryFiles &files, std::unique_ptr<Hunspell> hunspell);
    // False when the dictionary's encoding has no place for a character.
    bool encode(QStringView word, std::string &out) const;

    QString dictionaryName;
    std::unique_ptr<Hunspell> hunspell;
    // Dictionaries older than UTF-8 come in 8-bit encodings (KOI8-R,
    // ISO 8859-1): the words go to Hunspell in the dictionary's own.
    bool utf8 = true;
    bool yeForYo = false;
    mutable QStringEncoder encoder;
    mutable QStringDecoder decoder;
};

} // namespace spelling
