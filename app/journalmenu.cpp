/*
 * Sets up the journal menu's statistics, export and print commands and puts them in a menu. Each
 * command runs a private method that works on the model's rows in list order. All three are
 * enabled or disabled together, by whether the list has rows. Printing takes the list's current
 * row, and uses the pane's text while an edit is in progress.
 */
#include "journalmenu.h"

#include "command.h"
#include "exportcommand.h"
#include "journal.h"
#include "printcommand.h"
#include "recordmodel.h"
#include "statisticscommand.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

#include <vector>

namespace {

// Copies every row the model holds, in the model's order, so each command sees the list exactly as
// shown; an empty model gives an empty vector.
std::vector<store::ListedRecord> shownRows(const RecordModel &model)
{
    std::vector<store::ListedRecord> rows;
    rows.reserve(size_t(model.rowCount()));
    for (int i = 0; i < model.rowCount(); ++i)
        rows.push_back(model.at(i));
    return rows;
}

} // namespace

JournalMenu::JournalMenu(QWidget *window, const journal::Journal &journal, const QTreeView *list,
                         const RecordModel *model, const DateSettings &settings, EditedText editedText)
    : QObject(window), window(window), journal(journal), list(list), model(model), settings(settings),
      editedText(std::move(editedText))
{
    // Each handler calls a method on this object, which is a child of window, so the commands
    // reach the model, list and settings through the references kept here.
    statisticsAction = command::add(window, "statisticsAction", tr("Statistics"), Qt::Key_F9,
                                  tr("Show the journal's statistics"), [this] { showStatistics(); });
    exportAction = command::add(window, "exportAction", tr("Export…"), QKeySequence(Qt::CTRL | Qt::Key_E),
                              tr("Save the listed records to one file"), [this] { exportRows(); });
    printAction = command::add(window, "printAction", tr("Print…"), QKeySequence(Qt::CTRL | Qt::Key_P),
                             tr("Print the current record"), [this] { printCurrent(); });
}

void JournalMenu::addTo(QMenu *menu) const
{
    menu->addAction(statisticsAction);
    menu->addAction(exportAction);
    menu->addAction(printAction);
}

// One flag drives all three, so with no rows none of them can run.
void JournalMenu::updateActions(bool hasRows)
{
    statisticsAction->setEnabled(hasRows);
    exportAction->setEnabled(hasRows);
    printAction->setEnabled(hasRows);
}

void JournalMenu::showStatistics()
{
    // The settings are the window's live reference, so a change made since the menu was built is
    // the one used.
    statisticscommand::run(window, shownRows(*model), settings, journal.dataFolder().toString());
}

void JournalMenu::exportRows()
{
    exportcommand::run(window, shownRows(*model), journal.dataFolder().toString());
}

void JournalMenu::printCurrent()
{
    const QModelIndex current = list->currentIndex();
    // No current row, such as after the list's selection is cleared, prints nothing.
    if (!current.isValid())
        return;
    const RecordModel::Row &row = model->at(current.row());
    // While the text is edited, what goes to paper is what the pane shows;
    // otherwise the stored text, and one that cannot be read is an error
    // rather than an empty page.
    const std::optional<QString> edited = editedText();
    // The callback answers only while an edit is in progress; an empty optional falls back to the
    // stored text.
    const QString text = edited ? *edited : journal.textToEdit(row.files);
    printcommand::run(window, {row, text});
}
