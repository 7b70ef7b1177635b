#pragma once

#include "Outcome.h"

#include <QString>

class QWidget;

// What the editor tells the user of how an operation came out: nothing, a plain message box
// with its caption, or the standard error box.
struct OutcomeMessage {
    enum class Operation {
        // A picture taken into the project: added as a stage, or as the about picture.
        TakePicture,
        // A project file opened, or a recovery copy restored.
        Open,
        // The project written to its file.
        Save,
    };
    enum class Box { None, Message, StandardError };

    // The message for outcome of operation; path is the file opened.
    static OutcomeMessage Of(Operation operation, const Outcome& outcome, const QString& path = {});

    // Shows the box, if any, owned by owner.
    void Show(QWidget* owner) const;

    Box box = Box::None;
    // A plain message's caption; the standard error box has its own.
    QString caption;
    // As the box shows it.
    QString text;
};
