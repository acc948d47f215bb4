#pragma once

#include <QString>

class QWidget;

namespace messages {

// The error box's text: a full stop is appended when the message's last
// character sorts after "." (so a message ending in ")" or "." gets none).
QString errorText(const QString &message);

// The application's error box: caption "Morvanta", stop icon, OK.
// details, when given, are shown on asking (the full path of a file).
void showError(QWidget *parent, const QString &message, const QString &details = QString());

// An information box: caption "Morvanta", information icon, OK, plain text.
void showInformation(QWidget *parent, const QString &message);

enum class Default { Yes, No };

// A question with Yes and No, Yes the default unless told. It has no Cancel
// and closes only with an answer: Esc and the close box do nothing, so a
// stray key can never answer a question that decides whether a text is saved.
bool askYesNo(QWidget *parent, const QString &caption, const QString &text, Default answer = Default::Yes);

enum class Answer { Yes, No, Cancel };

// A question with Yes, No and Cancel, Yes the default; Esc and the close box
// are Cancel: the way back to what the user was doing.
Answer askYesNoCancel(QWidget *parent, const QString &caption, const QString &text);

} // namespace messages
