#include "journalexport.h"

#include "exportpipeline.h"
#include "fileerror.h"
#include "filesystem.h"
#include "pathguard.h"

namespace journalexport {

using exportpipeline::Outcome;

QByteArray exportBytes(Format format, std::span<const store::ListedRecord> records, const Progress &progress,
                       bool &cancelled)
{
    QByteArray out;
    cancelled = exportpipeline::produce(format, records, progress, [&out](QByteArrayView bytes) {
                    out += bytes;
                    return true;
                })
        == Outcome::Cancelled;
    if (cancelled)
        out.clear();
    return out;
}

bool exportRecords(const QString &path, Format format, std::span<const store::ListedRecord> records,
                   const QString &dataFolder, const Progress &progress)
{
    pathguard::checkOutsideDataFolder(path, dataFolder);

    // A copy killed while exporting here, on a file system whose temporary
    // files must have names, left one with dream texts in it.
    fs::removeStaleTemporaryFiles(fs::FilePath(path).folder(), fs::kLeftoverAgeSeconds);

    // Whatever way this ends before the commit, the writer takes its
    // temporary file away with it.
    fs::AtomicWriter file(path);
    if (!file.isOpen())
        throw fileerror::fileNotSaved(fs::lastWriteError(), path);
    const Outcome outcome = exportpipeline::produce(format, records, progress,
                                                    [&file](QByteArrayView bytes) { return file.write(bytes); });
    if (outcome == Outcome::Cancelled)
        return false;
    // A failed write has its say in the commit.
    fs::throwIfFailed(file.commit(), path);
    return true;
}

} // namespace journalexport
