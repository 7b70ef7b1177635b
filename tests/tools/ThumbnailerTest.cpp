/*
 * Runs "zmk thumbnail" on projects built in memory and checks the exit code, the messages and the
 * PNG. RunThumbnailer reads the Exec line of the thumbnailer file through ThumbnailerEntry, puts
 * in paths and size, and starts the program from the build folder; tests of wrong usage call Zmk
 * directly instead. CmykJpeg and ProjectOf make the inputs, and Near compares colours with room
 * for JPEG's losses. Through all the tests runs one rule: a failed run leaves the output's folder
 * as it was.
 */
#include "HostileFiles.h"
#include "JpegFixtures.h"
#include "ProjectThumbnail.h"
#include "ZmkBuilder.h"
#include "ZmkToolFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// The thumbnailer as a file manager runs it: the Exec line of stagewright.thumbnailer with its
// fields filled in, the program found where TryExec names it.
namespace {

using ZmkToolFixture::Result;

// Reads the key=value lines of the [Thumbnailer Entry] group into a map. A file that cannot be
// opened records a failure and gives an empty map, which RunThumbnailer then meets as a missing
// Exec line.
QMap<QString, QString> ThumbnailerEntry() {
    QFile file(QStringLiteral(STAGEWRIGHT_DATA_SOURCE_DIR "/thumbnailers/stagewright.thumbnailer"));
    QMap<QString, QString> entry;
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no thumbnailer file";
        return entry;
    }
    bool inEntry = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Every group header sets the flag anew, so keys of another group are left out wherever it
        // stands in the file.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Thumbnailer Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')))
            entry.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return entry;
}

// Runs the Exec line for input, output and size as a file manager fills it in.
Result RunThumbnailer(const QString& input, const QString& output, int size) {
    const QMap<QString, QString> entry = ThumbnailerEntry();
    // The line is split before the fields are filled in, so a path with a space in it stays one
    // argument.
    QStringList words =
        entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        ADD_FAILURE() << "no Exec line";
        return {};
    }
    for (QString& word : words) {
        if (word == QLatin1String("%i"))
            word = input;
        else if (word == QLatin1String("%o"))
            word = output;
        else if (word == QLatin1String("%s"))
            word = QString::number(size);
    }
    // The program is the one TryExec names, found here among the built programs.
    EXPECT_EQ(words.first(), entry.value(QStringLiteral("TryExec")));
    // Looks only in the folder of the built zmk, not in PATH, so an installed copy cannot be run
    // by mistake. takeFirst also removes the program's name, which leaves just the arguments in
    // words.
    const QString program = QStandardPaths::findExecutable(
        words.takeFirst(), {QFileInfo(QStringLiteral(ZMK_BINARY)).absolutePath()});
    EXPECT_FALSE(program.isEmpty());
    QProcess process;
    process.start(program, words);
    Result r;
    // Only a crash, a failed start or two minutes without an end is a failure here. A nonzero exit
    // code goes back to the caller, since many cases expect one.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "the thumbnailer did not finish normally";
        return r;
    }
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// Makes a CMYK JPEG of one colour from four bytes stored as given. With the Adobe marker the inks
// count as inverted, 0 being full ink, so {0, 255, 255, 255} is pure cyan, RGB (0, 255, 255).
QByteArray CmykJpeg(int width, int height, const unsigned char (&stored)[4]) {
    std::vector<unsigned char> row(size_t(width) * 4);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = stored[i % 4];
    // Each row of the picture is the same, so one buffer serves for every row asked for; it must
    // live until EncodeRows returns.
    return Fixtures::EncodeRows(
        width, height, 4, JCS_CMYK,
        [](jpeg_compress_struct& cinfo) {
            jpeg_set_quality(&cinfo, 100, TRUE);
            cinfo.write_Adobe_marker = TRUE;
        },
        [&](int) { return row.data(); });
}

// A project of the given stages' pictures, each stage's picture chunk in stage order.
QByteArray ProjectOf(const std::vector<QByteArray>& pictures) {
    // Stage numbers start at 1, so pictures[0] becomes stage 1's picture, the one the thumbnail
    // shows.
    Fixtures::ZmkBuilder b;
    b.Headers(uint16_t(pictures.size())).Password({});
    for (size_t i = 0; i < pictures.size(); ++i)
        b.StagePicture(uint32_t(i + 1), pictures[i]);
    return b.End().Pad().Bytes();
}

// Allows a difference of 6 in each channel, because JPEG coding and scaling shift colours a
// little: a red of 10 may come back as 4 to 16.
bool Near(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) <= 6 && std::abs(qGreen(a) - b.green()) <= 6 &&
           std::abs(qBlue(a) - b.blue()) <= 6;
}

