// What small hostile files cost every command that reads them: zmk check, info, extract and
// render, and the editor's Open (the real main window under the offscreen platform). Each run is
// a child process of its own; its CPU time and peak resident memory are what the kernel counted
// for it, start-up included. Each file is run three times per command, interleaved, and the
// median decides. Every command must take a file of up to 64 KB within 2 s of CPU and 1 GiB,
// so that the 5 s goal holds on a loaded machine: one RATIO line per command and measure gives
// the worst file against those targets. The worst files within the budget are built at the
// largest size it lets through, so that they follow its counting. Legitimate projects must
// still be read.
//
//   ReadBudgetBench [--rounds N] [--write DIR]   (--write only writes the files)
#include "HostileFiles.h"
#include "JpegEdits.h"
#include "JpegFixtures.h"
#include "ZmkBuilder.h"
#include "app/AppSetup.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "projectfile/ReadBudget.h"
#include "stage/JpegLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr double kCpuTarget = 2.0;     // seconds
constexpr double kMemoryTarget = 1024; // MiB
constexpr qsizetype kSmallFile = 64 * 1024;

struct Cost {
    double cpuSeconds = 0;
    double peakMiB = 0;
    int exitCode = -1; // -1: ended by a signal
};

// Runs a program with its output thrown away; what it cost.
Cost Run(std::vector<QByteArray> args) {
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Cost cost;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned)
        return cost;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return cost;
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.peakMiB = double(usage.ru_maxrss) / 1024.0;
    cost.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return cost;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A project of count stages, each with the same picture and, if asked, a whole-picture mosaic.
QByteArray ProjectOf(int count, const QByteArray& jpeg, int width = 0, int height = 0) {
    Fixtures::ZmkBuilder b;
    b.Headers(uint16_t(count));
    const QByteArray mask(qsizetype(MosaicMask::StrideFor(width)) * height, char(0xFF));
    for (int s = 1; s <= count; ++s) {
        b.StagePicture(uint32_t(s), jpeg);
        if (width > 0)
            b.Mosaic(uint16_t(s), Rect{0, 0, width, height}, mask);
    }
    return b.End().Bytes();
}

