#include "outsidechanges.h"

#include "apperror.h"
#include "journalwatcher.h"
#include "launcher.h"
#include "mainwindow.h"
#include "messages.h"
#include "profile.h"
#include "propertiesdialog.h"
#include "propertiesedit.h"
#include "recordmodel.h"
#include "stamp.h"

#include <QApplication>
#include <QDate>
#include <QTreeView>
#include <QUrl>

namespace {

QString saveCaption()
{
    return QCoreApplication::translate("OutsideChanges", "Saving");
}

int thisYear()
{
    return QDate::currentDate().year();
}

journal::RecordFields shownFields(const StoredFields &fields)
{
    return {fields.title, fields.awareness, fields.date};
}

} // namespace

OutsideChanges::OutsideChanges(MainWindow *window, const journal::Journal &journal, QTreeView *list,
                               std::function<void()> listChanged)
    : QObject(window), window(window), journal(journal), list(list), model(window->records()),
      listChanged(std::move(listChanged)),
      watcher(new JournalWatcher(journal.dataFolder().toString(), this))
{
    // An open question or dialog works on the rows as they were when it
    // opened, and a search on the records it found: the list catches up once
    // the question is answered or the search ends.
    watcher->waitWhile([this] { return QApplication::activeModalWidget() != nullptr || model->isFiltered(); });
    connect(watcher, &JournalWatcher::recordsChanged, this, [this](const JournalChanges &changes) {
        try {
            follow(changes);
        } catch (const AppError &e) {
            messages::showError(this->window, e.message(), e.details());
        }
    });
}

void OutsideChanges::start()
{
    watcher->start();
}

QString OutsideChanges::beginEdit(const RecordFiles &record)
{
    edit = TextEdit::begin(record);
    // Until the edit ends, the list stays as the edit found it.
    watcher->setHeld(true);
    return edit.textAtStart();
}

bool OutsideChanges::saveEdit(const QString &text, bool canAsk)
{
    const TextEdit::Answers answers{
        [this, canAsk] {
            return canAsk
                && messages::askYesNo(
                window, saveCaption(),
                QCoreApplication::translate("OutsideChanges", "Another program changed this record's text after the "
                                                              "editing began. Save over it?"),
                messages::Default::No);
        },
        [this, canAsk] {
            return !canAsk
                || messages::askYesNo(window, saveCaption(),
                                      QCoreApplication::translate("OutsideChanges", "Another program deleted the "
                                                                                    "record. Save the text as a new record?"));
        },
        [this] { return addInPlaceOf(edit.record()); },
    };
    const TextEdit::Outcome outcome = edit.save(text, answers);
    if (outcome == TextEdit::Outcome::NotSaved)
        return false;
    ownChange(edit.record(), JournalWatcher::Written::TextFile);
    if (outcome == TextEdit::Outcome::SavedAsNew)
        watcher->watchShown(edit.record());
    watcher->setHeld(false);
    return true;
}

RecordFiles OutsideChanges::addInPlaceOf(const RecordFiles &deleted)
{
    // The words go to a record of their own with what the list showed of
    // the deleted one; the settings file first, so that the text is never on
    // disk without it.
    const int old = model->rowOf(deleted);
    const store::ListedRecord made = journal.add(moment::now(), window->dateSettings());
    ownChange(made.files);
    journal::RecordFields fields{made.title, made.awareness, made.date};
    if (old >= 0) {
        const RecordModel::Row &was = model->at(old);
        journal::EditedFields kept{was.title, was.date, std::nullopt};
        if (was.awareness != profile::kMissing)
            kept.awareness = was.awareness;
        fields = journal.setProperties(made.files, fields, kept);
        ownChange(made.files);
        model->removeRecordRow(old);
    }
    const int row = model->appendRow({made.files, fields.title, fields.awareness, fields.date});
    focusRow(row);
    listChanged();
    list->scrollTo(list->currentIndex());
    return made.files;
}

