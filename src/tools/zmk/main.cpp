#include "Commands.h"
#include "ToolSupport.h"
#include "Version.h"
#include "files/NativePath.h"
#include "view/UiFont.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace {

struct Command {
    const char* name;
    int (*run)(const QStringList&);
    const char* summary;
};

const Command kCommands[] = {
    {"info", RunInfo, "show what a project file carries (--json for JSON)"},
    {"check", RunCheck, "tell for each file whether the editor would open it"},
    {"resave", RunResave, "open and save again, as the editor's Open then Save As"},
    {"extract", RunExtract, "write a project file as a folder of JSON, JPEG and PNG files"},
    {"build", RunBuild, "build a project file from such a folder"},
    {"render", RunRender, "write what the stage window shows for a stage as a PNG picture"},
    {"thumbnail", RunThumbnail, "write stage 1's picture, fitted to a square, as a PNG picture"},
};

QString Usage() {
    QString text = QStringLiteral(
        "Usage: zmk COMMAND [options] ARGUMENTS\n"
        "Inspects, checks, resaves, extracts and builds .zmk project files, reading and writing\n"
        "them exactly as the editor does.\n\nCommands:\n");
    for (const Command& c : kCommands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QLatin1String(c.name), -9)
                    .arg(QLatin1String(c.summary));
    text += QStringLiteral("\n'zmk COMMAND --help' describes a command. Exit status: 0 success, "
                           "1 failure, 2 wrong usage.\n'zmk --version' prints the version.\n");
    return text;
}

int Run(const QStringList& arguments) {
    if (arguments.size() < 2) {
        Tool::Err(QStringLiteral("no command given\n") + Usage());
        return Tool::kExitUsage;
    }
    const QString name = arguments.at(1);
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        Tool::Out(Usage());
        return Tool::kExitOk;
    }
    if (name == QLatin1String("--version") || name == QLatin1String("-v")) {
        Tool::Out(QStringLiteral("zmk %1\n").arg(QStringLiteral(STAGEWRIGHT_VERSION)));
        return Tool::kExitOk;
    }
    for (const Command& c : kCommands) {
        if (name == QLatin1String(c.name)) {
            // The command's parser sees "zmk NAME" where a program name would be.
            QStringList args = arguments.mid(2);
            args.prepend(QStringLiteral("zmk ") + name);
            return c.run(args);
        }
    }
    Tool::Err(QStringLiteral("unknown command '%1'\n").arg(name) + Usage());
    return Tool::kExitUsage;
}

} // namespace

int main(int argc, char* argv[]) {
    // Under a file-size limit a write then fails with its reason instead of killing the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only render draws (its text needs a GUI application); it never needs a display.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "render") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Tool::QuietLibraries();
        app = std::make_unique<QGuiApplication>(argc, argv);
        QGuiApplication::setFont(UiFont());
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("zmk"));
    int status = Tool::kExitFailed;
    try {
        // Qt would lose a file name that is not UTF-8; the application has taken its own options
        // out of argv, so what is left is ours, by its bytes.
        status = Run(NativePath::Arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        Tool::Err(QStringLiteral("out of memory"));
    } catch (const std::exception& e) {
        Tool::Err(QStringLiteral("unexpected error: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    // Output that never arrived is a failure, whatever the command made of it.
    if (const QString lost = Tool::FinishOutput(); !lost.isEmpty()) {
        Tool::Err(QStringLiteral("cannot write to standard output: %1").arg(lost));
        return Tool::kExitFailed;
    }
    return status;
}
