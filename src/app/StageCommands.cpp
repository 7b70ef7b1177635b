/*
 * Turns picture files into stages and removes stages, with the questions and messages around both.
 * Chosen paths go through AddFromFiles, which passes a lone path to AddFromFile and otherwise
 * reads the files one by one, hands the readable ones to the document in a single call and gathers
 * the refusals into one message. Delete asks first and leaves the work to Remove.
 */
#include "app/StageCommands.h"

#include "ProjectDocument.h"
#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/OutcomeMessage.h"
#include "app/StageWindows.h"
#include "app/texts/MainWindowTexts.h"
#include "files/NameOrder.h"
#include "files/NativePath.h"
#include "files/WholeFile.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>
#include <vector>

StageCommands::StageCommands(ProjectDocument& document, QWidget& owner, StageWindows& windows)
    : document_(document), owner_(owner), windows_(windows) {}

void StageCommands::AddChosen(int position) {
    const QStringList paths = Dialogs::Instance().OpenFiles(
        &owner_, MainWindowTexts::PictureFilter(), Dialogs::Folder::Pictures);
    if (paths.isEmpty())
        return;
    AddFromFiles(paths, position);
}

bool StageCommands::AddFromFile(const QString& path, int position) {
    QByteArray bytes;
    if (!Messages::ReadPictureFile(&owner_, path, bytes))
        return false;
    const Outcome added = document_.AddStageFromJpeg(std::move(bytes), position);
    OutcomeMessage::Of(OutcomeMessage::Operation::TakePicture, added).Show(&owner_);
    return added.Ok();
}

bool StageCommands::AddFromFiles(QStringList paths, int position, const QStringList& notPictures) {
    // A lone picture that came with other files takes the longer way below, so that the refusals
    // still end up in one message.
    if (paths.size() == 1 && notPictures.isEmpty())
        return AddFromFile(paths.constFirst(), position);
    // The document gets the pictures in this order, so it also decides the order of the new
    // stages.
    NameOrder::Sort(paths);
    std::vector<QByteArray> pictures;
    // Runs parallel to pictures: read[i] is the path behind pictures[i], and so behind
    // outcomes[i]. If b of a, b and c can't be read, read holds a and c, and outcomes[1] belongs
    // to c.
    QStringList read;
    std::vector<std::pair<QString, QString>> refused; // path, why
    const auto refuse = [&](const QString& path, const QString& why) {
        refused.emplace_back(path, why);
    };
    for (const QString& path : notPictures)
        refuse(path, Messages::NotJpegText());
    for (const QString& path : paths) {
        QByteArray bytes;
        const Outcome::Failure failure = WholeFile::Read(path, bytes).failure;
        if (failure != Outcome::Failure::None) {
            refuse(path, Messages::PictureReadProblem(failure));
            continue;
        }
        pictures.push_back(std::move(bytes));
        read << path;
    }
    const std::vector<Outcome> outcomes =
        document_.AddStagesFromJpegs(std::move(pictures), position);
    // Named in the order of the names, whichever rule refused them, in the words a picture
    // added alone would have been refused with.
    for (qsizetype i = 0; i < read.size(); ++i)
        if (!outcomes[size_t(i)].Ok())
            refuse(read[i],
                   OutcomeMessage::Of(OutcomeMessage::Operation::TakePicture, outcomes[size_t(i)])
                       .text);
    if (!refused.empty()) {
        std::sort(refused.begin(), refused.end(),
                  [](const auto& a, const auto& b) { return NameOrder::Before(a.first, b.first); });
        QString text = MainWindowTexts::NotAddedHeading();
        for (const auto& [path, why] : refused)
            text += MainWindowTexts::NotAddedLine().arg(
                NativePath::Readable(QFileInfo(path).fileName()), why);
        Messages::Tell(&owner_, text, Messages::Stagewright());
    }
    // With two pictures and one other file, three refusals give 3 < 3, so false; two refusals mean
    // that one picture went in.
    return refused.size() < size_t(paths.size() + notPictures.size());
}

void StageCommands::Delete(int position) {
    if (position < 0)
        return;
    if (!Dialogs::Instance().Message(&owner_, MainWindowTexts::DeleteQuestion(),
                                     Messages::SWright(), Dialogs::Buttons::OkCancel))
        return;
    Remove(position);
}

void StageCommands::Remove(int position) {
    // Both ends are checked before either call, so a position without a stage closes no window.
    if (position < 0 || position >= document_.StageCount())
        return;
    // Must come before the removal: afterwards the same position would name the stage that moved
    // up into it.
    windows_.Close(position);
    document_.RemoveStage(position);
}
