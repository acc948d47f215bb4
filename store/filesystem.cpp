#include "filesystem.h"

#include "apperror.h"
#include "encoding.h"
#include "fileerror.h"
#include "temporaryname.h"

#include <QDir>
#include <QRandomGenerator>

namespace fs {

// Qt spells file names in UTF-8 on every Unix and uses UTF-16 on Windows, so
// UTF-8 leads to the same file both ways for every name that is text.
FilePath::FilePath(const QString &path) : bytes(path.toUtf8()) {}

FilePath FilePath::fromNative(QByteArray bytes)
{
    FilePath path;
    path.bytes = std::move(bytes);
    return path;
}

QString FilePath::toString() const
{
    return QString::fromUtf8(bytes);
}

FilePath FilePath::folder() const
{
    const qsizetype slash = bytes.lastIndexOf('/');
    if (slash < 0)
        return fromNative(QByteArrayLiteral("."));
    return fromNative(slash == 0 ? QByteArrayLiteral("/") : bytes.first(slash));
}

QByteArray FilePath::fileName() const
{
    return bytes.sliced(bytes.lastIndexOf('/') + 1);
}

namespace {
thread_local int lastError = 0;
} // namespace

int lastWriteError()
{
    return lastError;
}

void setLastWriteError(int errorNumber)
{
    lastError = errorNumber;
}

// A write that fails leaves the writer to take its temporary file away, and
// commit() to say so.
WriteResult writeFileAtomically(const FilePath &path, QByteArrayView bytes)
{
    AtomicWriter writer(path);
    writer.write(bytes);
    return writer.commit();
}

void throwIfFailed(WriteResult result, const FilePath &path)
{
    switch (result) {
    case WriteResult::Ok:
        return;
    case WriteResult::CannotCreate:
    case WriteResult::WriteFailed:
        throw fileerror::fileNotSaved(lastWriteError(), path.toString());
    }
}

namespace temporaryname {

namespace {

constexpr QByteArrayView kPrefix(".morvanta-");
constexpr QByteArrayView kSuffix(".tmp");
constexpr qsizetype kRandom = 8;
// A file name holds at most 255 bytes on the usual file systems.
constexpr qsizetype kMaxTargetBytes = 255 - 10 /* prefix */ - kRandom - 1 /* '-' */ - 4 /* suffix */;

bool isRandomCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

} // namespace

QByteArray targetPart(QByteArrayView fileName)
{
    // Never cut inside a character of a name that is UTF-8.
    return encoding::utf8Prefix(fileName, kMaxTargetBytes).toByteArray();
}

QByteArray make(QByteArrayView fileName)
{
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray random(kRandom, Qt::Uninitialized);
    for (char &c : random)
        c = kAlphabet[QRandomGenerator::global()->bounded(36)];
    return kPrefix.toByteArray() + random + '-' + targetPart(fileName) + kSuffix.toByteArray();
}

std::optional<QByteArrayView> targetOf(QByteArrayView name)
{
    const qsizetype head = kPrefix.size() + kRandom + 1;
    if (name.size() <= head + kSuffix.size() || !name.startsWith(kPrefix) || !name.endsWith(kSuffix)
        || name[head - 1] != '-')
        return std::nullopt;
    for (qsizetype i = kPrefix.size(); i < head - 1; ++i) {
        if (!isRandomCharacter(name[i]))
            return std::nullopt;
    }
    return name.sliced(head, name.size() - head - kSuffix.size());
}

} // namespace temporaryname

} // namespace fs
