#include "journalfolder.h"

#include "awareness.h"
#include "fileerror.h"
#include "filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace journalfolder {

namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString installedSample(const QString &programFolder)
{
    return QDir::cleanPath(programFolder + QLatin1String("/../share/morvanta/") + awareness::kFileName);
}

bool isPortable(const QString &programFolder)
{
    if (QFileInfo(withSeparator(programFolder) + kDataFolderName).isDir())
        return true;
    return QFileInfo(programFolder).isWritable() && !QFileInfo::exists(installedSample(programFolder));
}

// Returns an error message, empty when the folder is ready.
QString prepare(const QString &path, const QString &sample)
{
    const auto failure = [&path](int errorNumber) { return fileerror::folderNotCreated(errorNumber, path).message(); };
    if (!QFileInfo(path).isDir()) {
        if (fs::nameTaken(path))
            return failure(ENOTDIR);
        // The parents are ordinary folders (~/.local/share); the journal's
        // own folder holds private dreams.
        QDir().mkpath(QFileInfo(path).absolutePath());
        errno = 0;
        QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const int why = errno;
        if (!QFileInfo(path).isDir())
            return failure(why);
    }

    const QString base = withSeparator(path);
    const QString list = base + awareness::kFileName;
    const bool newJournal = !fs::nameTaken(list) && !fs::nameTaken(base + kDataFolderName);
    // QFile::copy never replaces an existing file. A list that could not be
    // copied is not an error: the properties dialog then offers its fallback
    // options, and its link creates the file.
    if (newJournal && QFileInfo(sample).isFile() && QFile::copy(sample, list))
        QFile::setPermissions(list, QFile::ReadOwner | QFile::WriteOwner);
    return {};
}

} // namespace

Place find(const QString &programFolder, const QString &chosenFolder, const QString &perUserFolder)
{
    QString folder;
    if (!chosenFolder.isEmpty())
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(chosenFolder));
    else if (isPortable(programFolder))
        // The program's own folder is the user's business, as it always was.
        return {withSeparator(programFolder), {}};
    else
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(perUserFolder));

    const QString error = prepare(folder, installedSample(programFolder));
    if (!error.isEmpty())
        return {{}, error};
    return {withSeparator(folder), {}};
}

} // namespace journalfolder
