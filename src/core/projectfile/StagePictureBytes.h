#pragma once

#include "stage/JpegPicture.h"

#include <QByteArray>

// The JPEG bytes of a ChunkStagePicture, undecoded and checked as the reader checks them: the
// chunk's offset, and the size the picture's header gives.
struct StagePictureBytes {
    QByteArray jpeg;
    JpegSize2D size;
    qint64 offset = -1;
    bool found = false;
};
