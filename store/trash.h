#pragma once

#include "filesystem.h"

#include <QString>

// The system's trash (the freedesktop trash on Linux, the Recycle Bin on
// Windows), where a file can go so that a file manager, or the program, can
// bring it back.
namespace trash {

// Whether files of the folder can be moved to a trash. Asked before a
// question says what will happen to the files: the trash Qt would choose
// must exist or be makeable, and lie on the folder's file system, since a
// file is moved there, never copied.
bool availableFor(const QString &folder);

// Whether the trash can take the file by its name: Qt addresses files by
// text, and a name that is not in the system's encoding (a journal's file
// named in Windows-1251 on Linux) cannot be given to it.
bool canMove(const fs::FilePath &path);

// Moves the file to the trash and returns where it went there; empty when
// there was no file. Throws AppError with the system's reason when it
// cannot go; the file is then where it was.
QString moveToTrash(const fs::FilePath &path);

// Moves a file the trash holds back to path, which must be free, with its
// bytes as they were, and removes what the trash kept of its origin.
// Throws AppError with the system's reason when it cannot.
void restore(const QString &inTrash, const fs::FilePath &path);

} // namespace trash
