#include "personaldictionary.h"

#include "apperror.h"
#include "encoding.h"
#include "filesystem.h"

#include <QDir>
#include <QFileInfo>

namespace spelling {

namespace {

// Far beyond any list of words a person adds by hand.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

} // namespace

PersonalDictionary::PersonalDictionary(QString path) : file(std::move(path)) {}

QStringList PersonalDictionary::read() const
{
    const fs::ReadResult result = fs::readRegularFile(file, kMaxBytes);
    if (result.status != fs::ReadStatus::Ok)
        return {};
    // The views below point into this text: it must outlive the loop.
    const QString text = encoding::decode(result.bytes);
    QStringList words;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            words.append(line.toString());
    }
    return words;
}

void PersonalDictionary::add(const QString &word)
{
    QStringList words = read();
    if (words.contains(word))
        return;
    words.append(word);
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        fs::makeFolder(folder);
    }
    fs::throwIfFailed(fs::writeFileAtomically(file, (words.join(u'\n') + u'\n').toUtf8()), file);
}

} // namespace spelling
