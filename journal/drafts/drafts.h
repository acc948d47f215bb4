#pragma once

#include "filesystem.h"
#include "recordfiles.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Drafts keep the text of an edit that has not been saved yet, so that a
// crash, a kill or a power cut loses at most the last moments of typing. A
// draft is <stamp>.draft in a folder of the machine's own (DraftOwner), in
// the bytes the text file would get, and is replaced atomically like every
// record file.
namespace journal {

// The draft of a record in folder (ending with '/'): its settings file's
// name with ".draft" in place of ".ini".
fs::FilePath draftPath(const fs::FilePath &folder, const RecordFiles &record);

// Replaces the draft with the text; false when it could not be written or
// would be too large to be read back, the old draft then exactly as it was.
bool writeDraft(const fs::FilePath &path, const QString &text);

// Removes the draft and what a killed write of it left behind; true when
// the draft is gone (or was never there).
bool removeDraft(const fs::FilePath &path);

struct Draft
{
    fs::FilePath path;
    RecordFiles record; // the record the draft belongs to, which may be gone
    QString text;        // line breaks as '\n'
    QDateTime written;
};

// The drafts in folder that can be offered back, newest first, each of the
// record of that stamp in dataFolder. Only regular files are read (never a
// link, a folder or a FIFO); a draft larger than a text may be, or one that
// cannot be read, is left alone.
std::vector<Draft> listDrafts(const QString &folder, const fs::FilePath &dataFolder);
// The same among the names given, those a listing of folder saw.
std::vector<Draft> listDrafts(const QString &folder, const fs::FilePath &dataFolder,
                              const std::vector<QByteArray> &names);

enum class DraftState {
    ForRecord,        // the record is there and its saved text differs
    ForDeletedRecord, // the record's settings file is gone
    SameAsSaved,      // nothing in it that the saved text lacks
};

DraftState draftState(const Draft &draft);

// Answers whether the user takes the draft back.
using DraftQuestion = std::function<bool(const Draft &, DraftState)>;

// Offers the drafts back, newest first, one question each, until one is
// taken (an edit takes one draft; the rest wait for the next start), and
// returns that one. A declined draft is removed, and so is one that holds
// nothing the saved text lacks, without a question.
std::optional<Draft> offerDrafts(std::vector<Draft> drafts, const DraftQuestion &take);

} // namespace journal
