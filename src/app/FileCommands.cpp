/*
 * Carries out the file commands on the document and tells the user how they ended. Commands that
 * replace the project first pass MayDiscardChanges, which may itself run Save; both saving
 * commands pass MaySave before they ask for a path, and end in SaveProject. OpenProject asks
 * nothing about unsaved changes, so its callers must have done so. The signals report which paths
 * worked and which could not be opened.
 */
#include "app/FileCommands.h"

#include "ProjectDocument.h"
#include "ProjectFiles.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/OutcomeMessage.h"
#include "app/ProgressWindow.h"
#include "app/texts/MainWindowTexts.h"
#include "recovery/RecoveryCopy.h"

#include <QMimeData>
#include <QUrl>

FileCommands::FileCommands(ProjectDocument& document, QWidget& owner, ProgressWindow& progress,
                           RecoveryCopy& recovery)
    : document_(document), owner_(owner), progress_(progress), recovery_(recovery) {}

QString FileCommands::CurrentFile() const {
    return document_.FilePath().isEmpty() ? MainWindowTexts::Untitled() : document_.FilePath();
}

void FileCommands::New() {
    if (!MayDiscardChanges())
        return;
    document_.Clear();
    // A new project has no file yet: saving it must never replace the one open before.
    document_.SetFilePath(QString());
}

void FileCommands::Open() {
    if (!MayDiscardChanges())
        return;
    const QString path = Dialogs::Instance().OpenFile(&owner_, MainWindowTexts::ProjectFilter(),
                                                      Dialogs::Folder::Projects);
    if (path.isEmpty())
        return;
    OpenProject(path);
}

void FileCommands::Save() {
    if (!MaySave())
        return;
    if (document_.FilePath().isEmpty())
        SaveAs();
    else
        SaveProject(document_.FilePath());
}

void FileCommands::SaveAs() {
    if (!MaySave())
        return;
    // The document's own proposal comes first, then the current path, then the "untitled" name.
    const QString path = Dialogs::Instance().SaveFile(
        &owner_, MainWindowTexts::ProjectFilter(),
        document_.ProposedPath().isEmpty() ? CurrentFile() : document_.ProposedPath(),
        QStringLiteral("zmk"));
    if (path.isEmpty())
        return;
    document_.Rename(path);
    SaveProject(path);
}

bool FileCommands::MayDiscardChanges() {
    if (!document_.IsModified())
        return true;
    const QStringList choices{MainWindowTexts::SaveChoice(), MainWindowTexts::DoNotSaveChoice(),
                              MainWindowTexts::CancelChoice()};
    switch (Dialogs::Instance().Choose(&owner_, MainWindowTexts::SaveChangesQuestion(),
                                       Messages::SWright(), choices)) {
    case 0:
        Save();
        // Save() returns nothing, so the modified flag is the evidence: a refused, cancelled or
        // failed save must leave it set, or the changes would be lost.
        return !document_.IsModified();
    case 1:
        recovery_.Discard();
        return true;
    // Cancel is the last choice, so Escape and closing the box end up here too.
    default:
        return false;
    }
}

void FileCommands::OpenProject(const QString& path) {
    const Outcome opened = document_.Open(path, &progress_);
    // Ends the progress display on failure as well, and before the message box that may follow.
    progress_.End();
    OutcomeMessage::Of(OutcomeMessage::Operation::Open, opened, path).Show(&owner_);
    if (opened)
        emit fileUsed(path);
    else
        emit openFailed(path);
}

QString FileCommands::DraggedProject(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl& url = data->urls().constFirst();
    // Only the name is tested, not whether the file exists: "/a/Stage.ZMK" passes, while a web
    // address ending in .zmk does not.
    if (!url.isLocalFile() ||
        !url.toLocalFile().endsWith(QStringLiteral(".zmk"), Qt::CaseInsensitive))
        return {};
    return url.toLocalFile();
}

void FileCommands::OpenDropped(const QString& path) {
    OpenListed(path);
}

void FileCommands::OpenListed(const QString& path) {
    if (MayDiscardChanges())
        OpenProject(path);
}

bool FileCommands::MaySave() {
    // Only too few stages stops a save here. Other failures are let through, and the user then
    // sees the outcome of the save itself.
    if (ProjectFiles::MaySave(document_.project()).failure != Outcome::Failure::TooFewStages)
        return true;
    Messages::Tell(&owner_, MainWindowTexts::TooFewStages(), Messages::SWright());
    return false;
}

void FileCommands::SaveProject(const QString& path) {
    const Outcome saved = document_.Save(path);
    OutcomeMessage::Of(OutcomeMessage::Operation::Save, saved).Show(&owner_);
    // A save that only warns has written the file.
    if (saved)
        emit fileUsed(path);
}
