#pragma once

class QPlainTextEdit;
class QWidget;

namespace panemode {

// Shows which of the two parts of the window takes the keys, the text pane
// while its text is edited and the list otherwise: colours, the pane's
// read-only state and what screen readers say of the mode.
void show(QPlainTextEdit *pane, QWidget *list, bool editing);

} // namespace panemode
