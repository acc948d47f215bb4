#pragma once

#include "filesystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// Reading and writing the record settings files, which are Windows profile
// (INI) files: section and key names match without regard to case, lines are
// trimmed, one pair of matching quotes around a value is removed.
namespace settingsfile {

// The longest value a field reads back, in bytes.
inline constexpr qsizetype kMaxValueBytes = 1023;

// A settings file larger than this is not a settings file; it reads as empty.
inline constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// What a field reads as when the file, the section or the key is missing.
inline const QString kMissing = QStringLiteral("?");

// The one section of a record's settings file.
inline constexpr QByteArrayView kSection = "Dream";

// Brings a file's bytes to UTF-8 or 8-bit lines: drops a UTF-8 byte order
// mark and converts UTF-16 with a byte order mark.
QByteArray normalized(QByteArray file);

// The raw bytes of one value, trimmed and unquoted, or nothing when the
// section or the key is missing. The file must be normalized.
std::optional<QByteArrayView> rawValue(QByteArrayView file, QByteArrayView section,
                                       QByteArrayView key);

// Several keys of one section in a single pass over the file.
template<size_t N>
std::array<std::optional<QByteArrayView>, N> rawValues(QByteArrayView file, QByteArrayView section,
                                                       const std::array<QByteArrayView, N> &keys);

// A raw value as text: "?" when missing, otherwise cut to kMaxValueBytes
// (never inside a UTF-8 sequence, never past a NUL) and decoded.
QString fieldText(std::optional<QByteArrayView> raw);

// The file with key set to value in section; every other line is kept byte
// for byte. Line breaks in the value become spaces, and a value that would
// not read back as written (outer spaces, outer quotes) is quoted.
QByteArray withValue(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                     const QString &value);

// What a value reads back as after withValue() wrote it.
QString storedForm(const QString &value);

// Reads key from section "Dream" of the settings file; never fails.
QString readField(const fs::FilePath &path, const QString &key);

// True when section "Dream" of the settings file holds key, whatever its
// value: a key missing reads as "?", and so does the value "?".
bool hasField(const fs::FilePath &path, const QString &key);

// Key and value pairs, set in this order.
using Fields = QList<std::pair<QString, QString>>;

// Sets every key in section "Dream" in one replacement of the file, creating
// the file and the section when missing: the file holds all of the new
// values or none of them. A file that would not change, and no fields at
// all, write nothing.
// Throws AppError saying why (fileerror::propertiesNotSaved()) and leaves
// the file as it was when the file cannot be read or replaced.
void writeFields(const fs::FilePath &path, const Fields &fields);

// writeFields() for one key.
void writeField(const fs::FilePath &path, const QString &key, const QString &value);

// ---------------------------------------------------------------------------

namespace detail {
struct LineCursor
{
    QByteArrayView rest;
    bool next(QByteArrayView &line);
};
QByteArrayView trimmed(QByteArrayView text);
bool sameName(QByteArrayView a, QByteArrayView b);
QByteArrayView unquoted(QByteArrayView value);
std::optional<QByteArrayView> sectionName(QByteArrayView trimmedLine);
} // namespace detail

template<size_t N>
std::array<std::optional<QByteArrayView>, N> rawValues(QByteArrayView file, QByteArrayView section,
                                                       const std::array<QByteArrayView, N> &keys)
{
    std::array<std::optional<QByteArrayView>, N> found;
    detail::LineCursor cursor{file};
    QByteArrayView line;
    enum { Before, Inside, After } state = Before;
    size_t missing = N;
    while (missing > 0 && state != After && cursor.next(line)) {
        const QByteArrayView t = detail::trimmed(line);
        if (const auto name = detail::sectionName(t)) {
            // Only the first section of that name counts, as in Windows.
            if (state == Inside)
                state = After;
            else if (detail::sameName(*name, section))
                state = Inside;
            continue;
        }
        if (state != Inside)
            continue;
        const qsizetype eq = t.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArrayView name = detail::trimmed(t.first(eq));
        for (size_t i = 0; i < N; ++i) {
            if (!found[i] && detail::sameName(name, keys[i])) {
                found[i] = detail::unquoted(detail::trimmed(t.sliced(eq + 1)));
                --missing;
                break;
            }
        }
    }
    return found;
}

} // namespace settingsfile
