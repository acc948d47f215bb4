/*
 * Answers the modal windows a test opens, from a 10 ms timer, so the test never blocks on a
 * window's exec(). poll() checks the active modal widget and records a ModalBox for each new one.
 * It then hands the window the front of the answer queue, or closeModal with a complaint when the
 * queue is empty. Answers must be queued in the order the windows appear. A window still active
 * kStuckMs after it was first seen is reported and closed.
 */
#include "modalwatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>

namespace {

// Far longer than any answer takes, far shorter than the test's time limit.
constexpr qint64 kStuckMs = 5000;

// For a QMessageBox it copies text, details, icon, buttons and default. For any other window those
// fields keep their defaults.
ModalBox describe(QWidget *modal)
{
    ModalBox box;
    box.className = QString::fromLatin1(modal->metaObject()->className());
    box.caption = modal->windowTitle();
    if (const auto *message = qobject_cast<QMessageBox *>(modal)) {
        box.text = message->text();
        box.details = message->detailedText();
        box.icon = message->icon();
        box.buttons = message->standardButtons();
        if (QPushButton *b = message->defaultButton())
            box.defaultButton = message->standardButton(b);
    }
    return box;
}

// Closes a window nobody expected, choosing the answer that changes least.
void closeModal(QWidget *modal)
{
    if (auto *message = qobject_cast<QMessageBox *>(modal)) {
        // Tried in this order, so a box offering both No and Ok gets No. A message box with none
        // of these clicks its first button. One with no buttons at all falls through to reject(),
        // since QMessageBox is a QDialog.
        for (const auto which : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Close}) {
            if (QAbstractButton *b = message->button(which)) {
                b->click();
                return;
            }
        }
        if (!message->buttons().isEmpty()) {
            message->buttons().constFirst()->click();
            return;
        }
    }
    if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        dialog->reject();
        return;
    }
    modal->close();
}

} // namespace

QString ModalBox::summary() const
{
    return className == u"QMessageBox" ? className + QStringLiteral(": ") + text
                                       : className + QStringLiteral(": ") + caption;
}

ModalWatcher::ModalWatcher()
{
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &ModalWatcher::poll);
    timer.start();
}

void ModalWatcher::answer(QMessageBox::StandardButton button)
{
    // If the window is not a message box or lacks the button, the mismatch is recorded and the
    // window closed anyway, so the test goes on.
    answers.push_back([this, button](QWidget *modal) {
        auto *message = qobject_cast<QMessageBox *>(modal);
        if (QAbstractButton *b = message ? message->button(button) : nullptr) {
            b->click();
            return;
        }
        complaints << QStringLiteral("no button %1 on %2").arg(int(button)).arg(describe(modal).summary());
        closeModal(modal);
    });
}

void ModalWatcher::answer(Answer handler)
{
    answers.push_back(std::move(handler));
}

bool ModalWatcher::allAnswered() const
{
    // A test waiting on this also waits for the last answered box to go away.
    return answers.empty() && !QApplication::activeModalWidget();
}

QStringList ModalWatcher::summaries() const
{
    QStringList out;
    for (const ModalBox &box : found)
        out << box.summary();
    return out;
}

void ModalWatcher::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    // Same window as last tick: its answer has not run yet, or it did not close the window.
    if (modal == current) {
        if (currentSince.elapsed() > kStuckMs) {
            complaints << QStringLiteral("still open after its answer: ") + describe(modal).summary();
            // Restarted, so a window that will not close is reported again only every kStuckMs,
            // not every tick.
            currentSince.restart();
            closeModal(modal);
        }
        return;
    }
    current = modal;
    currentSince.start();
    const ModalBox box = describe(modal);
    found.append(box);
    Answer reply;
    if (answers.empty()) {
        complaints << QStringLiteral("unexpected: ") + box.summary();
        reply = closeModal;
    } else {
        reply = std::move(answers.front());
        answers.pop_front();
    }
    // Answered from the event loop rather than from here: an answer that
    // opens another box must not stop this timer from seeing it.
    QTimer::singleShot(0, modal, [reply, modal] { reply(modal); });
}
