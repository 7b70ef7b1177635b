/*
 * Edits and searches JPEG bytes by walking their markers, without decoding. Header segments are
 * skipped by their big-endian length, which counts its own two bytes but not the marker's, while
 * entropy-coded data has no length and is searched byte by byte. FindSegment serves the lookups
 * that end at the first scan; the functions that go past it have their own walks. Edits work on a
 * copy.
 */
#include "JpegEdits.h"

#include <cstdint>

namespace Fixtures {

namespace {

// Offset of the first marker segment with one of the given codes, -1 when none. Walks the
// segments of the header; stops at the start of scan.
qsizetype FindSegment(const QByteArray& jpeg, std::initializer_list<uint8_t> codes) {
    const auto* p = reinterpret_cast<const uint8_t*>(jpeg.constData());
    qsizetype i = 2; // after SOI
    while (i + 4 <= jpeg.size()) {
        if (p[i] != 0xFF)
            return -1;
        const uint8_t code = p[i + 1];
        // The codes are compared before the stop at 0xDA, so that ScanDataOffset can ask for the
        // start of scan itself.
        for (uint8_t c : codes)
            if (c == code)
                return i;
        if (code == 0xDA)
            return -1;
        i += 2 + (p[i + 2] << 8 | p[i + 3]);
    }
    return -1;
}

} // namespace

QByteArray WithAnnouncedSize(const QByteArray& jpeg, int width, int height) {
    // 0xC4, 0xC8 and 0xCC are left out: they lie in the same range but are not frame headers (0xC4
    // holds Huffman tables, 0xCC arithmetic conditioning).
    const qsizetype sof = FindSegment(
        jpeg, {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF});
    if (sof < 0 || sof + 9 > jpeg.size())
        return {};
    QByteArray out = jpeg;
    // Height comes before width, after the marker, length and precision bytes. Each is big-endian
    // in 16 bits: 30000 is stored as 0x75, 0x30.
    out[sof + 5] = char(height >> 8);
    out[sof + 6] = char(height);
    out[sof + 7] = char(width >> 8);
    out[sof + 8] = char(width);
    return out;
}

qsizetype ScanDataOffset(const QByteArray& jpeg) {
    const qsizetype sos = FindSegment(jpeg, {0xDA});
    if (sos < 0)
        return -1;
    const auto* p = reinterpret_cast<const uint8_t*>(jpeg.constData());
    return sos + 2 + (p[sos + 2] << 8 | p[sos + 3]);
}

QList<qsizetype> ScanOffsets(const QByteArray& jpeg) {
    QList<qsizetype> offsets;
    const auto* p = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    qsizetype i = 2; // after SOI
    bool inScan = false;
    while (i + 1 < n) {
        if (p[i] != 0xFF) {
            if (!inScan)
                break;
            ++i;
            continue;
        }
        const uint8_t code = p[i + 1];
        // Stuffed zeros, restart markers and fill bytes belong to the entropy-coded data.
        if (inScan && (code == 0x00 || code == 0xFF || (code >= 0xD0 && code <= 0xD7))) {
            // After a fill byte only one step is taken, since the second 0xFF may itself begin a
            // marker.
            i += code == 0xFF ? 1 : 2;
            continue;
        }
        if (code == 0xD9 || i + 4 > n)
            break;
        if (code == 0xDA) {
            offsets.push_back(i);
            inScan = true;
        }
        i += 2 + (p[i + 2] << 8 | p[i + 3]);
    }
    return offsets;
}

QByteArray WithRepeatedLastScan(const QByteArray& jpeg, int copies) {
    const auto* p = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    qsizetype lastScan = -1, end = -1;
    qsizetype i = 2;
    while (i + 2 <= n) {
        if (p[i] != 0xFF)
            return {};
        const uint8_t code = p[i + 1];
        // The end marker has no length field, so it is handled before the check for four readable
        // bytes.
        if (code == 0xD9) {
            end = i;
            break;
        }
        if (i + 4 > n)
            return {};
        const qsizetype segment = i;
        i += 2 + (p[i + 2] << 8 | p[i + 3]);
        if (code != 0xDA)
            continue;
        lastScan = segment;
        // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a restart.
        while (i + 1 < n && !(p[i] == 0xFF && p[i + 1] != 0 && (p[i + 1] < 0xD0 || p[i + 1] > 0xD7)))
            ++i;
    }
    if (lastScan < 0 || end < 0)
        return {};
    // Tables defined ahead of the last scan are not copied; they stay in force for the repeats.
    // With the scan at 600 and the end marker at 612, three copies add 36 bytes.
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    QByteArray out = jpeg.left(end);
    for (int k = 0; k < copies; ++k)
        out += scan;
    return out + jpeg.mid(end);
}

} // namespace Fixtures
