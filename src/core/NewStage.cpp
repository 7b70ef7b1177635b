/*
 * Turns JPEG bytes into a stage through three checks in order: the cost of decoding, the decoding
 * itself, and the match with a reference stage's size. The caller's pointer is assigned only once
 * all three pass.
 */
#include "NewStage.h"

#include "projectfile/ReadBudget.h"

namespace NewStage {

Outcome FromJpeg(QByteArray jpeg, const Project& project, std::unique_ptr<Stage>& stage) {
    // An empty project gives null, which lifts the size rule.
    const Stage* first = project.Stages.empty() ? nullptr : project.Stages.front().get();
    return FromJpeg(std::move(jpeg), first, stage);
}

Outcome FromJpeg(QByteArray jpeg, const Stage* sizeFrom, std::unique_ptr<Stage>& stage) {
    using Failure = Outcome::Failure;
    // Refused before it is decoded, as the reader would refuse the file it makes.
    if (const QString over = PictureTooCostlyToRead(jpeg); !over.isEmpty())
        return Outcome::Failed(Failure::Refused, over);
    auto made = std::make_unique<Stage>();
    if (Outcome loaded = made->LoadPicture(std::move(jpeg)); !loaded)
        return loaded;
    // The size is compared only now because it comes from the loaded stage: 640 x 480 against a
    // stage 1 of 800 x 600 fails here, and made is freed on return.
    const Rect& size = made->GetPictureRect();
    if (sizeFrom && (size.Width() != sizeFrom->GetPictureRect().Width() ||
                     size.Height() != sizeFrom->GetPictureRect().Height())) {
        const Rect& first = sizeFrom->GetPictureRect();
        return Outcome::Failed(Failure::WrongPictureSize,
                               QStringLiteral("it is %1 x %2 pixels, but stage 1 is %3 x %4")
                                   .arg(size.Width())
                                   .arg(size.Height())
                                   .arg(first.Width())
                                   .arg(first.Height()));
    }
    stage = std::move(made);
    return {};
}

} // namespace NewStage
