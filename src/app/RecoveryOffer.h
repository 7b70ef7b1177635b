#pragma once

#include <QObject>
#include <memory>

class FileCommands;
class ProjectDocument;
class QWidget;
class RecoveryCopy;

// The copy kept of the project while it has unsaved changes, following the document, and the
// offer at start to restore what editors that ended without saving left behind.
class RecoveryOffer : public QObject {
    Q_OBJECT
public:
    // owner is the window the restore question belongs to.
    RecoveryOffer(ProjectDocument& document, QWidget& owner);
    // A normal end: the copy goes with the editor.
    ~RecoveryOffer() override;

    RecoveryCopy& copy() const { return *copy_; }

    // Offers the work left behind, newest first, until the user restores one or has answered
    // for each. Restoring discards the project open now as files discards it.
    void Offer(FileCommands& files);

private:
    // The document changed: the copy follows.
    void FollowDocument();
    // Whether copies are kept is told in the owner's status line, and the first failure in a box.
    void TellWhetherCopiesAreKept();
    void ShowStatus(const QString& text, int milliseconds);

    ProjectDocument& document_;
    QWidget& owner_;
    std::unique_ptr<RecoveryCopy> copy_;
    bool toldInABox_ = false;
};
