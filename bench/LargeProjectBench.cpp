// A project of 200 stages of 1920 x 1080, each picture its own, some with mosaics and action
// texts, in the real editor (the main window under the offscreen platform). Every figure is
// measured in a fresh process, a child of this one, which prints what it measured; each round
// runs every child once, in a random order, and each verdict is the median of the rounds:
//   the editor's Open / plain libjpeg decoding of the 200 pictures shared among as many threads
//     as the read decodes on, into rasters made and kept as the reader's, wall time   <= 1.05
//   the editor's resident memory above the empty editor, after Open and after viewing every
//     stage once (each window closed) / the decoded pictures plus the file's size    <= 1.10
//   Save (the menu item, through SafeSave, into /dev/shm where there is one) / a save of the
//     file's bytes in one write, each replacing a file as large, CPU time              <= 1.10
//   scrolling the stage list from the first stage to the last a page at a time, every page
//     painted / the number of pages x painting the first page, CPU time                <= 1.2
//   the editor's thread's share of a recovery copy / a plain Save, as RecoveryBench   <= 1/20
#include "EditorMemory.h"
#include "JpegFixtures.h"
#include "PlainDecode.h"
#include "ProjectFiles.h"
#include "RatioReport.h"
#include "ZmkBuilder.h"
#include "app/AppSetup.h"
#include "app/MainWindow.h"
#include "app/StageListView.h"
#include "app/StageWindows.h"
#include "app/stage/StageWindow.h"
#include "files/SafeSave.h"
#include "recovery/RecoveryCopy.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kStages = 200;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double Clock(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double WallSeconds() {
    return Clock(CLOCK_MONOTONIC);
}
double ProcessCpuSeconds() {
    return Clock(CLOCK_PROCESS_CPUTIME_ID);
}
double ThreadCpuSeconds() {
    return Clock(CLOCK_THREAD_CPUTIME_ID);
}

using EditorMemory::ResidentBytes;
using EditorMemory::Settle;

// Where the fixture lives: the project file and, beside it, its pictures for the baseline.
QString ProjectPath(const QString& dir) {
    return dir + QStringLiteral("/stages.zmk");
}
QString PicturesPath(const QString& dir) {
    return dir + QStringLiteral("/pictures.bin");
}

// The same bytes every time: fixed file key, no clock. Every third stage has a mosaic block,
// every second one to three action texts, and every stage a text of its own.
bool WriteFixture(const QString& dir) {
    std::vector<QByteArray> jpegs(kStages);
    std::vector<std::thread> encoders;
    for (int t = 0; t < 2; ++t)
        encoders.emplace_back([&, t] {
            for (int s = t; s < kStages; s += 2)
                jpegs[size_t(s)] =
                    Fixtures::EncodeJpeg(Fixtures::PatternImage(kWidth, kHeight, s + 1));
        });
    for (auto& encoder : encoders)
        encoder.join();

    Fixtures::ZmkBuilder zmk;
    zmk.Headers(kStages, {0x01, 0x23});
    for (int s = 1; s <= kStages; ++s) {
        const auto stage = uint16_t(s);
        zmk.StagePicture(stage, jpegs[size_t(s - 1)])
            .StageText(stage, "\x83\x58\x83\x65\x81\x5B\x83\x57 " + QByteArray::number(s));
        if (s % 3 == 0) {
            const int w = 128 + 32 * (s % 5), h = 96 + 16 * (s % 7);
            const int stride = ((w + 7) / 8 + 3) / 4 * 4;
            const int x = 40 * (s % 30), y = 20 * (s % 40);
            zmk.Mosaic(stage, Rect{x, y, x + w, y + h}, QByteArray(stride * h, '\xFF'));
        }
        for (int a = 0; s % 2 == 0 && a < 1 + s % 3; ++a)
            zmk.ActionText(stage, Rect{100 + 300 * a, 100 + 150 * a, 380 + 300 * a, 200 + 150 * a},
                           "\x8D\xB6\x82\xCC\x8E\xE8\r\naction " + QByteArray::number(a));
    }
    zmk.End();
    QFile file(ProjectPath(dir));
    if (!file.open(QIODevice::WriteOnly) || file.write(zmk.Bytes()) != zmk.Size())
        return false;
    QFile pictures(PicturesPath(dir));
    if (!pictures.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&pictures);
    for (const QByteArray& jpeg : jpegs)
        out << jpeg;
    return out.status() == QDataStream::Ok;
}

