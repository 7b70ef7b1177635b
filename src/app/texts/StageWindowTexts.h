#pragma once

#include "app/stage/StageTool.h"
#include "stage/StageEdit.h"
#include "view/EditMode.h"

#include <QString>

// What the stage window, its popup and its tools say: captions, tips, accessible names and the
// names of the steps its tools make.
namespace StageWindowTexts {

// The window's caption, "Stage n".
QString Caption(int number);

// The mode selector and its buttons. The first mode's caption also names the step of adding an
// action text.
QString ModeGroup();
QString Mode(EditMode mode);
QString MosaicOnly();
// The pen size slider's name, its label before the slider moves, and the label with a size.
QString PenSize();
QString PenSizeLabel();
QString PenSizeLabel(int size);
// The stage text's label, also the name of its field.
QString StageText();
QString Picture();
// The zoom box's last entry.
QString FitWindow();

// The popup's items; those that restack or delete an action text name their steps too.
QString Command(ActionCommand command);
// The name of a step of the stage's history. Adding an action text is named as the first mode,
// editing, restacking and deleting it as the popup's items.
QString StepName(StageStep step);

// The window's own popup: the next and the previous stage's window in this one's place.
QString NextStage();
QString PreviousStage();

// The history buttons, and their tips naming the step they would take back or do again.
QString Undo();
QString Redo();
QString UndoStep(const QString& step);
QString RedoStep(const QString& step);

// The line below the picture: the pixel under the pointer, then the rectangle dragged.
QString PointerAt(int x, int y);
QString DraggedRect(int left, int top, int width, int height);

} // namespace StageWindowTexts
