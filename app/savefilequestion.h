#pragma once

#include <QList>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

class QWidget;

// A kind of file the user may choose to write, such as "Веб-страница" with
// the suffixes "html" and "htm", the first of them the one added to a name
// without one.
struct FileKind
{
    QString description;
    QStringList suffixes;
};

struct SaveChoice
{
    QString path;  // empty when the user declined
    int kind = 0;  // index into the kinds offered
};

namespace savefilequestion {

// The first of the user's folders that exists, else the home folder: a
// proposed folder that does not exist would fail the save.
QString existingFolder(std::initializer_list<QStandardPaths::StandardLocation> preferred);

// Asks where to write a file: a name of the user's own, one of the kinds
// offered (the chosen kind's suffix goes onto a name without one, before the
// dialog asks whether to replace an existing file), suggestedPath first. A
// name that ends in a suffix of another kind is of that kind.
SaveChoice ask(QWidget *parent, const QString &caption, const QList<FileKind> &kinds,
               const QString &suggestedPath);

} // namespace savefilequestion
