#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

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
    // What lies before the last '/' ("." when there is none), and after it.
    FilePath folder() const;
    QByteArray fileName() const;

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
// disk and renamed over the old name; on POSIX the folder is synced after the
// rename so that a power cut leaves the old file or the new one. The rename
// replaces the name itself: a symbolic link there becomes a regular file, and
// whatever it pointed to is never opened for writing. A new file is 0600
// whatever the umask; a rewrite keeps the old file's mode. A file without
// write permission is left alone.
WriteResult writeFileAtomically(const FilePath &path, QByteArrayView bytes);

// Throws AppError when the write to path failed, saying why
// (lastWriteError()), with the path in its details.
void throwIfFailed(WriteResult result, const FilePath &path);

// The same replacement for a file too large to hold in memory at once: the
// bytes go to the temporary file as they come, and commit() puts the whole
// file in place, with every guarantee of writeFileAtomically(). Until then
// the old file stays as it was; a writer destroyed or discarded without a
// commit, or whose commit fails, leaves no temporary file. Where the file
// system has files without a name (Linux), the temporary file gets one only
// for the moment before the rename, so that a process killed while writing
// leaves nothing behind.
class AtomicWriter
{
public:
    // Makes the temporary file; isOpen() says whether it could, or whether
    // path may be replaced at all.
    explicit AtomicWriter(const FilePath &path);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter &) = delete;
    AtomicWriter &operator=(const AtomicWriter &) = delete;

    bool isOpen() const;
    // Writes every byte or answers false; after a failure nothing more is
    // written and commit() fails.
    bool write(QByteArrayView bytes);
    // CannotCreate when the writer never opened, WriteFailed when a write,
    // the sync or the rename failed; lastWriteError() then says why.
    WriteResult commit();
    void discard();

private:
    struct Temporary;
    std::unique_ptr<Temporary> temporary;
};

// The system's error number (errno) of this thread's last failed write or
// replacement, for the message that says why; 0 when the system gave none.
int lastWriteError();
void setLastWriteError(int errorNumber);

enum class CreateResult { Created, Taken, Failed };

// Gives the bytes, 0600, a name nothing has yet: the complete file appears
// under that name or nothing does. Only where the file system has neither
// hard links nor a rename that refuses to replace does an empty file hold
// the name for the moment before the bytes replace it. Taken when anything,
// even a dangling link, has the name already.
CreateResult createFileExclusively(const FilePath &path, QByteArrayView bytes);

// One level, not its parents, 0700 whatever the umask; an existing folder
// keeps its mode. The result is deliberately not reported.
void makeFolder(const FilePath &path);

// True when something, even a dangling symbolic link, has this name.
bool nameTaken(const FilePath &path);

// The temporary files of the writer are hidden, and their names tell which
// file they were for: ".morvanta-" + 8 letters and digits + "-" + the file's
// name (cut when very long) + ".tmp". A process killed during a write
// leaves one behind.

// How old a temporary file must be before a clean-up takes it for a
// leftover: far longer than any write takes, even of a second copy of the
// program on a slow network folder.
inline constexpr qint64 kLeftoverAgeSeconds = 60 * 60;

// Removes the writer's temporary files in folder that were last written
// more than maxAgeSeconds ago; younger ones may belong to a write that is
// still running.
void removeStaleTemporaryFiles(const FilePath &folder, qint64 maxAgeSeconds);

// Removes the writer's temporary files of the file at path, whatever their age.
void removeTemporaryFilesOf(const FilePath &path);

// The names in folder that end in suffix, as their bytes, in the order the
// folder lists them.
std::vector<QByteArray> namesEndingWith(const FilePath &folder, QByteArrayView suffix);

// When the regular file at path was last written; nothing for a link (never
// followed), a folder, a FIFO or a name nothing has.
std::optional<QDateTime> regularFileWritten(const FilePath &path);

enum class RemoveResult { Removed, Missing, Failed };
RemoveResult removeFile(const FilePath &path);

} // namespace fs
