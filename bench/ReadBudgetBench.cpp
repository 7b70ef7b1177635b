// What reading small hostile files costs, and that legitimate projects still open. Each file is
// read by ReadProject in a child process of its own, as zmk check would; the child's CPU time
// and peak resident memory are what the kernel counted for it. Files of up to 64 KB must be read
// or refused within 5 s of CPU and 1 GiB: the RATIO lines give the worst of them against those
// targets.
#include "HostileFiles.h"
#include "JpegFixtures.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Cost {
    double cpuSeconds = 0;
    double peakMiB = 0;
    bool read = false;
    bool crashed = false;
};

// Reads the file in a child; what it cost. The child reports whether the file was read through
// its exit status and prints the refusal.
Cost ReadInChild(const QByteArray& file) {
    const pid_t pid = fork();
    if (pid == 0) {
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        Project project;
        Outcome error;
        bool ok = false;
        try {
            ok = ReadProject(buffer, project, nullptr, &error);
        } catch (const std::exception& e) {
            std::printf("      raised: %s\n", e.what());
        }
        if (!ok && !error.reason.isEmpty())
            std::printf("      refused at %lld: %s\n", static_cast<long long>(error.offset),
                        qPrintable(error.reason));
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Cost cost;
    cost.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.peakMiB = double(usage.ru_maxrss) / 1024.0;
    cost.crashed = !WIFEXITED(status);
    cost.read = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

Cost Report(const char* name, const QByteArray& file) {
    std::printf("%-58s %9lld bytes\n", name, static_cast<long long>(file.size()));
    std::fflush(stdout);
    const Cost c = ReadInChild(file);
    std::printf("      %s: %.2f s CPU, %.0f MiB peak\n",
                c.crashed ? "CRASHED" : c.read ? "read" : "refused", c.cpuSeconds, c.peakMiB);
    return c;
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

} // namespace

int main() {
    const int side = 8192;
    std::printf("Small hostile files (the findings, built as they were found):\n");
    std::vector<std::pair<const char*, QByteArray>> small = {
        {"10 tiny arithmetic pictures announcing 8192 x 8192",
         Fixtures::TinyPicturesAnnouncingHugeSizes(10, side)},
        {"100 tiny arithmetic pictures announcing 8192 x 8192",
         Fixtures::TinyPicturesAnnouncingHugeSizes(100, side)},
        {"499 scans over 8192 x 8192", Fixtures::ManyScansOverAHugePicture(499, side)},
        {"1000 empty mosaic chunks over 8192 x 8192",
         Fixtures::EmptyMosaicsOverAHugePicture(1000, side)},
        {"one picture chunk 100 times, 8192 x 8192", Fixtures::RepeatedPicture(100, side)},
        // The most the budget lets through: the simple progression's eight passes and four
        // more make the scan work floor; sixteen whole-mask blocks make the mosaic floor.
        {"worst within budget: 12 passes over 8192 x 8192",
         Fixtures::ManyScansOverAHugePicture(14, side)},
        {"worst within budget: 3 CMYK passes over 8192 x 8192",
         Fixtures::CmykScansOverAHugePicture(3, side)},
        {"worst within budget: picture and 16 whole-mask blocks",
         Fixtures::EmptyMosaicsOverAHugePicture(16, side)},
    };
    double worstCpu = 0, worstRss = 0;
    bool allSmall = true;
    for (const auto& [name, file] : small) {
        allSmall = allSmall && file.size() <= 64 * 1024;
        const Cost c = Report(name, file);
        if (c.crashed)
            worstCpu = worstRss = 1e9;
        worstCpu = std::max(worstCpu, c.cpuSeconds);
        worstRss = std::max(worstRss, c.peakMiB);
    }

    std::printf("\nLegitimate projects (must be read):\n");
    const QByteArray hd = Fixtures::EncodeJpeg(Fixtures::PatternImage(1920, 1080, 3));
    const QByteArray small320 = Fixtures::EncodeJpeg(Fixtures::PatternImage(320, 240, 5));
    const QByteArray big = Fixtures::EncodeJpeg(Fixtures::PatternImage(8000, 6000, 7));
    const std::pair<const char*, QByteArray> legit[] = {
        {"20 stages of 1920 x 1080 with whole-picture mosaics", ProjectOf(20, hd, 1920, 1080)},
        {"one 8000 x 6000 picture", ProjectOf(1, big)},
        {"2000 stages of 320 x 240", ProjectOf(2000, small320)},
        {"200 stages of 1920 x 1080", ProjectOf(200, hd)},
    };
    bool allRead = true;
    for (const auto& [name, file] : legit)
        allRead = Report(name, file).read && allRead;

    std::printf("\nRATIO worst CPU of a file of up to 64 KB / 5 s = %.3f (limit 1.00) %s\n",
                worstCpu / 5.0, worstCpu <= 5.0 && allSmall ? "ok" : "OVER");
    std::printf("RATIO worst peak RSS of a file of up to 64 KB / 1 GiB = %.3f (limit 1.00) %s\n",
                worstRss / 1024.0, worstRss <= 1024.0 && allSmall ? "ok" : "OVER");
    std::printf("Legitimate projects: %s\n", allRead ? "all read" : "NOT ALL READ");
    return 0;
}
