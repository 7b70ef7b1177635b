#pragma once

#include <QByteArray>
#include <cstdint>

namespace Fixtures {

// Small project files that are valid in every field and yet ask the reader for far more than
// their size: each as such a file was found, with the picture's side as a parameter. The
// pictures are arithmetic-coded 16 by 16 ones whose frame header announces side by side; their
// coding takes the missing data for zeros, so they decode without a word.

// stages stages, each with its own such picture.
QByteArray TinyPicturesAnnouncingHugeSizes(int stages, int side);
// One stage whose progressive picture holds scans scans.
QByteArray ManyScansOverAHugePicture(int scans, int side);
// That picture alone.
QByteArray ManyScansJpeg(int scans, int side);
// One stage with such a picture and then chunks mosaic chunks without bytes, each over the
// whole picture.
QByteArray EmptyMosaicsOverAHugePicture(int chunks, int side);
// One stage whose picture chunk comes times times.
QByteArray RepeatedPicture(int times, int side);

// One stage whose CMYK progressive picture has a single scan (the DC coefficients of all four
// components) and then copies of it: four full-size components to buffer while decoding.
QByteArray CmykScansOverAHugePicture(int scans, int side);

// Four-component pictures as CMYK or as YCCK (which libjpeg turns into CMYK first), every
// component at full resolution: arithmetic-coded 16 by 16 ones announcing width x height, as
// baseline, as progressive with a single scan of the DC coefficients of all four and dcScans - 1
// copies of it (the coefficients then smoothed when the picture is shown), or as libjpeg's
// simple progression (18 scans).
enum class Inks { Cmyk, Ycck };
enum class Progression { Baseline, DcScans, Simple };
QByteArray FourComponentJpeg(Inks inks, Progression progression, int width, int height,
                             int dcScans = 1);
// An arithmetic-coded progressive greyscale picture (libjpeg's simple progression, six scans)
// announcing width x height, whose last scan, a refinement of every AC coefficient, is repeated
// extra times.
QByteArray GreyRefinementsJpeg(int extra, int width, int height);
// A file of one stage with that picture.
QByteArray OneStage(const QByteArray& jpeg);

// The costliest kind of file the read budget lets through at up to size bytes: one stage with
// the picture given (announcing width x height), then mosaics whole-picture blocks without
// bytes and action texts (short texts, frames spread over the picture) up to size bytes.
QByteArray WorstWithinBudget(const QByteArray& jpeg, int width, int height, int mosaics,
                             qsizetype size);

// Offset of the n-th (0-based) chunk of the given type, -1 when there is none.
qsizetype ChunkOffset(const QByteArray& file, uint32_t type, int n);

} // namespace Fixtures
