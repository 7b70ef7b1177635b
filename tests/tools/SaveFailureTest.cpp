#include "ZmkToolFixture.h"

#include "ProjectFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

// Every save the programs make (zmk resave, build and extract, the editor's Save and Save As and
// its recovery copy) run in a child under a shim that fails, or kills the child at, each of the
// calls the save makes in turn.
namespace {

using namespace ZmkToolFixture;

// Environment variables for the shim.
using ShimSettings = QList<QPair<QString, QString>>;

// Saves write unnamed temporary files, or named ones where the file system (here the shim) has
// no unnamed files.
ShimSettings Mode(bool unnamed) {
    if (unnamed)
        return {};
    return {{QStringLiteral("STAGEWRIGHT_NO_TMPFILE"), QStringLiteral("1")}};
}

struct ChildRun {
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What a save of one kind runs, and where it writes.
struct Operation {
    const char* name;
    QString program;
    QStringList args;
    // The file (or, for extract, folder) the save makes or replaces in the watched folder;
    // empty for a recovery copy, whose name the child tells on stdout.
    QString target;
    bool replacesAFile = true;
    bool armsLater = false;
};

class SaveFailure : public ZmkTool {
protected:
    void SetUp() override {
        ZmkTool::SetUp();
        in_ = FullFile();
        ASSERT_EQ(Zmk({QStringLiteral("extract"), in_, Path("folder")}).exitCode, 0);
        previous_ = ReadAll(in_);
        report_ = Path("report.txt");
    }

    std::vector<Operation> Operations() const {
        const QString zmk = QStringLiteral(ZMK_BINARY);
        const QString editor = QStringLiteral(EDITOR_SAVE_BINARY);
        const QString target = Watched() + QStringLiteral("/target.zmk");
        return {
            {"zmk resave", zmk, {QStringLiteral("resave"), in_, target}, target},
            {"zmk build", zmk, {QStringLiteral("build"), Path("folder"), target}, target},
            {"zmk extract",
             zmk,
             {QStringLiteral("extract"), in_, Watched() + QStringLiteral("/new")},
             Watched() + QStringLiteral("/new"),
             false},
            {"editor Save", editor, {QStringLiteral("save"), target}, target},
            {"editor Save As", editor, {QStringLiteral("saveas"), in_, target}, target},
            {"recovery copy",
             editor,
             {QStringLiteral("recovery"), in_, Watched(), Path("kept.zmk")},
             {},
             true,
             true},
        };
    }

    // The folder the shim watches, as the system names it.
    QString Watched() const {
        return QFileInfo(dir_.path()).canonicalFilePath() + QStringLiteral("/out");
    }

    // Empties the watched folder and puts the previous file in place.
    void Prepare(const Operation& op) {
        QDir(Watched()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Watched()));
        if (op.replacesAFile && !op.target.isEmpty())
            WriteAll(op.target, previous_);
        QFile::remove(report_);
    }

