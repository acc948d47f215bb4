/*
 * Maps record commands onto file operations in the journal's data folder, handing reads and writes
 * to the store, profile and fs helpers. Each record is a pair of files named from one stamp. add()
 * picks a free stamp, writes both settings fields in one call, then writes an empty text; remove()
 * deletes the settings file before the text file. The two text reads differ only in how they treat
 * failure: readText() gives an empty string, and textToEdit() throws for an unreadable file.
 */
#include "journal.h"

#include "apperror.h"
#include "awareness.h"
#include "profile.h"
#include "stamp.h"

#include <QDir>

namespace journal {

namespace {

QString shown(const fs::FilePath &path)
{
    // Paths in messages use the platform's separators, for example backslashes on Windows.
    return QDir::toNativeSeparators(path.toString());
}

} // namespace

Journal::Journal(QString basePath)
    : base(std::move(basePath)), folder(base + QLatin1String("Data/"))
{
}

void Journal::makeDataFolder() const
{
    fs::makeFolder(base + QLatin1String("Data"));
}

std::vector<store::ListedRecord> Journal::list() const
{
    return store::listRecords(folder);
}

store::ListedRecord Journal::add(double moment, const DateSettings &settings) const
{
    const QString date = dateTimeText(moment, settings);
    const QString title = QStringLiteral("Новая запись от ") + date;
    // The free stamp is found before anything is written, so a name clash never touches an
    // existing record.
    const RecordFiles files = freeRecordFiles(moment, settings.decimalSeparator);
    // Both fields or neither: a settings file with a title and no date would
    // come back at the next start as a record nobody made.
    profile::writeFields(files.settingsPath(), {{QStringLiteral("Title"), title}, {QStringLiteral("Date"), date}});
    // A failure to create the text file is swallowed: the settings file already exists, and the
    // record counts as having an empty text.
    try {
        store::writeText(files.textPath(), QString());
    } catch (const AppError &) {
        // A missing text file reads as an empty text; the first save makes it.
    }
    // Awareness starts as profile::kMissing because no Perception field was written.
    return {files, title, profile::kMissing, date};
}

RecordFields Journal::setProperties(const RecordFiles &record, const RecordFields &fields) const
{
    // Fields are converted to their stored form before writing, and that form is returned, so the
    // caller shows what the file holds rather than what was typed.
    const RecordFields stored{profile::storedForm(fields.title), profile::storedForm(fields.awareness),
                              profile::storedForm(fields.date)};
    profile::writeFields(record.settingsPath(), {{QStringLiteral("Title"), stored.title},
                                                 {QStringLiteral("Date"), stored.date},
                                                 {QStringLiteral("Perception"), stored.awareness}});
    return stored;
}

QString Journal::readText(const RecordFiles &record) const
{
    const store::TextRead text = store::readText(record.textPath());
    // Both a missing and an unreadable text give an empty string here.
    return text.status == store::TextStatus::Ok ? text.text : QString();
}

QString Journal::textToEdit(const RecordFiles &record) const
{
    const store::TextRead text = store::readText(record.textPath());
    // Only Unreadable throws; a missing text is returned as store::readText gives it.
    if (text.status == store::TextStatus::Unreadable)
        throw AppError(QStringLiteral("Cannot open file %1").arg(shown(record.textPath())));
    return text.text;
}

void Journal::saveText(const RecordFiles &record, const QString &text) const
{
    store::writeText(record.textPath(), text);
}

DeleteResult Journal::remove(const RecordFiles &record) const
{
    const auto failed = [](DeleteFailure failure, const fs::FilePath &path) {
        return DeleteResult{failure, QStringLiteral("Cannot delete file %1").arg(shown(path))};
    };
    // The settings file goes first; if that deletion fails, the text is untouched and the record
    // stays whole.
    if (fs::removeFile(record.settingsPath()) == fs::RemoveResult::Failed)
        return failed(DeleteFailure::Settings, record.settingsPath());
    if (fs::removeFile(record.textPath()) == fs::RemoveResult::Failed)
        return failed(DeleteFailure::Text, record.textPath());
    return {};
}

QStringList Journal::awarenessOptions() const
{
    return awareness::loadList(base + awareness::kFileName);
}

fs::FilePath Journal::awarenessListForEditing() const
{
    const fs::FilePath path(base + awareness::kFileName);
    fs::createIfMissing(path);
    return path;
}

RecordFiles Journal::recordFiles(const QString &stamp) const
{
    return RecordFiles(folder, (stamp + QLatin1String(".ini")).toUtf8());
}

RecordFiles Journal::freeRecordFiles(double moment, QChar decimalSeparator) const
{
    // Only a folder stuffed with consecutive stamps could exhaust this.
    RecordFiles files;
    // Each try moves the moment on by one millisecond. If the stamps for moment and moment + 1 ms
    // are taken, the third try, at moment + 2 ms, is used. After 100000 tries it throws, naming
    // the last settings path it tried.
    for (int i = 0; i < 100000; ++i) {
        files = recordFiles(moment::stamp(moment + i * moment::kMillisecond, decimalSeparator));
        if (!fs::nameTaken(files.settingsPath()) && !fs::nameTaken(files.textPath()))
            return files;
    }
    throw AppError(QStringLiteral("Unable to write to %1").arg(shown(files.settingsPath())));
}

} // namespace journal
