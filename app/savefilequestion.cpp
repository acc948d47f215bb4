/*
 * Picks a folder to propose and asks for a save path through a QFileDialog, returning the path and
 * the index of the kind of file chosen. The kinds become name filters in the same order, so a
 * filter's index is its kind's index. The default suffix follows the filter the user picks, and
 * after acceptance a typed suffix that belongs to a kind overrides the filter.
 */
#include "savefilequestion.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString savefilequestion::existingFolder(std::initializer_list<QStandardPaths::StandardLocation> preferred)
{
    // Locations are tried in the order given; the first that is both known and an existing folder
    // wins.
    for (const QStandardPaths::StandardLocation location : preferred) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

SaveChoice savefilequestion::ask(QWidget *parent, const QString &caption, const QList<FileKind> &kinds,
                       const QString &suggestedPath)
{
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QStringLiteral("saveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FileKind &kind : kinds)
        filters.append(QStringLiteral("%1 (*.%2)").arg(kind.description, kind.suffixes.join(QStringLiteral(" *."))));
    dialog.setNameFilters(filters);
    if (!kinds.isEmpty())
        dialog.setDefaultSuffix(kinds.first().suffixes.value(0));
    // The locals captured by reference outlive the lambda, since the dialog runs modally within
    // this function.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters, &kinds](const QString &filter) {
        const qsizetype index = filters.indexOf(filter);
        if (index >= 0)
            dialog.setDefaultSuffix(kinds[index].suffixes.value(0));
    });
    dialog.selectFile(suggestedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};

    SaveChoice choice;
    choice.path = dialog.selectedFiles().first();
    // A filter not in the list gives -1, taken as the first kind.
    choice.kind = int(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    const QString suffix = QFileInfo(choice.path).suffix();
    // The last kind listing the suffix wins, case-insensitively: "notes.HTM" picks the kind with
    // htm whatever filter was chosen.
    for (qsizetype k = 0; k < kinds.size(); ++k) {
        if (kinds[k].suffixes.contains(suffix, Qt::CaseInsensitive))
            choice.kind = int(k);
    }
    return choice;
}
