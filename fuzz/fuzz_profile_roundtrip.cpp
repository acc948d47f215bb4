// Writing any value into any settings file (or into none), as the properties
// dialog does, and reading it back: the value comes back exactly in its
// stored form (line breaks as spaces, cut to 1023 bytes on a character
// boundary), and no key appears or changes but the one written. The files
// live in memory (/dev/shm) where there is one.

#include "apperror.h"
#include "encoding.h"
#include "fuzz_check.h"
#include "settingsfile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace {

// Made once per process and removed at its end; never destroyed before that
// removal, which runs from atexit.
const QString &folder()
{
    static const QString *const path = [] {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                 : QDir::tempPath();
        auto *made = new QString(base + QStringLiteral("/morvanta-fuzz-") + QString::number(::getpid()) + u'/');
        QDir().mkpath(*made);
        std::atexit([] { QDir(folder()).removeRecursively(); });
        return made;
    }();
    return *path;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys of the first section "Dream" as the reader sees them, each with
// the value its first line gives; names compared without regard to case.
std::map<QByteArray, QByteArray> keysOf(QByteArrayView file)
{
    std::map<QByteArray, QByteArray> keys;
    settingsfile::detail::LineCursor cursor{file};
    QByteArrayView line;
    bool inside = false;
    bool seen = false;
    while (cursor.next(line)) {
        const QByteArrayView t = settingsfile::detail::trimmed(line);
        if (const auto name = settingsfile::detail::sectionName(t)) {
            if (inside)
                break;
            if (!seen && settingsfile::detail::sameName(*name, "Dream"))
                inside = seen = true;
            continue;
        }
        const qsizetype eq = t.indexOf('=');
        if (!inside || eq < 0)
            continue;
        const QByteArray name = settingsfile::detail::trimmed(t.first(eq)).toByteArray().toLower();
        if (!keys.count(name))
            keys[name] = settingsfile::detail::unquoted(settingsfile::detail::trimmed(t.sliced(eq + 1))).toByteArray();
    }
    return keys;
}

// The longest prefix of whole characters that fits in maxBytes of UTF-8.
QString cutToBytes(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t c = text[i].isHighSurrogate() && i + 1 < text.size() ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                                                             : text[i].unicode();
        const qsizetype width = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        i += c >= 0x10000 ? 2 : 1;
    }
    return text.left(i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    constexpr std::array<const char *, 3> names = {"Title", "Date", "Perception"};
    const QString key = QString::fromLatin1(names[input.ConsumeIntegralInRange<size_t>(0, names.size() - 1)]);
    const bool foreignValue = input.ConsumeBool();
    const bool noFile = input.ConsumeBool();
    const std::string valueBytes = input.ConsumeRandomLengthString(4096);
    const std::string fileBytes = input.ConsumeRemainingBytesAsString();

    // A value as the user typed it, or as it came out of an old journal.
    const QByteArrayView rawValue(valueBytes.data(), qsizetype(valueBytes.size()));
    const QString value = foreignValue ? encoding::decode(rawValue) : QString::fromUtf8(rawValue);
    const QByteArray original = noFile ? QByteArray() : QByteArray(fileBytes.data(), qsizetype(fileBytes.size()));

    const QString path = folder() + QStringLiteral("record.ini");
    QFile::remove(path);
    if (!noFile) {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(original) == original.size(), "cannot set up %s",
                   qPrintable(path));
    }
    try {
        settingsfile::writeField(path, key, value);
    } catch (const AppError &error) {
        FUZZ_CHECK(false, "writing failed: %s", qPrintable(error.message()));
    }
    const QString back = settingsfile::readField(path, key);
    const QByteArray after = settingsfile::normalized(readAll(path));
    const QByteArray before = settingsfile::normalized(original);

    QString expected = value;
    for (QChar &c : expected) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    expected = cutToBytes(expected, settingsfile::kMaxValueBytes);
    FUZZ_CHECK(back == expected, "wrote '%s'\nread  '%s'", shown(expected).constData(), shown(back).constData());
    FUZZ_CHECK(cutToBytes(settingsfile::storedForm(value), settingsfile::kMaxValueBytes) == expected,
               "storedForm gives '%s'", shown(settingsfile::storedForm(value)).constData());

    std::map<QByteArray, QByteArray> keysBefore = keysOf(before);
    std::map<QByteArray, QByteArray> keysAfter = keysOf(after);
    const QByteArray written = key.toLatin1().toLower();
    FUZZ_CHECK(keysAfter.count(written) == 1, "the key written is not there");
    keysBefore.erase(written);
    keysAfter.erase(written);
    FUZZ_CHECK(keysBefore == keysAfter, "other keys changed: %zu before, %zu after", keysBefore.size(),
               keysAfter.size());
    return 0;
}
