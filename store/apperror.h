#pragma once

#include <QString>

#include <stdexcept>

// Every failure the user can meet travels as one of these; the message is the
// text the error box shows, without the full stop the box may add.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), text(message)
    {
    }

    QString message() const { return text; }

private:
    QString text;
};