class Thumbnailer : public ZmkToolFixture::ZmkTool {};

// RunThumbnailer replaces %i, %o and %s only where they are whole words, so this exact form of the
// Exec line is also what the other tests rely on.
TEST_F(Thumbnailer, EntryNamesTheProjectTypeAndTheCommand) {
    const QMap<QString, QString> entry = ThumbnailerEntry();
    EXPECT_EQ(entry.value(QStringLiteral("TryExec")), QStringLiteral("zmk"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("zmk thumbnail %i %o --size %s"));
    EXPECT_EQ(entry.value(QStringLiteral("MimeType")), QStringLiteral("application/x-zmk;"));
    // The type is the one the MIME package defines.
    QFile mime(
        QStringLiteral(STAGEWRIGHT_DATA_SOURCE_DIR "/io.github.stagewright.Stagewright.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mime.readAll().contains("type=\"application/x-zmk\""));
}

// Each case writes one project file, runs the thumbnailer on it and checks either the picture's
// size and colour or a refusal with exit code 1.
TEST_F(Thumbnailer, WritesStageOnesPictureFittedOrRefusesWithoutOutput) {
    const QColor green(10, 200, 30), red(220, 30, 40), blue(20, 40, 210);
    const QByteArray wide =
        Fixtures::MakeJpeg(1920, 1080, green, Fixtures::JpegKind::Baseline, 100);
    const QByteArray other = Fixtures::MakeJpeg(1920, 1080, red, Fixtures::JpegKind::Baseline, 100);
    const unsigned char cyanInks[4] = {0, 255, 255, 255}; // stored inverted, as Adobe's are
    const QByteArray cmyk = CmykJpeg(300, 200, cyanInks);
    const QByteArray corrupt = [&] {
        // The insertion makes the array two bytes longer, and the cut below counts from the new
        // size. Of 1000 bytes, 500 stay, the end marker takes two more, and left(503) keeps one
        // byte after it.
        QByteArray jpeg = Fixtures::MakeJpeg(640, 480, green);
        // The picture's data stops at a marker far before the picture does.
        jpeg.insert(jpeg.size() / 2, "\xFF\xD9", 2);
        return jpeg.left(jpeg.size() / 2 + 2);
    }();
    // Stage 2's picture stands before stage 1's and has another colour, so taking the first
    // picture chunk instead of the one numbered 1 would give red, not green.
    const QByteArray withAbout = Fixtures::ZmkBuilder()
                                     .Headers(2)
                                     .AboutPicture(0, "not a picture at all")
                                     .StagePicture(2, other)
                                     .StagePicture(1, wide)
                                     .End()
                                     .Pad()
                                     .Bytes();
    const QByteArray full = ProjectOf({wide, other, other});
    const QByteArray macBinary = Fixtures::ZmkBuilder().MacBinary().Raw(full).Bytes();

    // For a case with exit code 1, expected and colour are left empty and not looked at.
    struct Case {
        const char* name;
        QByteArray file;
        int size;
        int exitCode;
        QSize expected; // of the PNG, on success
        QColor colour;  // of the thumbnail's middle pixel
    };
    // The longer side is brought down to size and the other follows: 1920 x 1080 at 256 gives 1080
    // * 256 / 1920 = 144 rows, and 300 x 200 at 128 gives 85.3, so 85. A picture that fits
    // already, such as 100 x 60, keeps its size.
    const Case cases[] = {
        {"wide picture", full, 256, 0, {256, 144}, green},
        {"wide picture, file manager's large size", full, 512, 0, {512, 288}, green},
        {"tall picture",
         ProjectOf({Fixtures::MakeJpeg(600, 800, blue, Fixtures::JpegKind::Baseline, 100), other}),
         128,
         0,
         {96, 128},
         blue},
        {"small picture, never enlarged",
         ProjectOf({Fixtures::MakeJpeg(100, 60, red), other}),
         256,
         0,
         {100, 60},
         red},
        {"1 x 1 picture",
         ProjectOf({Fixtures::MakeJpeg(1, 1, blue, Fixtures::JpegKind::Baseline, 100)}),
         256,
         0,
         {1, 1},
         blue},
        {"8000 x 6000 picture",
         ProjectOf({Fixtures::MakeJpeg(8000, 6000, blue)}),
         256,
         0,
         {256, 192},
         blue},
        {"CMYK picture", ProjectOf({cmyk}), 128, 0, {128, 85}, QColor(0, 255, 255)},
        {"progressive picture",
         ProjectOf({Fixtures::MakeJpeg(640, 480, red, Fixtures::JpegKind::Progressive, 100)}),
         256,
         0,
         {256, 192},
         red},
        {"MacBinary prefix", macBinary, 256, 0, {256, 144}, green},
        {"chunks before stage 1's picture passed over", withAbout, 256, 0, {256, 144}, green},
        {"no stage picture",
         Fixtures::ZmkBuilder().Headers(2).Password({}).End().Pad().Bytes(),
         256,
         1,
         {},
         {}},
        {"no stage", Fixtures::ZmkBuilder().Headers(0).End().Pad().Bytes(), 256, 1, {}, {}},
        {"corrupt picture", ProjectOf({corrupt}), 256, 1, {}, {}},
        {"truncated inside stage 1's picture", full.left(full.size() / 6), 256, 1, {}, {}},
        {"not a project file", Fixtures::MakeJpeg(64, 64), 256, 1, {}, {}},
        {"empty file", QByteArray(), 256, 1, {}, {}},
        {"picture beyond the scan budget",
         Fixtures::ManyScansOverAHugePicture(499, 8192),
         256,
         1,
         {},
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = dir_.filePath(QStringLiteral("in%1.zmk").arg(n));
        // Each case writes into a new folder of its own, apart from the input, so that whatever
        // lies there after a refusal came from this run. n goes up only here, after the input's
        // name has used it.
        QDir outDir(dir_.filePath(QStringLiteral("out%1").arg(n++)));
        ASSERT_TRUE(outDir.mkpath(QStringLiteral(".")));
        const QString out = outDir.filePath(QStringLiteral("thumb.png"));
        ZmkToolFixture::WriteAll(in, c.file);
        const Result r = RunThumbnailer(in, out, c.size);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        if (c.exitCode != 0) {
            // The message names the program and then the input file as it was given on the command
            // line.
            EXPECT_TRUE(r.err.startsWith("zmk: " + in.toUtf8() + ": ")) << r.err.toStdString();
            // Nothing at all in the output's folder: no file, no temporary left behind.
            EXPECT_TRUE(
                outDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
            continue;
        }
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        QImage png;
        ASSERT_TRUE(png.load(out, "PNG"));
        EXPECT_EQ(png.size(), c.expected);
        // The middle pixel and, below, the bottom left one are compared: a thumbnail with empty
        // borders or missing last rows would have the right middle but a wrong corner.
        EXPECT_TRUE(Near(png.pixel(png.width() / 2, png.height() / 2), c.colour))
            << QColor(png.pixel(png.width() / 2, png.height() / 2)).name().toStdString();
        EXPECT_TRUE(Near(png.pixel(0, png.height() - 1), c.colour));
    }
}

TEST_F(Thumbnailer, ThePngHoldsTheThumbnailPixelForPixel) {
    // The PNG is written without compression: its stored blocks, checksums and rows must give
    // back exactly the thumbnail made in memory, whatever the width and however many blocks.
    struct Case {
        const char* name;
        QSize picture;
        int size;
    };
    // A stored deflate block holds at most 65535 bytes. At three bytes a pixel and one filter byte
    // a row, 256 x 144 makes 110736 bytes, so at least two blocks, and 384 x 512 makes 590336, so
    // at least ten.
    const Case cases[] = {
        {"1 x 1", {1, 1}, 256},
        {"odd width, one stored block", {257, 3}, 256},
        {"several stored blocks", {1920, 1080}, 256},
        {"rows across many blocks", {600, 800}, 512},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = Path(QStringLiteral("p%1.zmk").arg(n).toUtf8().constData());
        const QString out = Path(QStringLiteral("p%1.png").arg(n++).toUtf8().constData());
        // n has already gone up in the line for out, so p0.zmk is made with pattern 1, p1.zmk with
        // pattern 2, and so on.
        ZmkToolFixture::WriteAll(
            in, ProjectOf({Fixtures::EncodeJpeg(
                    Fixtures::PatternImage(c.picture.width(), c.picture.height(), n))}));
        const Result r = RunThumbnailer(in, out, c.size);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Made in the test's own process from the same file and size, so the two images can differ
        // only by what writing and loading the PNG did.
        QImage expected;
        ASSERT_TRUE(ProjectThumbnail::Make(in, c.size, expected));
        QImage png;
        ASSERT_TRUE(png.load(out, "PNG"));
        // QImage's comparison is false for images of different formats, and the loader chooses its
        // own, so the loaded one is converted first. No tolerance here, since PNG loses nothing.
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), expected);
    }
}

TEST_F(Thumbnailer, ShowsThePictureWithoutMosaicOrFrames) {
    // The stage list shows the picture alone: a mosaic or an action text changes nothing.
    const QColor green(10, 200, 30);
    const QByteArray jpeg = Fixtures::MakeJpeg(64, 64, green, Fixtures::JpegKind::Baseline, 100);
    // Both the mosaic and the action text cover the whole 64 x 64 picture, so drawing either of
    // them would reach the pixels checked below.
    const QByteArray file = Fixtures::ZmkBuilder()
                                .Headers(1)
                                .StagePicture(1, jpeg)
                                .Mosaic(1, Rect{0, 0, 64, 64}, QByteArray(64 * 8, '\xFF'))
                                .ActionText(1, Rect{0, 0, 64, 64}, "A")
                                .End()
                                .Pad()
                                .Bytes();
    ZmkToolFixture::WriteAll(Path("m.zmk"), file);
    // The size is above 64, so the picture is not scaled and the points below are the picture's
    // own pixels.
    const Result r = RunThumbnailer(Path("m.zmk"), Path("m.png"), 256);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage png(Path("m.png"));
    ASSERT_EQ(png.size(), QSize(64, 64));
    // The corners and the pixel next to one would show a frame along the edge, the middle one a
    // mosaic or a letter.
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(32, 32), QPoint(63, 63)})
        EXPECT_TRUE(Near(png.pixel(p), green)) << p.x() << "," << p.y();
}

