#pragma once

#include "app/stage/StageWindow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>

class ProjectDocument;
class QAction;
class QWidget;
class Stage;

// The stage windows, one beside each of the document's stages: made the first time a stage is
// shown, destroyed with the stage, numbered by its position in the list. From a shown window
// the user steps to the next or the previous stage's, which takes its place.
class StageWindows : public QObject {
    Q_OBJECT
public:
    // The windows are owner's; each one also takes the shared actions (commands that work from
    // every window).
    StageWindows(ProjectDocument& document, QWidget& owner, QList<QAction*> shared);
    ~StageWindows() override;

    // The window of the stage at position, or null when it was never shown.
    StageWindow* At(int position) const;
    // The window of the stage at position, made now when it was never shown.
    StageWindow& Of(int position);
    // Shows the window of the stage at position and brings it to the user. A window not on
    // the screen yet takes the zoom and the editing mode of the stage window used last.
    void Show(int position);
    // Shows the window of the stage after (step 1) or before (step -1) from's in from's place,
    // at its size, zoom, scroll and mode, and hides from; nothing past the first or last stage.
    void Step(StageWindow& from, int step);
    // Closes the window of the stage at position, when it has one.
    void Close(int position);
    void CloseAll();

signals:
    // A stage's window was shown by stepping to it.
    void steppedTo(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives each window the number of its stage; after every change of the stage list.
    void Renumber();
    // The position of window's stage, or -1.
    int PositionOf(const StageWindow& window) const;
    // A window about to go: what it looked like is kept when it was the one used last.
    void Forget(const StageWindow& window);

    ProjectDocument& document_;
    QWidget& owner_;
    const QList<QAction*> shared_;
    std::map<const Stage*, std::unique_ptr<StageWindow>> windows_;
    // The stage window shown or activated last, and its look once it is gone.
    QPointer<StageWindow> lastUsed_;
    std::optional<StageWindow::Look> lastLook_;
};
