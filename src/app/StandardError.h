#pragma once

#include <QString>
#include <type_traits>
#include <utility>

class QWidget;

// The text of the standard error box: a "." is appended unless the message ends in "." or a
// character with a lower code.
QString StandardErrorText(const QString& message);
void ShowStandardError(QWidget* owner, const QString& message);

// Runs a command; an error it does not handle itself ends in the standard error box instead of
// crossing the event loop.
void RunCommandImpl(QWidget* owner, void (*body)(void*), void* context);

template <class F> void RunCommand(QWidget* owner, F&& command) {
    RunCommandImpl(owner, [](void* c) { (*static_cast<std::remove_reference_t<F>*>(c))(); },
                   &command);
}