bool OutsideChanges::editProperties(int row)
{
    const QPersistentModelIndex shown(model->index(row, 0));
    const RecordFiles files = model->at(row).files;
    // The dialog shows the fields as the file holds them now, which the list
    // may not have caught up with.
    PropertiesEdit properties = PropertiesEdit::begin(files);
    if (recordDeleted(files)) {
        dropDeleted(files, QCoreApplication::translate("OutsideChanges", "Another program deleted the record."));
        return false;
    }
    const StoredFields &read = properties.fields();
    PropertiesDialog dialog(window);
    dialog.setTitle(read.title);
    dialog.setDate(read.date);
    dialog.setAwarenessOptions(journal.awarenessOptions());
    // A record whose dialog never closed has no awareness and gets the first
    // option; any stored value, "?" included, stays unless the user changes it.
    if (read.rawAwareness)
        dialog.setAwareness(read.awareness);
    const DateSettings settings = window->dateSettings();
    dialog.setDateCheck([settings](const QString &text) {
        double moment = 0;
        return tryParseDateTime(text, settings, thisYear(), moment);
    }, unreadableDateHint(settings));
    connect(&dialog, &PropertiesDialog::editAwarenessListRequested, this, [this] {
        try {
            launcher::open(QUrl::fromLocalFile(journal.awarenessListForEditing().toString()));
        } catch (const AppError &e) {
            messages::showError(window, e.message(), e.details());
        }
    });
    dialog.exec();

    // Whatever way the dialog closed, what the user changed is stored; a
    // value left as it was is not written at all.
    PropertiesEdit::Changes changes;
    if (dialog.title() != read.title)
        changes.title = dialog.title();
    if (dialog.date() != read.date)
        changes.date = dialog.date();
    if (const std::optional<QString> awareness = dialog.chosenAwareness(); awareness && *awareness != read.awareness)
        changes.awareness = *awareness;
    const PropertiesEdit::Answers answers{[this] {
        return messages::askYesNo(
            window, saveCaption(),
            QCoreApplication::translate("OutsideChanges", "Another program changed this record's properties after "
                                                          "the properties window opened. Save over them?"),
            messages::Default::No);
    }};
    const PropertiesEdit::Outcome outcome = properties.save(changes, answers);
    if (outcome == PropertiesEdit::Outcome::RecordDeleted) {
        dropDeleted(files, QCoreApplication::translate("OutsideChanges",
                                                       "Another program deleted the record. The properties were not saved."));
        return false;
    }
    // Unwritten, the row catches up with another program's fields through
    // the watch, like any row.
    if (outcome == PropertiesEdit::Outcome::Saved) {
        ownChange(files, JournalWatcher::Written::SettingsFile);
        model->setFields(shown.row(), shownFields(properties.fields()));
    }
    return true;
}

void OutsideChanges::dropDeleted(const RecordFiles &record, const QString &message)
{
    JournalChanges changes;
    changes.removed.push_back(record);
    follow(changes);
    messages::showInformation(window, message);
}

QString OutsideChanges::shownText(const RecordFiles &record)
{
    watcher->watchShown(record);
    return journal.readText(record);
}

void OutsideChanges::ownChange(const RecordFiles &record, JournalWatcher::Written written)
{
    watcher->ownChange(record, written);
}

void OutsideChanges::follow(const JournalChanges &changes)
{
    const QPersistentModelIndex focused(list->currentIndex());
    for (const RecordFiles &gone : changes.removed) {
        if (const int row = model->rowOf(gone); row >= 0)
            model->removeRecordRow(row);
    }
    // A record the list already has (one it read after the watch began) is
    // taken as changed.
    for (const auto *records : {&changes.added, &changes.changed}) {
        for (const store::ListedRecord &record : *records) {
            if (const int row = model->rowOf(record.files); row >= 0)
                model->setFields(row, {record.title, record.awareness, record.date});
            else
                model->appendRow(record);
        }
    }
    listChanged(); // the rows take their places in the order; the focused one stays focused
    const bool sameRecord = focused.isValid();
    if (sameRecord)
        focusRow(focused.row());
    else if (list->currentIndex().isValid())
        focusRow(list->currentIndex().row()); // the row that took the vanished one's place
    else if (model->rowCount() > 0)
        focusRow(0);
    if (list->currentIndex().isValid())
        list->scrollTo(list->currentIndex());
    if (!sameRecord || changes.shownTextChanged)
        window->showCurrentText();
}

void OutsideChanges::focusRow(int row)
{
    list->selectionModel()->setCurrentIndex(model->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
