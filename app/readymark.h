#pragma once

class JournalClaim;
class QWidget;
class RecordModel;

// For the tests that start the real program: with MORVANTA_READY_MARK set
// in its environment, the program writes one line to its standard output
// once the window is up with the list shown and nothing left to do, and
// closes as a user would when its standard input says "quit" or ends.
// Without the variable it does nothing.
namespace readymark {

// records: the rows the window's list shows.
void install(QWidget &window, const RecordModel &records, const JournalClaim &claim);

} // namespace readymark
