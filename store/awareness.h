#pragma once

#include "filesystem.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The awareness list: a plain text file the user keeps beside the program,
// one option per line, offered in file order.
namespace awareness {

inline const QString kFileName = QStringLiteral("Perception.txt");

// Lines end with CR LF, CR or LF (LF then CR is two breaks); a break at the
// very end adds no option; a NUL ends the text.
QStringList parseList(QByteArrayView bytes);

// The options of the list file; empty when it is missing or unreadable.
QStringList loadList(const fs::FilePath &path);

} // namespace awareness
