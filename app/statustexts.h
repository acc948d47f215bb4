#pragma once

#include "recordtext.h"

#include <QCoreApplication>
#include <QString>

namespace statustexts {

// What the status bar's second panel says of the text the pane shows; the
// window says it when a text is shown, the search again when it has ended.
inline QString characterCountText(const QString &text)
{
    return QCoreApplication::translate("StatusBar", " Characters in the text: %1").arg(store::characterCount(text));
}

} // namespace statustexts
