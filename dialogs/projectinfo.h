#pragma once

#include <QCoreApplication>
#include <QString>

// The program's own details, shown in the About dialog. The project has no
// ICQ number, e-mail address or web page of its own: the dialog leaves out
// their rows rather than show invented ones.
namespace projectinfo {

// The version comes from the project's CMake file, where it is written once.
inline QString versionLine()
{
    return QCoreApplication::translate("AboutDialog", "Morvanta version %1").arg(QStringLiteral(MORVANTA_VERSION));
}
inline QString author()
{
    return QCoreApplication::translate("AboutDialog", "Morvanta developers");
}
// Empty: there is no ICQ number or e-mail address to show.
inline const QString kIcq;
inline const QString kEmail;
// Empty: there is no web page to open.
inline const QString kWebAddress;

} // namespace projectinfo
