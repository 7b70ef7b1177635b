#pragma once

#include <QImage>

// A Format_RGB32 raster for a decoded picture, null when there is no memory for it. The pages of
// a large one are advised to be huge pages: faulting in a fresh raster page by page can cost
// several times as much as decoding the picture into it.
QImage NewPictureRaster(int width, int height);
