/*
 * Draws one stage of a project file as the editor would show it and writes the result as a
 * picture. RunRender settles the stage number, mode and output format before it opens the file, so
 * a usage error costs no reading. It then loads the project, takes the view's size out of the read
 * budget, lets StageComposer paint the whole picture, encodes the raster in memory and writes it
 * out last. A failure before that last step leaves OUT untouched.
 */
#include "Commands.h"
#include "EditorWords.h"
#include "FastPng.h"
#include "ToolSupport.h"
#include "projectfile/ProjectFile.h"
#include "view/StageComposer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace {

// The formats OUT may name by its suffix, where this Qt can write them.
QByteArray FormatFor(const QString& out) {
    // Standard output has no suffix to go by, so it is PNG whatever else is supported. For a file,
    // the part after the last dot counts, in any case: "view.JPG" gives "jpg". An empty result
    // means the format is refused.
    if (Tool::IsStdio(out))
        return "png";
    const QByteArray suffix = QFileInfo(out).suffix().toLower().toLatin1();
    static const QByteArray kOffered[] = {"png", "jpg", "jpeg", "bmp", "webp"};
    for (const QByteArray& format : kOffered)
        if (suffix == format && QImageWriter::supportedImageFormats().contains(format))
            return format;
    return {};
}

// Follows the same list of writable formats as FormatFor, so help and error messages name only
// what would be accepted. "jpeg" is accepted too but left out here as a second spelling of "jpg".
QString FormatsOffered() {
    QStringList names;
    for (const char* format : {"png", "jpg", "bmp", "webp"})
        if (QImageWriter::supportedImageFormats().contains(format))
            names << QStringLiteral(".") + QLatin1String(format);
    return names.join(QStringLiteral(", "));
}