    ChildRun Start(const Operation& op, const ShimSettings& settings) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAIL_CALLS_LIBRARY));
        environment.insert(QStringLiteral("STAGEWRIGHT_FAIL_FOLDER"), Watched());
        environment.insert(QStringLiteral("STAGEWRIGHT_FAIL_REPORT"), report_);
        if (op.armsLater)
            environment.insert(QStringLiteral("STAGEWRIGHT_FAIL_LATER"), QStringLiteral("1"));
        for (const auto& [name, value] : settings)
            environment.insert(name, value);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(op.program, op.args);
        ChildRun run;
        if (!process.waitForFinished(120000)) {
            ADD_FAILURE() << op.name << " did not finish";
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.crashed = process.exitStatus() == QProcess::CrashExit;
        run.exitCode = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // The line the shim wrote about the call it failed, or "calls N" of a run without one.
    QByteArray ReportLine(const char* start) const {
        for (const QByteArray& line : ReadAll(report_).split('\n'))
            if (line.startsWith(start))
                return line;
        return {};
    }

    // How many watched calls a save of this kind makes when nothing fails.
    long CountCalls(const Operation& op, const ShimSettings& mode) {
        Prepare(op);
        const ChildRun run = Start(op, mode);
        EXPECT_EQ(run.exitCode, 0) << op.name << ": " << run.err.toStdString();
        const QByteArray line = ReportLine("calls ");
        EXPECT_FALSE(line.isEmpty()) << op.name;
        return line.mid(6).toLong();
    }

    // Every entry below the watched folder, hidden ones too, relative to it.
    QStringList Entries() const {
        QStringList entries;
        QDirIterator it(Watched(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(Watched()).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }

    // The file the save replaces: a recovery copy's name is new in every run.
    QString TargetOf(const Operation& op, const ChildRun& run) const {
        return op.target.isEmpty() ? QFile::decodeName(run.out.trimmed()) : op.target;
    }
    QByteArray PreviousOf(const Operation& op) const {
        return op.armsLater ? ReadAll(Path("kept.zmk")) : previous_;
    }

    static bool Readable(const QString& path) {
        Project project;
        return bool(ProjectFiles::Open(path, project));
    }

    QString in_;
    QByteArray previous_;
    QString report_;
};

// A recovery copy's folder also holds its lock and path files, all named after its id.
QStringList ExpectedEntries(const Operation& op, const QString& watched, const QString& target) {
    if (!op.target.isEmpty())
        return {QDir(watched).relativeFilePath(target)};
    const QString id = QFileInfo(target).completeBaseName();
    QStringList entries = QDir(watched).entryList(QDir::Files | QDir::Hidden);
    entries.removeIf([&](const QString& name) { return !name.startsWith(id + u'.'); });
    return entries;
}

TEST_F(SaveFailure, EveryFailedWriteFlushOrSyncKeepsThePreviousFileAndNamesTheReason) {
    const int errors[] = {ENOSPC, EIO, EFBIG};
    long tried = 0;
    for (const bool unnamed : {true, false})
        for (const Operation& op : Operations()) {
            // extract writes its own files, never through a temporary one.
            if (!unnamed && !op.replacesAFile)
                continue;
            const long calls = CountCalls(op, Mode(unnamed));
            ASSERT_GE(calls, 4) << op.name << ": the shim sees the save's calls";
            for (long n = 1; n <= calls; ++n)
                for (const int error : errors) {
                    const QString reason = QString::fromLocal8Bit(std::strerror(error));
                    SCOPED_TRACE(testing::Message()
                                 << op.name << (unnamed ? "" : ", named") << ", call " << n
                                 << " fails with " << reason.toStdString());
                    Prepare(op);
                    ++tried;
                    const ChildRun run = Start(
                        op, Mode(unnamed) + ShimSettings{{QStringLiteral("STAGEWRIGHT_FAIL_AT"),
                                                          QString::number(n)},
                                                         {QStringLiteral("STAGEWRIGHT_FAIL_ERRNO"),
                                                          QString::number(error)}});
                    const QByteArray failed = ReportLine("failed ");
                    SCOPED_TRACE(failed.toStdString());
                    ASSERT_FALSE(run.crashed) << run.err.toStdString();
                    const QString err = QString::fromLocal8Bit(run.err);
                    const QString target = TargetOf(op, run);
                    const QStringList entries = Entries();
                    if (failed.endsWith(" folder")) {
                        // After the rename: the new file is complete and in place. Only a failed
                        // folder sync leaves it at risk, and says so.
                        EXPECT_EQ(run.exitCode, 0) << err.toStdString();
                        if (op.replacesAFile) {
                            EXPECT_TRUE(Readable(target));
                        }
                        if (failed.contains(" fsync ")) {
                            EXPECT_TRUE(
                                err.contains(QStringLiteral("may not survive a power loss")) &&
                                err.contains(reason))
                                << err.toStdString();
                            EXPECT_FALSE(err.contains(QStringLiteral("failed")));
                        }
                    } else {
                        EXPECT_EQ(run.exitCode, 1) << err.toStdString();
                        EXPECT_TRUE(err.contains(reason)) << err.toStdString();
                        if (op.replacesAFile) {
                            EXPECT_EQ(ReadAll(target), PreviousOf(op));
                        } else {
                            EXPECT_FALSE(QFileInfo::exists(target));
                        }
                    }
                    if (op.replacesAFile) {
                        EXPECT_EQ(entries, ExpectedEntries(op, Watched(), target))
                            << "no stray file";
                    } else if (run.exitCode != 0) {
                        EXPECT_EQ(entries, QStringList()) << "no stray file";
                    }
                }
        }
    std::printf("%ld injected failures tried\n", tried);
}

// A kill leaves the old file or the complete new one, and at most a temporary file of a name
// the next save of the same target removes; that name exists only while the file system cannot
// make unnamed files, or for the moment between link and rename.
TEST_F(SaveFailure, ASaveKilledAtAnyCallLeavesNoStrayFileOnceTheTargetIsSavedAgain) {
    for (const bool unnamed : {true, false})
        for (const Operation& op : Operations()) {
            // A recovery copy's name is new with every editor; extract has a test of its own.
            if (!op.replacesAFile || op.armsLater)
                continue;
            const ShimSettings mode = Mode(unnamed);
            const long calls = CountCalls(op, mode);
            ASSERT_GE(calls, 4) << op.name;
            const QString stray = QLatin1Char('.') + QFileInfo(op.target).fileName() +
                                  QStringLiteral(".stagewright-");
            for (long n = 1; n <= calls; ++n) {
                SCOPED_TRACE(testing::Message()
                             << op.name << (unnamed ? "" : ", named") << ", killed at call " << n);
                Prepare(op);
                ShimSettings kill = mode;
                kill << qMakePair(QStringLiteral("STAGEWRIGHT_FAIL_AT"), QString::number(n))
                     << qMakePair(QStringLiteral("STAGEWRIGHT_FAIL_SIGNAL"),
                                  QString::number(SIGKILL));
                const ChildRun killed = Start(op, kill);
                const QByteArray at = ReportLine("failed ");
                SCOPED_TRACE(at.toStdString());
                ASSERT_TRUE(killed.crashed);
                const QByteArray now = ReadAll(op.target);
                EXPECT_TRUE(now == previous_ || Readable(op.target));
                QStringList left = Entries();
                left.removeOne(QFileInfo(op.target).fileName());
                if (!left.isEmpty()) {
                    EXPECT_EQ(left.size(), 1) << left.join(u' ').toStdString();
                    EXPECT_TRUE(left.first().startsWith(stray)) << left.first().toStdString();
                    EXPECT_TRUE(!unnamed || at.contains(" close ") || at.contains(" rename "))
                        << "an unnamed file has a name only from its link to its rename";
                }

                QFile::remove(report_);
                const ChildRun again = Start(op, mode);
                EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
                EXPECT_EQ(Entries(), QStringList{QFileInfo(op.target).fileName()});
                EXPECT_TRUE(Readable(op.target));
            }
        }
}

// Under a file-size limit a write must fail with its reason (EFBIG) instead of the signal ending
// the editor with its work unsaved, as it does for zmk.
TEST_F(SaveFailure, TheEditorIgnoresTheFileSizeSignal) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), dir_.path());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), Path("state"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
    QProcess editor;
    editor.setProcessEnvironment(environment);
    // An ignored signal stays ignored across exec: the editor must do it itself.
    editor.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
    editor.start(QStringLiteral(STAGEWRIGHT_BINARY), {});
    ASSERT_TRUE(editor.waitForStarted());
    const QString status = QStringLiteral("/proc/%1/status").arg(editor.processId());
    const quint64 bit = quint64(1) << (SIGXFSZ - 1);
    bool ignored = false;
    // Until main has run its first lines, or the editor ended, or a minute went by.
    for (int i = 0; i < 3000 && !ignored && !editor.waitForFinished(20); ++i) {
        for (const QByteArray& line : ReadAll(status).split('\n'))
            if (line.startsWith("SigIgn:"))
                ignored = (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0;
    }
    editor.kill();
    editor.waitForFinished();
    EXPECT_TRUE(ignored);
}

} // namespace
