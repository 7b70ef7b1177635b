#pragma once

#include <QObject>
#include <QString>

class ProgressWindow;
class ProjectDocument;
class QMimeData;
class QWidget;
class RecoveryCopy;

// New, Open, Save and Save As, and the question before unsaved changes are discarded. Owns no
// widget but the dialogs it opens; talks to the document.
class FileCommands : public QObject {
    Q_OBJECT
public:
    // owner is the window the dialogs belong to; progress shows a file being read; the recovery
    // copy goes with changes the user chose not to save.
    FileCommands(ProjectDocument& document, QWidget& owner, ProgressWindow& progress,
                 RecoveryCopy& recovery);

    // The file's path, or "untitled".
    QString CurrentFile() const;

    void New();
    void Open();
    void Save();
    void SaveAs();

    // Before the project is discarded: when it has unsaved changes, asks whether to save them.
    // False when they are to be kept: the user cancelled, or chose to save and the save did not
    // happen (refused, cancelled or failed).
    bool MayDiscardChanges();
    // Reads the project file at path, telling the user when that fails.
    void OpenProject(const QString& path);

    // The project file a drag carries: one local file named *.zmk in any case, or empty.
    static QString DraggedProject(const QMimeData* data);
    // A project file dropped onto the window is opened as Open opens one.
    void OpenDropped(const QString& path);
    // A project file chosen by name outside the dialog (from the recent files) is opened as
    // Open opens one, after the question about unsaved changes.
    void OpenListed(const QString& path);

signals:
    // The project was read from path, or written to it.
    void fileUsed(const QString& path);
    // Opening path failed; the user has been told why.
    void openFailed(const QString& path);

private:
    // False, after telling the user, when the project may not be saved yet.
    bool MaySave();
    void SaveProject(const QString& path);

    ProjectDocument& document_;
    QWidget& owner_;
    ProgressWindow& progress_;
    RecoveryCopy& recovery_;
};
