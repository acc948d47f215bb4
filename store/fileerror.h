#pragma once

#include "apperror.h"

#include <QString>

// Messages for a file that could not be written or read: what failed, then
// the system's reason, in the user's language; the file's full path goes to
// the message's details.
namespace fileerror {

// The reason for a system error number (errno): a few worded for this
// program, any other as the system words it; 0 is a failure the system gave
// no reason for.
QString reason(int errorNumber);

// Stands for a FIFO, device or socket where a file should be.
inline constexpr int kNotRegularFile = -1;

// Why the file at path cannot be read, asked again of the system after a
// read failed: an error number, kNotRegularFile, or EFBIG for a file over
// maxBytes.
int whyUnreadable(const QString &path, qint64 maxBytes);

// "<failed>: <reason>", with the path (shown with native separators) as details.
AppError failure(const QString &failed, int errorNumber, const QString &path);

// The common failures, each naming the record by its title when the caller
// knows it.
AppError textNotSaved(int errorNumber, const QString &path, const QString &title = QString());
AppError propertiesNotSaved(int errorNumber, const QString &path, const QString &title = QString());
AppError textNotOpened(int errorNumber, const QString &path);
AppError fileNotSaved(int errorNumber, const QString &path);
AppError fileNotDeleted(int errorNumber, const QString &path);
AppError folderNotCreated(int errorNumber, const QString &path);

// error again, naming the record when error is textNotSaved() or
// propertiesNotSaved() without a title; any other error as it is.
AppError naming(const AppError &error, const QString &title);

} // namespace fileerror
