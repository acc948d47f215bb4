#pragma once

#include <QString>

// Where a file the program writes for the user may go.
namespace pathguard {

// A file the program writes for the user (an export, a picture) never goes
// into the data folder, where it could take the place of a record's file or
// be listed as a record itself. Throws AppError when path would land there,
// links followed.
void checkOutsideDataFolder(const QString &path, const QString &dataFolder);

} // namespace pathguard
