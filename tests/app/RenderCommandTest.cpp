/*
 * Runs the zmk program's render command as a separate process and judges it by exit code, standard
 * error and the picture it writes. The fixture first saves a two-stage project in a temporary
 * folder, and the tests pass that file, or one they write themselves, to the command. Expected
 * pixels come from composing the same stage inside the test process, through a stage window or a
 * bare StageComposer. The refusal tests check instead that no output file appears.
 */
#include "HostileFiles.h"
#include "JpegFixtures.h"
#include "ProjectDocument.h"
#include "ScriptedDialogs.h"
#include "StageFixtures.h"
#include "StageWindowParts.h"
#include "app/stage/StageWindow.h"
#include "projectfile/ProjectFile.h"
#include "view/StageComposer.h"

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct RenderRun {
    // Stays -1 when the process never finished normally, so it matches none of the exit codes the
    // tests expect.
    int exitCode = -1;
    QByteArray err;
};

// zmk render with neither a display nor a platform named: it must need none.
RenderRun Render(const QStringList& args) {
    QProcess process;
    // Starting from the inherited environment keeps everything else the program may need to start,
    // such as library paths; just the display and platform variables are taken out.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZMK_BINARY), QStringList{QStringLiteral("render")} + args);
    RenderRun run;
    // The wait of up to 60 seconds also fails when the program could not be started. After a crash
    // the exit code means nothing, so the status is checked before the code is read.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "zmk render did not finish: " << args.join(QLatin1Char(' ')).toStdString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.err = process.readAllStandardError();
    return run;
}

class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the first assertion: a failed ASSERT here skips the test body but still
        // runs TearDown, which hands previous_ back to Install.
        previous_ = Dialogs::Install(std::make_unique<ScriptedDialogs>());
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("game.zmk"));
        out = dir.filePath(QStringLiteral("stage.png"));
        // Two stages; the second has a busy picture, frames, a label over ten and mosaic.
        Project project;
        project.Stages.push_back(Fixtures::StageWithPicture(160, 120));
        auto busy = std::make_unique<Stage>();
        const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(160, 120, 3));
        ASSERT_TRUE(busy->LoadPicture(jpeg.constData(), jpeg.size()));
        // Boxes run from {5, 8, 40, 60} for i = 0 to {137, 85, 150, 104} for i = 11, so they shift
        // and overlap across the 160 x 120 picture.
        for (int i = 0; i < 12; ++i)
            busy->AddLoadedAction("t", {5 + 12 * i, 8 + 7 * i, 40 + 10 * i, 60 + 4 * i});
        busy->PaintMosaic({60, 30, 120, 90}, true);
        // This area reaches below the picture, which is just 120 pixels high, so the mosaic at a
        // picture's edge is compared as well.
        busy->PaintMosaic({0, 100, 30, 130}, true);
        project.Stages.push_back(std::move(busy));
        // Local to SetUp, so the file is flushed and closed before a test starts the process that
        // reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteProject(f, project));
    }
    void TearDown() override {
        // The window goes first, while the document it refers to is alive and the scripted dialogs
        // are still installed to answer anything raised as it closes.
        window.reset();
        Dialogs::Install(std::move(previous_));
    }

    QTemporaryDir dir;
    QString file;
    QString out;
    ProjectDocument document; // outlives the window over it
    std::unique_ptr<StageWindow> window;

private:
    std::unique_ptr<Dialogs> previous_;
};

TEST_F(RenderCommand, WritesWhatTheStageWindowShowsPixelForPixel) {
    // The window over the same file as read back, as the editor would open it.
    Project read;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ReadProject(f, read));
    document.Replace(std::move(read), file);
    const Project& opened = document.project();
    // Stages count from 0 here and from 1 on the command line: Stages[1] is what the runs below
    // ask for as --stage 2.
    window = std::make_unique<StageWindow>(document, *opened.Stages[1], nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    struct Case {
        QStringList options;
        EditMode mode;
        bool mosaicOnly;
    };
    // The first case passes no options and so pins the command's defaults: add mode, with more
    // than the mosaic shown.
    const Case cases[] = {
        {{}, EditMode::AddActionText, false},
        {{QStringLiteral("--mode"), QStringLiteral("edit")}, EditMode::EditActionText, false},
        {{QStringLiteral("--mode"), QStringLiteral("add"), QStringLiteral("--mosaic-only")},
         EditMode::AddActionText,
         true},
        {{QStringLiteral("--mode"), QStringLiteral("mosaic")}, EditMode::EditMosaic, false},
        {{QStringLiteral("--mode"), QStringLiteral("mosaic"), QStringLiteral("--mosaic-only")},
         EditMode::EditMosaic,
         true},
    };
    for (const Case& c : cases) {
        const QString what = c.options.join(QLatin1Char(' '));
        Parts(window).ChangeMode(c.mode);
        Parts(window).SetMosaicOnly(c.mosaicOnly);
        // Without this, a run that wrote nothing could pass on the picture left by the case
        // before.
        QFile::remove(out);
        const RenderRun run = Render(
            QStringList{file, out, QStringLiteral("--stage"), QStringLiteral("2")} << c.options);
        ASSERT_EQ(run.exitCode, 0) << what.toStdString() << run.err.toStdString();
        const QImage written(out);
        ASSERT_FALSE(written.isNull()) << what.toStdString();
        // QImage counts images of different formats as unequal, and the PNG may load in another
        // format than the raster's, so it is converted first.
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), Parts(window).composer().Raster())
            << what.toStdString();
    }
    // The frames, numbers and mosaic really are in it.
    Parts(window).ChangeMode(EditMode::EditActionText);
    // The comparisons above would also hold if both sides drew the bare picture; differing from
    // the stage's own image rules that out.
    EXPECT_NE(Parts(window).composer().Raster(),
              opened.Stages[1]->ImageBuffer().convertToFormat(QImage::Format_RGB32));
}

