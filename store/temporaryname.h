#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The names of the writer's temporary files, shared by both variants of the
// file code: ".morvanta-" + 8 letters and digits + "-" + the bytes of the
// target's name (cut when very long) + ".tmp". Hidden, and never ending in
// ".ini" or ".txt", so that a file a killed write left never lists as a
// record.
namespace fs::temporaryname {

// A new name for a temporary file of the file named fileName.
QByteArray make(QByteArrayView fileName);

// The part of a temporary name that tells which file it was for.
QByteArray targetPart(QByteArrayView fileName);

// The target part of name, or nothing when name is not a temporary name.
std::optional<QByteArrayView> targetOf(QByteArrayView name);

} // namespace fs::temporaryname
