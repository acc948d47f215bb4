#include "fittingstatusbar.h"

#include <QEvent>
#include <QLayout>

bool FittingStatusBar::event(QEvent *event)
{
    const bool handled = QStatusBar::event(event);
    // A panel's new text or font has just been laid out. The main window
    // heeds the bar's own minimum width only, not the one its panels ask for.
    if (event->type() == QEvent::LayoutRequest && layout()) {
        const int least = layout()->totalMinimumSize().width();
        if (least != minimumWidth())
            setMinimumWidth(least);
    }
    return handled;
}
