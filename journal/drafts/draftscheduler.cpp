/*
 * Schedules draft writes for one edit at a time: noteChange arms a single-shot timer, writeDue
 * hands the current text to the DraftWriter and keeps the ticket it returns, and onWritten reacts
 * to each outcome. Outcomes count only when their path is the edit's and their ticket is above the
 * one kept at begin. begin or beginFromDraft must come first; before that, changes are not kept.
 */
#include "draftscheduler.h"

#include "draftwriter.h"

#include <utility>

DraftScheduler::DraftScheduler(DraftWriter &writer, TextSource currentText, QObject *parent)
    : QObject(parent), writer(writer), currentText(std::move(currentText))
{
    timer.setSingleShot(true);
    timer.setInterval(kDefaultDelayMs);
    connect(&timer, &QTimer::timeout, this, &DraftScheduler::writeDue);
    connect(&writer, &DraftWriter::written, this, &DraftScheduler::onWritten);
}

void DraftScheduler::begin(const fs::FilePath &draftPath)
{
    timer.stop();
    path = draftPath;
    // An outcome whose ticket is at most this one came from a write handed over before this edit
    // began, and onWritten ignores it.
    ticketAtBegin = lastTicket;
    changed = false;
    supersededPath = fs::FilePath();
    setFailing(false);
}

void DraftScheduler::beginFromDraft(const fs::FilePath &draftPath, const fs::FilePath &recoveredPath)
{
    begin(draftPath);
    // The recovered draft is the edit's own and already holds the text, so nothing needs writing.
    if (recoveredPath == draftPath)
        return;
    supersededPath = recoveredPath;
    changed = true;
    writeNow();
}

void DraftScheduler::noteChange()
{
    if (!isKeeping())
        return;
    changed = true;
    // Started by the first change only: a steady typist must not put the
    // draft off for ever.
    if (!timer.isActive())
        timer.start();
}

void DraftScheduler::writeNow()
{
    if (changed)
        writeDue();
}

bool DraftScheduler::discard()
{
    timer.stop();
    changed = false;
    const fs::FilePath old = std::exchange(path, fs::FilePath());
    const fs::FilePath superseded = std::exchange(supersededPath, fs::FilePath());
    setFailing(false);
    // Both removals are tried even when one fails; true only if each draft is gone or was never
    // set.
    const bool supersededGone = superseded.isEmpty() || writer.remove(superseded);
    return (old.isEmpty() || writer.remove(old)) && supersededGone;
}

void DraftScheduler::stop()
{
    writeNow();
    timer.stop();
    path = fs::FilePath();
    supersededPath = fs::FilePath();
}

void DraftScheduler::writeDue()
{
    timer.stop();
    if (!isKeeping())
        return;
    // Cleared before writing, so a change after this call makes the draft due again.
    changed = false;
    lastTicket = writer.write(path, currentText());
}

void DraftScheduler::onWritten(const fs::FilePath &writtenPath, bool ok, quint64 ticket)
{
    if (writtenPath != path || ticket <= ticketAtBegin)
        return;
    setFailing(!ok);
    if (ok && !supersededPath.isEmpty())
        writer.remove(std::exchange(supersededPath, fs::FilePath()));
    // The draft still lacks what failed to go in: try again after the same
    // wait, until it succeeds or the edit ends.
    if (!ok) {
        changed = true;
        if (!timer.isActive())
            timer.start();
    }
}

void DraftScheduler::setFailing(bool value)
{
    if (failing == value)
        return;
    failing = value;
    emit failingChanged(failing);
}
