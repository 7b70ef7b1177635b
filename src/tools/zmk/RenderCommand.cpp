#include "Commands.h"
#include "ToolSupport.h"
#include "view/StageComposer.h"

#include <QBuffer>

namespace {

bool ParseMode(const QString& text, EditMode& mode) {
    if (text == QLatin1String("add"))
        mode = EditMode::AddActionText;
    else if (text == QLatin1String("edit"))
        mode = EditMode::EditActionText;
    else if (text == QLatin1String("mosaic"))
        mode = EditMode::EditMosaic;
    else
        return false;
    return true;
}

} // namespace

int RunRender(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes what the stage window shows for one stage as a PNG picture of the picture's\n"
        "size, composed by the editor's own code: in the add and edit modes the picture with\n"
        "the action-text frames and their numbers, in the mosaic mode the mosaic inverted over\n"
        "the picture, or with --mosaic-only the mosaic alone, white on black. Needs no display.\n"
        "OUT is written aside and replaced only when complete."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The .zmk file to read."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The PNG file to write."));
    const QCommandLineOption stageOption(
        QStringLiteral("stage"), QStringLiteral("The stage to show, from 1."), QStringLiteral("N"));
    const QCommandLineOption modeOption(QStringLiteral("mode"),
                                        QStringLiteral("The editing mode: add (the window's "
                                                       "first), edit or mosaic."),
                                        QStringLiteral("MODE"), QStringLiteral("add"));
    const QCommandLineOption mosaicOnlyOption(
        QStringLiteral("mosaic-only"),
        QStringLiteral("Tick \"モザイクだけ表示\" (shows in the mosaic mode)."));
    parser.addOption(stageOption);
    parser.addOption(modeOption);
    parser.addOption(mosaicOnlyOption);
    const QString usage =
        QStringLiteral("zmk render FILE OUT --stage N [--mode add|edit|mosaic] [--mosaic-only]");
    if (const int rc = Tool::ParseArguments(parser, args, usage, 2, 2); rc != Tool::kGoOn)
        return rc;
    const QString tryHelp = QStringLiteral("Try 'zmk render --help'.");
    bool numeric = false;
    const int number = parser.value(stageOption).toInt(&numeric);
    if (!parser.isSet(stageOption) || !numeric || number < 1) {
        Tool::Err(QStringLiteral("--stage wants a stage number from 1\n") + tryHelp);
        return Tool::kExitUsage;
    }
    EditMode mode;
    if (!ParseMode(parser.value(modeOption), mode)) {
        Tool::Err(QStringLiteral("--mode wants add, edit or mosaic\n") + tryHelp);
        return Tool::kExitUsage;
    }
    const QString in = parser.positionalArguments().at(0);
    const QString out = parser.positionalArguments().at(1);

    Project project;
    if (!Tool::LoadProjectFileOrSay(in, project))
        return Tool::kExitFailed;
    if (size_t(number) > project.Stages.size()) {
        Tool::Err(QStringLiteral("%1: there is no stage %2; the file has %3")
                      .arg(in)
                      .arg(number)
                      .arg(project.Stages.size()));
        return Tool::kExitFailed;
    }

    StageComposer composer(*project.Stages[size_t(number) - 1]);
    composer.SetMode(mode);
    composer.SetMosaicOnly(parser.isSet(mosaicOnlyOption));
    composer.Compose(composer.WholePicture());
    if (composer.Raster().isNull()) {
        Tool::Err(QStringLiteral("%1: no memory for the picture of stage %2").arg(in).arg(number));
        return Tool::kExitFailed;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!composer.Raster().save(&buffer, "PNG")) {
        Tool::Err(QStringLiteral("%1: the picture could not be encoded").arg(out));
        return Tool::kExitFailed;
    }
    if (const Outcome saved = Tool::SaveBytes(out, png); !saved) {
        Tool::Err(QStringLiteral("%1: %2").arg(out, saved.reason));
        return Tool::kExitFailed;
    }
    return Tool::kExitOk;
}
