/*
 * Shows the statistics dialog for the listed records and writes its chart to a PNG file the user
 * picks. run computes the figures once, before the dialog shows. It then connects the dialog's
 * save request to saveAsPng through guarded::run, so a throw from the save ends inside the
 * dialog's own loop. saveAsPng encodes the whole picture in memory first, then hands the bytes to
 * a single atomic write.
 */
#include "statisticscommand.h"

#include "apperror.h"
#include "fileerror.h"
#include "filesystem.h"
#include "guarded.h"
#include "pathguard.h"
#include "savefilequestion.h"
#include "statisticsdialog.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>

namespace statisticscommand {

void saveAsPng(QWidget *parent, const QImage &image, const QString &dataFolder)
{
    const QString pictures = savefilequestion::existingFolder({QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation});
    const SaveChoice choice = savefilequestion::ask(
        parent, QCoreApplication::translate("StatisticsCommand", "Save as PNG"),
        {{QCoreApplication::translate("StatisticsCommand", "PNG image"), {QStringLiteral("png")}}},
        QDir(pictures).filePath(QCoreApplication::translate("StatisticsCommand", "Statistics.png")));
    // An empty path ends the save without writing anything or throwing.
    if (choice.path.isEmpty())
        return;
    pathguard::checkOutsideDataFolder(choice.path, dataFolder);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into a memory buffer means a failing encoder leaves no partial file on disk; that
    // failure is reported with ENOMEM as its cause.
    if (!image.save(&buffer, "PNG"))
        throw fileerror::fileNotSaved(ENOMEM, choice.path);
    switch (fs::writeFileAtomically(choice.path, bytes)) {
    case fs::WriteResult::Ok:
        return;
    case fs::WriteResult::CannotCreate:
    case fs::WriteResult::WriteFailed:
        throw fileerror::fileNotSaved(fs::lastWriteError(), choice.path);
    }
}

void run(QWidget *parent, std::span<const store::ListedRecord> rows, const DateSettings &settings,
         const QString &dataFolder)
{
    StatisticsDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("statisticsDialog"));
    dialog.setStatistics(journalstatistics::computeStatistics(rows, settings, QDate::currentDate()));
    // The dialog's own event loop runs this: an error is shown here, never
    // let out into the loop.
    QObject::connect(&dialog, &StatisticsDialog::saveChartRequested, &dialog, [&dialog, &dataFolder] {
        guarded::run(&dialog, [&] { saveAsPng(&dialog, dialog.chartImage(), dataFolder); });
    });
    dialog.exec();
}

} // namespace statisticscommand
