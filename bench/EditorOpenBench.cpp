// The editor's Open (the real main window and progress window under the offscreen platform) of a
// project of 1000 small stages, against `zmk info` of the same file run as a child process: CPU
// time of each, fastest of interleaved repetitions. What the editor adds to a plain read is the
// progress window, the stage list and clearing the previous project.
#include "AppSetup.h"
#include "JpegFixtures.h"
#include "MainWindow.h"
#include "RatioReport.h"
#include "ZmkBuilder.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kStages = 1000;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// 1000 stages of 320 by 240, a handful of different pictures among them.
const QString& ProjectPath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        std::vector<QByteArray> jpegs;
        for (int i = 0; i < 8; ++i)
            jpegs.push_back(Fixtures::EncodeJpeg(Fixtures::PatternImage(320, 240, i)));
        Fixtures::ZmkBuilder zmk;
        zmk.Headers(kStages);
        for (int s = 1; s <= kStages; ++s)
            zmk.StagePicture(uint32_t(s), jpegs[size_t(s) % jpegs.size()]).StageText(uint32_t(s), "t");
        zmk.End();
        const QString p = dir.filePath(QStringLiteral("stages.zmk"));
        QFile file(p);
        if (!file.open(QIODevice::WriteOnly) || file.write(zmk.Bytes()) != zmk.Size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(p));
        return p;
    }();
    return path;
}

void EditorOpen(benchmark::State& state) {
    const QString path = ProjectPath();
    auto mainWindow = std::make_unique<MainWindow>();
    mainWindow->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        mainWindow->OpenProject(path);
        // Whatever the open left to draw (the stage list) is part of its cost.
        QCoreApplication::processEvents();
        state.SetIterationTime(ProcessCpuSeconds() - start);
        if (mainWindow->project().Stages.size() != size_t(kStages))
            state.SkipWithError("open failed");
    }
}
BENCHMARK(EditorOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void ZmkInfo(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(ProjectPath());
    for (auto _ : state) {
        char program[] = ZMK_PROGRAM;
        char info[] = "info";
        char* argv[] = {program, info, const_cast<char*>(path.constData()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int status = 0;
        rusage usage{};
        const bool ran = posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0 &&
                         wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
                         WEXITSTATUS(status) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!ran) {
            state.SkipWithError("zmk info failed");
            break;
        }
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
        state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
    }
}
BENCHMARK(ZmkInfo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    return BenchRatios::Main(argc, argv,
                             {{"EditorOpen", "ZmkInfo", 1.10, BenchRatios::Measure::ManualTime}});
}
