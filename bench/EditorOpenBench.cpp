// The editor's Open (the real main window and progress window under the offscreen platform) of a
// project of 1000 small stages, against `zmk info` of the same file: CPU time of each, both in a
// fresh process, median of interleaved repetitions. What the editor adds to a plain read is the
// progress window and the stage list.
#include "JpegFixtures.h"
#include "RatioReport.h"
#include "ZmkBuilder.h"
#include "app/AppSetup.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>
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

// Runs a program and gives its exit status and CPU time (user and system); its standard output
// goes into out when asked for, to /dev/null otherwise.
bool RunChild(std::vector<QByteArray> args, double& cpuSeconds, QByteArray* out = nullptr) {
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (out && pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        close(pipeFds[1]);
        char buffer[256];
        ssize_t n;
        while (spawned && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            out->append(buffer, qsizetype(n));
        close(pipeFds[0]);
    }
    if (!spawned)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return true;
}

// In a fresh process, as the tool runs: a first read touches fresh memory for every raster,
// which a second read in the same process would find already mapped.
void EditorOpen(benchmark::State& state) {
    for (auto _ : state) {
        double cpu = 0;
        QByteArray out;
        if (!RunChild({QFile::encodeName(QCoreApplication::applicationFilePath()), "--open-once",
                       QFile::encodeName(ProjectPath())},
                      cpu, &out)) {
            state.SkipWithError("the editor's open failed");
            break;
        }
        state.SetIterationTime(out.trimmed().toDouble());
    }
}
BENCHMARK(EditorOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void ZmkInfo(benchmark::State& state) {
    for (auto _ : state) {
        double cpu = 0;
        if (!RunChild({ZMK_PROGRAM, "info", QFile::encodeName(ProjectPath())}, cpu)) {
            state.SkipWithError("zmk info failed");
            break;
        }
        state.SetIterationTime(cpu);
    }
}
BENCHMARK(ZmkInfo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The child's side: the main window shown, then Open of the file, timed in CPU seconds.
int OpenOnce(const QString& path) {
    // The editor's recent files and window place stay out of the user's settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    MainWindow mainWindow;
    mainWindow.show();
    QCoreApplication::processEvents();
    const double start = ProcessCpuSeconds();
    mainWindow.OpenProject(path);
    // Whatever the open left to draw (the stage list) is part of its cost.
    QCoreApplication::processEvents();
    const double cpu = ProcessCpuSeconds() - start;
    if (mainWindow.project().Stages.size() != size_t(kStages))
        return 1;
    std::printf("%.6f\n", cpu);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    if (argc == 3 && std::strcmp(argv[1], "--open-once") == 0)
        return OpenOnce(QFile::decodeName(argv[2]));
    return BenchRatios::Main(argc, argv,
                             {{"EditorOpen", "ZmkInfo", 1.10, BenchRatios::Measure::ManualTime}});
}
