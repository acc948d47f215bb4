#pragma once

#include <QLabel>

#include <functional>

// A label that behaves as a link: drawn in the palette's link colour, it
// reacts to a left click that starts and ends on it, like a button. It takes
// no focus unless given a focus policy; with Qt::TabFocus, Tab reaches it,
// it draws its focus and Enter or Space opens it. Screen readers meet it as
// a link named by its text.
class LinkLabel final : public QLabel
{
    Q_OBJECT

public:
    LinkLabel(const QString &text, std::function<void()> onClick, QWidget *parent);

    // What a click, Enter or Space does; also a screen reader's "press".
    void activate();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> onClick;
    bool pressed = false;
};
