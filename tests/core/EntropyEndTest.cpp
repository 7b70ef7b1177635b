/*
 * Checks FindEntropyEnd, which finds where JPEG entropy-coded data stops, first on hand-written
 * rows and then on random bytes against EndByteByByte, a plain loop used as the reference. The
 * result is the index of the 0xFF that begins the ending marker, or the size of the data when
 * there is none.
 */
#include "stage/EntropyEnd.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The rule byte by byte, as a reader of the standard would write it.
size_t EndByteByByte(const std::vector<uint8_t>& bytes, size_t from) {
    // Written as i + 1 < size because size - 1 would wrap around on empty data. It also means that
    // a final 0xFF, with no byte after it, is not taken for a marker.
    for (size_t i = from; i + 1 < bytes.size(); ++i) {
        const uint8_t next = bytes[i + 1];
        if (bytes[i] == 0xFF && next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7))
            return i;
    }
    return bytes.size();
}

TEST(EntropyEnd, FindsTheMarkerThatEndsTheData) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t from;
        size_t end;
    };
    // In the third case the 0xFF at index 7 is followed by another 0xFF and passes as fill; the
    // one at 8 is followed by 0xD9, so the end is 8.
    const Case cases[] = {
        {"empty", {}, 0, 0},
        {"one 0xFF alone", {0xFF}, 0, 1},
        {"stuffed zero, restarts and fill bytes pass",
         {1, 0xFF, 0, 0xFF, 0xD0, 0xFF, 0xD7, 0xFF, 0xFF, 0xD9},
         0,
         8},
        {"a marker's 0xFF as the last byte is no marker", {1, 2, 3, 0xFF}, 0, 4},
        {"a marker before `from` is not seen", {0xFF, 0xD9, 5, 0xFF, 0xC4}, 2, 3},
        {"marker right at a sixteen-byte step",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xDA, 0},
         0,
         15},
        {"marker straddling the last whole step",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xD9},
         0,
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindEntropyEnd(c.bytes.data(), c.from, c.bytes.size()), c.end);
    }
}

TEST(EntropyEnd, AgreesWithTheByteByByteRuleOnRandomData) {
    // Every length near a step's edge, every starting point, 0xFF from rare to most bytes.
    std::mt19937 random(7);
    for (const int ffPerMille : {2, 30, 300, 900}) {
        for (size_t length = 0; length < 70; ++length) {
            for (int round = 0; round < 20; ++round) {
                std::vector<uint8_t> bytes(length);
                for (uint8_t& b : bytes) {
                    const int roll = int(random() % 1000);
                    // After a 0xFF, the values 0x00, 0xD3 and 0xFF are passed over and 0xD9 ends
                    // the data, so both outcomes of the rule turn up.
                    const uint8_t after[] = {0x00, 0xD3, 0xFF, 0xD9};
                    b = roll < ffPerMille ? 0xFF : after[random() % 4];
                }
                // This includes from == length, where nothing is left to search and the result is
                // length itself.
                for (size_t from = 0; from <= length; ++from)
                    ASSERT_EQ(FindEntropyEnd(bytes.data(), from, length),
                              EndByteByByte(bytes, from))
                        << "length " << length << " from " << from;
            }
        }
    }
}

} // namespace
