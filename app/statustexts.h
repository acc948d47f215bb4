#pragma once

#include "recordtext.h"

#include <QString>

// What the status bar's second panel says of the text the pane shows; the
// window says it when a text is shown, the search again when it has ended.
inline QString characterCountText(const QString &text)
{
    return QStringLiteral(" Символов в тексте: ") + QString::number(store::characterCount(text));
}
