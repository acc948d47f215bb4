#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

// One modal window as the watcher found it.
struct ModalBox
{
    QString className;
    QString caption;
    // Only for message boxes:
    QString text;
    // Shown on asking: the path of a file that could not be written.
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    // "QMessageBox: <text>" for a message box, "<class>: <caption>" for any
    // other window.
    QString summary() const;
};

// Answers the modal windows that open while it lives, from a timer, so that
// nothing blocks. Each window found is recorded and gets the next queued
// answer; one that finds no answer, or stays open long after its answer, is
// closed and reported by problems(), so an unexpected box fails the test
// instead of hanging it.
class ModalWatcher : public QObject
{
public:
    using Answer = std::function<void(QWidget *modal)>;

    ModalWatcher();

    // The next message box is answered with this button.
    void answer(QMessageBox::StandardButton button);
    // The next modal window is handed to this function, which must close it.
    void answer(Answer handler);

    const QList<ModalBox> &seen() const { return found; }
    // summary() of every window seen, in order.
    QStringList summaries() const;
    void forget() { found.clear(); }
    qsizetype pendingAnswers() const { return qsizetype(answers.size()); }
    // Every queued answer given, and no modal window open any more.
    bool allAnswered() const;
    // Empty when every window had an answer and went when answered.
    QString problems() const { return complaints.join(u'\n'); }

private:
    void poll();

    QTimer timer;
    std::deque<Answer> answers;
    QList<ModalBox> found;
    QStringList complaints;
    QPointer<QWidget> current;
    QElapsedTimer currentSince;
};
