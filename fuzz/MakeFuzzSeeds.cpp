// Writes a handful of valid .zmk files, made by the writer from generated projects, into the
// directory given: the fuzzer's starting corpus. Small pictures keep each run quick.
#include "JpegEdits.h"
#include "JpegFixtures.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <random>

namespace {

QByteArray Text(std::mt19937& rng, int maxLength) {
    static const QByteArray pieces[] = {"a", "Z", "\r\n", "\x82\xa0", "\x93\xfa\x96\x7b", "?", "1"};
    QByteArray text;
    const int n = int(rng() % uint32_t(maxLength + 1));
    for (int i = 0; i < n; ++i)
        text += pieces[rng() % std::size(pieces)];
    return text;
}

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
        const int x = int(rng() % uint32_t(w)), y = int(rng() % uint32_t(h)), r = 1 + int(rng() % 6);
        stage->Mask().PaintDisc(Rect{x - r, y - r, x + r, y + r}, true);
    }
    const int actions = int(rng() % 3);
    for (int i = 0; i < actions; ++i) {
        const int x = int(rng() % uint32_t(w)), y = int(rng() % uint32_t(h));
        stage->AddLoadedAction(Text(rng, 3), Rect{x, y, x + int(rng() % 20), y + int(rng() % 20)});
    }
    return stage;
}

bool WriteSeed(const QString& dir, const QString& name, const QByteArray& bytes) {
    QFile file(QStringLiteral("%1/seed-%2.zmk").arg(dir, name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeFuzzSeeds DIRECTORY\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    std::mt19937 rng(7);
    const int sizes[][2] = {{1, 1}, {9, 7}, {33, 2}, {16, 16}, {40, 30}, {17, 33}};
    for (int f = 0; f < 8; ++f) {
        Project project;
        const auto& size = sizes[f % std::size(sizes)];
        const int stages = 1 + f % 3;
        for (int s = 0; s < stages; ++s)
            project.Stages.push_back(MakeStage(rng, size[0], size[1]));
        project.Settings.SetRule(f % 3);
        project.Settings.SetAdult(f % 2);
        project.Settings.SetAboutText(Text(rng, 3));
        project.Settings.SetUrl(f % 2 ? QByteArray("http://example.org/") : QByteArray());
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
    if (!WriteSeed(dir, QStringLiteral("hand"), odd))
        return 1;

    // Pictures that cost the decoder more than their size suggests: arithmetic coding, a
    // progressive picture of hundreds of scans, headers announcing a large picture, a picture
    // without its end marker.
    const QByteArray arithmetic = Fixtures::EncodeJpeg(Fixtures::PatternImage(24, 16, 3),
                                                       Fixtures::JpegKind::Arithmetic, 50);
    const QByteArray progressive = Fixtures::EncodeJpeg(Fixtures::PatternImage(16, 24, 4),
                                                        Fixtures::JpegKind::Progressive, 50);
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
        if (!WriteSeed(dir, QString::fromLatin1(p.name), file))
            return 1;
    }
    return 0;
}
