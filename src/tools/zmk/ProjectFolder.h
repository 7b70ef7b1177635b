#pragma once

#include "Outcome.h"
#include "stage/MosaicMask.h"

#include <QByteArray>
#include <QImage>
#include <QJsonValue>
#include <QString>

// The folder form of a project that extract writes and build reads: project.json beside the
// pictures and masks it names.
namespace ProjectFolder {

QString ProjectJsonName();
QString AboutPictureName();
QString StagePictureName(int stageNumber);
QString StageMaskName(int stageNumber);

// A model text (CP932, CR LF) as a JSON string with "\n" line ends when that gives back exactly
// the same bytes, otherwise as {"hex": "..."} holding the bytes themselves.
QJsonValue TextToJson(const QByteArray& bytes);
// The reverse. Fails with BadInput and a reason for anything else, for a character CP932 cannot
// hold, for hex that is not hex and for a zero byte, which would end the text in a project file.
Outcome TextFromJson(const QJsonValue& value, QByteArray& bytes);
// The same for the password: the reason never shows one of its characters.
Outcome SecretFromJson(const QJsonValue& value, QByteArray& bytes);

// The mask as a 1-bit picture of its size, top row first: white is mosaic.
QImage MaskToImage(const MosaicMask& mask);
// Sets every bit of mask (already of the picture's size) from a picture of the same size: light
// pixels are mosaic. Fails with BadInput and a reason when the sizes differ, OutOfMemory when
// there is no memory to read it.
Outcome MaskFromImage(const QImage& image, MosaicMask& mask);

} // namespace ProjectFolder
