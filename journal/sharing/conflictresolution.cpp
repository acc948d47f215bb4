#include "conflictresolution.h"

#include "apperror.h"
#include "recordtext.h"
#include "storedfields.h"
#include "trash.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace conflictresolution {

namespace {

Version read(const fs::FilePath &settings, const fs::FilePath &text)
{
    const StoredFields fields = storedfields::readStoredFields(settings);
    return {fields.title, fields.awareness, fields.date, store::readText(text).text};
}

// Moves the file to the trash; a file that is not there is no failure.
void toTrash(const fs::FilePath &path)
{
    (void)trash::moveToTrash(path);
}

void rename(const fs::FilePath &from, const fs::FilePath &to)
{
    QFile file(from.toString());
    if (!file.rename(to.toString()))
        throw AppError(QCoreApplication::translate("ConflictResolution", "Could not rename the file %1: %2").arg(from.toString(), file.errorString()));
}

void copyFile(const fs::FilePath &from, const fs::FilePath &to)
{
    const fs::ReadResult bytes = fs::readRegularFile(from, store::kMaxTextBytes);
    if (bytes.status != fs::ReadStatus::Ok)
        return;
    fs::throwIfFailed(fs::writeFileAtomically(to, bytes.bytes), to);
}

} // namespace

Version original(const syncconflicts::Conflict &c)
{
    return read(c.original.settingsPath(), c.original.textPath());
}

Version copy(const syncconflicts::Conflict &c)
{
    return read(c.hasSettings ? c.copy.settingsPath() : c.original.settingsPath(),
                c.hasText ? c.copy.textPath() : c.original.textPath());
}

void resolve(const syncconflicts::Conflict &c, Choice choice, const RecordFiles &newRecord)
{
    switch (choice) {
    case Choice::KeepOriginal:
        toTrash(c.copy.settingsPath());
        toTrash(c.copy.textPath());
        return;
    case Choice::KeepCopy:
        // The original's file goes to the trash before the copy takes its
        // name, so a failure leaves both versions whole.
        if (c.hasSettings) {
            toTrash(c.original.settingsPath());
            rename(c.copy.settingsPath(), c.original.settingsPath());
        }
        if (c.hasText) {
            toTrash(c.original.textPath());
            rename(c.copy.textPath(), c.original.textPath());
        }
        return;
    case Choice::KeepBoth:
        // The copy's text is written first: the settings file makes the
        // record, and it must never show with an empty text.
        if (c.hasText)
            rename(c.copy.textPath(), newRecord.textPath());
        else
            copyFile(c.original.textPath(), newRecord.textPath());
        if (c.hasSettings)
            rename(c.copy.settingsPath(), newRecord.settingsPath());
        else
            copyFile(c.original.settingsPath(), newRecord.settingsPath());
        return;
    }
}

std::vector<int> linesNotIn(const QStringList &a, const QStringList &b)
{
    const qsizetype n = a.size(), m = b.size();
    // A table of common run lengths; texts are small.
    std::vector<std::vector<int>> run(n + 1, std::vector<int>(m + 1, 0));
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            run[i][j] = a[i] == b[j] ? run[i + 1][j + 1] + 1 : std::max(run[i + 1][j], run[i][j + 1]);
    std::vector<int> missing;
    qsizetype i = 0, j = 0;
    while (i < n) {
        if (j < m && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (j < m && run[i][j + 1] >= run[i + 1][j]) {
            ++j;
        } else {
            missing.push_back(int(i++));
        }
    }
    return missing;
}

} // namespace conflictresolution
