// Saves a project as the editor does, for tests that run it under a shim failing the system's
// calls or killing it part way:
//   editor_save save FILE          opens FILE and saves it again (File > Save)
//   editor_save saveas FROM TO     opens FROM and saves it to TO (File > Save As)
//   editor_save recovery FILE FOLDER KEEP
//                                  opens FILE, writes its recovery copy into FOLDER, copies
//                                  that to KEEP, arms the shim (STAGEWRIGHT_FAIL_LATER) and
//                                  writes the copy again
// Prints the failure's reason or the success's warning to standard error; exits 1 on failure.
#include "ProjectDocument.h"
#include "recovery/RecoveryCopy.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

int Tell(const Outcome& outcome) {
    const QString& said = outcome.Ok() ? outcome.warning : outcome.reason;
    if (!said.isEmpty())
        std::fprintf(stderr, "%s\n", said.toLocal8Bit().constData());
    return outcome.Ok() ? 0 : 1;
}

void Arm() {
    if (const auto arm = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, "StagewrightFailArm")))
        arm();
}

Outcome WriteCopy(RecoveryCopy& copy, const ProjectDocument& document) {
    Outcome result = Outcome::Failed(Outcome::Failure::WriteFailed, QStringLiteral("not told"));
    QObject::connect(&copy, &RecoveryCopy::writeFinished,
                     [&](const Outcome& outcome) { result = outcome; });
    copy.Write(document.project().Snapshot(), document.FilePath());
    copy.Flush();
    QCoreApplication::processEvents();
    QObject::disconnect(&copy, &RecoveryCopy::writeFinished, nullptr, nullptr);
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    ProjectDocument document;
    if (args.size() == 3 && args.at(1) == QLatin1String("save")) {
        if (const Outcome opened = document.Open(args.at(2)); !opened)
            return Tell(opened) + 1;
        return Tell(document.Save(args.at(2)));
    }
    if (args.size() == 4 && args.at(1) == QLatin1String("saveas")) {
        if (const Outcome opened = document.Open(args.at(2)); !opened)
            return Tell(opened) + 1;
        document.SetFilePath(args.at(3));
        return Tell(document.Save(args.at(3)));
    }
    if (args.size() == 5 && args.at(1) == QLatin1String("recovery")) {
        if (const Outcome opened = document.Open(args.at(2)); !opened)
            return Tell(opened) + 1;
        RecoveryCopy copy(args.at(3), nullptr);
        if (const Outcome first = WriteCopy(copy, document); !first)
            return Tell(first) + 1;
        std::printf("%s\n", QFile::encodeName(copy.CopyPath()).constData());
        std::fflush(stdout);
        QFile::remove(args.at(4));
        if (!QFile::copy(copy.CopyPath(), args.at(4)))
            return 3;
        Arm();
        const int status = Tell(WriteCopy(copy, document));
        // Without the copy's destructor, which would remove the copy the test looks at.
        std::exit(status);
    }
    std::fprintf(stderr,
                 "usage: editor_save save FILE | saveas FROM TO | recovery FILE FOLDER KEEP\n");
    return 2;
}
