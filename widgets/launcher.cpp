/*
 * Sends addresses to QDesktopServices, unless a test installed an opener through setOpener, which
 * then receives every address instead.
 */
#include "launcher.h"

#include <QDesktopServices>

namespace launcher {

namespace {
Opener &current()
{
    static Opener opener;
    return opener;
}
} // namespace

bool open(const QUrl &url)
{
    if (current())
        return current()(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener opener)
{
    current() = std::move(opener);
}

} // namespace launcher
