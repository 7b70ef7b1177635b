/*
 * Tries to open each project file named and prints one verdict line for it. A refused file does
 * not end the loop, so the files after it are still checked; it only turns the final exit status
 * into a failure.
 */
#include "Commands.h"
#include "ToolSupport.h"

int RunCheck(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads each project file completely, pictures decoded, and tells whether the editor\n"
        "would open it; for a refused file it names the reason and the byte offset of the\n"
        "header or chunk where reading failed. Exit status 0 when every file is readable,\n"
        "1 otherwise."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The .zmk files; - reads standard input."),
                                 QStringLiteral("FILE..."));
    if (const int rc = Tool::ParseArguments(parser, args, QStringLiteral("zmk check FILE..."), 1,
                                            std::numeric_limits<qsizetype>::max());
        rc != Tool::kGoOn)
        return rc;

    bool allReadable = true;
    for (const QString& path : parser.positionalArguments()) {
        // Made anew for each file, so nothing read from one can show up in the verdict on the
        // next.
        Project project;
        const Outcome opened = Tool::OpenProject(path, project);
        if (!opened) {
            allReadable = false;
            Tool::Out(QStringLiteral("%1: refused: %2\n").arg(path, Tool::Describe(opened)));
            continue;
        }
        QString notes;
        // A stage without a picture is only noted: the file still counts as readable and the exit
        // status stays as it was. Numbers start at 1, so index 0 is reported as stage 1.
        for (size_t i = 0; i < project.Stages.size(); ++i)
            if (project.Stages[i]->JpegData().isEmpty())
                notes += QStringLiteral("; stage %1 has no picture, so it cannot be saved again")
                             .arg(i + 1);
        Tool::Out(QStringLiteral("%1: ok (%2 stages)%3\n")
                      .arg(path)
                      .arg(project.Stages.size())
                      .arg(notes));
    }
    return allReadable ? Tool::kExitOk : Tool::kExitFailed;
}
