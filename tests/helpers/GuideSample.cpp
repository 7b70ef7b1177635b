// Writes the sample project the user guide's pictures show: three stages of drawn pictures with
// action texts, a mosaic and stage texts, and file settings with an about picture.
//   guide_sample FILE.zmk
#include "JpegFixtures.h"
#include "ProjectDocument.h"
#include "text/Cp932.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The curve of the hills, the clouds and the actions' rectangles in main use fixed coordinates
// that fit this size, so a smaller picture would cut them off.
constexpr int kWidth = 480;
constexpr int kHeight = 360;

// Text that CP932 cannot hold comes back as an empty array and nothing is reported, so a new
// sample text must keep to characters CP932 has.
QByteArray Text(const QString& text) {
    return Cp932::FromEditorText(text).value_or(QByteArray());
}

// A scene of its own for each stage: a sky, hills and a sun, in the stage's colours.
QByteArray Picture(int stage) {
    // A new QImage holds undefined pixels; the sky's fillRect covers all of them before anything
    // else is drawn.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stage number indexes both colour arrays directly, so it must stay between 0 and 2; a
    // fourth stage needs a colour added to each.
    const QColor skies[] = {QColor(120, 180, 240), QColor(250, 190, 120), QColor(60, 70, 140)};
    const QColor hills[] = {QColor(70, 160, 80), QColor(170, 130, 60), QColor(40, 90, 70)};
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, skies[stage].lighter(130));
    sky.setColorAt(1, skies[stage]);
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(stage == 2 ? QColor(240, 240, 210) : QColor(255, 220, 80));
    // The sun moves left from stage to stage: its centre lies at x 360, then 270, then 180.
    painter.drawEllipse(QPointF(360 - stage * 90, 90), 42, 42);
    painter.setBrush(hills[stage]);
    QPainterPath land;
    land.moveTo(0, kHeight);
    land.lineTo(0, 250);
    // The first control point sinks by 20 a stage (y 170, 190, 210), which flattens the left hill
    // a little each time.
    land.cubicTo(120, 170 + stage * 20, 260, 300, kWidth, 220);
    land.lineTo(kWidth, kHeight);
    painter.drawPath(land);
    painter.setBrush(QColor(250, 250, 250));
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QPointF(80 + i * 150 + stage * 20, 160 + (i % 2) * 40), 30, 18);
    // The painter lets go of the image before the encoder reads it.
    painter.end();
    return Fixtures::EncodeJpeg(image);
}

QByteArray AboutPicture() {
    QImage image(240, 160, QImage::Format_RGB32);
    // Without the fill, the pixels outside the circle would be undefined.
    image.fill(QColor(250, 245, 235));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 80, 60), 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(120, 80), 50, 50);
    painter.end();
    return Fixtures::EncodeJpeg(image);
}

} // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QGuiApplication is constructed, so this must come
    // first; offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: guide_sample FILE.zmk\n");
        return 2;
    }
    ProjectDocument document;
    for (int stage = 0; stage < 3; ++stage)
        if (!document.AddStageFromJpeg(Picture(stage), -1)) {
            std::fprintf(stderr, "guide_sample: stage %d refused\n", stage + 1);
            return 1;
        }
    // Stages count from 0 here, and a rectangle is left, top, right, bottom in the picture's
    // pixels.
    const struct {
        int stage;
        Rect rect;
        const char* text;
    } actions[] = {
        {0, {40, 40, 200, 120}, "グーで勝負！"},   {0, {260, 200, 440, 300}, "次はチョキ"},
        {0, {120, 150, 300, 230}, "あいこでしょ"}, {1, {60, 60, 240, 150}, "パーの番"},
        {2, {200, 40, 420, 140}, "最後の勝負"},
    };
    for (const auto& a : actions)
        document.InsertAction(document.StageAt(a.stage), 0, a.rect,
                              Text(QString::fromUtf8(a.text)));
    // A mosaic over the first stage's lower hill, painted as the pen paints it.
    for (int x = 300; x < 430; x += 12)
        for (int y = 250; y < 330; y += 12)
            document.PaintMosaic(document.StageAt(0), Rect{x - 20, y - 20, x + 20, y + 20}, true);
    document.SetStageText(document.StageAt(0), Text(QStringLiteral("最初のステージです。")));
    document.SetAboutText(Text(QStringLiteral("使い方の見本のファイルです。")));
    document.SetUrl("https://stagewright.example.org/");
    if (!document.LoadAboutPicture(AboutPicture())) {
        std::fprintf(stderr, "guide_sample: about picture refused\n");
        return 1;
    }
    // The argument arrives in the locale's encoding. Any refusal before this point returns 1 with
    // no file written.
    const Outcome saved = document.Save(QString::fromLocal8Bit(argv[1]));
    if (!saved) {
        std::fprintf(stderr, "guide_sample: %s\n", saved.reason.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
