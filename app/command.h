#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace command {

// A menu command of the window: text, key, status bar hint, and what it
// runs, guarded. The key works wherever the focus is in the window, which
// owns the action.
QAction *add(QWidget *window, const char *name, const QString &text, const QKeySequence &key,
             const QString &hint, std::function<void()> run);

} // namespace command
