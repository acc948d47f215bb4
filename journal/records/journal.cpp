/*
 * Keeps a journal's records as pairs of files in a data folder under a base path: a settings file
 * holding title, date and awareness, and a text file beside it. Adding a record picks a free stamp
 * name and creates its settings exclusively. Editing writes only the changed fields, and deleting
 * removes settings before text. Text reads go through store::readText, whose status decides
 * whether callers get an empty string, a reason or an exception.
 */
#include "journal.h"

#include "apperror.h"
#include "awareness.h"
#include "fileerror.h"
#include "journalfolder.h"
#include "settingsfile.h"
#include "stamp.h"
#include "storedfields.h"

#include <QCoreApplication>

#include <cerrno>

namespace journal {

// folder ends in a slash, so file names can be appended to it directly.
Journal::Journal(QString basePath)
    : base(std::move(basePath)), folder(base + journalfolder::kDataFolderName + u'/')
{
}

void Journal::makeDataFolder() const
{
    fs::makeFolder(base + journalfolder::kDataFolderName);
}

std::vector<store::ListedRecord> Journal::list(std::vector<QByteArray> *others) const
{
    std::vector<store::ListedRecord> records = store::listRecords(folder, nullptr, others);
    storedfields::dropUnfinishedClaims(records);
    return records;
}

// Both fields go into the one exclusive create in createRecordFiles; the empty text file written
// after it may fail without harm. The returned fields show the awareness as kMissing, since none
// was written.
store::ListedRecord Journal::add(double moment, const DateSettings &settings, const QString &givenTitle) const
{
    const QString date = datetext::dateTimeText(moment, settings);
    const QString title =
        givenTitle.isEmpty() ? QCoreApplication::translate("Journal", "New record of %1").arg(date) : givenTitle;
    // Both fields or neither: a settings file with a title and no date would
    // come back at the next start as a record nobody made.
    const QByteArray fields =
        settingsfile::withValue(settingsfile::withValue({}, settingsfile::kSection, "Title", title), settingsfile::kSection, "Date", date);
    const RecordFiles files = createRecordFiles(moment, settings.decimalSeparator, fields);
    try {
        store::writeText(files.textPath(), QString());
    } catch (const AppError &) {
        // A missing text file reads as an empty text; the first save makes it.
    }
    return {{title, settingsfile::kMissing, date}, files};
}

RecordFields Journal::setProperties(const RecordFiles &record, const RecordFields &shown,
                                    const EditedFields &edited) const
{
    // Starts from the shown fields and writes only those the dialog changed, in their stored form.
    // An awareness of nothing is left untouched. Editing just the title sends one field to
    // writeFields, and the result is what the list should now show.
    RecordFields stored = shown;
    settingsfile::Fields changed;
    if (edited.title != shown.title) {
        stored.title = settingsfile::storedForm(edited.title);
        changed.append({QStringLiteral("Title"), stored.title});
    }
    if (edited.date != shown.date) {
        stored.date = settingsfile::storedForm(edited.date);
        changed.append({QStringLiteral("Date"), stored.date});
    }
    if (edited.awareness && *edited.awareness != shown.awareness) {
        stored.awareness = settingsfile::storedForm(*edited.awareness);
        changed.append({QStringLiteral("Perception"), stored.awareness});
    }
    settingsfile::writeFields(record.settingsPath(), changed);
    return stored;
}

bool Journal::hasAwareness(const RecordFiles &record) const
{
    return settingsfile::hasField(record.settingsPath(), QStringLiteral("Perception"));
}

QString Journal::readText(const RecordFiles &record) const
{
    const store::TextRead text = store::readText(record.textPath());
    // Missing and unreadable texts both give an empty string here; whyTextUnreadable and
    // textToEdit tell them apart.
    return text.status == store::TextStatus::Ok ? text.text : QString();
}

QString Journal::whyTextUnreadable(const RecordFiles &record) const
{
    const store::TextRead text = store::readText(record.textPath());
    if (text.status != store::TextStatus::Unreadable)
        return {};
    switch (text.reason) {
    case fs::ReadStatus::TooLarge:
        return QCoreApplication::translate("Journal", "The text was not read: the file is larger than 16 MB");
    case fs::ReadStatus::NotRegular:
        return QCoreApplication::translate("Journal", "The text was not read: it is not a file");
    default:
        return QCoreApplication::translate("Journal", "The text was not read: no access");
    }
}

// Unlike readText, an unreadable file throws here, so an empty string is never handed out in place
// of a text that could not be read.
QString Journal::textToEdit(const RecordFiles &record) const
{
    const store::TextRead text = store::readText(record.textPath());
    if (text.status == store::TextStatus::Unreadable)
        throw fileerror::textNotOpened(
            fileerror::whyUnreadable(record.textPath().toString(), store::kMaxTextBytes), record.textPath().toString());
    return text.text;
}

void Journal::saveText(const RecordFiles &record, const QString &text) const
{
    store::writeText(record.textPath(), text);
}

DeleteResult Journal::remove(const RecordFiles &record) const
{
    const auto failed = [](DeleteFailure failure, const fs::FilePath &path) {
        // errno is taken first, before building the message can change it.
        const int why = errno;
        return DeleteResult{failure, fileerror::fileNotDeleted(why, path.toString()).message()};
    };
    // The settings go first, and if that fails nothing is removed. If the text then fails, the
    // record is left as a text without settings, which createRecordFiles will not reuse.
    if (fs::removeFile(record.settingsPath()) == fs::RemoveResult::Failed)
        return failed(DeleteFailure::Settings, record.settingsPath());
    // A deleted dream leaves no copy behind.
    fs::removeTemporaryFilesOf(record.settingsPath());
    fs::removeTemporaryFilesOf(record.textPath());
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
    // An existing file, or anything else of that name, is left as it is.
    if (fs::createFileExclusively(path, awareness::kDefaultList) == fs::CreateResult::Failed)
        throw fileerror::fileNotSaved(errno, path.toString());
    return path;
}

RecordFiles Journal::recordFiles(const QString &stamp) const
{
    // The stamp with ".ini" appended names the record's settings file inside the data folder.
    return RecordFiles(folder, (stamp + QLatin1String(".ini")).toUtf8());
}

RecordFiles Journal::createRecordFiles(double moment, QChar decimalSeparator, QByteArrayView settings) const
{
    // Only a folder stuffed with consecutive stamps could exhaust this.
    RecordFiles files;
    // Tries the moment's stamp, then each next millisecond. A name is skipped when its text exists
    // or the exclusive create reports neither Created nor Failed, and the first Created wins. Two
    // records added in the same millisecond thus get stamps one millisecond apart. A create that
    // fails outright, or 100,000 taken names, throws with the last write error.
    for (int i = 0; i < 100000; ++i) {
        files = recordFiles(stamp::text(moment + i * stamp::kMillisecond, decimalSeparator));
        // A text without settings (a record half deleted by hand) keeps its
        // name too: the new record would show it as its own.
        if (fs::nameTaken(files.textPath()))
            continue;
        const fs::CreateResult created = fs::createFileExclusively(files.settingsPath(), settings);
        if (created == fs::CreateResult::Created)
            return files;
        if (created == fs::CreateResult::Failed)
            break;
    }
    throw fileerror::propertiesNotSaved(fs::lastWriteError(), files.settingsPath().toString());
}

void Journal::removeLeftoverTemporaryFiles() const
{
    // Only temporary files older than kLeftoverAgeSeconds are removed.
    fs::removeStaleTemporaryFiles(folder, fs::kLeftoverAgeSeconds);
}

} // namespace journal