std::vector<QByteArray> ReadPictures(const QString& dir) {
    std::vector<QByteArray> jpegs;
    QFile pictures(PicturesPath(dir));
    if (!pictures.open(QIODevice::ReadOnly))
        return jpegs;
    QDataStream in(&pictures);
    for (int i = 0; i < kStages; ++i) {
        QByteArray jpeg;
        in >> jpeg;
        jpegs.push_back(jpeg);
    }
    return jpegs;
}

// The editor as the user has it: its main window shown and drawn once, fonts and styles loaded.
struct Editor {
    MainWindow window;
    Editor() {
        window.show();
        Settle();
        window.update();
        Settle();
    }
    bool Open(const QString& path) {
        window.OpenProject(path);
        return window.project().Stages.size() == size_t(kStages);
    }
};

// Each child prints its figures on one line.

int MeasureOpen(const QString& dir) {
    Editor editor;
    const double start = WallSeconds(), cpuStart = ProcessCpuSeconds();
    const bool opened = editor.Open(ProjectPath(dir));
    // What the open left to draw (the stage list) is part of it.
    QCoreApplication::processEvents();
    const double wall = WallSeconds() - start, cpu = ProcessCpuSeconds() - cpuStart;
    if (!opened)
        return 1;
    std::printf("%.6f %.6f\n", wall, cpu);
    return 0;
}

int MeasureDecode(const QString& dir) {
    const std::vector<QByteArray> jpegs = ReadPictures(dir);
    if (jpegs.size() != size_t(kStages) || jpegs.back().isEmpty())
        return 1;
    const size_t threads = size_t(std::max(1, QThread::idealThreadCount()));
    const double start = WallSeconds(), cpuStart = ProcessCpuSeconds();
    auto pictures = BenchBaselines::PlainDecodeOnThreads(jpegs, threads);
    const double wall = WallSeconds() - start, cpu = ProcessCpuSeconds() - cpuStart;
    benchmark::DoNotOptimize(pictures.front().back().constBits());
    std::printf("%.6f %.6f\n", wall, cpu);
    return 0;
}

// Resident memory above the empty editor after Open and after viewing every stage, each as a
// share of the decoded pictures plus the file's bytes.
int MeasureMemory(const QString& dir) {
    const QString path = ProjectPath(dir);
    Editor editor;
    const double empty = ResidentBytes();
    if (!editor.Open(path))
        return 1;
    Settle();
    const double opened = ResidentBytes();
    if (!EditorMemory::ViewEveryStage(editor.window, kStages))
        return 1;
    const double viewed = ResidentBytes();
    const double needed = double(kStages) * kWidth * kHeight * 4 + double(QFileInfo(path).size());
    if (empty <= 0)
        return 1;
    std::printf("%.6f %.6f\n", (opened - empty) / needed, (viewed - empty) / needed);
    return 0;
}

// Save through the menu, and a save of the same bytes in one write, the given one first: the
// process's CPU time of each. The project is opened from a copy in the folder the saves go to.
int MeasureSave(const QString& dir, const QString& saveDir, bool menuFirst) {
    const QString path = saveDir + QStringLiteral("/saved.zmk");
    QFile::remove(path);
    if (!QFile::copy(ProjectPath(dir), path))
        return 1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    file.close();
    Editor editor;
    if (!editor.Open(path))
        return 1;
    Settle();
    auto* save = editor.window.findChild<QAction*>(QStringLiteral("saveMenuItem"));
    // Like the menu's save, the one write replaces a file of the same bytes: freeing the old
    // file's pages is part of what either costs.
    const QString other = saveDir + QStringLiteral("/one-write.zmk");
    QFile::remove(other);
    if (!QFile::copy(path, other))
        return 1;
    double menu = 0, oneWrite = 0;
    // In turns, after one untimed turn of each: whichever save comes first after the Open pays
    // for the system's fresh pages, and each replaces the file it wrote two saves before. A
    // single save of 75 MB into memory varies by a tenth from one to the next.
    for (int turn = -2; turn < 12; ++turn) {
        const double start = ProcessCpuSeconds();
        if ((turn % 2 == 0) == menuFirst) {
            save->trigger();
            if (turn >= 0)
                menu += ProcessCpuSeconds() - start;
        } else {
            if (!SafeSave::Write(other, [&](QIODevice& device) {
                    return device.write(bytes.constData(), bytes.size()) == bytes.size();
                }))
                return 1;
            if (turn >= 0)
                oneWrite += ProcessCpuSeconds() - start;
        }
    }
    // The menu's save tells a failure in a box, which nothing here would see.
    if (QFileInfo(path).size() < bytes.size() / 2)
        return 1;
    std::printf("%.6f %.6f\n", menu / 6, oneWrite / 6);
    return 0;
}

