/*
 * Decides from the argument list alone whether the editor starts, and with which file, or whether
 * text is printed and the program exits. Parsing leaves the status at kStart for a normal run,
 * sets 0 with output for help and version, and 2 with an error for wrong usage. Two helpers work
 * on the raw list without a parser: one looks for help or version requests, the other strips the
 * toolkit's options, which the parser does not know and would reject.
 */
#include "app/StartArguments.h"
#include "app/texts/StartTexts.h"
#include "files/NativePath.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {
const QStringList kHelpOrVersion = {QStringLiteral("-h"), QStringLiteral("--help"),
                                    QStringLiteral("--help-all"), QStringLiteral("-v"),
                                    QStringLiteral("--version")};
// What QGuiApplication and QApplication take from the command line, with one dash or two.
const QStringList kToolkitOptionsWithValue = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("title"),
    QStringLiteral("qwindowicon"),     QStringLiteral("icon"),
    QStringLiteral("display"),         QStringLiteral("name"),
    QStringLiteral("session"),         QStringLiteral("style"),
    QStringLiteral("stylesheet")};
const QStringList kToolkitFlags = {QStringLiteral("reverse"), QStringLiteral("testability"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("widgetcount")};
// The "=" is part of the prefix: "-style=x" matches here, "-style x" is handled by the list with
// values, and "-styled" is kept.
const QStringList kToolkitJoinedOptions = {QStringLiteral("style="), QStringLiteral("stylesheet="),
                                           QStringLiteral("qmljsdebugger=")};
} // namespace

QStringList WithoutToolkitOptions(const QStringList& arguments) {
    // The program name is copied unexamined; an empty list gives an empty result.
    QStringList kept = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            kept << arguments.mid(i);
            break;
        }
        // Cutting two dashes to one lets a single comparison serve both spellings. For "prog
        // --style fusion a.zmk" the name becomes "style", the next argument is skipped as its
        // value, and "prog a.zmk" is left.
        QString name = argument;
        if (name.startsWith(QLatin1String("--")))
            name.remove(0, 1);
        if (!name.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        name.remove(0, 1);
        // An option that ends the line without its value is kept, so that a parser reports it as
        // unknown.
        if (kToolkitOptionsWithValue.contains(name) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        bool toolkit = kToolkitFlags.contains(name);
        for (const QString& prefix : kToolkitJoinedOptions)
            toolkit = toolkit || name.startsWith(prefix);
        if (!toolkit)
            kept << argument;
    }
    return kept;
}

bool AsksOnlyForHelpOrVersion(const QStringList& arguments) {
    // After "--" every argument is a file, whatever it looks like.
    for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i)
        if (kHelpOrVersion.contains(arguments.at(i)))
            return true;
    return false;
}

StartArguments ParseStartArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(StartTexts::Description());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), StartTexts::FileDescription(),
                                 QStringLiteral("[FILE]"));

    StartArguments result;
    const QString tryHelp = StartTexts::TryHelp() + QLatin1Char('\n');
    // parse() only reports failure, where process() would print and exit by itself. An unknown
    // option is refused here even when --help is also given.
    if (!parser.parse(arguments)) {
        result.exitStatus = 2;
        result.error = QStringLiteral("stagewright: %1\n").arg(parser.errorText()) + tryHelp;
        return result;
    }
    // addHelpOption also registers help-all but returns only the help option, so the other is
    // asked for by name. Help wins when version is given too.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.exitStatus = 0;
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.exitStatus = 0;
        result.output =
            QStringLiteral("stagewright %1\n").arg(QCoreApplication::applicationVersion());
        return result;
    }
    const QStringList files = parser.positionalArguments();
    // The editor holds one project: several files are refused rather than all but one dropped.
    if (files.size() > 1) {
        result.exitStatus = 2;
        result.error =
            QStringLiteral("stagewright: %1\n").arg(StartTexts::OneFileAtATime(files.size())) +
            tryHelp;
        return result;
    }
    // An empty argument counts as a file above but names none, so the editor starts without a
    // project.
    if (!files.isEmpty() && !files.first().isEmpty())
        result.file = NativePath::Absolute(files.first());
    return result;
}
