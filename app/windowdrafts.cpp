#include "windowdrafts.h"

#include "messages.h"
#include "recordmodel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSessionManager>

namespace {

QString notSavedText()
{
    return QCoreApplication::translate("WindowDrafts", "Draft not saved");
}

QString recoveryCaption()
{
    return QCoreApplication::translate("WindowDrafts", "Recovery");
}

// How long the end of the desktop session may wait for the last draft.
constexpr int kSessionEndWaitMs = 3000;

} // namespace

WindowDrafts::WindowDrafts(QWidget *window, const QString &basePath, QPlainTextEdit *pane, QLabel *note,
                           std::function<QString()> currentText)
    : QObject(window), window(window), note(note), owner(basePath), scheduler(writer, std::move(currentText))
{
    connect(pane, &QPlainTextEdit::textChanged, this, [this] {
        if (scheduler.isKeeping())
            scheduler.noteChange();
    });
    connect(&scheduler, &DraftScheduler::failingChanged, this, &WindowDrafts::showFailing);
#ifndef QT_NO_SESSIONMANAGER
    // The session may end the program without another event: the draft is on
    // the disk before it goes on.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        scheduler.writeNow();
        writer.waitUntilWritten(kSessionEndWaitMs);
    });
#endif
    window->installEventFilter(this);
}

void WindowDrafts::begin(const RecordFiles &record)
{
    scheduler.begin(owner.draftPath(record));
}

void WindowDrafts::beginFromDraft(const RecordFiles &record, const journal::Draft &draft)
{
    scheduler.beginFromDraft(owner.draftPath(record), draft.path);
}

void WindowDrafts::discard()
{
    scheduler.discard();
    showFailing(false);
}

bool WindowDrafts::save(const std::function<bool()> &saveText)
{
    bool saved = false;
    try {
        saved = saveText();
    } catch (...) {
        scheduler.writeNow();
        throw;
    }
    // An edit the user chose not to save goes on; its words are on disk at
    // once, in case the window is closed by force next.
    if (saved)
        discard();
    else
        scheduler.writeNow();
    return saved;
}

void WindowDrafts::recordDeleted(const RecordFiles &record)
{
    writer.remove(owner.draftPath(record));
}

std::optional<WindowDrafts::Recovery> WindowDrafts::offer(const RecordModel &model,
                                                         const std::vector<QByteArray> *dataNames)
{
    std::optional<Recovery> taken;
    const journal::DraftQuestion ask = [&](const journal::Draft &draft, journal::DraftState state) {
        QString question;
        if (state == journal::DraftState::ForDeletedRecord) {
            question = QCoreApplication::translate(
                "WindowDrafts", "An unsaved text of a deleted record was found. Recover it as a new record?");
        } else {
            const int row = model.rowOf(draft.record);
            // A record the list does not show (its settings file came after
            // the list was read) waits for the next start.
            if (row < 0)
                return false;
            question = QCoreApplication::translate("WindowDrafts",
                                                   "An unsaved text of the record “%1” of %2 was found. Recover it?")
                           .arg(model.at(row).title, model.at(row).date);
        }
        if (!messages::askYesNo(window, recoveryCaption(), question))
            return false;
        taken = Recovery{draft, state};
        return true;
    };
    if (dataNames)
        owner.offer(ask, *dataNames);
    else
        owner.offer(ask);
    return taken;
}

bool WindowDrafts::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden (Esc or the window manager) or left for another window: the
    // user may not come back before the machine goes down.
    if (watched == window && scheduler.isKeeping()) {
        if (event->type() == QEvent::WindowDeactivate
            || (event->type() == QEvent::WindowStateChange && window->isMinimized()))
            scheduler.writeNow();
    }
    return QObject::eventFilter(watched, event);
}

bool WindowDrafts::showsFailure() const
{
    return note->text() == notSavedText();
}

void WindowDrafts::showFailing(bool failing)
{
    if (failing == (note->text() == notSavedText()))
        return;
    if (failing) {
        noteBeforeFailing = note->text();
        note->setText(notSavedText());
    } else {
        note->setText(noteBeforeFailing);
    }
}