// The list's pages painted one after the other from the first stage to the last, each after a
// scroll by a page: the first page's cost (its thumbnails made) and all pages', in this thread's
// CPU time, and the number of pages.
int MeasureScroll(const QString& dir) {
    Editor editor;
    auto* list = editor.window.findChild<StageListView*>(QStringLiteral("stageList"));
    // Nothing of the list is drawn before it is measured.
    list->setUpdatesEnabled(false);
    if (!editor.Open(ProjectPath(dir)))
        return 1;
    Settle();
    list->setUpdatesEnabled(true);
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(0);
    double first = 0, all = 0;
    int pages = 0;
    for (int value = 0;; value += bar->pageStep()) {
        const double start = ThreadCpuSeconds();
        bar->setValue(value);
        list->viewport()->repaint();
        QCoreApplication::processEvents();
        const double cost = ThreadCpuSeconds() - start;
        if (pages++ == 0)
            first = cost;
        all += cost;
        if (value >= bar->maximum())
            break;
    }
    std::printf("%.6f %.6f %d\n", first, all, pages);
    return 0;
}

// As RecoveryBench: the calling thread's share of a copy (snapshot and queueing, in wall time)
// and a plain Save in its CPU time, taken in turn; the means of each.
int MeasureRecovery(const QString& dir, const QString& saveDir) {
    Editor editor;
    if (!editor.Open(ProjectPath(dir)))
        return 1;
    Settle();
    const Project& project = editor.window.project();
    RecoveryCopy copy(saveDir + QStringLiteral("/recovery"), RecoveryCopy::Source());
    if (!copy.Ready())
        return 1;
    const QString original = ProjectPath(dir);
    const QString plain = saveDir + QStringLiteral("/plain.zmk");
    constexpr int kTurns = 5;
    double copies = 0, saves = 0;
    for (int i = 0; i < kTurns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        copy.Write(project.Snapshot(), original);
        copies += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        copy.Flush();
        QCoreApplication::processEvents();
        const double cpu = ThreadCpuSeconds();
        if (!ProjectFiles::Save(plain, project))
            return 1;
        saves += ThreadCpuSeconds() - cpu;
    }
    std::printf("%.6f %.6f\n", copies / kTurns, saves / kTurns);
    return 0;
}

// Runs this program with the given arguments and gives the numbers of its last line.
std::vector<double> RunChild(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    std::vector<double> figures;
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return figures;
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    for (const QByteArray& word : lines.back().split(' ')) {
        bool ok = false;
        const double figure = word.toDouble(&ok);
        if (!ok)
            return {};
        figures.push_back(figure);
    }
    return figures;
}

