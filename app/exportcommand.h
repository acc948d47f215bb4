#pragma once

#include "listing.h"

#include <QString>

#include <span>

class QWidget;

namespace exportcommand {

// The progress dialog shows once an export has taken this long.
inline constexpr int kProgressDelayMs = 500;

// "Экспорт…": asks for a file and its kind (a web page or plain text), then
// writes the rows there in their order, with a progress dialog whose Cancel
// leaves no file behind. Throws AppError when the file cannot be written.
void run(QWidget *parent, std::span<const store::ListedRecord> rows, const QString &dataFolder,
         int progressDelayMs = kProgressDelayMs);

} // namespace exportcommand
