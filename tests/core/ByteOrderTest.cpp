/*
 * Checks the big-endian put and get functions against literal bytes, and the line-end conversions
 * against a table of hex strings. Hex turns inputs and expected results into bytes, so a case can
 * hold a zero byte or half of a double-byte character.
 */
#include "projectfile/ByteOrder.h"
#include "projectfile/LineEnds.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(ByteOrder, PutAndGetFollowTheFileExamples) {
    uint8_t b[4];
    PutBE16(b, 300);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b), 2), Hex("012C"));
    // 70000 is 0x11170, so the part above bit 15 is lost and 11 70 remains.
    PutBE16(b, 70000); // only the low 16 bits
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b), 2), Hex("1170"));
    PutBE32(b, 0xFF00);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b), 4), Hex("0000FF00"));
    PutBE32(b, uint32_t(-1));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b), 4), Hex("FFFFFFFF"));
    // The 32-bit read is signed: four FF bytes give -1, while the 16-bit read below gives 65535
    // for FF FF.
    EXPECT_EQ(GetBE32(b), -1);
    const uint8_t t[] = {0x00, 0x00, 0xFF, 0x21};
    EXPECT_EQ(GetBE32(t), 0xFF21);
    const uint8_t ff[] = {0xFF, 0xFF};
    EXPECT_EQ(GetBE16(ff), 65535);
}

struct LineEndCase {
    const char* in;
    const char* crToCrLf;
    const char* removeLf;
};

TEST(LineEnds, ConvertOnlyCrAndLfBytes) {
    const LineEndCase cases[] = {
        {"610D62", "610D0A62", "610D62"},
        {"610D0A62", "610D0A0A62", "610D62"},
        {"", "", ""},
        {"610D", "610D0A", "610D"},
        {"610A62", "610A62", "6162"},
        {"0A0A0A", "0A0A0A", ""},
        {"82A00D82A2", "82A00D0A82A2", "82A00D82A2"}, // double-byte characters pass unchanged
        {"61006263", "61", "61"},                     // cut at a zero byte
    };
    for (const auto& c : cases) {
        // Both conversions change their argument in place, so each gets its own copy of the input.
        QByteArray a = Hex(c.in), b = Hex(c.in);
        CrToCrLf(a);
        RemoveLf(b);
        EXPECT_EQ(a, Hex(c.crToCrLf)) << c.in;
        EXPECT_EQ(b, Hex(c.removeLf)) << c.in;
    }
}

} // namespace
