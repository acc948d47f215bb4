#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The few file operations the journal needs, done so that nothing in the data
// folder can block the program or lose what is stored. Two variants: the
// POSIX one (filesystem_posix.cpp) and the portable one that Windows uses
// (filesystem_portable.cpp); CMake picks one.
namespace fs {

// A path as the system knows it. On POSIX a file name is any bytes, and a
// journal copied from Windows holds names that are not UTF-8: such a name
// has no QString that leads back to it, so a listed file keeps its bytes
// and every operation on it uses them. In the portable variant the bytes
// are the UTF-8 of the path.
class FilePath
{
public:
    FilePath() = default;
    // A path spelled in text; implicit, as a path given by name is.
    FilePath(const QString &path);
    static FilePath fromNative(QByteArray bytes);

    const QByteArray &native() const { return bytes; }
    // For messages: any byte that is not UTF-8 shows as U+FFFD.
    QString toString() const;
    bool isEmpty() const { return bytes.isEmpty(); }

    friend FilePath operator+(const FilePath &folder, QByteArrayView name)
    {
        QByteArray path = folder.bytes;
        path.append(name);
        return fromNative(std::move(path));
    }
    friend bool operator==(const FilePath &, const FilePath &) = default;

private:
    QByteArray bytes;
};

// True when every file name, text or not, is reached by its bytes: the POSIX
// variant. The portable one reaches names through Qt, which reads them as
// text; Windows names are always text.
bool namesAreBytes();

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

struct ReadResult
{
    ReadStatus status = ReadStatus::Failed;
    QByteArray bytes;
};

// Reads a whole regular file. A FIFO, device or folder is never read from (so
// a FIFO cannot block the program); a file over maxBytes is not read at all.
ReadResult readRegularFile(const FilePath &path, qint64 maxBytes);

enum class WriteResult { Ok, CannotCreate, WriteFailed };

// Replaces the file with bytes, or leaves it exactly as it was: the bytes go
// to a temporary file in the same folder, which is checked, flushed to the
// disk and renamed over the old file; on POSIX the folder is synced after the
// rename so that a power cut leaves the old file or the new one.
WriteResult writeFileAtomically(const FilePath &path, QByteArrayView bytes);

// One level, not its parents; the result is deliberately not reported.
void makeFolder(const FilePath &path);

// True when something, even a dangling symbolic link, has this name.
bool nameTaken(const FilePath &path);

// Makes an empty file unless something has the name already.
void createIfMissing(const FilePath &path);

enum class RemoveResult { Removed, Missing, Failed };
RemoveResult removeFile(const FilePath &path);

} // namespace fs
