#include "Commands.h"
#include "ToolSupport.h"

int RunResave(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Opens a project file and saves it again, as Open then Save As does in the editor:\n"
        "new date, time stamp and file key; a project needs at least two stages. OUT is\n"
        "written aside and replaced only when complete."));
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The .zmk file to read."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The .zmk file to write."));
    if (const int rc =
            Tool::ParseArguments(parser, args, QStringLiteral("zmk resave IN OUT"), 2, 2);
        rc != Tool::kGoOn)
        return rc;
    const QString in = parser.positionalArguments().at(0);
    const QString out = parser.positionalArguments().at(1);

    Project project;
    if (!Tool::LoadProjectFileOrSay(in, project))
        return Tool::kExitFailed;
    return Tool::SaveProjectFileOrSay(out, project) ? Tool::kExitOk : Tool::kExitFailed;
}
