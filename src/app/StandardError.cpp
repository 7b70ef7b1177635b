/*
 * Runs commands and turns the standard exceptions they let out into an error box.
 */
#include "app/StandardError.h"

#include "app/Dialogs.h"
#include "app/Messages.h"

#include <new>
#include <stdexcept>

QString StandardErrorText(const QString& message) {
    // "Failed" and "Failed?" get a period, while "Failed!" stays as it is, since "!" has a lower
    // code than ".".
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

void ShowStandardError(QWidget* owner, const QString& message) {
    Dialogs::Instance().ErrorBox(owner, StandardErrorText(message));
}

void RunCommandImpl(QWidget* owner, void (*body)(void*), void* context) {
    try {
        body(context);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first.
        ShowStandardError(owner, Messages::OutOfMemory());
    } catch (const std::exception& e) {
        ShowStandardError(owner, QString::fromLocal8Bit(e.what()));
    }
}
