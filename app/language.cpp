#include "language.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace language {

namespace {

// Where the build puts the program's compiled translations.
const QString kOwnFolder = QStringLiteral(":/i18n");
const QString kSourceLanguage = QStringLiteral("en");

std::unique_ptr<QTranslator> ownTexts;
std::unique_ptr<QTranslator> qtTexts;

// "ru-RU" tried as "ru_RU" and then "ru".
QStringList candidates(const QString &uiLanguage)
{
    QString name = uiLanguage;
    name.replace(u'-', u'_');
    QStringList names{name};
    const qsizetype cut = name.indexOf(u'_');
    if (cut > 0)
        names.append(name.left(cut));
    return names;
}

void replace(std::unique_ptr<QTranslator> &slot, std::unique_ptr<QTranslator> next)
{
    if (slot)
        QCoreApplication::removeTranslator(slot.get());
    slot = std::move(next);
    if (slot)
        QCoreApplication::installTranslator(slot.get());
}

} // namespace

QString install(const QStringList &uiLanguages)
{
    QString chosen = kSourceLanguage;
    std::unique_ptr<QTranslator> own;
    for (const QString &uiLanguage : uiLanguages) {
        for (const QString &name : candidates(uiLanguage)) {
            if (name == kSourceLanguage)
                break;
            // Only the file of this very name: load() would fall back from
            // "ru_RU" to "ru" by itself, and the language chosen would not
            // be the one loaded.
            const QString file = kOwnFolder + QStringLiteral("/morvanta_") + name + QStringLiteral(".qm");
            auto translator = std::make_unique<QTranslator>();
            if (QFile::exists(file) && translator->load(file)) {
                own = std::move(translator);
                chosen = name;
                break;
            }
        }
        // The first language the program speaks wins, English included.
        if (own || candidates(uiLanguage).contains(kSourceLanguage))
            break;
    }
    replace(ownTexts, std::move(own));

    // Qt's texts in the same language as the program's, so that a box never
    // mixes two.
    std::unique_ptr<QTranslator> qt;
    if (chosen != kSourceLanguage) {
        qt = std::make_unique<QTranslator>();
        if (!qt->load(QStringLiteral("qtbase_") + chosen, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qt.reset();
    }
    replace(qtTexts, std::move(qt));
    return chosen;
}

QString installForSystem()
{
    return install(QLocale::system().uiLanguages());
}

} // namespace language
