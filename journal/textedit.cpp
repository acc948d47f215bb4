/*
 * Keeps one edit of a record's text from opening to saving. begin() reads the file and remembers
 * its identity and its text, conflict() compares the file now on disk with that identity, and
 * save() acts on the user's answers before writing. After each write, onDisk is set to the
 * identity of the bytes just written, so the edit's own save is not later taken for a change made
 * by someone else.
 */
#include "textedit.h"

#include "apperror.h"
#include "fileerror.h"
#include "filesystem.h"
#include "recordtext.h"
#include "storedfields.h"

#include <QDir>

TextEdit TextEdit::begin(const RecordFiles &record)
{
    IdentifiedRead read = readIdentified(record.textPath(), store::kMaxTextBytes);
    if (read.identity.state == FileIdentity::State::Unreadable)
        throw fileerror::textNotOpened(
            fileerror::whyUnreadable(record.textPath().toString(), store::kMaxTextBytes), record.textPath().toString());
    TextEdit edit;
    edit.files = record;
    edit.onDisk = read.identity;
    edit.startText = store::textFromBytes(read.bytes);
    return edit;
}

TextEdit::Conflict TextEdit::conflict() const
{
    // The settings file makes the record; a text file alone is out of the
    // list's reach.
    if (!fs::nameTaken(files.settingsPath())) {
        // With the data folder gone there is nothing to ask: the write fails
        // and says why.
        return recordDeleted(files) ? Conflict::RecordDeleted : Conflict::None;
    }
    // Any difference from the identity taken at begin() or at the last write counts as a change,
    // whatever its cause.
    const FileIdentity now = readIdentified(files.textPath(), store::kMaxTextBytes).identity;
    return now.sameContent(onDisk) ? Conflict::None : Conflict::TextChanged;
}

TextEdit::Outcome TextEdit::save(const QString &text, const Answers &answers)
{
    switch (conflict()) {
    case Conflict::None:
        break;
    case Conflict::TextChanged:
        if (!answers.overwriteChangedText())
            return Outcome::NotSaved;
        break;
    case Conflict::RecordDeleted: {
        if (!answers.saveAsNewRecord())
            return Outcome::NotSaved;
        const RecordFiles added = answers.addRecord();
        files = added;
        // The new record's file becomes the base for later saves, so they compare against it
        // rather than against the deleted record's file.
        onDisk = readIdentified(files.textPath(), store::kMaxTextBytes).identity;
        startText.clear();
        write(text);
        return Outcome::SavedAsNew;
    }
    }
    write(text);
    return Outcome::Saved;
}

void TextEdit::write(const QString &text)
{
    const QByteArray bytes = store::bytesFromText(text);
    store::writeText(files.textPath(), text);
    onDisk = FileIdentity::ofBytes(bytes);
}
