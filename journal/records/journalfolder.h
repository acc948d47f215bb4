#pragma once

#include <QString>

// Where the journal (its Data folder and Perception.txt) lives.
namespace journalfolder {

// The folder of the record files inside a journal's folder.
inline constexpr QLatin1StringView kDataFolderName("Data");

struct Place
{
    QString folder; // ends with '/'; empty when there is none
    QString error;  // why there is none
};

// The journal's folder, ready for the main window:
// - chosenFolder, when the command line names one (relative to the current
//   folder);
// - else the program's own folder when it already holds a Data folder, or
//   when it is writable and not part of an installed tree (<prefix>/bin
//   beside <prefix>/share/morvanta): a portable program;
// - else perUserFolder. An installed program never writes into its own
//   folder, even when it can (run by root), so that no journal ends up in a
//   system folder where every other user would then look for theirs.
// A folder other than the program's own is made when missing, private to the
// user, and a new journal there (no Data folder, no awareness list) gets a
// copy of the installed sample list; an existing list is never replaced.
Place find(const QString &programFolder, const QString &chosenFolder, const QString &perUserFolder);

} // namespace journalfolder
