/*
 * Creates a named QAction owned by the window, with a shortcut and a status tip, whose key works
 * anywhere in the window and whose trigger runs through guarded::run.
 */
#include "command.h"

#include "guarded.h"

#include <QAction>
#include <QWidget>

QAction *command::add(QWidget *window, const char *name, const QString &text, const QKeySequence &key,
                    const QString &hint, std::function<void()> run)
{
    auto *action = new QAction(text, window);
    action->setObjectName(QLatin1StringView(name));
    action->setShortcut(key);
    action->setStatusTip(hint);
    QObject::connect(action, &QAction::triggered, window, [window, run = std::move(run)] { guarded::run(window, run); });
    window->addAction(action);
    return action;
}
