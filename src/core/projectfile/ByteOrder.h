/*
 * Stores and loads big-endian integers one byte at a time, so neither host byte order nor
 * alignment matters. PutBE16 keeps the low 16 bits: 65537 is stored as 1.
 */
#pragma once

#include <cstdint>

inline void PutBE32(uint8_t* dst, uint32_t v) {
    dst[0] = uint8_t(v >> 24);
    dst[1] = uint8_t(v >> 16);
    dst[2] = uint8_t(v >> 8);
    dst[3] = uint8_t(v);
}

inline void PutBE16(uint8_t* dst, uint32_t v) {
    dst[0] = uint8_t(v >> 8);
    dst[1] = uint8_t(v);
}

inline int32_t GetBE32(const uint8_t* src) {
    return int32_t(uint32_t(src[0]) << 24 | uint32_t(src[1]) << 16 | uint32_t(src[2]) << 8 |
                   uint32_t(src[3]));
}

inline uint16_t GetBE16(const uint8_t* src) { return uint16_t(src[0] << 8 | src[1]); }
