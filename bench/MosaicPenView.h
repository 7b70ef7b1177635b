#pragma once

#include "JpegFixtures.h"
#include "ProjectDocument.h"
#include "QuietToolHost.h"
#include "app/stage/MosaicPenTool.h"
#include "stage/Stage.h"
#include "view/StageComposer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// A 1920 x 1080 stage with a realistic mask (a band of painted discs across the picture),
// composed whole in the mosaic mode, and a mosaic pen of radius 50 on it.
struct MosaicPenView {
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    ProjectDocument document;
    const Stage& stage;
    std::unique_ptr<StageComposer> composer;
    QuietToolHost host{50};
    std::unique_ptr<MosaicPenTool> pen;
    // The areas the document said the pen changed, since the last clearing.
    std::vector<Rect> changed;
    // The mask as made, shared with the stage's until the pen paints.
    MosaicMask original;

    MosaicPenView() : stage(document.StageAt(document.InsertStage(-1, PaintedStage()))) {
        original = stage.Mask();
        composer = std::make_unique<StageComposer>(stage);
        composer->SetMode(EditMode::EditMosaic);
        composer->Compose(composer->WholePicture());
        pen = std::make_unique<MosaicPenTool>(document, stage, host);
        QObject::connect(&document, &ProjectDocument::stageAreaChanged,
                         [this](const Stage*, const Rect& area) { changed.push_back(area); });
    }

    // Takes back what the pen painted in its last gesture and composes the view again, so that
    // every repetition, and every other benchmark on this view, starts from the same mask.
    void RestoreMask() {
        document.Undo(stage);
        if (!(stage.Mask() == original)) {
            std::fprintf(stderr, "the pen's fixture did not come back to its first mask\n");
            std::abort();
        }
        composer->Compose(composer->WholePicture());
        changed.clear();
    }

    static std::unique_ptr<Stage> PaintedStage() {
        auto stage = std::make_unique<Stage>();
        const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(kWidth, kHeight));
        stage->LoadPicture(jpeg.constData(), jpeg.size());
        for (int i = 0; i < 60; ++i)
            stage->PaintMosaic({i * 32, 300 + (i % 7) * 40, i * 32 + 100, 400 + (i % 7) * 40},
                               true);
        return stage;
    }
};
