#pragma once

#include <QString>

// The program's own details, shown in the About dialog. The project has no
// ICQ number, e-mail address or web page of its own; the labels say so
// rather than show invented ones.
namespace projectinfo {

// The version comes from the project's CMake file, where it is written once.
inline const QString kVersionLine = QStringLiteral("Morvanta версия " MORVANTA_VERSION);
inline const QString kAuthor = QStringLiteral("разработчики Morvanta");
inline const QString kIcq = QStringLiteral("нет");
inline const QString kEmail = QStringLiteral("нет");
// Empty: there is no web page to open.
inline const QString kWebAddress;

} // namespace projectinfo
