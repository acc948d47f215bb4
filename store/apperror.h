#pragma once

#include <QString>

#include <stdexcept>

// Every failure the user can meet travels as one of these; the message is the
// text the error box shows, without the full stop the box may add.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message, const QString &details = QString())
        : std::runtime_error(message.toStdString()), text(message), detail(details)
    {
    }

    QString message() const { return text; }
    // What the box shows on asking, such as the full path of the file.
    QString details() const { return detail; }

private:
    QString text;
    QString detail;
};
