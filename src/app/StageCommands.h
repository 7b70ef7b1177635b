#pragma once

#include <QObject>
#include <QStringList>

class ProjectDocument;
class QWidget;
class StageWindows;

// Adding stages from picture files and deleting stages: the checks, questions and messages
// around the document's own operations.
class StageCommands : public QObject {
    Q_OBJECT
public:
    // owner is the window the dialogs belong to; a deleted stage's window is closed first.
    StageCommands(ProjectDocument& document, QWidget& owner, StageWindows& windows);

    // Asks for picture files and adds them before position (-1: at the end).
    void AddChosen(int position);
    bool AddFromFile(const QString& path, int position);
    // Pictures chosen or dropped together, in the order of their names, as one step; each is
    // checked as one picture is, and the ones refused are named together in one message, with
    // the files dropped beside them that are no JPEG by name (notPictures). False when none was
    // added.
    bool AddFromFiles(QStringList paths, int position, const QStringList& notPictures = {});

    // Asks, then removes the stage at position.
    void Delete(int position);
    // Removes the stage at position, closing its window.
    void Remove(int position);

private:
    ProjectDocument& document_;
    QWidget& owner_;
    StageWindows& windows_;
};
