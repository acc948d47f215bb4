#include "recordeditor.h"

#include "changefollower.h"
#include "datetext.h"
#include "guarded.h"
#include "launcher.h"
#include "messages.h"
#include "propertiesdialog.h"
#include "recordlistview.h"
#include "recordmodel.h"
#include "settingsfile.h"
#include "stamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace {

QString saveCaption()
{
    return QCoreApplication::translate("RecordEditor", "Saving");
}

// What the user changed in the dialog; a value left as it was is not written
// at all.
PropertiesEdit::Changes changesIn(const PropertiesDialog &dialog, const StoredFields &read)
{
    PropertiesEdit::Changes changes;
    if (dialog.title() != read.title)
        changes.title = dialog.title();
    if (dialog.date() != read.date)
        changes.date = dialog.date();
    if (const std::optional<QString> awareness = dialog.chosenAwareness(); awareness && *awareness != read.awareness)
        changes.awareness = *awareness;
    return changes;
}

} // namespace

RecordEditor::RecordEditor(QWidget *window, const journal::Journal &journal, RecordListView *list,
                           RecordModel *model, const DateSettings &settings, ChangeFollower *follower)
    : QObject(window), window(window), journal(journal), list(list), model(model), settings(settings),
      follower(follower)
{
}

void RecordEditor::openAwarenessList(PropertiesDialog &dialog)
{
    const bool missing = journal.awarenessOptions().isEmpty();
    const fs::FilePath list = journal.awarenessListForEditing();
    // A list just made offers its levels at once.
    if (missing && !journal.awarenessOptions().isEmpty()) {
        // The record's awareness stays chosen, among the new levels or
        // before them.
        const std::optional<QString> chosen = dialog.chosenAwareness();
        dialog.setAwarenessOptions(journal.awarenessOptions());
        if (chosen)
            dialog.setAwareness(*chosen);
    }
    if (!launcher::open(QUrl::fromLocalFile(list.toString())))
        messages::showInformation(&dialog, tr("No program could open the list of options. It is the file %1")
                                               .arg(QDir::toNativeSeparators(list.toString())));
}

bool RecordEditor::askYesNo(const QString &question, bool yesFirst) const
{
    return messages::askYesNo(window, saveCaption(), question, yesFirst ? messages::Default::Yes : messages::Default::No);
}

QString RecordEditor::beginEdit(const RecordFiles &record)
{
    edit = TextEdit::begin(record);
    // Until the edit ends, the list stays as the edit found it.
    follower->setHeld(true);
    return edit.textAtStart();
}

bool RecordEditor::saveEdit(const QString &text, bool canAsk)
{
    const TextEdit::Answers answers{
        [this, canAsk] {
            return canAsk
                && askYesNo(tr("Another program changed this record's text after the editing began. Save over it?"),
                            false);
        },
        [this, canAsk] {
            return !canAsk
                || askYesNo(tr("Another program deleted the record. Save the text as a new record?"),
                            true);
        },
        [this] { return addInPlaceOf(edit.record()); },
    };
    const TextEdit::Outcome outcome = edit.save(text, answers);
    if (outcome == TextEdit::Outcome::NotSaved)
        return false;
    follower->ownChange(edit.record(), JournalWatcher::Written::TextFile);
    if (outcome == TextEdit::Outcome::SavedAsNew)
        follower->watchShown(edit.record());
    follower->setHeld(false);
    return true;
}

RecordFiles RecordEditor::addInPlaceOf(const RecordFiles &deleted)
{
    // The words go to a record of their own with what the list showed of
    // the deleted one; the settings file first, so that the text is never on
    // disk without it.
    const int old = model->rowOf(deleted);
    const store::ListedRecord made = journal.add(stamp::now(), settings);
    follower->ownChange(made.files);
    RecordFields fields = made;
    if (old >= 0) {
        const RecordModel::Row &was = model->at(old);
        EditedFields kept{was.title, was.date, std::nullopt};
        if (was.awareness != settingsfile::kMissing)
            kept.awareness = was.awareness;
        fields = journal.setProperties(made.files, fields, kept);
        follower->ownChange(made.files);
        model->removeRecordRow(old);
    }
    const int row = model->appendRow({fields, made.files});
    list->focusRow(row);
    emit listChanged();
    list->scrollTo(list->currentIndex());
    return made.files;
}

void RecordEditor::fillDialog(PropertiesDialog &dialog, const StoredFields &read)
{
    dialog.setTitle(read.title);
    dialog.setDate(read.date);
    dialog.setAwarenessOptions(journal.awarenessOptions());
    // A record whose dialog never closed has no awareness and gets the first
    // option; any stored value, "?" included, stays unless the user changes it.
    if (read.rawAwareness)
        dialog.setAwareness(read.awareness);
    dialog.setDateCheck([settings = settings](const QString &text) {
        double moment = 0;
        return datetext::tryParseDateTime(text, settings, datetext::thisYear(), moment);
    }, datetext::unreadableDateHint(settings));
    // A date chosen from the calendar is written as a new record's is.
    dialog.setDatePicker(
        [settings = settings](const QDateTime &chosen) { return datetext::dateTimeText(stamp::fromDateTime(chosen), settings); },
        [settings = settings](const QString &text) {
            double moment = 0;
            return datetext::tryParseDateTime(text, settings, datetext::thisYear(), moment) ? stamp::toDateTime(moment) : QDateTime();
        });
    connect(&dialog, &PropertiesDialog::editAwarenessListRequested, this, [this, &dialog] {
        guarded::run(&dialog, [this, &dialog] { openAwarenessList(dialog); });
    });
}

RecordEditor::Closing RecordEditor::editProperties(int row)
{
    const QPersistentModelIndex shown(model->index(row, 0));
    const RecordFiles files = model->at(row).files;
    // The dialog shows the fields as the file holds them now, which the list
    // may not have caught up with.
    PropertiesEdit properties = PropertiesEdit::begin(files);
    if (storedfields::recordDeleted(files)) {
        dropDeleted(files, tr("Another program deleted the record."));
        return Closing::RecordGone;
    }
    PropertiesDialog dialog(window);
    fillDialog(dialog, properties.fields());
    dialog.exec();
    if (dialog.wasCancelled())
        return Closing::Cancelled;

    // Whatever other way the dialog closed, what the user changed is stored.
    const PropertiesEdit::Answers answers{[this] {
        return askYesNo(tr("Another program changed this record's properties after the properties window opened. "
                           "Save over them?"),
                        false);
    }};
    const PropertiesEdit::Outcome outcome = properties.save(changesIn(dialog, properties.fields()), answers);
    if (outcome == PropertiesEdit::Outcome::RecordDeleted) {
        dropDeleted(files, tr("Another program deleted the record. The properties were not saved."));
        return Closing::RecordGone;
    }
    // Unwritten, the row catches up with another program's fields through
    // the watch, like any row.
    if (outcome == PropertiesEdit::Outcome::Saved) {
        follower->ownChange(files, JournalWatcher::Written::SettingsFile);
        model->setFields(shown.row(), properties.fields());
    }
    // A changed row moves to its place in the order; it stays in sight.
    list->scrollTo(list->currentIndex());
    return Closing::Stored;
}

void RecordEditor::dropDeleted(const RecordFiles &record, const QString &message)
{
    follower->dropDeleted(record);
    messages::showInformation(window, message);
}