// The largest height, up to the width of 8192, of a picture that make(height) announces with that
// width whose decoding, and besides it extra work a pixel, fits the decoding work a small file
// may take: the costliest picture of its kind such a file can hold.
template <typename Make> int LargestHeight(const Make& make, int64_t extraPerPixel = 0) {
    const ReadLimits limits;
    const auto fits = [&](int height) {
        JpegLayout layout;
        const QByteArray jpeg = make(height);
        return JpegLayout::Read(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                                size_t(jpeg.size()), layout) &&
               layout.Pixels() <= limits.pixelFloor &&
               layout.Work() + extraPerPixel * layout.Pixels() <= limits.scanWorkFloor;
    };
    int low = 16, high = 8192; // low fits, and the answer is no more than high
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

struct Hostile {
    QByteArray name;
    QByteArray file;
};

std::vector<Hostile> HostileFiles() {
    using Fixtures::Inks;
    using Fixtures::Progression;
    const int side = 8192;
    std::vector<Hostile> files = {
        // The findings, built as they were found.
        {"10 tiny arithmetic pictures announcing 8192 x 8192",
         Fixtures::TinyPicturesAnnouncingHugeSizes(10, side)},
        {"100 tiny arithmetic pictures announcing 8192 x 8192",
         Fixtures::TinyPicturesAnnouncingHugeSizes(100, side)},
        {"499 scans over 8192 x 8192", Fixtures::ManyScansOverAHugePicture(499, side)},
        {"1000 empty mosaic chunks over 8192 x 8192",
         Fixtures::EmptyMosaicsOverAHugePicture(1000, side)},
        {"one picture chunk 100 times, 8192 x 8192", Fixtures::RepeatedPicture(100, side)},
        {"3 CMYK passes over 8192 x 8192 (2.2-3.6 s before they were counted)",
         Fixtures::CmykScansOverAHugePicture(3, side)},
        {"worst within budget: picture and 16 whole-mask blocks",
         Fixtures::EmptyMosaicsOverAHugePicture(16, side)},
    };
    // Four full-resolution components, kept coefficient by coefficient, at the largest size the
    // budget lets through, in each form that costs.
    struct Four {
        const char* name;
        Inks inks;
        Progression progression;
        int dcScans;
    };
    const Four fours[] = {
        {"CMYK, one DC scan", Inks::Cmyk, Progression::DcScans, 1},
        {"YCCK, one DC scan", Inks::Ycck, Progression::DcScans, 1},
        {"CMYK, three DC scans", Inks::Cmyk, Progression::DcScans, 3},
        {"CMYK, libjpeg's progression", Inks::Cmyk, Progression::Simple, 1},
        {"YCCK, libjpeg's progression", Inks::Ycck, Progression::Simple, 1},
        {"YCCK, baseline", Inks::Ycck, Progression::Baseline, 1},
    };
    for (const Four& f : fours) {
        const auto make = [&](int height) {
            return Fixtures::FourComponentJpeg(f.inks, f.progression, side, height, f.dcScans);
        };
        const int height = LargestHeight(make);
        files.push_back({QByteArray("worst within budget: ") + f.name + " over 8192 x " +
                             QByteArray::number(height),
                         Fixtures::OneStage(make(height))});
    }
    // Refinement scans repeated over the largest picture, as many as the budget allows.
    const auto mostScans = [](const auto& make) {
        int extra = 0;
        while (LargestHeight([&](int h) { return make(extra + 1, h); }) == 8192)
            ++extra;
        return extra;
    };
    const int colourScans = mostScans([](int extra, int h) {
        return Fixtures::WithAnnouncedSize(
            Fixtures::WithRepeatedLastScan(
                Fixtures::MakeJpeg(16, 16, QColor(40, 90, 160),
                                   Fixtures::JpegKind::ArithmeticProgressive),
                extra),
            8192, h);
    });
    files.push_back({"worst within budget: progressive 4:2:0 and " +
                         QByteArray::number(colourScans) +
                         " more refinement scans over 8192 x 8192",
                     Fixtures::ManyScansOverAHugePicture(10 + colourScans, side)});
    const int greyScans =
        mostScans([](int extra, int h) { return Fixtures::GreyRefinementsJpeg(extra, 8192, h); });
    files.push_back({"worst within budget: progressive grey and " + QByteArray::number(greyScans) +
                         " more refinement scans over 8192 x 8192",
                     Fixtures::OneStage(Fixtures::GreyRefinementsJpeg(greyScans, side, side))});
    // The costliest picture with the most mosaics and action texts a small file holds beside it.
    const int dcHeight = LargestHeight([&](int h) {
        return Fixtures::FourComponentJpeg(Inks::Ycck, Progression::DcScans, side, h);
    });
    files.push_back(
        {"worst within budget: YCCK, one DC scan, 16 whole-mask blocks, action texts "
         "to 64 KB",
         Fixtures::WorstWithinBudget(
             Fixtures::FourComponentJpeg(Inks::Ycck, Progression::DcScans, side, dcHeight), side,
             dcHeight, 16, kSmallFile)});
    // What render takes at most: the read leaves room for composing and encoding the view.
    const int64_t view = ReadLimits().viewWorkPerPixel;
    const int renderHeight = LargestHeight(
        [&](int h) {
            return Fixtures::FourComponentJpeg(Inks::Ycck, Progression::Baseline, side, h);
        },
        view);
    files.push_back(
        {"render's limit: YCCK baseline over 8192 x " + QByteArray::number(renderHeight) +
             ", 16 whole-mask blocks, action texts to 64 KB",
         Fixtures::WorstWithinBudget(
             Fixtures::FourComponentJpeg(Inks::Ycck, Progression::Baseline, side, renderHeight),
             side, renderHeight, 16, kSmallFile)});
    files.push_back(
        {"worst to render: colour picture, 16 whole-mask blocks, action texts to 64 KB",
         Fixtures::WorstWithinBudget(
             Fixtures::WithAnnouncedSize(
                 Fixtures::MakeJpeg(16, 16, QColor(40, 90, 160), Fixtures::JpegKind::Arithmetic),
                 side, side),
             side, side, 16, kSmallFile)});
    return files;
}

std::vector<std::pair<const char*, QByteArray>> LegitimateFiles() {
    const QByteArray hd = Fixtures::EncodeJpeg(Fixtures::PatternImage(1920, 1080, 3));
    const QByteArray small320 = Fixtures::EncodeJpeg(Fixtures::PatternImage(320, 240, 5));
    const QByteArray big = Fixtures::EncodeJpeg(Fixtures::PatternImage(8000, 6000, 7));
    return {
        {"20 stages of 1920 x 1080 with whole-picture mosaics", ProjectOf(20, hd, 1920, 1080)},
        {"one 8000 x 6000 picture", ProjectOf(1, big)},
        {"one progressive 8000 x 6000 picture",
         ProjectOf(1, Fixtures::EncodeJpeg(Fixtures::PatternImage(8000, 6000, 7),
                                           Fixtures::JpegKind::Progressive))},
        {"2000 stages of 320 x 240", ProjectOf(2000, small320)},
        {"200 stages of 1920 x 1080", ProjectOf(200, hd)},
    };
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every Dialogs call answered at once, so that a refusal's box does not wait for a user.
class AnsweringDialogs : public Dialogs {
public:
    bool Message(QWidget*, const QString&, const QString&, Buttons) override { return true; }
    int Choose(QWidget*, const QString&, const QString&, const QStringList& choices) override {
        return int(choices.size()) - 1;
    }
    void ErrorBox(QWidget*, const QString&) override {}
    void AboutQt(QWidget*, const QString&) override {}
    int ExecModal(QDialog&) override { return 0; }
    QAction* Popup(QMenu&, const QPoint&) override { return nullptr; }

protected:
    QString AskOpenFile(QWidget*, const QString&, const QString&) override { return {}; }
    QStringList AskOpenFiles(QWidget*, const QString&, const QString&) override { return {}; }
    QString AskSaveFile(QWidget*, const QString&, const QString&, const QString&,
                        const QString&) override {
        return {};
    }
};

// The child's side of the editor's Open: the main window shown, the file opened, what it left
// to draw drawn. Exit status 0 when the project came in.
int OpenOnce(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    Dialogs::Install(std::make_unique<AnsweringDialogs>());
    // The editor's recent files and window place stay out of the user's settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    MainWindow mainWindow;
    mainWindow.show();
    QCoreApplication::processEvents();
    mainWindow.OpenProject(QFile::decodeName(argv[2]));
    QCoreApplication::processEvents();
    return mainWindow.project().Stages.empty() ? 1 : 0;
}

struct Command {
    const char* name;
    // The arguments for a file; scratch is a folder of the run's own.
    std::vector<QByteArray> (*args)(const QByteArray& file, const QByteArray& scratch);
};

QByteArray self;

const Command kCommands[] = {
    {"check",
     [](const QByteArray& f, const QByteArray&) {
         return std::vector<QByteArray>{ZMK_PROGRAM, "check", f};
     }},
    {"info",
     [](const QByteArray& f, const QByteArray&) {
         return std::vector<QByteArray>{ZMK_PROGRAM, "info", f};
     }},
    {"extract",
     [](const QByteArray& f, const QByteArray& scratch) {
         return std::vector<QByteArray>{ZMK_PROGRAM, "extract", f, scratch + "/folder"};
     }},
    {"render",
     [](const QByteArray& f, const QByteArray& scratch) {
         return std::vector<QByteArray>{ZMK_PROGRAM,           "render",  f,
                                        scratch + "/view.png", "--stage", "1"};
     }},
    {"editor Open",
     [](const QByteArray& f, const QByteArray&) {
         return std::vector<QByteArray>{self, "--open-once", f};
     }},
};
constexpr size_t kCommandCount = std::size(kCommands);

Cost RunCommand(const Command& command, const QString& file, const QString& scratchRoot) {
    QDir(scratchRoot).removeRecursively();
    QDir().mkpath(scratchRoot);
    const Cost c = Run(command.args(QFile::encodeName(file), QFile::encodeName(scratchRoot)));
    QDir(scratchRoot).removeRecursively();
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--open-once") == 0)
        return OpenOnce(argc, argv);
    int rounds = 3;
    QString writeTo;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(3, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--write") == 0)
            writeTo = QFile::decodeName(argv[i + 1]);
    }
    QCoreApplication app(argc, argv);
    self = QFile::encodeName(QCoreApplication::applicationFilePath());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir temp;
    const QDir dir(writeTo.isEmpty() ? temp.path() : writeTo);
    const auto hostile = HostileFiles();
    std::vector<QString> paths;
    bool allSmall = true;
    for (size_t i = 0; i < hostile.size(); ++i) {
        paths.push_back(dir.filePath(QStringLiteral("hostile-%1.zmk").arg(i + 1)));
        allSmall = allSmall && hostile[i].file.size() <= kSmallFile;
        if (!WriteFile(paths.back(), hostile[i].file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(paths.back()));
            return 1;
        }
    }
    if (!writeTo.isEmpty())
        return 0;
    const QString scratch = dir.filePath(QStringLiteral("scratch"));

    // cost[file][command][round]
    std::vector<std::vector<std::vector<Cost>>> costs(
        hostile.size(), std::vector<std::vector<Cost>>(kCommandCount));
    for (int round = 0; round < rounds; ++round)
        for (size_t f = 0; f < hostile.size(); ++f)
            for (size_t c = 0; c < kCommandCount; ++c)
                costs[f][c].push_back(RunCommand(kCommands[c], paths[f], scratch));

    std::printf("Small hostile files, median of %d rounds (CPU s / peak MiB / exit status):\n",
                rounds);
    std::vector<double> worstCpu(kCommandCount, 0), worstRss(kCommandCount, 0);
    std::vector<QByteArray> worstCpuFile(kCommandCount), worstRssFile(kCommandCount);
    for (size_t f = 0; f < hostile.size(); ++f) {
        std::printf("%s (%lld bytes)\n", hostile[f].name.constData(),
                    static_cast<long long>(hostile[f].file.size()));
        for (size_t c = 0; c < kCommandCount; ++c) {
            std::vector<double> cpu, rss;
            bool crashed = false;
            for (const Cost& k : costs[f][c]) {
                cpu.push_back(k.cpuSeconds);
                rss.push_back(k.peakMiB);
                crashed = crashed || k.exitCode < 0;
            }
            const double mc = crashed ? 1e9 : Median(cpu), mr = crashed ? 1e9 : Median(rss);
            std::printf("    %-12s %6.2f s %7.0f MiB  %s\n", kCommands[c].name, Median(cpu),
                        Median(rss),
                        crashed                             ? "CRASHED"
                        : costs[f][c].front().exitCode == 0 ? "read"
                                                            : "refused");
            if (mc > worstCpu[c]) {
                worstCpu[c] = mc;
                worstCpuFile[c] = hostile[f].name;
            }
            if (mr > worstRss[c]) {
                worstRss[c] = mr;
                worstRssFile[c] = hostile[f].name;
            }
        }
    }

    std::printf("\nLegitimate projects (zmk check must read them):\n");
    bool allRead = true;
    const auto legit = LegitimateFiles();
    for (size_t i = 0; i < legit.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("legit-%1.zmk").arg(i + 1));
        const bool written = WriteFile(path, legit[i].second);
        const Cost c = written ? RunCommand(kCommands[0], path, scratch) : Cost{};
        std::printf("%-58s %9lld bytes: %s, %.2f s CPU, %.0f MiB peak\n", legit[i].first,
                    static_cast<long long>(legit[i].second.size()),
                    c.exitCode == 0 ? "read" : "NOT READ", c.cpuSeconds, c.peakMiB);
        allRead = allRead && c.exitCode == 0;
    }

    std::printf("\n");
    for (size_t c = 0; c < kCommandCount; ++c) {
        std::printf("RATIO worst CPU of %s on a file of up to 64 KB / 2 s = %.3f (median of %d "
                    "rounds, %s; target <= 1.00) %s\n",
                    kCommands[c].name, worstCpu[c] / kCpuTarget, rounds,
                    worstCpuFile[c].constData(),
                    worstCpu[c] <= kCpuTarget && allSmall ? "ok" : "OVER");
        std::printf("RATIO worst peak RSS of %s on a file of up to 64 KB / 1 GiB = %.3f (median "
                    "of %d rounds, %s; target <= 1.00) %s\n",
                    kCommands[c].name, worstRss[c] / kMemoryTarget, rounds,
                    worstRssFile[c].constData(),
                    worstRss[c] <= kMemoryTarget && allSmall ? "ok" : "OVER");
    }
    std::printf("Legitimate projects: %s\n", allRead ? "all read" : "NOT ALL READ");
    return 0;
}
