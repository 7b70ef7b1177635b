/*
 * Saves projects to memory, reads them back and checks that nothing a file carries has changed. A
 * seeded generator builds varied projects for the first test: it loads a picture into each stage,
 * then paints the mask and adds texts, and fills the settings last. The other two tests take small
 * fixed projects through a save and a reopen, to pin how coordinates outside 16 bits and line ends
 * in the URL come back.
 */
#include "JpegFixtures.h"
#include "ProjectCompare.h"
#include "StageFixtures.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <random>

namespace {

// A CP932 text with CR LF line ends: ASCII, line ends and double-byte characters (whose second
// byte may be any of 0x40..0xFC but never CR, LF or zero).
QByteArray RandomText(std::mt19937& rng, int maxPieces) {
    QByteArray text;
    // Gives 0 to maxPieces pieces, so an empty text is among the inputs.
    const int pieces = int(rng() % uint32_t(maxPieces + 1));
    for (int i = 0; i < pieces; ++i) {
        // Cases 2 and 3 both land in default, so about half of the pieces are double-byte
        // characters.
        switch (rng() % 4) {
        case 0: text += char(0x20 + rng() % 0x5F); break;
        case 1: text += "\r\n"; break;
        default: {
            // The two ranges are 0x81..0x9F and 0xE0..0xFC, the lead bytes of CP932; the gap
            // between them holds single-byte characters.
            const uint8_t lead = rng() % 2 ? uint8_t(0x81 + rng() % 0x1F) : uint8_t(0xE0 + rng() % 0x1D);
            uint8_t trail = uint8_t(0x40 + rng() % 0xBD);
            // 0x7F is no valid second byte in CP932, so it is moved up by one.
            if (trail == 0x7F)
                trail = 0x80;
            text += char(lead);
            text += char(trail);
        }
        }
    }
    return text;
}

// Mixes small values, the 16-bit maximum and arbitrary ones. All stay within 0..65535, because a
// file keeps just the low 16 bits and a larger value would not compare equal after reading.
uint16_t Coordinate(std::mt19937& rng) {
    switch (rng() % 3) {
    case 0: return uint16_t(rng() % 100);
    case 1: return 65535;
    default: return uint16_t(rng() % 65536);
    }
}

// Needs a mask of non-zero size, as the single bits are placed modulo its width and height.
// RandomProject therefore loads the picture first.
void PaintMask(std::mt19937& rng, Stage& stage) {
    const int w = stage.Mask().Width(), h = stage.Mask().Height();
    switch (rng() % 4) {
    case 0: return; // no mosaic
    case 1:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                stage.SetMosaicBit(x, y, true);
        return;
    default:
        for (int i = int(rng() % 5); i >= 0; --i) {
            // Centres run from 10 pixels before the mask to 9 past its far edge, so some
            // rectangles are cut by the border or miss the mask. About one in four erases instead
            // of painting.
            const int x = int(rng() % uint32_t(w + 20)) - 10, y = int(rng() % uint32_t(h + 20)) - 10;
            const int r = 1 + int(rng() % 15);
            stage.PaintMosaic(Rect{x - r, y - r, x + r, y + r}, rng() % 4 != 0);
        }
        for (int i = int(rng() % 4); i > 0; --i)
            stage.SetMosaicBit(int(rng() % uint32_t(w)), int(rng() % uint32_t(h)), true);
    }
}

Project RandomProject(std::mt19937& rng) {
    Project project;
    // One size is drawn for the whole project, since all stages have to match the picture size of
    // stage 1.
    int w = 1 + int(rng() % 90), h = 1 + int(rng() % 60);
    if (rng() % 10 == 0)
        w = 300 + int(rng() % 200);
    const int stages = 1 + int(rng() % 4);
    for (int s = 0; s < stages; ++s) {
        auto stage = std::make_unique<Stage>();
        const QByteArray jpeg = Fixtures::MakeJpeg(w, h, QColor(int(rng() % 256), 10, 10),
                                                   Fixtures::JpegKind::Baseline, 50);
        EXPECT_TRUE(stage->LoadPicture(jpeg.constData(), jpeg.size()));
        stage->SetStageText(RandomText(rng, 12));
        PaintMask(rng, *stage);
        for (int a = int(rng() % 5); a > 0; --a)
            stage->AddLoadedAction(RandomText(rng, 6), Rect{Coordinate(rng), Coordinate(rng),
                                                             Coordinate(rng), Coordinate(rng)});
        project.Stages.push_back(std::move(stage));
    }
    FileSettings& s = project.Settings;
    s.SetRule(int(rng() % 3));
    s.SetAdult(rng() % 2);
    s.SetAboutText(RandomText(rng, 10));
    s.SetUrl(rng() % 2 ? RandomText(rng, 8) : QByteArray());
    QByteArray password;
    // Up to 8 bytes, each 1..255: a password may be empty but holds no zero byte.
    for (int i = int(rng() % 9); i > 0; --i)
        password += char(1 + rng() % 255);
    s.SetPassword(password);
    if (rng() % 3 == 0) {
        const QByteArray about = Fixtures::MakeJpeg(1 + int(rng() % 50), 1 + int(rng() % 50));
        EXPECT_TRUE(s.LoadAboutPicture(about.constData(), about.size(), uint32_t(rng() % 2) << 16 | (rng() % 2)));
    }
    return project;
}

TEST(ProjectRoundTrip, GeneratedProjectsComeBackEqualWithTheirNewKey) {
    // The fixed seed lets a failing round be repeated under the same build.
    std::mt19937 rng(20261217);
    for (int round = 0; round < 150; ++round) {
        Project project = RandomProject(rng);
        // Days stop at 28 so that the date is valid in every month.
        const QDateTime when = QDateTime(QDate(2026, 1 + int(rng() % 12), 1 + int(rng() % 28)),
                                         QTime(int(rng() % 24), 0, 0, int(rng() % 1000)), Qt::UTC);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        std::array<uint8_t, 2> key{};
        ASSERT_TRUE(WriteProject(buffer, project, when, &key)) << round;
        // The key is the millisecond part of the save time, high byte first: 890 is 0x037A and
        // gives {0x03, 0x7A}.
        const int msec = when.time().msec();
        ASSERT_EQ(key, (std::array<uint8_t, 2>{uint8_t(msec >> 8), uint8_t(msec)}));

        Project back;
        // The buffer keeps its bytes when closed, and opening it again puts the position back at
        // the start.
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        // Despite its name, error converts to true when the read succeeded.
        const Outcome error = ReadProject(buffer, back);
        ASSERT_TRUE(error) << round << ": " << error.reason.toStdString();
        EXPECT_EQ(back.FileKey, key) << round;
        ASSERT_EQ(Fixtures::DifferenceInFile(project, back).toStdString(), "") << "round " << round;
    }
}

TEST(ProjectRoundTrip, NegativeCoordinatesComeBackAsTheirLow16Bits) {
    Project project;
    auto stage = Fixtures::StageWithPicture(8, 8);
    ASSERT_TRUE(stage);
    // Modulo 65536, -1 becomes 65535, 70000 becomes 4464, -65536 becomes 0, and 5 stays.
    stage->AddLoadedAction("x", Rect{-1, 70000, -65536, 5});
    project.Stages.push_back(std::move(stage));
    Project back;
    ASSERT_TRUE(Fixtures::SaveAndReopen(project, back));
    EXPECT_EQ(back.Stages[0]->ActionTexts()[0]->GetRect(), (Rect{65535, 4464, 0, 5}));
}

TEST(ProjectRoundTrip, LineEndsInTheUrlDoNotGrowWithEverySave) {
    Project project;
    auto stage = Fixtures::StageWithPicture(8, 8);
    ASSERT_TRUE(stage);
    project.Stages.push_back(std::move(stage));
    project.Settings.SetUrl("a\r\nb");
    for (int save = 0; save < 3; ++save) {
        Project back;
        ASSERT_TRUE(Fixtures::SaveAndReopen(project, back));
        EXPECT_EQ(back.Settings.URL(), QByteArray("a\r\nb")) << save;
        // The next pass saves what this one read, so a line end altered by a save would be altered
        // again and again.
        project.Settings = back.Settings;
    }
}

} // namespace
