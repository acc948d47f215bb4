#include "recordtrash.h"

#include "apperror.h"
#include "fileerror.h"
#include "stamp.h"
#include "trash.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace journal {

namespace {

// Moves the file, or says why not: a folder in its place is not the
// record's to throw away.
bool moveFile(const fs::FilePath &path, DeleteFailure failure, QString &inTrash, TrashResult &result)
{
    const QFileInfo info(QFile::decodeName(path.native()));
    if (info.isDir() && !info.isSymLink()) {
        result.failure = failure;
        result.message = fileerror::fileNotDeleted(EISDIR, path.toString()).message();
        return false;
    }
    try {
        inTrash = trash::moveToTrash(path);
    } catch (const AppError &e) {
        result.failure = failure;
        result.message = e.message();
        result.trashRefused = true;
        return false;
    }
    return true;
}

} // namespace

bool canTrash(const Journal &journal, const RecordFiles &record)
{
    return trash::canMove(record.settingsPath()) && trash::canMove(record.textPath())
        && trash::availableFor(journal.dataFolder().toString());
}

TrashResult moveToTrash(const RecordFiles &record)
{
    TrashResult result;
    result.trashed.files = record;
    if (!moveFile(record.settingsPath(), DeleteFailure::Settings, result.trashed.settingsInTrash, result))
        return result;
    // A deleted dream leaves no copy behind, in the trash or elsewhere.
    fs::removeTemporaryFilesOf(record.settingsPath());
    fs::removeTemporaryFilesOf(record.textPath());
    moveFile(record.textPath(), DeleteFailure::Text, result.trashed.textInTrash, result);
    return result;
}

RecordFiles restore(const Journal &journal, const TrashedRecord &trashed, QChar decimalSeparator)
{
    // A text that could not go is still in the folder, its record's own.
    const bool textGone = !trashed.textInTrash.isEmpty();
    const auto free = [textGone](const RecordFiles &files) {
        return !fs::nameTaken(files.settingsPath()) && !(textGone && fs::nameTaken(files.textPath()));
    };
    RecordFiles files = trashed.files;
    if (!free(files)) {
        const double moment = stamp::now();
        for (int i = 0; i < 100000 && !free(files); ++i)
            files = journal.recordFiles(stamp::text(moment + i * stamp::kMillisecond, decimalSeparator));
    }
    if (!trashed.textInTrash.isEmpty())
        trash::restore(trashed.textInTrash, files.textPath());
    if (!trashed.settingsInTrash.isEmpty())
        trash::restore(trashed.settingsInTrash, files.settingsPath());
    return files;
}

} // namespace journal
