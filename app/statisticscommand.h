#pragma once

#include "datetext.h"
#include "journalstatistics.h"
#include "journalstore.h"

#include <QDate>

#include <span>

class QImage;
class QWidget;

namespace statisticscommand {

// The statistics of the rows, each date text read as the order by date reads
// it, under the user's settings.
JournalStatistics compute(std::span<const journal::ListedRecord> rows, const DateSettings &settings, QDate today);

// "Статистика": the dialog, and "Сохранить как PNG…" from it.
void run(QWidget *parent, std::span<const journal::ListedRecord> rows, const DateSettings &settings,
         const QString &dataFolder);

// Asks for a file and writes the picture there as PNG, atomically. Throws
// AppError when it cannot be written.
void saveAsPng(QWidget *parent, const QImage &image, const QString &dataFolder);

} // namespace statisticscommand
