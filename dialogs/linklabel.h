#pragma once

#include <QLabel>

#include <functional>

// A label that behaves as a link: blue, and it reacts to a left click that
// starts and ends on it, like a button, without ever taking the keyboard
// focus.
class LinkLabel final : public QLabel
{
public:
    LinkLabel(const QString &text, std::function<void()> onClick, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> onClick;
    bool pressed = false;
};
