// Writes a handful of valid .zmk files, made by the writer from generated projects, into the
// directory given: the project reader fuzzer's starting corpus. Small pictures keep each run
// quick. With --folder, the folder reader fuzzer's: project.json and the files it names.
#include "JpegEdits.h"
#include "JpegFixtures.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Joins between 0 and maxLength pieces, so maxLength counts pieces and not bytes: the longest
// piece has four bytes, and a limit of 3 can give 12.
QByteArray Text(std::mt19937& rng, int maxLength) {
    // CR and LF occur here only as a pair; the hand-built seed in main supplies them singly.
    static const QByteArray pieces[] = {"a", "Z", "\r\n", "\x82\xa0", "\x93\xfa\x96\x7b", "?", "1"};
    QByteArray text;
    // The added one makes maxLength itself reachable: a limit of 4 draws from 0 to 4.
    const int n = int(rng() % uint32_t(maxLength + 1));
    for (int i = 0; i < n; ++i)
        text += pieces[rng() % std::size(pieces)];
    return text;
}

// Builds one stage of w by h pixels from successive draws of rng. Adding, dropping or moving a
// draw changes everything generated after it, in later stages and later seeds too.
std::unique_ptr<Stage> MakeStage(std::mt19937& rng, int w, int h) {
    auto stage = std::make_unique<Stage>();
    const QByteArray jpeg = Fixtures::MakeJpeg(w, h, QColor(int(rng() % 256), 80, 160), 
                                               rng() % 3 == 0 ? Fixtures::JpegKind::Progressive
                                                              : Fixtures::JpegKind::Baseline,
                                               50);
    stage->LoadPicture(jpeg.constData(), jpeg.size());
    stage->SetStageText(Text(rng, 4));
    const int discs = int(rng() % 3);
    for (int i = 0; i < discs; ++i) {
        // The centre lies inside the picture but the box need not: in a picture one pixel wide, x
        // is 0 and a radius of 6 gives a box from -6 to 6. Discs cut by the picture's edge are
        // thus part of the corpus.
        const int x = int(rng() % uint32_t(w)), y = int(rng() % uint32_t(h)), r = 1 + int(rng() % 6);
        stage->PaintMosaic(Rect{x - r, y - r, x + r, y + r}, true);
    }
    const int actions = int(rng() % 3);
    for (int i = 0; i < actions; ++i) {
        const int x = int(rng() % uint32_t(w)), y = int(rng() % uint32_t(h));
        // Each side is 0 to 19 long, so a rectangle may be empty or run past the picture: from x =
        // 39 in a width of 40 it can reach 58.
        stage->AddLoadedAction(Text(rng, 3), Rect{x, y, x + int(rng() % 20), y + int(rng() % 20)});
    }
    return stage;
}

