/*
 * Builds the statistics, export and print commands on the main window and puts them in a menu. The
 * rows, date settings and editing state are read from the window each time a command runs, so they
 * follow later changes. Each action is made by command(), whose handler calls a member function
 * through a pointer and catches failures, so none escapes the handler. The three actions are
 * enabled or disabled together by updateActions.
 */
#include "lookbackcommands.h"

#include "apperror.h"
#include "exportcommand.h"
#include "journal.h"
#include "mainwindow.h"
#include "messages.h"
#include "printcommand.h"
#include "recordmodel.h"
#include "statisticscommand.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

#include <vector>

namespace {

std::vector<store::ListedRecord> shownRows(const RecordModel &model)
{
    std::vector<store::ListedRecord> rows;
    rows.reserve(size_t(model.rowCount()));
    for (int i = 0; i < model.rowCount(); ++i)
        rows.push_back(model.at(i));
    return rows;
}

} // namespace

LookBackCommands::LookBackCommands(MainWindow *window, const journal::Journal &journal, const QTreeView *list)
    : QObject(window), window(window), journal(journal), list(list)
{
    statisticsAction = command("statisticsAction", tr("Statistics"), Qt::Key_F9,
                               tr("Show the journal's statistics"), &LookBackCommands::showStatistics);
    exportAction = command("exportAction", tr("Export…"), QKeySequence(Qt::CTRL | Qt::Key_E),
                           tr("Save the listed records to one file"), &LookBackCommands::exportRows);
    printAction = command("printAction", tr("Print…"), QKeySequence(Qt::CTRL | Qt::Key_P),
                          tr("Print the current record"), &LookBackCommands::printCurrent);
}

// Makes one action owned by the window and named so it can be found by name. It carries its
// shortcut and status tip, and run is the member function triggered calls on this object.
QAction *LookBackCommands::command(const char *name, const QString &text, const QKeySequence &key,
                                   const QString &hint, void (LookBackCommands::*run)())
{
    auto *action = new QAction(text, window);
    action->setObjectName(QLatin1StringView(name));
    action->setShortcut(key);
    action->setStatusTip(hint);
    // As every command of the window: a failure shows the error box and
    // never leaves the handler.
    connect(action, &QAction::triggered, this, [this, run] {
        // Only AppError and std::exception are caught; an AppError shows its message with details,
        // and any other standard exception shows its what() text.
        try {
            (this->*run)();
        } catch (const AppError &e) {
            messages::showError(window, e.message(), e.details());
        } catch (const std::exception &e) {
            // what() is read in the local 8-bit encoding, as standard exceptions give their text.
            messages::showError(window, QString::fromLocal8Bit(e.what()));
        }
    });
    // The keys work wherever the focus is in the window.
    window->addAction(action);
    return action;
}

void LookBackCommands::addTo(QMenu *menu) const
{
    menu->addAction(statisticsAction);
    menu->addAction(exportAction);
    menu->addAction(printAction);
}

void LookBackCommands::updateActions(bool hasRows)
{
    // With no rows none of the three commands can run, so printCurrent never sees an empty model.
    statisticsAction->setEnabled(hasRows);
    exportAction->setEnabled(hasRows);
    printAction->setEnabled(hasRows);
}

void LookBackCommands::showStatistics()
{
    // The rows are copied from the window's model at the moment of the command, in the list's
    // order.
    statisticscommand::run(window, shownRows(*window->records()), window->dateSettings(),
                           journal.dataFolder().toString());
}

void LookBackCommands::exportRows()
{
    exportcommand::run(window, shownRows(*window->records()), journal.dataFolder().toString());
}

void LookBackCommands::printCurrent()
{
    const QModelIndex current = list->currentIndex();
    // An invalid current index, meaning no row is chosen, prints nothing and shows no dialog.
    if (!current.isValid())
        return;
    const RecordModel::Row &row = window->records()->at(current.row());
    // While the text is edited, what goes to paper is what the pane shows;
    // otherwise the stored text, and one that cannot be read is an error
    // rather than an empty page.
    const QString text = window->isEditing() ? window->editorText() : journal.textToEdit(row.files);
    // Only the row's title, date and awareness go to print, along with the text chosen above.
    printcommand::run(window, {row.title, row.date, row.awareness, text});
}
