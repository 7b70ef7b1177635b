/*
 * Prints what a loaded project file holds, either as a summary for people or as one JSON object.
 * RunInfo parses the arguments, loads the file into a Project and a HeaderInfo, and hands both to
 * ProjectJson or Summary. Those two only read them and return the whole output, so nothing about
 * the project is printed until the load has succeeded. Texts are decoded from CP932 for display;
 * their exact bytes go along as hex, always in the JSON and in the summary when a text does not
 * round trip. Both forms tell the password's length but none of its characters.
 */
#include "Commands.h"
#include "EditorWords.h"
#include "ToolSupport.h"

#include "projectfile/HeaderInfo.h"
#include "text/Cp932.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The layout of --json's output: raised whenever a field changes meaning or goes away, so that
// scripts can tell (new fields alone keep it).
constexpr int kJsonSchema = 1;

// "utf8" is for reading and may not lead back to the same bytes when they are not CP932; "hex"
// holds the bytes exactly, so scripts that compare or restore texts need that one. The two bytes
// of "AB" give utf8 "AB" and hex "4142".
QJsonObject TextJson(const QByteArray& bytes) {
    return {{QStringLiteral("utf8"), Cp932::ToQString(bytes)},
            {QStringLiteral("hex"), QString::fromLatin1(bytes.toHex())}};
}

// Four edges in a fixed order, not a corner with a width and height. Scripts read them by
// position, so another order would change the meaning of the field and call for a higher
// kJsonSchema.
QJsonArray RectJson(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Null stands for "no picture", so that a width and height without a picture behind them are not
// reported. The hash is taken over the JPEG bytes as stored, not over decoded pixels: the same
// view encoded again gives another hash. The size goes in as a double, which holds whole numbers
// exactly up to 2^53.
QJsonValue PictureJson(const QByteArray& jpeg, int width, int height) {
    if (jpeg.isEmpty())
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("width"), width},
                       {QStringLiteral("height"), height},
                       {QStringLiteral("bytes"), double(jpeg.size())},
                       {QStringLiteral("sha256"), Tool::Sha256Hex(jpeg)}};
}

// Format facts come from the header as it was read, all else from the loaded project. The file key
// is shown as its two bytes in memory order, so bytes 0x0a and 0xff give "0aff" with no swap.
QJsonObject ProjectJson(const HeaderInfo& header, const Project& project) {
    const FileSettings& s = project.Settings;
    const QJsonObject format{
        {QStringLiteral("version"), header.version},
        {QStringLiteral("macbinary"), header.macBinary},
        {QStringLiteral("stageCount"), header.stageCount},
        {QStringLiteral("fileKey"),
         QString::fromLatin1(
             QByteArray(reinterpret_cast<const char*>(project.FileKey.data()), 2).toHex())},
        {QStringLiteral("checksumOk"), header.ChecksumOk()},
    };
    // The password is a secret: only its length is told.
    const QJsonObject settings{
        {QStringLiteral("rule"), s.Rules()},
        {QStringLiteral("adult"), s.Adult()},
        {QStringLiteral("aboutText"), TextJson(s.AboutText())},
        {QStringLiteral("url"), TextJson(s.URL())},
        {QStringLiteral("password"), QJsonObject{{QStringLiteral("length"), s.Password().size()}}},
        {QStringLiteral("aboutPicture"),
         PictureJson(s.AboutJpeg(), s.AboutWidth(), s.AboutHeight())},
        {QStringLiteral("appearTiming"), s.AppearTiming()},
        {QStringLiteral("appearPlace"), s.AppearPlace()},
    };
    // Stages carry no number of their own: the place in the array tells it, and element 0 is stage
    // 1. A stage without a picture must therefore still be appended, or the later ones would
    // shift.
    QJsonArray stages;
    for (const auto& stage : project.Stages) {
        const Rect& picture = stage->GetPictureRect();
        // Stays null when the stage has no picture. A stage with a picture gets an object even
        // when no pixel is masked, so null means "nothing to mask", not "mask empty".
        QJsonValue mosaic = QJsonValue::Null;
        if (!stage->JpegData().isEmpty()) {
            const MosaicMask& mask = stage->Mask();
            mosaic = QJsonObject{{QStringLiteral("bounds"), RectJson(mask.Bounds())},
                                 {QStringLiteral("pixels"), double(Tool::MosaicPixels(mask))},
                                 {QStringLiteral("sha256"), Tool::Sha256Hex(mask.Bytes())}};
        }
        QJsonArray actions;
        for (const auto& action : stage->ActionTexts())
            actions.append(QJsonObject{{QStringLiteral("rect"), RectJson(action->GetRect())},
                                       {QStringLiteral("text"), TextJson(action->GetText())}});
        stages.append(QJsonObject{
            {QStringLiteral("picture"),
             PictureJson(stage->JpegData(), picture.Width(), picture.Height())},
            {QStringLiteral("text"), TextJson(stage->StageText())},
            {QStringLiteral("mosaic"), mosaic},
            {QStringLiteral("actions"), actions},
        });
    }
    return {{QStringLiteral("schema"), kJsonSchema},
            {QStringLiteral("format"), format},
            {QStringLiteral("settings"), settings},
            {QStringLiteral("stages"), stages}};
}