// Replaces a file of the same name. The directory must already exist, because QFile does not
// create it; a short write counts as failure just as a failed open does.
bool WriteSeed(const QString& dir, const QString& name, const QByteArray& bytes) {
    QFile file(QStringLiteral("%1/%2").arg(dir, name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Folder seeds for FolderReaderFuzzer, in its input form.
QByteArray Record(int index, const QByteArray& bytes) {
    // A negative index leaves out the index byte. That form is for project.json, which opens the
    // input with its length alone; the other records need the byte to say which file they hold.
    QByteArray r;
    if (index >= 0)
        r += char(index);
    // High byte first, as the fuzzer reads it: 300 bytes are announced as 01 2C. Only 16 bits of
    // the size are kept, so the content must not exceed 65535 bytes.
    r += char(bytes.size() >> 8);
    r += char(bytes.size() & 0xFF);
    return r + bytes;
}

// Gives a one-bit PNG with a single pixel set, at (1, 1), so both sides must be at least 2.
QByteArray MaskPng(int width, int height) {
    QImage mask(width, height, QImage::Format_Mono);
    // A new QImage holds uninitialised pixels, so it is cleared before the one pixel is set.
    mask.fill(0);
    mask.setPixel(1, 1, 1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    mask.save(&buffer, "PNG");
    return png;
}

// Returns the program's exit status: 0, or 1 at the first seed that cannot be written. The indices
// given to Record are positions in the fuzzer's kNames and must change along with that table.
int WriteFolderSeeds(const QString& dir) {
    QDir().mkpath(dir);
    const QByteArray jpeg = Fixtures::MakeJpeg(12, 9, QColor(0, 90, 200), Fixtures::JpegKind::Baseline, 50);
    const QByteArray progressive = Fixtures::MakeJpeg(12, 9, QColor(90, 0, 20), Fixtures::JpegKind::Progressive, 50);
    // Names four files, which records 0 to 3 of the "full" seed supply. Texts appear both as plain
    // strings and as hex objects, so both forms are in the corpus.
    const QByteArray full =
        R"({"settings":{"rule":1,"adult":true,"aboutText":"a\nb","url":"http://example.org/",)"
        R"("password":"pw","appearTiming":1,"appearPlace":1,"aboutPicture":"about.jpg"},)"
        R"("stages":[{"picture":"stage-001.jpg","text":"t","mosaic":"stage-001-mosaic.png",)"
        R"("actions":[{"rect":[1,2,5,6],"text":"x"},{"rect":[0,0,65535,9],"text":{"hex":"82a0"}}]},)"
        R"({"picture":"stage-002.jpg","text":{"hex":"8ea00d0a61"}}]})";
    const QByteArray small = R"({"stages":[{"picture":"stage-001.jpg"},{"picture":"sub/stage.jpg"}]})";
    // In "small" the second picture lacks its last two bytes, the JPEG end marker. "password" has
    // both pictures whole and adds record 255, whose bytes end in a newline.
    const struct {
        const char* name;
        QByteArray bytes;
    } seeds[] = {
        {"full", Record(-1, full) + Record(0, jpeg) + Record(1, progressive) +
                     Record(2, MaskPng(12, 9)) + Record(3, jpeg)},
        {"small", Record(-1, small) + Record(0, jpeg) + Record(4, jpeg.chopped(2))},
        {"password", Record(-1, small) + Record(0, jpeg) + Record(4, jpeg) + Record(255, "pass\n")},
    };
    for (const auto& s : seeds)
        if (!WriteSeed(dir, QStringLiteral("folder-%1").arg(QLatin1String(s.name)), s.bytes))
            return 1;
    return 0;
}

} // namespace

// Exit status is 0 when all seeds were written, 1 when one could not be, and 2 for wrong
// arguments.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--folder") == 0)
        return WriteFolderSeeds(QString::fromLocal8Bit(argv[2]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeFuzzSeeds DIRECTORY | --folder DIRECTORY\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    // A fixed seed gives the same sequence of draws on every run.
    std::mt19937 rng(7);
    // Widths fall on and beside byte and 32-bit boundaries: a row of 33 one-bit pixels needs five
    // bytes, one more than a 32-bit word.
    const int sizes[][2] = {{1, 1}, {9, 7}, {33, 2}, {16, 16}, {40, 30}, {17, 33}};
    // The remainders of f mix the settings. Seed 7, for example, wraps round to size 9 by 7 and
    // has two stages, rule 1, the adult flag and a URL, but no about picture, since 7 % 4 is 3.
    for (int f = 0; f < 8; ++f) {
        Project project;
        const auto& size = sizes[f % std::size(sizes)];
        // At least one stage, because WriteProject refuses a project without any.
        const int stages = 1 + f % 3;
        for (int s = 0; s < stages; ++s)
            project.Stages.push_back(MakeStage(rng, size[0], size[1]));
        project.Settings.SetRule(f % 3);
        project.Settings.SetAdult(f % 2);
        project.Settings.SetAboutText(Text(rng, 3));
        project.Settings.SetUrl(f % 2 ? QByteArray("http://example.org/") : QByteArray());
        // Three pieces can make 12 bytes; the cut to eight may fall inside a piece.
        project.Settings.SetPassword(Text(rng, 3).left(8));
        if (f % 4 == 1) {
            const QByteArray about = Fixtures::MakeJpeg(12, 10, QColor(200, 10, 10),
                                                        Fixtures::JpegKind::Baseline, 50);
            project.Settings.LoadAboutPicture(about.constData(), about.size(), 0x10001);
        }
        QFile file(QStringLiteral("%1/seed-%2.zmk").arg(dir).arg(f));
        if (!file.open(QIODevice::WriteOnly) || !WriteProject(file, project)) {
            std::fprintf(stderr, "cannot write seed %d\n", f);
            return 1;
        }
    }
    // Hand-built shapes the writer never makes: a MacBinary prefix, a chunk of another type,
    // a mosaic block split between origin and relative rectangle, texts with lone CR and LF.
    const QByteArray jpeg = Fixtures::MakeJpeg(12, 9, QColor(0, 90, 200), Fixtures::JpegKind::Baseline, 50);
    // The mosaic rectangle is 4 wide and 3 high, and its rows are padded to four bytes, hence the
    // 12 bytes of block data. The action's rectangle ends before it starts, which MakeStage never
    // produces.
    const QByteArray odd = Fixtures::ZmkBuilder()
                               .MacBinary()
                               .Headers(2, {0x03, 0xE7})
                               .Chunk(0x1234, QByteArray(6, 'x'))
                               .Password("pw", {0x03, 0xE7})
                               .StagePicture(1, jpeg)
                               .StagePicture(2, jpeg)
                               .Mosaic(2, 3, 2, Rect{1, 1, 5, 4}, QByteArray::fromHex("F0000000A0000000F0000000"))
                               .StageText(1, "a\rb\nc")
                               .ActionText(2, Rect{2, 3, 1, 1}, "x\r")
                               .Url("u\r")
                               .AboutText("t")
                               .End()
                               .Pad()
                               .Bytes();
    if (!WriteSeed(dir, QStringLiteral("seed-hand.zmk"), odd))
        return 1;

    // Pictures that cost the decoder more than their size suggests: arithmetic coding, a
    // progressive picture of hundreds of scans, headers announcing a large picture, a picture
    // without its end marker.
    const QByteArray arithmetic = Fixtures::EncodeJpeg(Fixtures::PatternImage(24, 16, 3),
                                                       Fixtures::JpegKind::Arithmetic, 50);
    const QByteArray progressive = Fixtures::EncodeJpeg(Fixtures::PatternImage(16, 24, 4),
                                                        Fixtures::JpegKind::Progressive, 50);
    // The first picture goes to stage 1; the second serves both stage 2 and the about picture.
    const struct {
        const char* name;
        QByteArray first, second;
    } pictures[] = {
        {"arithmetic", arithmetic, Fixtures::WithAnnouncedSize(arithmetic, 1024, 768)},
        {"many-scans", Fixtures::ManyScanJpeg(), progressive},
        {"announced-large", Fixtures::WithAnnouncedSize(jpeg, 2000, 1500),
         Fixtures::WithAnnouncedSize(progressive, 65535, 3)},
        {"no-end-marker", progressive.chopped(2), jpeg.chopped(2)},
    };
    for (const auto& p : pictures) {
        const QByteArray file = Fixtures::ZmkBuilder()
                                    .Headers(2)
                                    .StagePicture(1, p.first)
                                    .StagePicture(2, p.second)
                                    .AboutPicture(0x10000, p.second)
                                    .End()
                                    .Pad()
                                    .Bytes();
        if (!WriteSeed(dir, QStringLiteral("seed-%1.zmk").arg(QLatin1String(p.name)), file))
            return 1;
    }
    return 0;
}
