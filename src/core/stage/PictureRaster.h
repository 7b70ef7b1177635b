#pragma once

#include <QImage>

// A Format_RGB32 raster for a decoded picture, null when there is no memory for it. A large one
// has a mapping of its own made of huge pages where the system has them: faulting in a fresh
// raster page by page can cost several times as much as decoding the picture into it.
QImage NewPictureRaster(int width, int height);
