#include "JpegFixtures.h"
#include "ZmkBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// zmk check of a file whose pictures need more memory than the address space allows: a refusal
// that names the reason, exit status 1, never a crash.
TEST(ZmkMemory, CheckUnderAnAddressSpaceLimitRefusesWithAReason) {
    static int argc = 1;
    static char name[] = "tools_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);

    // 1500 pictures of 512 x 512: 1.5 GB of rasters from a file of 7 MB.
    const QByteArray jpeg = Fixtures::MakeJpeg(512, 512);
    Fixtures::ZmkBuilder b;
    b.Headers(1500);
    for (int s = 1; s <= 1500; ++s)
        b.StagePicture(uint32_t(s), jpeg);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("many.zmk"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = b.End().Bytes();
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("ulimit -v 1000000 && exec \"$0\" check \"$1\""),
                   QStringLiteral(ZMK_BINARY), path});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(process.exitCode(), 1) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains("refused: ") && out.toLower().contains("memory"))
        << out.toStdString() << err.toStdString();
}

} // namespace
