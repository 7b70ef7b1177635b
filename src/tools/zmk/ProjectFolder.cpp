/*
 * Converts between the project model and the pieces of its folder form: file names, CP932 texts as
 * JSON values, and mosaic masks as pictures. The conversions come in pairs, so that what the
 * writing side makes, the reading side takes back. The reading side returns an Outcome with a
 * reason and changes its output only after its checks have passed, so a refused value leaves the
 * caller's bytes or mask as they were.
 */
#include "ProjectFolder.h"

#include "text/Cp932.h"

#include <QJsonObject>

#include <cstring>

namespace ProjectFolder {

QString ProjectJsonName() {
    return QStringLiteral("project.json");
}
QString AboutPictureName() {
    return QStringLiteral("about.jpg");
}

// Three digits are the least, not the most: stage 7 is stage-007.jpg and stage 1000 is
// stage-1000.jpg. Up to 999 the names therefore sort in stage order. StageMaskName pads the same
// way, which keeps a mask beside its picture.
QString StagePictureName(int stageNumber) {
    return QStringLiteral("stage-%1.jpg").arg(stageNumber, 3, 10, QLatin1Char('0'));
}

QString StageMaskName(int stageNumber) {
    return QStringLiteral("stage-%1-mosaic.png").arg(stageNumber, 3, 10, QLatin1Char('0'));
}

// Tries the readable form by converting it back and comparing. Should that conversion fail, its
// empty result equals no byte string, so the hex form is used then too.
QJsonValue TextToJson(const QByteArray& bytes) {
    const QString text = Cp932::ToEditorText(bytes);
    if (Cp932::FromEditorText(text) == bytes)
        return text;
    return QJsonObject{{QStringLiteral("hex"), QString::fromLatin1(bytes.toHex())}};
}

namespace {

// Has to run before QByteArray::fromHex, which skips characters that are not hex digits and would
// quietly give other bytes. "0d0a" passes, "0d0" fails for its odd length, and an empty string
// passes and stands for an empty text.
bool IsHex(const QString& s) {
    if (s.size() % 2)
        return false;
    for (const QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

// A project file ends every text at its first zero byte, so such a text would come back cut.
bool RefuseZero(const QByteArray& bytes, QString& error) {
    if (!bytes.contains('\0'))
        return true;
    error = QStringLiteral("a zero byte cannot be held in a project file's text");
    return false;
}

// A secret's refusal names no character of it.
bool Convert(const QJsonValue& value, QByteArray& bytes, QString& error, bool secret) {
    if (value.isString()) {
        const QString text = value.toString();
        const auto converted = Cp932::FromEditorText(text);
        // Comes before the branch below, whose message quotes the offending character.
        if (!converted && secret) {
            error = QStringLiteral("it holds a character that CP932 cannot hold");
            return false;
        }
        if (!converted) {
            // The character is held as a string because one outside the basic plane takes two
            // QChars; toUcs4 joins them into one code point. The number is padded to four digits
            // at least: 0xE9 shows as U+00E9, 0x1F600 as U+1F600.
            const QString ch = Cp932::FirstUnencodable(text);
            error = QStringLiteral("the character \"%1\" (U+%2) cannot be held in CP932")
                        .arg(ch)
                        .arg(QString::number(ch.toUcs4().value(0), 16)
                                 .toUpper()
                                 .rightJustified(4, QLatin1Char('0')));
            return false;
        }
        bytes = *converted;
        return true;
    }
    if (value.isObject() && value.toObject().value(QStringLiteral("hex")).isString()) {
        const QJsonObject object = value.toObject();
        // A second key is refused rather than ignored, so that nothing written beside "hex" is
        // dropped without a word.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (it.key() != QLatin1String("hex")) {
                error = QStringLiteral("unknown key \"%1\" beside \"hex\"").arg(it.key());
                return false;
            }
        const QString hex = object.value(QStringLiteral("hex")).toString();
        if (!IsHex(hex)) {
            error = QStringLiteral("\"hex\" holds something other than pairs of hex digits");
            return false;
        }
        bytes = QByteArray::fromHex(hex.toLatin1());
        return true;
    }
    error = QStringLiteral("expected a string or an object {\"hex\": ...}");
    return false;
}

} // namespace

namespace {
// The zero check runs on the converted bytes, so it covers both forms: {"hex": "410042"} is valid
// hex but is refused for its middle byte. Working in a local first keeps bytes untouched on
// failure.
Outcome FromJson(const QJsonValue& value, QByteArray& bytes, bool secret) {
    QByteArray text;
    QString error;
    if (!Convert(value, text, error, secret) || !RefuseZero(text, error))
        return Outcome::Failed(Outcome::Failure::BadInput, error);
    bytes = text;
    return {};
}
} // namespace

Outcome TextFromJson(const QJsonValue& value, QByteArray& bytes) {
    return FromJson(value, bytes, false);
}

Outcome SecretFromJson(const QJsonValue& value, QByteArray& bytes) {
    return FromJson(value, bytes, true);
}

QImage MaskToImage(const MosaicMask& mask) {
    QImage image(mask.Width(), mask.Height(), QImage::Format_Mono);
    // Out of memory: a null picture, which no one can save.
    if (image.isNull())
        return image;
    // The colour table gives the bits their meaning: a set bit is mosaic and has to show white,
    // because MaskFromImage reads light pixels as mosaic.
    image.setColorCount(2);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    // Format_Mono keeps the mask's bit order and stride; only the row order is the other way.
    const size_t rowBytes = size_t(std::min<qsizetype>(image.bytesPerLine(), mask.Stride()));
    // The mask's rows are stored bottom first, so with a height of 3 the picture's rows 0, 1 and 2
    // come from mask rows 2, 1 and 0. The cast widens the row number before the multiplication,
    // which keeps the offset from overflowing an int.
    for (int y = 0; y < mask.Height(); ++y)
        std::memcpy(image.scanLine(y),
                    mask.Bits() + qsizetype(mask.Height() - 1 - y) * mask.Stride(), rowBytes);
    return image;
}

Outcome MaskFromImage(const QImage& image, MosaicMask& mask) {
    if (image.width() != mask.Width() || image.height() != mask.Height())
        return Outcome::Failed(Outcome::Failure::BadInput,
                               QStringLiteral("it is %1 x %2 pixels, the picture %3 x %4")
                                   .arg(image.width())
                                   .arg(image.height())
                                   .arg(mask.Width())
                                   .arg(mask.Height()));
    // Any pixel format is brought to one grey byte per pixel, so a mask saved again by a picture
    // editor in colour still reads.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return Outcome::Failed(Outcome::Failure::OutOfMemory,
                               QStringLiteral("not enough memory to read it"));
    // Clearing first means only light pixels need a write; old bits would otherwise remain under
    // dark ones. Grey 127 stays off and 128 is on. SetBit takes the picture's own row number, so
    // the flip of MaskToImage is not repeated here.
    mask.Clear();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (row[x] >= 128)
                mask.SetBit(x, y, true);
    }
    return {};
}

} // namespace ProjectFolder
