// The editor's resident memory (the real main window under the offscreen platform): what opening a
// project of 20 stages of 1920 × 1080 and viewing every stage one after another, each window
// closed after viewing, adds to the empty editor, against what the project cannot do without: its
// decoded pictures plus the file's bytes. A stage window keeps nothing for its view once closed.
// Each measurement runs in a fresh process; the verdict is the median of three.
#include "EditorMemory.h"
#include "JpegFixtures.h"
#include "ZmkBuilder.h"
#include "app/AppSetup.h"
#include "app/MainWindow.h"
#include "app/StageListView.h"
#include "app/StageWindows.h"
#include "app/stage/StageWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kStages = 20;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using EditorMemory::ResidentBytes;
using EditorMemory::Settle;

constexpr int kMeasurements = 3;
constexpr double kTarget = 1.15;

// Written in a child process, so that encoding the pictures leaves nothing in the measuring
// one's heap. Every stage has a picture of its own, as in an author's project.
bool WriteProject(const QString& path) {
    Fixtures::ZmkBuilder zmk;
    zmk.Headers(kStages);
    for (int s = 1; s <= kStages; ++s)
        zmk.StagePicture(uint32_t(s),
                         Fixtures::EncodeJpeg(Fixtures::PatternImage(kWidth, kHeight, s)))
            .StageText(uint32_t(s), "t");
    zmk.End();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(zmk.Bytes()) == zmk.Size();
}

// One measurement of the project at path: prints the ratio on its last line.
int Measure(const QString& path) {
    const double fileBytes = double(QFileInfo(path).size());
    // The editor's recent files and window place stay out of the user's settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    MainWindow mainWindow;
    mainWindow.show();
    // Warm-up: the window drawn once, fonts and styles loaded.
    Settle();
    mainWindow.update();
    Settle();
    const double empty = ResidentBytes();

    mainWindow.OpenProject(path);
    Settle();
    if (mainWindow.project().Stages.size() != size_t(kStages)) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    const double opened = ResidentBytes();

    if (!EditorMemory::ViewEveryStage(mainWindow, kStages))
        return 1;
    const double viewed = ResidentBytes();

    const double rasters = double(kStages) * kWidth * kHeight * 4;
    const double needed = rasters + fileBytes;
    constexpr double mib = 1024.0 * 1024.0;
    std::printf("empty editor %.1f MiB, after Open %.1f MiB, after viewing %d stages %.1f MiB; "
                "decoded rasters %.1f MiB + file %.1f MiB = %.1f MiB\n",
                empty / mib, opened / mib, kStages, viewed / mib, rasters / mib, fileBytes / mib,
                needed / mib);
    std::printf("%.4f\n", empty > 0 ? (viewed - empty) / needed : 0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);

    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return WriteProject(QFile::decodeName(argv[2])) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(QFile::decodeName(argv[2]));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stages.zmk"));
    const QString self = QCoreApplication::applicationFilePath();
    if (QProcess::execute(self, {QStringLiteral("--write"), path}) != 0) {
        std::fprintf(stderr, "cannot write the project\n");
        return 1;
    }
    std::vector<double> ratios;
    for (int i = 0; i < kMeasurements; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--measure"), path});
        child.waitForFinished(-1);
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        bool ok = false;
        const double ratio = lines.back().toDouble(&ok);
        if (child.exitCode() != 0 || !ok || lines.size() < 2) {
            std::fprintf(stderr, "measurement %d failed\n", i + 1);
            return 1;
        }
        std::printf("%s\n", lines.front().constData());
        ratios.push_back(ratio);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("\nRATIO EditorRssGrowth / DecodedRastersAndFile = %.3f (resident memory, median of "
                "%d fresh processes, least %.3f; target <= %.2f) %s\n",
                median, kMeasurements, ratios.front(), kTarget,
                median > 0 && median <= kTarget ? "ok" : "OVER");
    return 0;
}
