#pragma once

#include "dictionary.h"

#include <QList>
#include <QLocale>
#include <QStringList>

#include <optional>

namespace spelling {

// Where dictionaries are looked for, first found first used: a
// "dictionaries" folder beside the executable (a portable copy brings its
// own), the user's and the system's data folders ($XDG_DATA_HOME and
// $XDG_DATA_DIRS, each with "hunspell"), then the places distributions use.
QStringList standardFolders(const QString &programFolder);

// Every dictionary in the folders, in their order; a name met again in a
// later folder is left out.
QList<DictionaryFiles> findDictionaries(const QStringList &folders);

// The dictionary for each script a word can be written in.
struct DictionaryChoice
{
    std::optional<DictionaryFiles> cyrillic;
    std::optional<DictionaryFiles> latin;

    bool isEmpty() const { return !cyrillic && !latin; }
};

// Cyrillic words in the user's language when it is written in Cyrillic and
// has a dictionary, else in Russian; Latin words in the user's language
// when it is written in Latin letters and has a dictionary, else in English.
DictionaryChoice chooseDictionaries(const QList<DictionaryFiles> &found, const QLocale &locale);

} // namespace spelling
