#pragma once

#include "journal.h"
#include "propertiesedit.h"
#include "recordfiles.h"
#include "textedit.h"

#include <QObject>
#include <QString>

class ChangeFollower;
class PropertiesDialog;
class QWidget;
class RecordListView;
class RecordModel;
struct DateSettings;

// The edit of one record, its text and its properties, with the questions
// it asks: a save of the text and the properties dialog's write ask before
// replacing what another program saved meanwhile, and never leave a text
// without its record.
class RecordEditor : public QObject
{
    Q_OBJECT

public:
    // window owns the questions; list shows model; settings are the
    // window's, followed as they change; follower is told of every write.
    RecordEditor(QWidget *window, const journal::Journal &journal, RecordListView *list, RecordModel *model,
                 const DateSettings &settings, ChangeFollower *follower);

    // Begins the edit of the record's text and returns the text to edit.
    // Throws AppError when the text is there but cannot be read.
    QString beginEdit(const RecordFiles &record);
    // Saves the edit, asking first when another program changed or deleted
    // the record since the edit began. False when the user said no: the edit
    // goes on, nothing written. A record deleted and saved as new is in the
    // list, focused. When nobody can be asked (the session is ending), what
    // another program saved is kept and a deleted record's text is saved as
    // new.
    bool saveEdit(const QString &text, bool canAsk = true);

    enum class Closing { Stored, Cancelled, RecordGone };
    // The properties dialog on the row and the write of what the user changed
    // in it, unless the dialog was cancelled. A record found gone has lost
    // its row too.
    Closing editProperties(int row);

signals:
    // A row came or went: the window sorts the rows and shows their count.
    void listChanged();

private:
    RecordFiles addInPlaceOf(const RecordFiles &deleted);
    void fillDialog(PropertiesDialog &dialog, const StoredFields &read);
    // The awareness list in the system's editor, made first when missing.
    void openAwarenessList(PropertiesDialog &dialog);
    bool askYesNo(const QString &question, bool yesFirst) const;
    // The row of a record another program deleted goes, with a word.
    void dropDeleted(const RecordFiles &record, const QString &message);

    QWidget *window;
    const journal::Journal &journal;
    RecordListView *list;
    RecordModel *model;
    const DateSettings &settings;
    ChangeFollower *follower;
    TextEdit edit;
};