// A text as a reader sees it: its lines, indented; bytes that are not CP932 are shown as U+FFFD
// and the exact bytes follow in hex.
QString TextLines(const QByteArray& bytes, const QString& indent) {
    // Without this case an empty text would split into one empty line and print as the bare
    // indent, which looks the same as a blank line.
    if (bytes.isEmpty())
        return indent + QStringLiteral("(empty)\n");
    QString out;
    // The editor form ends its lines with "\n" alone, so one split is enough. A text that ends
    // with a line end gives a last, empty piece, shown as a line holding only the indent.
    const QStringList lines = Cp932::ToEditorText(bytes).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        out += indent + line + QLatin1Char('\n');
    if (!Cp932::RoundTrips(bytes))
        out += indent + QStringLiteral("(not all CP932; bytes: %1)\n")
                            .arg(QString::fromLatin1(bytes.toHex(' ')));
    return out;
}

// For a value that shares its line with a label. A CR LF pair becomes the two visible characters
// \n, so "a", CR LF, "b" prints as a\nb. As in TextLines, the exact bytes are added when the
// decoded form does not lead back to them.
QString OneLine(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QStringLiteral("(none)");
    QString text = Cp932::ToQString(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    if (!Cp932::RoundTrips(bytes))
        text += QStringLiteral(" (not all CP932; bytes: %1)")
                    .arg(QString::fromLatin1(bytes.toHex(' ')));
    return text;
}

QString RectText(const Rect& r) {
    return QStringLiteral("left %1, top %2, right %3, bottom %4")
        .arg(r.left)
        .arg(r.top)
        .arg(r.right)
        .arg(r.bottom);
}

// Builds the summary as one string. Texts from the file are either joined on with + or are the
// sole argument of their arg() call, so a "%1" inside one is not taken for a place marker. Keep to
// that when adding lines.
QString Summary(const QString& path, const HeaderInfo& header, const Project& project) {
    const FileSettings& s = project.Settings;
    QString out;
    out += QStringLiteral("File: %1\n").arg(path);
    out += QStringLiteral("Format: version %1, %2 stages, file key %3, checksum %4%5\n")
               .arg(header.version)
               .arg(header.stageCount)
               .arg(QString::fromLatin1(
                   QByteArray(reinterpret_cast<const char*>(project.FileKey.data()), 2).toHex()))
               .arg(header.ChecksumOk() ? QStringLiteral("ok") : QStringLiteral("wrong"))
               .arg(header.macBinary ? QStringLiteral(", MacBinary prefix") : QString());
    out += QStringLiteral("Rule: %1 %2\n").arg(s.Rules()).arg(EditorWords::RuleChoice(s.Rules()));
    out +=
        QStringLiteral("Adult: %1\n").arg(s.Adult() ? QStringLiteral("yes") : QStringLiteral("no"));
    if (s.AboutJpeg().isEmpty())
        out += QStringLiteral("About picture: none\n");
    else
        out += QStringLiteral("About picture: %1 x %2, %3 bytes\n")
                   .arg(s.AboutWidth())
                   .arg(s.AboutHeight())
                   .arg(s.AboutJpeg().size());
    // The stored number follows each word in brackets, so the value itself can be read whatever
    // word EditorWords has for it.
    out += QStringLiteral("About box: %1 (%2); %3 (%4)\n")
               .arg(EditorWords::AppearTimingChoice(s.AppearTiming()))
               .arg(s.AppearTiming())
               .arg(EditorWords::AppearPlaceChoice(s.AppearPlace()))
               .arg(s.AppearPlace());
    out += QStringLiteral("About text:\n") + TextLines(s.AboutText(), QStringLiteral("  "));
    out += QStringLiteral("URL: %1\n").arg(OneLine(s.URL()));
    out += s.Password().isEmpty()
               ? QStringLiteral("Password: none\n")
               : QStringLiteral("Password: set (%1 bytes)\n").arg(s.Password().size());
    // Numbered from 1, as render's --stage counts them, so a number read here can be passed on
    // there.
    for (size_t i = 0; i < project.Stages.size(); ++i) {
        const Stage& stage = *project.Stages[i];
        out += QStringLiteral("\nStage %1\n").arg(i + 1);
        if (stage.JpegData().isEmpty()) {
            out += QStringLiteral("  Picture: none\n");
        } else {
            out += QStringLiteral("  Picture: %1 x %2, %3 bytes\n")
                       .arg(stage.GetPictureRect().Width())
                       .arg(stage.GetPictureRect().Height())
                       .arg(stage.JpegSize());
            // Asked only for a stage that has a picture, as in ProjectJson. Empty bounds are
            // printed as "none" here, where the JSON gives the object with its figures.
            const Rect bounds = stage.MosaicBounds();
            out += bounds.IsEmpty() ? QStringLiteral("  Mosaic: none\n")
                                    : QStringLiteral("  Mosaic: %1 (%2 pixels)\n")
                                          .arg(RectText(bounds))
                                          .arg(Tool::MosaicPixels(stage.Mask()));
        }
        out += QStringLiteral("  Text:\n") + TextLines(stage.StageText(), QStringLiteral("    "));
        out += QStringLiteral("  Action texts: %1\n").arg(stage.ActionTexts().size());
        int n = 0;
        for (const auto& action : stage.ActionTexts()) {
            out += QStringLiteral("    %1. %2\n").arg(++n).arg(RectText(action->GetRect()));
            out += TextLines(action->GetText(), QStringLiteral("       "));
        }
    }
    return out;
}

} // namespace

// ParseCommand answers kGoOn when the command is to run; anything else is already the exit code
// and is returned as it is.
int RunInfo(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON object instead of a summary."));
    parser.addOption(json);
    QStringList given;
    if (const int rc = Tool::ParseCommand(
            parser, args,
            QStringLiteral("Shows everything a project file carries but its password."),
            {{QStringLiteral("FILE"), QStringLiteral("The .zmk file; - reads standard input.")}},
            QStringLiteral("zmk info [--json] FILE"), given);
        rc != Tool::kGoOn)
        return rc;
    // Relies on ParseCommand having filled given for the one argument named above.
    const QString& path = given.constFirst();

    Project project;
    HeaderInfo header;
    if (!Tool::LoadProjectFileOrSay(path, project, &header))
        return Tool::kExitFailed;
    if (parser.isSet(json))
        Tool::Out(QString::fromUtf8(
            QJsonDocument(ProjectJson(header, project)).toJson(QJsonDocument::Indented)));
    else
        Tool::Out(Summary(path, header, project));
    return Tool::kExitOk;
}
