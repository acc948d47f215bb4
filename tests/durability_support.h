#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>

class QWidget;

// What the durability tests share: a record of everything in a folder that a
// write, a rename or a removal would change, and an answerer for the modal
// windows the main window opens.
namespace durability {

struct EntryState
{
    unsigned mode = 0;
    unsigned uid = 0;
    long long size = 0;
    long long inode = 0;
    long long links = 0;
    long long modified = 0; // nanoseconds
    long long changed = 0;  // nanoseconds, status change
    QByteArray linkTarget;
    QByteArray contentHash; // regular files this process can read
    bool operator==(const EntryState &) const = default;
};

// Keyed by the path's bytes relative to the folder ("" is the folder).
using Snapshot = std::map<QByteArray, EntryState>;

enum class Detail {
    Everything,     // times and inodes too: nothing may even be touched
    NamesAndBytes,  // what a user would call the stored journal
};

// Walks the folder without following links and without opening anything but
// folders and regular files (never a FIFO or a device).
Snapshot snapshot(const QString &folder, Detail detail);

// One line per entry that differs, for the failure message.
QStringList differences(const Snapshot &before, const Snapshot &after);

// Answers the modal windows that open while it is armed, from a timer, so no
// box can hang a test. Each window found is described in seen() and handed to
// the next queued answer; one that finds no answer is described in
// problems() and closed.
class ModalAnswerer : public QObject
{
public:
    using Answer = std::function<void(QWidget *modal)>;

    ModalAnswerer();
    ~ModalAnswerer() override;

    void expect(Answer answer) { answers.push_back(std::move(answer)); }
    // Message boxes: clicks the button with this standard role (QMessageBox::Yes, ::Ok).
    void expectButton(int standardButton);

    const QStringList &seen() const { return found; }
    const QStringList &problems() const { return trouble; }
    bool allAnswered() const { return answers.empty(); }
    void clear();

private:
    void poll();

    QTimer timer;
    std::deque<Answer> answers;
    QStringList found;
    QStringList trouble;
    QPointer<QWidget> answered;
    int ticksOnCurrent = 0;
};

// "Class: text" for a message box, "Class: caption" for any other window.
QString describe(const QWidget *modal);

} // namespace durability
