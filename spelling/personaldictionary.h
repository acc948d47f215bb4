#pragma once

#include <QString>
#include <QStringList>

namespace spelling {

// The words the user added, one a line in a UTF-8 file of the user's own,
// shared by every journal the user keeps.
class PersonalDictionary
{
public:
    explicit PersonalDictionary(QString path);

    const QString &path() const { return file; }
    // The words in the file; none when it is missing or cannot be read.
    QStringList read() const;
    // Writes the file with the word added, atomically and private to the
    // user, keeping what another copy of the program added meanwhile.
    // Throws AppError when the file cannot be written; it is then as it was.
    void add(const QString &word);

private:
    QString file;
};

} // namespace spelling