// A view of 16 mebipixels goes through the quick PNG writer: the same pixels all the same,
// frames, numbers and mosaic included.
TEST_F(RenderCommand, WritesALargeViewAsAPngOfTheSamePixels) {
    Project project;
    auto stage = std::make_unique<Stage>();
    // 8192 x 2048 is 16,777,216 pixels, exactly 16 mebipixels. A smaller picture would no longer
    // reach the size this test is about.
    const QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(8192, 2048, 5));
    ASSERT_TRUE(stage->LoadPicture(jpeg.constData(), jpeg.size()));
    // The last box, for i = 29, is {7350, 1470, 7850, 1850}, so all thirty stay within the picture
    // while spreading over most of its width.
    for (int i = 0; i < 30; ++i)
        stage->AddLoadedAction("t", {100 + 250 * i, 20 + 50 * i, 600 + 250 * i, 400 + 50 * i});
    stage->PaintMosaic({3000, 500, 4000, 1500}, true);
    project.Stages.push_back(std::move(stage));
    const QString large = dir.filePath(QStringLiteral("large.zmk"));
    // Closed by hand below, because the command reads the file while this object is still in scope
    // and must not find part of it unflushed.
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(WriteProject(f, project));
    f.close();

    for (const char* mode : {"edit", "mosaic"}) {
        QFile::remove(out);
        const RenderRun run = Render({large, out, QStringLiteral("--stage"), QStringLiteral("1"),
                                      QStringLiteral("--mode"), QLatin1String(mode)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Composes from the stage in memory, not from the file read back. The mode is set before
        // Compose, as Raster holds what the last Compose drew.
        StageComposer composer(*project.Stages[0]);
        composer.SetMode(QLatin1String(mode) == QLatin1String("edit") ? EditMode::EditActionText
                                                                      : EditMode::EditMosaic);
        composer.Compose(composer.WholePicture());
        const QImage written(out);
        // Stops here if the PNG could not be loaded, since a null image has an empty size.
        ASSERT_EQ(written.size(), QSize(8192, 2048));
        EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) == composer.Raster()) << mode;
    }
}

// A file whose reading takes all the decoding work its size allows leaves none for composing
// and encoding a view of its picture: render refuses it, naming the stage, though it reads.
TEST_F(RenderCommand, AViewBeyondWhatTheReadLeftIsRefused) {
    const QString hostile = dir.filePath(QStringLiteral("hostile.zmk"));
    QFile f(hostile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A CMYK baseline JPEG of 8192 x 8192 has 67,108,864 pixels, four times the large view above,
    // in four components each.
    f.write(Fixtures::OneStage(Fixtures::FourComponentJpeg(
        Fixtures::Inks::Cmyk, Fixtures::Progression::Baseline, 8192, 8192)));
    f.close();
    const RenderRun run = Render({hostile, out, QStringLiteral("--stage"), QStringLiteral("1")});
    EXPECT_EQ(run.exitCode, 1);
    // The match ends before the amount of work, so the test depends on the stage, the view's size
    // and the wording but not on the figure.
    EXPECT_TRUE(run.err.contains(": stage 1: its view of 8192 x 8192 pixels would bring the "
                                 "work for this file to "))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// Exit code 2 stands for a command line that is wrong in itself, 1 for a well-formed one that
// cannot be carried out, such as stage 3 of a two-stage project or a folder given as the project.
TEST_F(RenderCommand, RefusesWrongUsageAndWritesNothingOnFailure) {
    struct Case {
        QStringList args;
        int exitCode;
    };
    const QString s = QStringLiteral("--stage");
    const Case cases[] = {
        {{file, out}, 2},
        {{file, out, s, QStringLiteral("0")}, 2},
        {{file, out, s, QStringLiteral("two")}, 2},
        {{file, out, s, QStringLiteral("1"), QStringLiteral("--mode"), QStringLiteral("paint")}, 2},
        {{file, s, QStringLiteral("1")}, 2},
        {{file, out, s, QStringLiteral("3")}, 1},
        {{dir.filePath(QStringLiteral("missing.zmk")), out, s, QStringLiteral("1")}, 1},
        {{dir.path(), out, s, QStringLiteral("1")}, 1},
    };
    for (const Case& c : cases) {
        const RenderRun run = Render(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        // No case removes the output, so a file written by any one of them would also fail the
        // cases after it.
        EXPECT_FALSE(QFile::exists(out));
    }
    // The same arguments with a valid stage succeed, which shows that the refusals above come from
    // what each case changed. The size is that of stage 1's picture.
    EXPECT_EQ(Render({file, out, s, QStringLiteral("1")}).exitCode, 0);
    EXPECT_EQ(QImage(out).size(), QSize(160, 120));
}

} // namespace
