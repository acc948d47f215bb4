#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The few file operations the journal needs, done so that nothing in the data
// folder can block the program or lose what is stored.
namespace fs {

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

struct ReadResult
{
    ReadStatus status = ReadStatus::Failed;
    QByteArray bytes;
};

// Reads a whole regular file. A FIFO, device or folder is never read from (so
// a FIFO cannot block the program); a file over maxBytes is not read at all.
ReadResult readRegularFile(const QString &path, qint64 maxBytes);

enum class WriteResult { Ok, CannotCreate, WriteFailed };

// Replaces the file with bytes, or leaves it exactly as it was: the bytes go
// to a temporary file in the same folder, which is checked, synced and renamed
// over the old file; the folder is synced after the rename so that a power cut
// leaves the old file or the new one.
WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes);

// One level, not its parents; the result is deliberately not reported.
void makeFolder(const QString &path);

// True when something, even a dangling symbolic link, has this name.
bool nameTaken(const QString &path);

enum class RemoveResult { Removed, Missing, Failed };
RemoveResult removeFile(const QString &path);

} // namespace fs