// Wrong usage ends with exit code 2, apart from the 1 that an unusable input file gives.
TEST_F(Thumbnailer, WrongSizesAreWrongUsageAndWriteNothing) {
    // The project itself is good, so a refusal can only come from the arguments.
    ZmkToolFixture::WriteAll(Path("g.zmk"),
                             ProjectOf({Fixtures::MakeJpeg(40, 30), Fixtures::MakeJpeg(40, 30)}));
    // Besides zero, a negative number and plain text, "12px" must not pass as 12, and 99999999999
    // is more than a 32-bit int can hold.
    for (const char* size : {"0", "-3", "abc", "12px", "", "99999999999"}) {
        SCOPED_TRACE(size);
        const Result r =
            ZmkToolFixture::Zmk({QStringLiteral("thumbnail"), Path("g.zmk"), Path("t.png"),
                                 QStringLiteral("--size"), QString::fromLatin1(size)});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("--size wants a whole number of pixels from 1"))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("t.png")));
    }
    // The output path is missing here, and in the next call the value after --size.
    const Result missing = ZmkToolFixture::Zmk({QStringLiteral("thumbnail"), Path("g.zmk")});
    EXPECT_EQ(missing.exitCode, 2);
    const Result noValue = ZmkToolFixture::Zmk(
        {QStringLiteral("thumbnail"), Path("g.zmk"), Path("t.png"), QStringLiteral("--size")});
    EXPECT_EQ(noValue.exitCode, 2);
    EXPECT_FALSE(QFile::exists(Path("t.png")));

    // Without --size: 256. With 1: a single pixel.
    ASSERT_EQ(ZmkToolFixture::Zmk({QStringLiteral("thumbnail"), Path("g.zmk"), Path("t.png"),
                                   QStringLiteral("--size"), QStringLiteral("1")})
                  .exitCode,
              0);
    // 40 x 30 fitted into 1 would be 0.75 pixels high; the height must come out as 1, not 0.
    EXPECT_EQ(QImage(Path("t.png")).size(), QSize(1, 1));
}