int Parent(int argc, char** argv) {
    int rounds = 5;
    QString kept;
    // --only=open,decode,memory,save,scroll,recovery runs only those children.
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        if (std::strncmp(argv[i], "--only=", 7) == 0)
            only = QString::fromLocal8Bit(argv[i] + 7).split(QLatin1Char(','));
        // --fixture=DIR keeps the project there, made once for several runs.
        if (std::strncmp(argv[i], "--fixture=", 10) == 0)
            kept = QFile::decodeName(argv[i] + 10);
    }

    QTemporaryDir fixture;
    QTemporaryDir saves(QDir(QStringLiteral("/dev/shm")).exists()
                            ? QStringLiteral("/dev/shm/bench-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    // The editors' recovery folders stay with the benchmark's files.
    qputenv("XDG_STATE_HOME", QFile::encodeName(fixture.filePath(QStringLiteral("state"))));
    const QString dir = kept.isEmpty() ? fixture.path() : kept;
    const bool made = QFileInfo::exists(ProjectPath(dir)) && QFileInfo::exists(PicturesPath(dir));
    std::printf("writing the project of %d stages ...\n", kStages);
    std::fflush(stdout);
    if ((kept.isEmpty() || !made) && RunChild({QStringLiteral("--write"), dir}).size() != 1) {
        std::fprintf(stderr, "cannot write the project\n");
        return 1;
    }
    std::printf("project file %.1f MiB\n",
                double(QFileInfo(ProjectPath(dir)).size()) / (1024.0 * 1024.0));

    enum Kind { Open, Decode, Memory, Save, Scroll, Recovery };
    const std::map<Kind, QStringList> commands{
        {Open, {QStringLiteral("--open"), dir}},
        {Decode, {QStringLiteral("--decode"), dir}},
        {Memory, {QStringLiteral("--memory"), dir}},
        {Save, {QStringLiteral("--save"), dir, saves.path()}},
        {Scroll, {QStringLiteral("--scroll"), dir}},
        {Recovery, {QStringLiteral("--recovery"), dir, saves.path()}},
    };
    std::map<std::string, std::vector<double>> ratios;
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < rounds; ++round) {
        std::vector<Kind> order;
        for (Kind kind : {Open, Decode, Memory, Save, Scroll, Recovery})
            if (only.isEmpty() || only.contains(commands.at(kind).front().mid(2)))
                order.push_back(kind);
        std::shuffle(order.begin(), order.end(), random);
        std::map<Kind, std::vector<double>> got;
        for (Kind kind : order) {
            QStringList arguments = commands.at(kind);
            // Which of the two saves goes first changes from round to round.
            if (kind == Save)
                arguments << QString::number(round % 2);
            got[kind] = RunChild(arguments);
        }
        const auto& open = got[Open];
        const auto& decode = got[Decode];
        const auto& memory = got[Memory];
        const auto& save = got[Save];
        const auto& scroll = got[Scroll];
        const auto& recovery = got[Recovery];
        std::printf("round %d:", round + 1);
        if (open.size() == 2 && decode.size() == 2) {
            std::printf(" open %.3f s (CPU %.3f s), decoding %.3f s (CPU %.3f s);", open[0],
                        open[1], decode[0], decode[1]);
            ratios["open"].push_back(open[0] / decode[0]);
            ratios["openCpu"].push_back(open[1] / decode[1]);
        }
        if (memory.size() == 2) {
            std::printf(" memory %.3f, %.3f;", memory[0], memory[1]);
            ratios["opened"].push_back(memory[0]);
            ratios["viewed"].push_back(memory[1]);
        }
        if (save.size() == 2) {
            std::printf(" save %.1f ms, one write %.1f ms;", save[0] * 1e3, save[1] * 1e3);
            ratios["save"].push_back(save[0] / save[1]);
        }
        if (scroll.size() == 3) {
            std::printf(" first page %.2f ms, %d pages %.2f ms;", scroll[0] * 1e3, int(scroll[2]),
                        scroll[1] * 1e3);
            ratios["scroll"].push_back(scroll[1] / (scroll[2] * scroll[0]));
        }
        if (recovery.size() == 2) {
            std::printf(" copy %.2f ms, plain save %.1f ms", recovery[0] * 1e3, recovery[1] * 1e3);
            ratios["recovery"].push_back(recovery[0] / recovery[1]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    std::printf("\n");
    using BenchRatios::PrintRatio;
    PrintRatio("EditorOpenOf200Stages", "PlainDecodeOnEveryCore", ratios["open"], 1.05,
               "wall time, each in a fresh process");
    PrintRatio("EditorOpenOf200Stages", "PlainDecodeOnEveryCore", ratios["openCpu"], 0,
               "CPU time of every thread");
    PrintRatio("EditorRssAfterOpen", "DecodedPicturesAndFile", ratios["opened"], 1.10,
               "resident memory above the empty editor");
    PrintRatio("EditorRssAfterViewingEveryStage", "DecodedPicturesAndFile", ratios["viewed"], 1.10,
               "resident memory above the empty editor");
    PrintRatio("EditorSave", "OneWriteOfAsManyBytes", ratios["save"], 1.10, "CPU time");
    PrintRatio("ScrollEveryPage", "PagesTimesFirstPage", ratios["scroll"], 1.2,
               "CPU time of the editor's thread");
    PrintRatio("RecoveryCopyOnCallingThread", "PlainSave", ratios["recovery"], 1.0 / 20,
               "the editor's thread");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    const QString mode = argc >= 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The offscreen platform's words about what it cannot do would bury the figures.
    if (mode.startsWith(QStringLiteral("--")) && !mode.contains(QLatin1Char('=')))
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
    const QString dir = argc >= 3 ? QFile::decodeName(argv[2]) : QString();
    const QString saveDir = argc >= 4 ? QFile::decodeName(argv[3]) : QString();
    if (mode == QStringLiteral("--write")) {
        if (!WriteFixture(dir))
            return 1;
        std::printf("1\n");
        return 0;
    }
    if (mode == QStringLiteral("--open"))
        return MeasureOpen(dir);
    if (mode == QStringLiteral("--decode"))
        return MeasureDecode(dir);
    if (mode == QStringLiteral("--memory"))
        return MeasureMemory(dir);
    if (mode == QStringLiteral("--save") && argc == 5)
        return MeasureSave(dir, saveDir, std::strcmp(argv[4], "1") == 0);
    if (mode == QStringLiteral("--scroll"))
        return MeasureScroll(dir);
    if (mode == QStringLiteral("--recovery"))
        return MeasureRecovery(dir, saveDir);
    return Parent(argc, argv);
}
