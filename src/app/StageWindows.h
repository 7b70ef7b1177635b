#pragma once

#include <QList>
#include <QObject>
#include <map>
#include <memory>

class ProjectDocument;
class QAction;
class QWidget;
class Stage;
class StageWindow;

// The stage windows, one beside each of the document's stages: made the first time a stage is
// shown, destroyed with the stage, numbered by its position in the list.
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
    // Closes the window of the stage at position, when it has one.
    void Close(int position);
    void CloseAll();

private:
    // Gives each window the number of its stage; after every change of the stage list.
    void Renumber();

    ProjectDocument& document_;
    QWidget& owner_;
    const QList<QAction*> shared_;
    std::map<const Stage*, std::unique_ptr<StageWindow>> windows_;
};
