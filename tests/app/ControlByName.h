#pragma once

#include <QString>
#include <QWidget>
#include <stdexcept>

// A window's control by its object name. A control that is not there ends the test with its
// name instead of a null pointer.
template <class Control> Control* ControlByName(const QWidget& window, const QString& name) {
    auto* control = window.findChild<Control*>(name);
    if (!control)
        throw std::runtime_error("no control named " + name.toStdString());
    return control;
}
