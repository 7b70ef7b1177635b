#include "NewStage.h"

#include "StagewrightError.h"

namespace NewStage {

Outcome FromJpeg(QByteArray jpeg, const Project& project, std::unique_ptr<Stage>& stage) {
    using Failure = Outcome::Failure;
    auto made = std::make_unique<Stage>();
    try {
        if (!made->LoadPicture(std::move(jpeg)))
            return Outcome::Failed(Failure::NotJpeg, QStringLiteral("not a JPEG picture"));
    } catch (const StagewrightError& e) {
        return Outcome::Failed(Failure::CorruptPicture, e.Message());
    }
    if (!project.FitsPictureSize(*made)) {
        const Rect& size = made->GetPictureRect();
        const Rect& first = project.Stages.front()->GetPictureRect();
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
