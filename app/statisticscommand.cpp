#include "statisticscommand.h"

#include "apperror.h"
#include "filesystem.h"
#include "guarded.h"
#include "journalexport.h"
#include "savefilequestion.h"
#include "statisticsdialog.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QStandardPaths>

#include <cmath>

namespace statisticscommand {

void saveAsPng(QWidget *parent, const QImage &image, const QString &dataFolder)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const SaveChoice choice =
        askSaveFile(parent, QStringLiteral("Сохранить как PNG"), {{QStringLiteral("Изображение PNG"), {QStringLiteral("png")}}},
                    QDir(pictures.isEmpty() ? QDir::homePath() : pictures).filePath(QStringLiteral("Статистика.png")));
    if (choice.path.isEmpty())
        return;
    journalexport::checkOutsideDataFolder(choice.path, dataFolder);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw AppError(QStringLiteral("Stream write error"));
    fs::throwIfFailed(fs::writeFileAtomically(choice.path, bytes), choice.path);
}

void run(QWidget *parent, std::span<const store::ListedRecord> rows, const DateSettings &settings,
         const QString &dataFolder)
{
    StatisticsDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("statisticsDialog"));
    dialog.setStatistics(computeStatistics(rows, settings, QDate::currentDate()));
    // The dialog's own event loop runs this: an error is shown here, never
    // let out into the loop.
    QObject::connect(&dialog, &StatisticsDialog::saveChartRequested, &dialog, [&dialog, &dataFolder] {
        guarded(&dialog, [&] { saveAsPng(&dialog, dialog.chartImage(), dataFolder); });
    });
    dialog.exec();
}

} // namespace statisticscommand
