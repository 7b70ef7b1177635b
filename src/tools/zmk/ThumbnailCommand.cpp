/*
 * Makes a small PNG of a project's first stage picture. RunThumbnail checks the size, has
 * ProjectThumbnail::Make fill an image from a path or from standard input, encodes it in memory
 * and writes it last. Reading and making share one Outcome, so both kinds of failure are reported
 * in one place.
 */
#include "Commands.h"
#include "FastPng.h"
#include "ProjectThumbnail.h"
#include "ToolSupport.h"

#include <QBuffer>

namespace {

constexpr int kDefaultSize = 256;

} // namespace

int RunThumbnail(const QStringList& args) {
    QCommandLineParser parser;
    const QString description = QStringLiteral(
        "Writes stage 1's picture, as the editor's stage list shows it, as a PNG picture that\n"
        "fits N x N pixels: the aspect kept, never enlarged. Reads the file only as far as that\n"
        "picture, held to the same checks and budget as every read, and decodes it at the\n"
        "smallest reduced size the decoder offers that is not below the thumbnail. Made for\n"
        "file managers (share/thumbnailers/stagewright.thumbnailer). OUT is written aside and\n"
        "replaced only when complete, so a failure writes nothing.");
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("The side of the square to fit, in pixels (default %1).").arg(kDefaultSize),
        QStringLiteral("N"), QString::number(kDefaultSize));
    parser.addOption(sizeOption);
    const QString usage = QStringLiteral("zmk thumbnail FILE OUT [--size N]");
    QStringList given;
    if (const int rc = Tool::ParseCommand(
            parser, args, description,
            {{QStringLiteral("FILE"),
              QStringLiteral("The .zmk file to read; - reads standard input.")},
             {QStringLiteral("OUT"), QStringLiteral("The PNG picture to write; - for standard "
                                                    "output.")}},
            usage, given);
        rc != Tool::kGoOn)
        return rc;
    bool numeric = false;
    // The default passes through the same conversion as a given value. Zero, negative numbers and
    // text that is no whole number are refused before any reading.
    const int side = parser.value(sizeOption).toInt(&numeric);
    if (!numeric || side < 1) {
        Tool::Err(QStringLiteral("--size wants a whole number of pixels from 1\n"
                                 "Try 'zmk thumbnail --help'."));
        return Tool::kExitUsage;
    }
    const QString& in = given.at(0);
    const QString& out = given.at(1);

    QImage thumbnail;
    Outcome made;
    // Make is given a device here, so standard input is first read whole into memory and wrapped
    // in a buffer. bytes must outlive input, which only points to it. When the read fails, Make is
    // not called and made carries the read's reason to the check below.
    if (Tool::IsStdio(in)) {
        QByteArray bytes;
        made = Tool::ReadStdin(bytes);
        QBuffer input(&bytes);
        if (made && input.open(QIODevice::ReadOnly))
            made = ProjectThumbnail::Make(input, side, thumbnail);
    } else {
        made = ProjectThumbnail::Make(in, side, thumbnail);
    }
    if (!made) {
        Tool::SayFailure(in, made);
        return Tool::kExitFailed;
    }
    // A thumbnail is made once and kept by the file manager: the quick encoder's cheap filter and
    // compression cost a fraction of Qt's, for a file a little larger.
    const QByteArray encoded = FastPng::Encode(thumbnail, FastPng::Packing::Stored);
    // Nothing has been written yet, so an encoding failure leaves OUT as it was.
    if (encoded.isEmpty()) {
        Tool::Err(QStringLiteral("%1: the picture could not be encoded").arg(out));
        return Tool::kExitFailed;
    }
    return Tool::WritePictureOrSay(out, encoded) ? Tool::kExitOk : Tool::kExitFailed;
}
