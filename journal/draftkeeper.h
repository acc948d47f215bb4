#pragma once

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
class DraftKeeper : public QObject
{
    Q_OBJECT

public:
    // Gives a copy of the text as it would be saved; called on this object's
    // thread only when a draft is due.
    using TextSource = std::function<QString()>;

    static constexpr int kDefaultDelayMs = 2000;

    DraftKeeper(DraftWriter &writer, TextSource currentText, QObject *parent = nullptr);

    void setDelay(int milliseconds) { timer.setInterval(milliseconds); }

    // An edit begins; its draft is at path and holds the text already when
    // the edit starts from a recovered draft.
    void begin(const QString &path);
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
    void onWritten(const QString &writtenPath, bool ok);
    void setFailing(bool value);

    DraftWriter &writer;
    TextSource currentText;
    QTimer timer;
    QString path;
    bool changed = false;
    bool failing = false;
};
