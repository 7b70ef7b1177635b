#include "app/StartArguments.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {
const QStringList kHelpOrVersion = {QStringLiteral("-h"), QStringLiteral("--help"),
                                    QStringLiteral("--help-all"), QStringLiteral("-v"),
                                    QStringLiteral("--version")};
} // namespace

bool AsksOnlyForHelpOrVersion(const QStringList& arguments) {
    // After "--" every argument is a file, whatever it looks like.
    for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i)
        if (kHelpOrVersion.contains(arguments.at(i)))
            return true;
    return false;
}

StartArguments ParseStartArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "グーチョキ工房 (Stagewright): an editor for the .zmk data files of a rock-paper-scissors\n"
        "picture game. FILE, when given, is opened at start as File > Open does."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A .zmk project file."),
                                 QStringLiteral("[FILE]"));

    StartArguments result;
    const QString tryHelp = QStringLiteral("Try 'stagewright --help'.\n");
    if (!parser.parse(arguments)) {
        result.exitStatus = 2;
        result.error = QStringLiteral("stagewright: %1\n").arg(parser.errorText()) + tryHelp;
        return result;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.exitStatus = 0;
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.exitStatus = 0;
        result.output = QStringLiteral("stagewright %1\n").arg(QCoreApplication::applicationVersion());
        return result;
    }
    const QStringList files = parser.positionalArguments();
    // The editor holds one project: several files are refused rather than all but one dropped.
    if (files.size() > 1) {
        result.exitStatus = 2;
        result.error = QStringLiteral("stagewright: one file at a time, %1 given\n")
                           .arg(files.size()) +
                       tryHelp;
        return result;
    }
    if (!files.isEmpty() && !files.first().isEmpty())
        result.file = QFileInfo(files.first()).absoluteFilePath();
    return result;
}
