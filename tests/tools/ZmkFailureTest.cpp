#include "ZmkToolFixture.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

using namespace ZmkToolFixture;

// Runs in the child: files may grow to bytes only, as on a disk with that much room.
std::function<void()> FileSizeLimit(rlim_t bytes) {
    return [bytes] {
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    };
}

TEST_F(ZmkTool, AWriteThatFailsPartWayNamesTheSystemsReasonAndKeepsTheOldFile) {
    const QString in = FullFile();
    ASSERT_GT(QFileInfo(in).size(), 4096);
    ASSERT_EQ(Zmk({QStringLiteral("extract"), in, Path("folder")}).exitCode, 0);
    const struct {
        const char* name;
        QStringList args;
    } cases[] = {
        {"resave", {QStringLiteral("resave"), in, Path("out.zmk")}},
        {"build", {QStringLiteral("build"), Path("folder"), Path("out.zmk")}},
    };
    for (const auto& c : cases) {
        WriteAll(Path("out.zmk"), "previous contents");
        const Result r = Zmk(c.args, FileSizeLimit(4096));
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.contains("File too large")) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(ReadAll(Path("out.zmk")), QByteArray("previous contents")) << c.name;
        EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("out.zmk*")}, QDir::Files),
                  QStringList{QStringLiteral("out.zmk")})
            << c.name << ": no temporary file stays behind";
    }
}

} // namespace
