/*
 * Reads a project file's first header without loading the project, skipping a MacBinary prefix
 * when its mark is found. The result is built apart, so out changes only on success.
 */
#include "projectfile/HeaderInfo.h"

#include "projectfile/ByteOrder.h"

#include <cstring>

bool HeaderInfo::Peek(QIODevice& device, HeaderInfo& out) {
    constexpr qint64 kPrefix = 128;
    constexpr qint64 kHeader = 32;
    uint8_t prefix[kPrefix] = {};
    // Needed even without a prefix, so a file under 128 bytes fails.
    if (!device.seek(0) || device.read(reinterpret_cast<char*>(prefix), kPrefix) != kPrefix)
        return false;
    HeaderInfo info;
    info.macBinary = std::memcmp(prefix + 69, "ZMKM", 4) == 0;
    info.headerOffset = info.macBinary ? kPrefix : 0;
    uint8_t header[kHeader];
    if (!device.seek(info.headerOffset) ||
        device.read(reinterpret_cast<char*>(header), kHeader) != kHeader)
        return false;
    info.version = GetBE16(header);
    info.stageCount = GetBE16(header + 2);
    info.fileKey = {header[28], header[29]};
    info.storedChecksum = GetBE16(header + 30);
    uint32_t sum = 0;
    // The stored checksum at bytes 30 and 31 is left out.
    for (int i = 0; i < 30; ++i)
        sum += header[i];
    info.computedChecksum = uint16_t(sum & 0xFFFF);
    out = info;
    return true;
}
