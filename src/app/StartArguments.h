#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the editor: `stagewright [FILE]`, --help, --version.
struct StartArguments {
    static constexpr int kStart = -1;

    // kStart: run the editor; otherwise exit at once with this status after printing.
    int exitStatus = kStart;
    // The project to open at start, as an absolute path; empty for none.
    QString file;
    // What to print before exiting: for stdout and for stderr.
    QString output;
    QString error;
};

// arguments as QCoreApplication::arguments() gives them (program name first). A QCoreApplication
// must exist, so help and version can name the program.
StartArguments ParseStartArguments(const QStringList& arguments);

// Help and version need no display: main answers them before it creates the GUI application.
bool AsksOnlyForHelpOrVersion(const QStringList& arguments);

// The arguments as the GUI application leaves them, without the toolkit's own options
// (-platform NAME, -style NAME, -reverse...). Wrong usage is told from them before that
// application exists, since without a display it would abort first.
QStringList WithoutToolkitOptions(const QStringList& arguments);
