#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QTreeView;
class QWidget;
class RecordModel;
struct DateSettings;

namespace journal {
class Journal;
}

// The "Журнал" menu's look back over the journal: "Статистика", "Экспорт…"
// and "Печать…". Each works on the rows as the list shows them, in its
// order, and reads nothing the list does not already hold except the texts
// it exports or prints.
class JournalMenu : public QObject
{
    Q_OBJECT

public:
    // The text being edited in the pane, nothing when no edit is in progress.
    using EditedText = std::function<std::optional<QString>()>;

    // window owns the commands and their dialogs; list shows model, and its
    // current row is the one "Печать…" prints; settings are the window's,
    // followed as they change.
    JournalMenu(QWidget *window, const journal::Journal &journal, const QTreeView *list, const RecordModel *model,
                const DateSettings &settings, EditedText editedText);

    void addTo(QMenu *menu) const;
    void updateActions(bool hasRows);

private:
    void showStatistics();
    void exportRows();
    void printCurrent();

    QWidget *window;
    const journal::Journal &journal;
    const QTreeView *list;
    const RecordModel *model;
    const DateSettings &settings;
    EditedText editedText;

    QAction *statisticsAction = nullptr;
    QAction *exportAction = nullptr;
    QAction *printAction = nullptr;
};
