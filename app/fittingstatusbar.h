#pragma once

#include <QStatusBar>

// A status bar that keeps its window wide enough for the whole texts of its
// panels: a main window would otherwise squeeze them and cut their texts
// once a larger font or a longer count no longer fits.
class FittingStatusBar final : public QStatusBar
{
public:
    using QStatusBar::QStatusBar;

protected:
    bool event(QEvent *event) override;
};
