#pragma once

#include <QObject>

class MainWindow;
class QAction;
class QMenu;
class QTreeView;

namespace journal {
class Journal;
}

// "Статистика", "Экспорт…" and "Печать…" of the "Журнал" menu: each works
// on the rows as the list shows them, in its order, and reads nothing the
// list does not already hold except the texts it exports or prints.
class LookBackCommands : public QObject
{
    Q_OBJECT

public:
    // The window owns this; list is the view whose current row "Печать…"
    // prints.
    LookBackCommands(MainWindow *window, const journal::Journal &journal, const QTreeView *list);

    void addTo(QMenu *menu) const;
    void updateActions(bool hasRows);

private:
    QAction *command(const char *name, const QString &text, const QKeySequence &key, const QString &hint,
                     void (LookBackCommands::*run)());
    void showStatistics();
    void exportRows();
    void printCurrent();

    MainWindow *window;
    const journal::Journal &journal;
    const QTreeView *list;

    QAction *statisticsAction = nullptr;
    QAction *exportAction = nullptr;
    QAction *printAction = nullptr;
};
