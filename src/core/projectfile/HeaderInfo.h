#pragma once

#include <QIODevice>
#include <array>
#include <cstdint>

// What the first header of a .zmk file says, for tools that show it. The reader itself examines
// only the version, stage count, rule, adult flag and key; the checksum is never tested there.
struct HeaderInfo {
    bool macBinary = false; // a 128-byte MacBinary prefix comes first
    qint64 headerOffset = 0;
    uint16_t version = 0;
    uint16_t stageCount = 0;
    std::array<uint8_t, 2> fileKey{0, 0};
    uint16_t storedChecksum = 0;
    uint16_t computedChecksum = 0; // sum of header bytes 0 to 29, modulo 65536

    bool ChecksumOk() const { return storedChecksum == computedChecksum; }

    // Finds the header as the reader does (prefix or not) and reads it. False when the file is
    // too short to hold it. Leaves the device position after the header.
    static bool Peek(QIODevice& device, HeaderInfo& out);
};
