#pragma once

#include "filesystem.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class DraftWriter;

// Decides when the text being edited goes to its draft: a set time after
// the first change the draft does not hold yet (later keystrokes do not put
// it off, so a user who never pauses still loses at most that much), or at
// once when the window asks, as it does when it is hidden, loses the focus or
// the session ends.
class DraftScheduler : public QObject
{
    Q_OBJECT

public:
    // Gives a copy of the text as it would be saved; called on this object's
    // thread only when a draft is due.
    using TextSource = std::function<QString()>;

    static constexpr int kDefaultDelayMs = 2000;

    DraftScheduler(DraftWriter &writer, TextSource currentText, QObject *parent = nullptr);

    void setDelay(int milliseconds) { timer.setInterval(milliseconds); }

    // An edit begins; its draft is at path.
    void begin(const fs::FilePath &path);
    // An edit begins on the text of a recovered draft. When that draft is
    // not the edit's own (its record was gone and the text went to a new
    // one), the text goes to the new draft at once, and the old draft is
    // removed once the new one is written.
    void beginFromDraft(const fs::FilePath &path, const fs::FilePath &recoveredPath);
    void noteChange();
    // Writes the changes the draft does not hold yet without waiting.
    void writeNow();
    // The edit is over and its text saved or given up: the draft goes.
    // False when it could not be removed.
    bool discard();
    // The edit is over without an answer (the program ends): what the draft
    // lacks is written, and the draft stays for the next start.
    void stop();

    bool isKeeping() const { return !path.isEmpty(); }
    // Whether the last draft write failed.
    bool isFailing() const { return failing; }

signals:
    void failingChanged(bool failing);

private:
    void writeDue();
    void onWritten(const fs::FilePath &writtenPath, bool ok, quint64 ticket);
    void setFailing(bool value);

    DraftWriter &writer;
    TextSource currentText;
    QTimer timer;
    fs::FilePath path;
    fs::FilePath supersededPath; // a recovered draft the edit's own replaces
    // Outcomes of writes handed over before the edit began belong to an
    // earlier edit, even of the same record.
    quint64 lastTicket = 0;
    quint64 ticketAtBegin = 0;
    bool changed = false;
    bool failing = false;
};
