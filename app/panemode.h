#pragma once

class QPlainTextEdit;
class QWidget;

// Shows which of the two parts of the window takes the keys, the text pane
// while its text is edited and the list otherwise: colours, the pane's
// read-only state and what screen readers say of the mode.
void showPaneMode(QPlainTextEdit *pane, QWidget *list, bool editing);
