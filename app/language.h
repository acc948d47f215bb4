#pragma once

#include <QString>
#include <QStringList>

// The language of the program's texts and of Qt's own (buttons of the boxes,
// the file and print dialogs, a text box's menu).
namespace language {

// Chooses the first of uiLanguages (as QLocale::uiLanguages() gives them,
// "ru-RU", "en") that the program speaks: a language with a translation
// built in, or English, the language of the source texts. Installs that
// translation and Qt's own for it (qtbase_<language>.qm from Qt's
// translations folder, where installed), replacing any installed before.
// Needs a QCoreApplication. Answers the language chosen ("ru", "en").
QString install(const QStringList &uiLanguages);

// install() with the system's languages: LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG in their usual order. Dates keep following the regional settings.
QString installForSystem();

} // namespace language
