#include "app/AppSetup.h"
#include "app/InterfaceLanguage.h"
#include "app/MainWindow.h"
#include "app/StandardError.h"
#include "app/StartArguments.h"
#include "files/NativePath.h"

#include <QApplication>
#include <csignal>
#include <cstdio>

namespace {
int Print(const StartArguments& start) {
    std::fputs(start.output.toLocal8Bit().constData(), stdout);
    std::fputs(NativePath::Readable(start.error).toLocal8Bit().constData(), stderr);
    return start.exitStatus;
}

// By their bytes: Qt would turn a file name that is not UTF-8 into one that names no file.
QStringList RawArguments(int argc, char* argv[]) {
    return NativePath::Arguments(argc, argv);
}
} // namespace

int main(int argc, char* argv[]) {
    // Under a file-size limit a save then fails with its reason instead of killing the editor
    // with the work unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    SetUpApplicationNames();
    if (AsksOnlyForHelpOrVersion(RawArguments(argc, argv))) {
        QCoreApplication app(argc, argv);
        InterfaceLanguage::Install(app, InterfaceLanguage::Current());
        return Print(ParseStartArguments(QCoreApplication::arguments()));
    }
    // Without a display the GUI application would abort before wrong usage could be told.
    if (const StartArguments early =
            ParseStartArguments(WithoutToolkitOptions(RawArguments(argc, argv)));
        early.exitStatus == 2)
        return Print(early);
    QApplication app(argc, argv);
    // After the application took its own options (-platform, -style...) out of argv.
    const StartArguments start = ParseStartArguments(RawArguments(argc, argv));
    if (start.exitStatus != StartArguments::kStart)
        return Print(start);
    SetUpApplication(app);
    RunCommand(nullptr, [&] {
        MainWindow mainWindow;
        StartEditor(mainWindow, start.file);
        app.exec();
    });
    return 0;
}
