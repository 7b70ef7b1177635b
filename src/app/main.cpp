#include "app/AppSetup.h"
#include "app/MainWindow.h"
#include "app/StandardError.h"
#include "app/StartArguments.h"

#include <QApplication>
#include <csignal>
#include <cstdio>

namespace {
int Print(const StartArguments& start) {
    std::fputs(start.output.toLocal8Bit().constData(), stdout);
    std::fputs(start.error.toLocal8Bit().constData(), stderr);
    return start.exitStatus;
}

QStringList RawArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
} // namespace

int main(int argc, char* argv[]) {
    // Under a file-size limit a save then fails with its reason instead of killing the editor
    // with the work unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    SetUpApplicationNames();
    if (AsksOnlyForHelpOrVersion(RawArguments(argc, argv))) {
        QCoreApplication app(argc, argv);
        return Print(ParseStartArguments(QCoreApplication::arguments()));
    }
    // Without a display the GUI application would abort before wrong usage could be told.
    if (const StartArguments early =
            ParseStartArguments(WithoutToolkitOptions(RawArguments(argc, argv)));
        early.exitStatus == 2)
        return Print(early);
    QApplication app(argc, argv);
    // After the application took its own options (-platform, -style...).
    const StartArguments start = ParseStartArguments(QCoreApplication::arguments());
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
