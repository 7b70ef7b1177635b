#pragma once

#include <QString>
#include <stdexcept>

// An error raised to the command that started the operation (a corrupt JPEG found while decoding,
// a picture too large to hold). The app shows it in the standard error box.
class StagewrightError : public std::runtime_error {
public:
    explicit StagewrightError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};