// Leaves mode unset when the word is unknown, so the caller must not use it after false.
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
    const QString description =
        QStringLiteral(
            "Writes what the stage window shows for one stage as a picture of the picture's size,\n"
            "composed by the editor's own code: in the add and edit modes the picture with the\n"
            "action-text frames and their numbers, in the mosaic mode the mosaic inverted over "
            "the\n"
            "picture, or with --mosaic-only the mosaic alone, white on black. Needs no display.\n"
            "OUT's suffix picks the format (%1); - writes a PNG to standard output.\n"
            "OUT is written aside and replaced only when complete.")
            .arg(FormatsOffered());
    const QCommandLineOption stageOption(
        QStringLiteral("stage"), QStringLiteral("The stage to show, from 1."), QStringLiteral("N"));
    const QCommandLineOption modeOption(QStringLiteral("mode"),
                                        QStringLiteral("The editing mode: add (the window's "
                                                       "first), edit or mosaic."),
                                        QStringLiteral("MODE"), QStringLiteral("add"));
    const QCommandLineOption mosaicOnlyOption(
        QStringLiteral("mosaic-only"),
        QStringLiteral("Tick \"%1\" (shows in the mosaic mode, which it implies without --mode).")
            .arg(EditorWords::MosaicOnlyBox()));
    parser.addOption(stageOption);
    parser.addOption(modeOption);
    parser.addOption(mosaicOnlyOption);
    const QString usage =
        QStringLiteral("zmk render FILE OUT --stage N [--mode add|edit|mosaic] [--mosaic-only]");
    QStringList given;
    if (const int rc =
            Tool::ParseCommand(parser, args, description,
                               {{QStringLiteral("FILE"),
                                 QStringLiteral("The .zmk file to read; - reads standard input.")},
                                {QStringLiteral("OUT"),
                                 QStringLiteral("The picture to write; - for standard output.")}},
                               usage, given);
        rc != Tool::kGoOn)
        return rc;
    const QString tryHelp = QStringLiteral("Try 'zmk render --help'.");
    bool numeric = false;
    // For text that is no number, or too large for an int, toInt clears numeric. The lower bound
    // of 1 also matters later: number - 1 is used as an index and must not wrap below zero.
    const int number = parser.value(stageOption).toInt(&numeric);
    if (!parser.isSet(stageOption) || !numeric || number < 1) {
        Tool::Err(QStringLiteral("--stage wants a stage number from 1\n") + tryHelp);
        return Tool::kExitUsage;
    }
    EditMode mode;
    // The box is shown in the mosaic mode only, so ticking it alone means that mode.
    const QString modeName = !parser.isSet(modeOption) && parser.isSet(mosaicOnlyOption)
                                 ? QStringLiteral("mosaic")
                                 : parser.value(modeOption);
    // --mode has a default, so its value alone cannot tell whether it was given; hence the isSet
    // test above. A mode that is given wins: "--mode add --mosaic-only" stays in the add mode,
    // while "--mosaic-only" alone becomes mosaic.
    if (!ParseMode(modeName, mode)) {
        Tool::Err(QStringLiteral("--mode wants add, edit or mosaic\n") + tryHelp);
        return Tool::kExitUsage;
    }
    const QString& in = given.at(0);
    const QString& out = given.at(1);
    const QByteArray format = FormatFor(out);
    if (format.isEmpty()) {
        Tool::Err(QStringLiteral("%1: the suffix names no format zmk writes; use %2, or - for a "
                                 "PNG on standard output\n")
                      .arg(out, FormatsOffered()) +
                  tryHelp);
        return Tool::kExitUsage;
    }

    Project project;
    // The view is composed and encoded within what reading the file left of its budget.
    ReadBudget budget(0);
    ReadOptions options;
    // The load gets a pointer to budget, which must therefore outlive the call. It starts at 0 and
    // has meaning for the view only after the load has succeeded.
    options.budgetLeft = &budget;
    if (!Tool::LoadProjectFileOrSay(in, project, nullptr, options))
        return Tool::kExitFailed;
    // Can only be checked once the file is read. With three stages, --stage 3 is index 2 and
    // --stage 4 is refused.
    if (size_t(number) > project.Stages.size()) {
        Tool::Err(QStringLiteral("%1: there is no stage %2; the file has %3")
                      .arg(in)
                      .arg(number)
                      .arg(project.Stages.size()));
        return Tool::kExitFailed;
    }
    const Rect& picture = project.Stages[size_t(number) - 1]->GetPictureRect();
    // TakeView answers with a reason, or an empty string when the view fits. It is asked before
    // the composer paints, so that too large a view is turned down before its raster is made.
    if (const QString over = budget.TakeView(picture.Width(), picture.Height()); !over.isEmpty()) {
        Tool::Err(QStringLiteral("%1: stage %2: %3").arg(in).arg(number).arg(over));
        return Tool::kExitFailed;
    }

    StageComposer composer(*project.Stages[size_t(number) - 1]);
    // The mode and the tick decide what is painted, so both are set before Compose.
    composer.SetMode(mode);
    composer.SetMosaicOnly(parser.isSet(mosaicOnlyOption));
    composer.Compose(composer.WholePicture());
    if (composer.Raster().isNull()) {
        Tool::Err(QStringLiteral("%1: no memory for the picture of stage %2").arg(in).arg(number));
        return Tool::kExitFailed;
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    const QImage& view = composer.Raster();
    // Large PNGs go to the quick encoder, which returns its bytes and does not use the buffer; the
    // rest goes through Qt into the buffer over encoded. Widening to qint64 keeps the pixel count
    // from overflowing. A failed save may leave part of a picture behind, so encoded is cleared,
    // and emptiness is the one sign of failure for both paths.
    if (format == "png" && qint64(view.width()) * view.height() >= FastPng::kFromPixels)
        encoded = FastPng::Encode(view);
    else if (!view.save(&buffer, format.constData()))
        encoded.clear();
    if (encoded.isEmpty()) {
        Tool::Err(QStringLiteral("%1: the picture could not be encoded").arg(out));
        return Tool::kExitFailed;
    }
    return Tool::WritePictureOrSay(out, encoded) ? Tool::kExitOk : Tool::kExitFailed;
}
