#include "awareness.h"

#include "encoding.h"
#include "filesystem.h"

namespace awareness {

namespace {
// No one keeps a list of options this long; a larger file is not a list.
constexpr qint64 kMaxListBytes = 4 * 1024 * 1024;
} // namespace

QStringList parseList(QByteArrayView bytes)
{
    const QString text = encoding::decode(encoding::beforeFirstNul(bytes));
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype start = i;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        items.append(text.sliced(start, i - start));
        if (i < n && text[i] == u'\r')
            ++i;
        if (i < n && text[i] == u'\n')
            ++i;
    }
    return items;
}

QStringList loadList(const fs::FilePath &path)
{
    const fs::ReadResult file = fs::readRegularFile(path, kMaxListBytes);
    if (file.status != fs::ReadStatus::Ok)
        return {};
    return parseList(file.bytes);
}

} // namespace awareness
