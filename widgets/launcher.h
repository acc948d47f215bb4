#pragma once

#include <QUrl>

#include <functional>

// Hands a file or web address to the desktop's opener without waiting and
// without a shell: the address is one argument, never a command line.
namespace launcher {

// False when no program could take the address.
bool open(const QUrl &url);

// Tests replace the opener so that nothing is started for real.
using Opener = std::function<bool(const QUrl &)>;
void setOpener(Opener opener);

} // namespace launcher
