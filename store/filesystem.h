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
// over the old name; the folder is synced after the rename so that a power cut
// leaves the old file or the new one. The rename replaces the name itself: a
// symbolic link there becomes a regular file, and whatever it pointed to is
// never opened for writing. A new file is 0600 whatever the umask; a rewrite
// keeps the old file's mode. A file without write permission is left alone.
WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes);

enum class CreateResult { Created, Taken, Failed };

// Gives the bytes, 0600, a name nothing has yet: the complete file appears
// under that name or nothing does (where the file system has no hard links,
// an empty file holds the name for the moment before the bytes replace it).
// Taken when anything, even a dangling link, has the name already.
CreateResult createFileExclusively(const QString &path, QByteArrayView bytes);

// One level, not its parents, 0700 whatever the umask; an existing folder
// keeps its mode. The result is deliberately not reported.
void makeFolder(const QString &path);

// True when something, even a dangling symbolic link, has this name.
bool nameTaken(const QString &path);

// The temporary files of the writer are hidden, and their names tell which
// file they were for: ".morvanta-" + 8 letters and digits + "-" + the file's
// name (cut when very long) + ".tmp". A process killed during a write
// leaves one behind.

// Removes the writer's temporary files in folder that were last written
// more than maxAgeSeconds ago; younger ones may belong to a write that is
// still running.
void removeStaleTemporaryFiles(const QString &folder, qint64 maxAgeSeconds);

// Removes the writer's temporary files of the file at path, whatever their age.
void removeTemporaryFilesOf(const QString &path);

enum class RemoveResult { Removed, Missing, Failed };
RemoveResult removeFile(const QString &path);

} // namespace fs
