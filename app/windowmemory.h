#pragma once

#include "recordlist.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QHeaderView;
class QMainWindow;
class QSplitter;
class RecordListView;

// The window as the user last left it, remembered for the user (usersettings.h):
// its place and size, whether it was maximised, the splitter, the columns,
// the order, and the focused record of each journal folder.
namespace windowmemory {

// Puts the window, the splitter and the columns as they were left. A window
// first started, or one left on a screen that is gone, gets about two thirds
// of the available screen; false then, and the caller centres it once shown.
bool restoreLayout(QMainWindow *window, QSplitter *splitter, RecordListView *list);
void saveLayout(const QMainWindow *window, const QSplitter *splitter, const QHeaderView *header);

std::optional<journal::Order> order();
void saveOrder(journal::Order order);

// The settings file name of the record focused when the journal at basePath
// was last left; empty when none is remembered.
QByteArray focusedRecord(const QString &basePath);
void saveFocusedRecord(const QString &basePath, const QByteArray &settingsFileName);

// The size a first start gives a window on a screen of that available area.
QSize firstStartSize(const QRect &available);

// Everything above forgotten: the next window starts as the first one did.
void forget();

} // namespace windowmemory
