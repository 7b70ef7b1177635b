// Plays seeded random user actions on the editor's windows under the offscreen platform and
// checks them after each (see Monkey.h). Its own folders hold everything it writes.
#include "Monkey.h"
#include "app/AppSetup.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage() {
    std::fprintf(stderr, "usage: window_monkey [--seed N] [--actions N | --minutes M]\n"
                         "                     [--report-every SECONDS] [--verbose]\n");
}

void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg || std::getenv("MONKEY_QT_MESSAGES"))
        std::fprintf(stderr, "qt: %s\n", qUtf8Printable(message));
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

int main(int argc, char** argv) {
    Monkey::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--actions" && hasValue)
            options.actions = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--minutes" && hasValue)
            options.minutes = std::strtod(argv[++i], nullptr);
        else if (arg == "--report-every" && hasValue)
            options.reportEvery = std::atoi(argv[++i]);
        else if (arg == "--verbose")
            options.verbose = true;
        else {
            Usage();
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Recovery copies, recent files and window places in folders of its own, never the user's.
    QTemporaryDir state;
    QTemporaryDir config;
    QTemporaryDir files;
    if (!state.isValid() || !config.isValid() || !files.isValid()) {
        std::fprintf(stderr, "window_monkey: no temporary folder\n");
        return 1;
    }
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        qunsetenv(name);
    qputenv("LANG", "C");
    qInstallMessageHandler(Quiet);
    QApplication app(argc, argv);
    SetUpApplication(app);
    // The main window is closed and made again; no event loop is running to end.
    QApplication::setQuitOnLastWindowClosed(false);
    int status = 0;
    {
        Monkey monkey(options, files.path());
        status = monkey.Run();
    }
    return status;
}
