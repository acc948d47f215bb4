/*
 * Follows one text edit against the disk: begin() reads the text and its identity, conflict()
 * compares the file now with that identity, save() asks through Answers, and write() stores the
 * text and takes its bytes as the new identity. onDisk is the state these share; each write
 * replaces it, so a second save with no change from outside finds no conflict.
 */
#include "textedit.h"

#include "apperror.h"
#include "fileerror.h"
#include "filesystem.h"
#include "recordtext.h"
#include "storedfields.h"

#include <QCoreApplication>
#include <QDir>

TextEdit TextEdit::begin(const RecordFiles &record)
{
    IdentifiedRead read = fileidentity::readIdentified(record.textPath(), store::kMaxTextBytes);
    if (read.identity.state == FileIdentity::State::Unreadable)
        throw fileerror::textNotOpened(
            fileerror::whyUnreadable(record.textPath().toString(), store::kMaxTextBytes), record.textPath().toString());
    TextEdit edit;
    edit.files = record;
    edit.onDisk = read.identity;
    edit.startText = store::textFromBytes(read.bytes);
    // Two NUL bytes must come out as exactly two marks; a third mark would be one typed in the
    // text, and the edit is refused.
    if (const qsizetype nuls = read.bytes.count('\0'); nuls > 0) {
        if (edit.startText.count(store::kNulMark) != nuls)
            throw AppError(QCoreApplication::translate(
                "TextEdit", "This text cannot be edited: it holds both NUL bytes and the sign ␀ that shows them, "
                            "and a save could not tell them apart"));
        // The save turns marks back into NULs only for a text that had NULs; any other text keeps
        // a typed mark as it is.
        edit.nulMarks = true;
    }
    return edit;
}

TextEdit::Conflict TextEdit::conflict() const
{
    // The settings file makes the record; a text file alone is out of the
    // list's reach.
    if (!fs::nameTaken(files.settingsPath())) {
        // With the data folder gone there is nothing to ask: the write fails
        // and says why.
        return storedfields::recordDeleted(files) ? Conflict::RecordDeleted : Conflict::None;
    }
    // Read afresh on each call, so a change made after begin() or after the last save is seen.
    const FileIdentity now = fileidentity::readIdentified(files.textPath(), store::kMaxTextBytes).identity;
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
        // The edit moves to the new record before the write, so a failing write leaves it there
        // and a second try finds no RecordDeleted and makes no other record.
        files = added;
        onDisk = fileidentity::readIdentified(files.textPath(), store::kMaxTextBytes).identity;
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
    const store::NulMarks marks = nulMarks ? store::NulMarks::AreNuls : store::NulMarks::Kept;
    const QByteArray bytes = store::bytesFromText(text, marks);
    store::writeText(files.textPath(), text, marks);
    // The identity comes from the bytes meant for the file rather than from reading it back.
    onDisk = FileIdentity::ofBytes(bytes);
}
