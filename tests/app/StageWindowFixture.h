#pragma once

#include "JpegFixtures.h"
#include "ProjectDocument.h"
#include "ScriptedDialogs.h"
#include "StageWindowParts.h"
#include "TypeText.h"
#include "app/stage/StageImage.h"
#include "app/stage/StageWindow.h"
#include "stage/Stage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A shown stage window over a freshly loaded picture in a document of its own, with scripted
// dialogs.
class StageWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        previous_ = Dialogs::Install(std::move(scripted));
        owner_ = std::make_unique<QWidget>();
    }

    void TearDown() override {
        owner_.reset(); // the stage window goes with its owner, before its stage
        document.reset();
        Dialogs::Install(std::move(previous_));
    }

    StageWindow& Open(int width, int height, QColor colour = Qt::white) {
        auto loaded = std::make_unique<Stage>();
        const QByteArray jpeg =
            Fixtures::MakeJpeg(width, height, colour, Fixtures::JpegKind::Baseline, 100);
        EXPECT_TRUE(loaded->LoadPicture(jpeg.constData(), jpeg.size()));
        return Show(std::move(loaded));
    }

    // Tests arrange the stage directly, as a file read would, before the gestures they check.
    StageWindow& Show(std::unique_ptr<Stage> shown) {
        document = std::make_unique<ProjectDocument>();
        stage = const_cast<Stage*>(&document->StageAt(document->InsertStage(-1, std::move(shown))));
        form = new StageWindow(*document, *stage, owner_.get());
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return *form;
    }

    StageImage* View() const { return Parts(form).stageImage(); }
    QRgb Shown(int x, int y) const { return View()->Raster().pixel(x, y) & 0xFFFFFF; }
    QRgb Picture(int x, int y) const { return stage->ImageBuffer().pixel(x, y) & 0xFFFFFF; }

    void Press(Qt::MouseButton b, int x, int y) { QTest::mousePress(View(), b, {}, QPoint(x, y)); }
    void Move(int x, int y) { QTest::mouseMove(View(), QPoint(x, y)); }
    void Release(Qt::MouseButton b, int x, int y) {
        QTest::mouseRelease(View(), b, {}, QPoint(x, y));
    }

    // Whether the shown view equals the picture outside the given rectangle.
    bool PlainOutside(const Rect& r) const {
        const QImage& shown = View()->Raster();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                if (!inside && Shown(x, y) != Picture(x, y))
                    return false;
            }
        return true;
    }

    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ProjectDocument> document;
    Stage* stage = nullptr;
    StageWindow* form = nullptr;

private:
    std::unique_ptr<Dialogs> previous_;
    std::unique_ptr<QWidget> owner_;
};
