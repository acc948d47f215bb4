#pragma once

#include "datetext.h"
#include "journalstatistics.h"
#include "listing.h"

#include <span>

class QImage;
class QWidget;

namespace statisticscommand {

// "Статистика": the dialog, and "Сохранить как PNG…" from it.
void run(QWidget *parent, std::span<const store::ListedRecord> rows, const DateSettings &settings,
         const QString &dataFolder);

// Asks for a file and writes the picture there as PNG, atomically. Throws
// AppError when it cannot be written.
void saveAsPng(QWidget *parent, const QImage &image, const QString &dataFolder);

} // namespace statisticscommand
