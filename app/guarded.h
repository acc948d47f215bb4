#pragma once

#include "apperror.h"
#include "messages.h"

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace guarded {

// Runs one command or event handler; a failure ends it and shows the error
// box over window, and the program goes on with the next event. No exception
// crosses Qt's event loop.
template<typename Handler>
void run(QWidget *window, Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const AppError &e) {
        messages::showError(window, e.message(), e.details());
    } catch (const std::exception &e) {
        messages::showError(window, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace guarded
