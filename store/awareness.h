#pragma once

#include "filesystem.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The awareness list: a plain text file the user keeps beside the program,
// one option per line, offered in file order.
namespace awareness {

inline const QString kFileName = QStringLiteral("Perception.txt");

// The five levels a new list starts with: the bytes of the sample list the
// program installs (resources/Perception.txt).
inline constexpr QByteArrayView kDefaultList = "1 - Обычный сон\n"
                                               "2 - Яркий сон\n"
                                               "3 - Смутное осознание\n"
                                               "4 - Осознанный сон\n"
                                               "5 - Полный контроль\n";

// Lines end with CR LF, CR or LF (LF then CR is two breaks); a break at the
// very end adds no option; a NUL ends the text.
QStringList parseList(QByteArrayView bytes);

// The options of the list file; empty when it is missing or unreadable.
QStringList loadList(const fs::FilePath &path);

} // namespace awareness
