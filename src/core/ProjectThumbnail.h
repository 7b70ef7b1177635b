#pragma once

#include "Outcome.h"
#include "projectfile/ReadBudget.h"

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// A project file's thumbnail for a file manager: stage 1's picture as the stage list shows it
// (the picture alone, without mosaic or frames), reduced to fit a square. The file is read only
// as far as that picture (ReadStageOnePicture), so a project of any number of stages costs about
// what its first picture does.
namespace ProjectThumbnail {

// The size a picture of width x height takes in a thumbnail of side x side: the whole picture,
// its aspect kept and its longer side side, never enlarged; no side below 1.
QSize FitSize(int width, int height, int side);

// Stage 1's picture of the file at path (a regular file only), fitted to side x side: decoded by
// libjpeg at the smallest of its reduced sizes that is not below the thumbnail, then averaged
// down the rest of the way as it is decoded. Failures as ReadProject's, with the offset of the header or
// chunk; CannotOpen for a file that cannot be opened or is not a regular one.
Outcome Make(const QString& path, int side, QImage& out, const ReadLimits& limits = {});
// The same from a device open for reading at the start of the file.
Outcome Make(QIODevice& device, int side, QImage& out, const ReadLimits& limits = {});

} // namespace ProjectThumbnail
