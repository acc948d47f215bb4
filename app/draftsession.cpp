#include "draftsession.h"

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
    return QCoreApplication::translate("DraftSession", "Draft not saved");
}

QString recoveryCaption()
{
    return QCoreApplication::translate("DraftSession", "Recovery");
}

// How long the end of the desktop session may wait for the last draft.
constexpr int kSessionEndWaitMs = 3000;

} // namespace

DraftSession::DraftSession(QWidget *window, const QString &basePath, QPlainTextEdit *pane, QLabel *note,
                           std::function<QString()> currentText)
    : QObject(window), window(window), note(note), owner(basePath), keeper(writer, std::move(currentText))
{
    connect(pane, &QPlainTextEdit::textChanged, this, [this] {
        if (keeper.isKeeping())
            keeper.noteChange();
    });
    connect(&keeper, &DraftKeeper::failingChanged, this, &DraftSession::showFailing);
#ifndef QT_NO_SESSIONMANAGER
    // The session may end the program without another event: the draft is on
    // the disk before it goes on.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        keeper.writeNow();
        writer.waitUntilWritten(kSessionEndWaitMs);
    });
#endif
    window->installEventFilter(this);
}

void DraftSession::begin(const RecordFiles &record)
{
    keeper.begin(owner.draftPath(record));
}

void DraftSession::beginFromDraft(const RecordFiles &record, const journal::Draft &draft)
{
    keeper.beginFromDraft(owner.draftPath(record), draft.path);
}

void DraftSession::discard()
{
    keeper.discard();
    showFailing(false);
}

bool DraftSession::save(const std::function<bool()> &saveText)
{
    bool saved = false;
    try {
        saved = saveText();
    } catch (...) {
        keeper.writeNow();
        throw;
    }
    // An edit the user chose not to save goes on; its words are on disk at
    // once, in case the window is closed by force next.
    if (saved)
        discard();
    else
        keeper.writeNow();
    return saved;
}

void DraftSession::recordDeleted(const RecordFiles &record)
{
    writer.remove(owner.draftPath(record));
}

std::optional<DraftSession::Recovery> DraftSession::offer(const RecordModel &model)
{
    std::optional<Recovery> taken;
    owner.offer([&](const journal::Draft &draft, journal::DraftState state) {
        QString question;
        if (state == journal::DraftState::ForDeletedRecord) {
            question = QCoreApplication::translate(
                "DraftSession", "An unsaved text of a deleted record was found. Recover it as a new record?");
        } else {
            const int row = model.rowOf(draft.record);
            // A record the list does not show (its settings file came after
            // the list was read) waits for the next start.
            if (row < 0)
                return false;
            question = QCoreApplication::translate("DraftSession",
                                                   "An unsaved text of the record “%1” of %2 was found. Recover it?")
                           .arg(model.at(row).title, model.at(row).date);
        }
        if (!messages::askYesNo(window, recoveryCaption(), question))
            return false;
        taken = Recovery{draft, state};
        return true;
    });
    return taken;
}

bool DraftSession::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden (Esc or the window manager) or left for another window: the
    // user may not come back before the machine goes down.
    if (watched == window && keeper.isKeeping()) {
        if (event->type() == QEvent::WindowDeactivate
            || (event->type() == QEvent::WindowStateChange && window->isMinimized()))
            keeper.writeNow();
    }
    return QObject::eventFilter(watched, event);
}

bool DraftSession::showsFailure() const
{
    return note->text() == notSavedText();
}

void DraftSession::showFailing(bool failing)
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
