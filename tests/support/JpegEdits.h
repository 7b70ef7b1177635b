#pragma once

#include <QByteArray>
#include <QList>

namespace Fixtures {

// The same JPEG with the size in its frame header (any SOFn) replaced: the way to get a
// header that announces a picture of any size without encoding one. Empty when there is no frame
// header.
QByteArray WithAnnouncedSize(const QByteArray& jpeg, int width, int height);

// Offset of the first byte after the start-of-scan header, where the entropy-coded data begins;
// -1 when there is none.
qsizetype ScanDataOffset(const QByteArray& jpeg);

// Offsets of every start-of-scan marker, in file order (one for a baseline picture, several for
// a progressive one).
QList<qsizetype> ScanOffsets(const QByteArray& jpeg);

// The same JPEG with its last scan (header and data) repeated copies more times before the end
// of image: a valid start, then as many scans as wanted for a few bytes each (the repeats are a
// bogus progression that libjpeg only warns about). Empty when there is no scan.
QByteArray WithRepeatedLastScan(const QByteArray& jpeg, int copies);

} // namespace Fixtures
