/*
 * Shows a record in a modal print preview, which draws its pages through recorddocument::print and
 * prints from there.
 */
#include "printcommand.h"

#include <QCoreApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace printcommand {

void run(QWidget *parent, const PrintedRecord &record)
{
    QPrintPreviewDialog preview(parent);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QCoreApplication::translate("PrintCommand", "Print"));
    // Runs whenever the preview needs its pages. The captured record outlives it because exec
    // blocks until the dialog closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&record](QPrinter *printer) { recorddocument::print(*printer, record); });
    preview.exec();
}

} // namespace printcommand