// The failing run goes first, while the old thumbnail is still in place; in the other order its
// survival could not be told from a good run's result.
TEST_F(Thumbnailer, ReplacesAnOldThumbnailOnlyOnSuccess) {
    const QByteArray good = ProjectOf({Fixtures::MakeJpeg(400, 300), Fixtures::MakeJpeg(400, 300)});
    ZmkToolFixture::WriteAll(Path("good.zmk"), good);
    // A third of the file: its beginning is a proper project, so the failure comes while it is
    // being read and not from a wrong file type.
    ZmkToolFixture::WriteAll(Path("bad.zmk"), good.left(good.size() / 3));
    ZmkToolFixture::WriteAll(Path("t.png"), "old");
    EXPECT_EQ(RunThumbnailer(Path("bad.zmk"), Path("t.png"), 128).exitCode, 1);
    EXPECT_EQ(ZmkToolFixture::ReadAll(Path("t.png")), QByteArray("old"));
    EXPECT_EQ(RunThumbnailer(Path("good.zmk"), Path("t.png"), 128).exitCode, 0);
    // 400 x 300 at 128 gives 300 * 128 / 400 = 96 rows, so the new picture has replaced the three
    // bytes "old".
    EXPECT_EQ(QImage(Path("t.png")).size(), QSize(128, 96));
    // The three are good.zmk, bad.zmk and t.png. Hidden files are counted too, so a temporary file
    // left by either run would make it four.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

} // namespace
