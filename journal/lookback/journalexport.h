#pragma once

#include "listing.h"

#include <QString>

#include <functional>
#include <span>

// The records of the list in one file to read, print or keep elsewhere.
namespace journalexport {

enum class Format { Html, PlainText };

// Told how many records are done, every few hundred records and at the end;
// answers false to cancel.
using Progress = std::function<bool(qsizetype done)>;

// Writes records, in the given order, to path as one UTF-8 file, replacing it
// atomically; the file is written as it is made, never held whole in memory.
// Nothing is written when cancelled (returns false) or when it
// fails (throws AppError saying why, fileerror::fileNotSaved(), or that of
// pathguard::checkOutsideDataFolder()). A text that cannot be read is exported
// as empty with a note; a missing one is an empty text, as the window shows
// it.
bool exportRecords(const QString &path, Format format, std::span<const store::ListedRecord> records,
                   const QString &dataFolder, const Progress &progress);

// The whole file, as exportRecords() writes it; empty and cancelled when the
// progress answered false.
QByteArray exportBytes(Format format, std::span<const store::ListedRecord> records, const Progress &progress,
                       bool &cancelled);

} // namespace journalexport
