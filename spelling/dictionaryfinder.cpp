/*
 * Lists the Hunspell dictionaries found in a row of folders and picks one for Cyrillic words and
 * one for Latin ones. findDictionaries keeps, for each name, the first pair of .aff and .dic files
 * it meets. chooseDictionaries then calls forScript for each script. forScript tries the user's
 * locale when that locale is written in the script, and otherwise falls back to Russian or
 * English. Within a language, a dictionary named exactly for the locale beats the first one of the
 * same language, in the order the dictionaries were found.
 */
#include "dictionaryfinder.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>

namespace spelling {

namespace {

QString languageOf(const QString &name)
{
    qsizetype end = 0;
    // Stops at the first '_' or '-', so "pt-BR" and "pt_BR" both give "pt"; a name with neither is
    // a language as it stands.
    while (end < name.size() && name[end] != u'_' && name[end] != u'-')
        ++end;
    return name.left(end).toLower();
}

// The dictionary named for the locale ("de_CH"), else one of its language
// ("de_DE", "de").
std::optional<DictionaryFiles> forLanguage(const QList<DictionaryFiles> &found, const QString &localeName,
                                           const QString &language)
{
    for (const DictionaryFiles &d : found) {
        if (d.name.compare(localeName, Qt::CaseInsensitive) == 0)
            return d;
    }
    for (const DictionaryFiles &d : found) {
        if (languageOf(d.name) == language)
            return d;
    }
    return std::nullopt;
}

std::optional<DictionaryFiles> forScript(const QList<DictionaryFiles> &found, const QLocale &locale,
                                         QLocale::Script script, const QString &fallbackName)
{
    // The C locale has no language of its own, so for it only the fallback is tried.
    if (locale.language() != QLocale::C && locale.script() == script) {
        if (auto own = forLanguage(found, locale.name(), QLocale::languageToCode(locale.language())))
            return own;
    }
    return forLanguage(found, fallbackName, languageOf(fallbackName));
}

} // namespace

QStringList standardFolders(const QString &programFolder)
{
    QStringList folders{programFolder + QLatin1String("/dictionaries")};
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QLatin1String("/hunspell"));
#ifdef Q_OS_UNIX
    // Debian's dictionaries are in the first; the second is the older
    // place, where some distributions still put them.
    folders.append(QStringLiteral("/usr/share/hunspell"));
    folders.append(QStringLiteral("/usr/share/myspell/dicts"));
#endif
    folders.removeDuplicates();
    return folders;
}

QList<DictionaryFiles> findDictionaries(const QStringList &folders)
{
    QList<DictionaryFiles> found;
    QSet<QString> names;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QStringList affixes = dir.entryList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString &affix : affixes) {
            const QString name = affix.chopped(4);
            const QString words = dir.filePath(name + QLatin1String(".dic"));
            // A name is not taken while its .dic file is missing, so a later folder that holds
            // both files can still supply it.
            if (names.contains(name) || !QFileInfo(words).isFile())
                continue;
            names.insert(name);
            found.append({name, dir.filePath(affix), words});
        }
    }
    return found;
}

DictionaryChoice chooseDictionaries(const QList<DictionaryFiles> &found, const QLocale &locale)
{
    return {forScript(found, locale, QLocale::CyrillicScript, QStringLiteral("ru_RU")),
            forScript(found, locale, QLocale::LatinScript, QStringLiteral("en_US"))};
}

} // namespace spelling
