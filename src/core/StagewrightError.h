#pragma once

#include <QString>
#include <stdexcept>

// An error a command of the editor may raise to the handler around it, which shows it in the
// standard error box. Core operations never raise it: they return an Outcome.
class StagewrightError : public std::runtime_error {
public:
    explicit StagewrightError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};
