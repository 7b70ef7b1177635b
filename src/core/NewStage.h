#pragma once

#include "Outcome.h"
#include "Project.h"

#include <QByteArray>
#include <memory>

// Making a stage from a JPEG file's bytes, for the editor's Add button and zmk build alike.
namespace NewStage {

// A stage of the picture in jpeg, made for project but not put into it. The first stage of an
// empty project may have any size; after that the picture must have stage 1's width and height.
// Fails, leaving stage as it was, with NotJpeg, CorruptPicture (the decoder's words),
// WrongPictureSize (both sizes in the reason) or Refused, before decoding, for a picture whose
// decoding costs more than the reader lets a file of its size spend (a file holding it could not
// be opened again).
Outcome FromJpeg(QByteArray jpeg, const Project& project, std::unique_ptr<Stage>& stage);
// The same for a picture that joins with others: sizeFrom is the stage whose size it must have
// (stage 1, or the first picture of an empty project's new stages), or null for any size.
Outcome FromJpeg(QByteArray jpeg, const Stage* sizeFrom, std::unique_ptr<Stage>& stage);

} // namespace NewStage
