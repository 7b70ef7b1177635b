/*
 * Loads a project file and saves it again under another name, with no change to the project in
 * between. The two Tool calls do the work, and their results decide the exit code.
 */
#include "Commands.h"
#include "ToolSupport.h"

int RunResave(const QStringList& args) {
    QCommandLineParser parser;
    const QString description = QStringLiteral(
        "Opens a project file and saves it again, as Open then Save As does in the editor:\n"
        "new date, time stamp and file key; a project needs at least two stages. OUT is\n"
        "written aside and replaced only when complete.");
    QStringList given;
    if (const int rc = Tool::ParseCommand(
            parser, args, description,
            {{QStringLiteral("IN"), QStringLiteral("The .zmk file to read.")},
             {QStringLiteral("OUT"), QStringLiteral("The .zmk file to write.")}},
            QStringLiteral("zmk resave IN OUT"), given);
        rc != Tool::kGoOn)
        return rc;
    const QString& in = given.at(0);
    const QString& out = given.at(1);

    Project project;
    // A file that cannot be loaded ends the command here, before anything is done to OUT.
    if (!Tool::LoadProjectFileOrSay(in, project))
        return Tool::kExitFailed;
    return Tool::SaveProjectFileOrSay(out, project) ? Tool::kExitOk : Tool::kExitFailed;
}
