#include "app/RecoveryOffer.h"

#include "ProjectDocument.h"
#include "app/Dialogs.h"
#include "app/FileCommands.h"
#include "app/Messages.h"
#include "app/OutcomeMessage.h"
#include "app/texts/MainWindowTexts.h"
#include "app/texts/RecoveryTexts.h"
#include "files/NativePath.h"
#include "recovery/AbandonedCopy.h"
#include "recovery/RecoveryCopy.h"
#include "recovery/RecoveryFolder.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

RecoveryOffer::RecoveryOffer(ProjectDocument& document, QWidget& owner)
    : document_(document), owner_(owner) {
    copy_ = std::make_unique<RecoveryCopy>(RecoveryFolder::Default(), [this] {
        const QString& path = document_.FilePath();
        return RecoveryCopy::Contents{document_.project().Snapshot(),
                                      path.isEmpty() ? document_.ProposedPath() : path};
    });
    FollowDocument();
    TellWhetherCopiesAreKept();
}

RecoveryOffer::~RecoveryOffer() = default;

// Whatever changed the project, the copy follows; once nothing differs from the file there is
// nothing to recover.
void RecoveryOffer::FollowDocument() {
    connect(&document_, &ProjectDocument::changed, this, [this] {
        if (document_.IsModified())
            copy_->Changed();
    });
    connect(&document_, &ProjectDocument::modifiedChanged, this, [this](bool modified) {
        if (modified)
            copy_->Changed();
        else
            copy_->Discard();
    });
}

// The copy is tried again at every change; the user hears when it stops working and when it
// works again, in a line that stays, and in a box only the first time, so a copy that keeps
// failing and working brings no storm of boxes.
void RecoveryOffer::TellWhetherCopiesAreKept() {
    connect(copy_.get(), &RecoveryCopy::noCopyCanBeKept, this, [this](const Outcome& why) {
        ShowStatus(RecoveryTexts::NoRecoveryCopyNow(), 0);
        if (toldInABox_)
            return;
        toldInABox_ = true;
        Messages::Tell(&owner_,
                       RecoveryTexts::NoRecoveryCopy(NativePath::Readable(copy_->FolderPath()),
                                                     why.cause.isEmpty() ? why.reason : why.cause),
                       Messages::SWright());
    });
    connect(copy_.get(), &RecoveryCopy::copiesKeptAgain, this,
            [this] { ShowStatus(RecoveryTexts::RecoveryCopiesKeptAgain(), 30000); });
}

// The status bar comes with the first thing to say.
void RecoveryOffer::ShowStatus(const QString& text, int milliseconds) {
    auto* window = qobject_cast<QMainWindow*>(&owner_);
    if (!window)
        return;
    QStatusBar* bar = window->statusBar();
    if (bar->objectName().isEmpty())
        bar->setObjectName(QStringLiteral("statusBar"));
    bar->showMessage(text, milliseconds);
}

void RecoveryOffer::Offer(FileCommands& files) {
    QStringList setAside;
    std::vector<AbandonedCopy> copies = AbandonedCopy::FindIn(RecoveryFolder::Default(), setAside);
    if (!setAside.isEmpty())
        Messages::Tell(&owner_, RecoveryTexts::UnsafeCopiesSetAside(setAside.join(u'\n')),
                       Messages::SWright());
    const QStringList choices{MainWindowTexts::RestoreChoice(), MainWindowTexts::DiscardChoice(),
                              MainWindowTexts::CancelChoice()};
    for (AbandonedCopy& copy : copies) {
        const QString name = copy.OriginalPath().isEmpty()
                                 ? MainWindowTexts::Untitled()
                                 : NativePath::Readable(QFileInfo(copy.OriginalPath()).fileName());
        const QString text = MainWindowTexts::RecoveryQuestion().arg(
            name, copy.WrittenAt().toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        switch (Dialogs::Instance().Choose(&owner_, text, Messages::SWright(), choices)) {
        case 0: {
            if (!files.MayDiscardChanges())
                return;
            const Outcome opened = document_.OpenRecovered(copy.CopyPath(), copy.OriginalPath(),
                                                           copy.OriginalUnchanged());
            if (!opened) {
                OutcomeMessage::Of(OutcomeMessage::Operation::Open, opened, copy.CopyPath())
                    .Show(&owner_);
                copy.SetAside();
                continue;
            }
            // The abandoned copy goes only once this editor's own holds the work.
            copy_->WriteNow();
            copy_->Flush();
            copy.Delete();
            return;
        }
        case 1:
            copy.Delete();
            break;
        default:
            copy.Release();
            break;
        }
    }
}
