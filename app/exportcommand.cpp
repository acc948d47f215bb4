/*
 * Asks the user for a file and its kind, then has journalexport write the rows there while a
 * window-modal progress dialog follows each record and offers Cancel. The chosen kind's index
 * picks the format. The dialog's maximum is one step past the record count, so it stays open until
 * the file is written.
 */
#include "exportcommand.h"

#include "journalexport.h"
#include "savefilequestion.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>

namespace exportcommand {

void run(QWidget *parent, std::span<const store::ListedRecord> rows, const QString &dataFolder,
         int progressDelayMs)
{
    const QList<FileKind> kinds = {
        {QCoreApplication::translate("ExportCommand", "Web page"), {QStringLiteral("html"), QStringLiteral("htm")}},
        {QCoreApplication::translate("ExportCommand", "Text"), {QStringLiteral("txt")}},
    };
    const QString documents = savefilequestion::existingFolder({QStandardPaths::DocumentsLocation});
    const SaveChoice choice = savefilequestion::ask(parent, QCoreApplication::translate("ExportCommand", "Export"), kinds,
                                          QDir(documents).filePath(QStringLiteral("Morvanta.html")));
    if (choice.path.isEmpty())
        return;
    // The answer's kind indexes the list above: 1 is Text and gives plain text, and any other
    // index, 0 included, gives HTML.
    const auto format = choice.kind == 1 ? journalexport::Format::PlainText : journalexport::Format::Html;

    // One step more than there are records: the dialog stays while the file
    // is written.
    const int steps = int(rows.size()) + 1;
    QProgressDialog progress(QCoreApplication::translate("ExportCommand", "Saving the records…"),
                             QCoreApplication::translate("ExportCommand", "Cancel"), 0, steps, parent);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(QCoreApplication::translate("ExportCommand", "Export"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progressDelayMs);
    progress.setValue(0);
    const bool written =
        journalexport::exportRecords(choice.path, format, rows, dataFolder, [&progress](qsizetype done) {
            // Returning false once Cancel is pressed tells the export to stop. For 3 rows the
            // maximum is 4, and only the setValue after a finished write reaches it.
            progress.setValue(int(done));
            return !progress.wasCanceled();
        });
    // A cancelled export has nothing more to show.
    if (written)
        progress.setValue(steps);
}

} // namespace exportcommand
