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

void open(const QUrl &url)
{
    if (current())
        current()(url);
    else
        QDesktopServices::openUrl(url);
}

void setOpener(Opener opener)
{
    current() = std::move(opener);
}

} // namespace launcher
