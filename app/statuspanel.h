#pragma once

#include <QLabel>

// A panel of the status bar that is never narrower than its given width and
// grows with its text, so that a count is never cut, whatever the font.
class StatusPanel final : public QLabel
{
public:
    StatusPanel(int minimumWidth, Qt::Alignment alignment, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The bar may not squeeze the panel below its text either: a window
    // too narrow for both panels grows instead.
    QSize minimumSizeHint() const override;

private:
    int leastWidth;
};
