#pragma once

#include "draftscheduler.h"
#include "draftowner.h"
#include "drafts.h"
#include "draftwriter.h"
#include "recordfiles.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QWidget;
class RecordModel;

// Keeps the draft of the window's edit: it watches the text pane and the
// window, hands the text to the draft writer when a draft is due, shows in
// the status bar when drafts cannot be written, and asks at start-up which
// drafts to take back. The window tells it when an edit begins and ends.
class WindowDrafts : public QObject
{
    Q_OBJECT

public:
    // currentText gives the pane's text as it would be saved; note is the
    // status bar panel that tells of failing draft writes.
    // basePath is the journal's folder.
    WindowDrafts(QWidget *window, const QString &basePath, QPlainTextEdit *pane, QLabel *note,
                 std::function<QString()> currentText);

    void begin(const RecordFiles &record);
    // Whether the note panel tells of failing draft writes now.
    bool showsFailure() const;
    // The edit goes on from a recovered draft, now the edit of record.
    void beginFromDraft(const RecordFiles &record, const journal::Draft &draft);
    // Runs the save of the edit's text: when it saves, the draft goes; when
    // it throws, the draft is written at once and stays; when the user chose
    // not to save (false), the edit and its draft go on. Returns what
    // saveText returned.
    bool save(const std::function<bool()> &saveText);
    // The edit's text is given up.
    void discard();
    // The record is deleted, and whatever draft of it this window kept.
    void recordDeleted(const RecordFiles &record);

    struct Recovery
    {
        journal::Draft draft;
        journal::DraftState state;
    };
    // Asks about each draft of the journal, newest first, until the user
    // takes one back. dataNames, when given, are the data folder's names as
    // the window's listing saw them (an old version's drafts lie there).
    std::optional<Recovery> offer(const RecordModel &model, const std::vector<QByteArray> *dataNames = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFailing(bool failing);

    QWidget *window;
    QLabel *note;
    DraftOwner owner;
    DraftWriter writer;
    DraftScheduler scheduler;
    QString noteBeforeFailing;
};
