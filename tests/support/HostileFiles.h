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
// One stage with such a picture and then chunks mosaic chunks without bytes, each over the
// whole picture.
QByteArray EmptyMosaicsOverAHugePicture(int chunks, int side);
// One stage whose picture chunk comes times times.
QByteArray RepeatedPicture(int times, int side);

// One stage whose CMYK progressive picture has a single scan (the DC coefficients of all four
// components) and then copies of it: four full-size components to buffer while decoding.
QByteArray CmykScansOverAHugePicture(int scans, int side);

// The costliest kind of file the read budget lets through at up to size bytes: the CMYK picture
// of CmykScansOverAHugePicture with cmykScans scans (three fill the scan work floor of a side of
// 8192) or, for none, an arithmetic-coded colour one, which leaves room for composing a view of
// it; then mosaics whole-picture blocks without bytes and action texts (short texts, frames
// spread over the picture) up to size bytes.
QByteArray WorstWithinBudget(int side, int cmykScans, int mosaics, qsizetype size);

// Offset of the n-th (0-based) chunk of the given type, -1 when there is none.
qsizetype ChunkOffset(const QByteArray& file, uint32_t type, int n);

} // namespace Fixtures
