/*
 * Feeds ReadProject files put together by ZmkBuilder and checks what it takes from good ones and
 * how it refuses bad ones. Builder calls append their bytes in order, so offsets can be added up
 * from the 72 bytes of the two headers. Files go in through Fixtures::ReadBytes, or through a
 * CountingBuffer where the size of the reads matters. Refusals lists the bad files with the offset
 * each must report; later tests cover progress calls, damaged pictures and a device that is not
 * open.
 */
#include "JpegFixtures.h"
#include "StageFixtures.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using Fixtures::RecordingObserver;
using Fixtures::ZmkBuilder;

const QByteArray& SmallJpeg() {
    // Made on the first call and shared afterwards, so every test that compares against it sees
    // the same bytes.
    static const QByteArray jpeg = Fixtures::MakeJpeg(20, 10);
    return jpeg;
}

// Reads through a QBuffer that counts how much was asked of it at most in one read.
class CountingBuffer : public QBuffer {
public:
    qint64 largestRead = 0;

protected:
    qint64 readData(char* data, qint64 max) override {
        // Notes what was asked for, not what was delivered, so a request that is too large shows
        // even when the read comes back short.
        largestRead = std::max(largestRead, max);
        return QBuffer::readData(data, max);
    }
};

TEST(ReadProject, ReadsEveryChunkKind) {
    const QByteArray about = Fixtures::MakeJpeg(30, 20);
    // The header and the password chunk must be given the same key, since the reader unscrambles
    // the password with the key from the header. Pad adds bytes after the end marker, because a
    // file under 128 bytes is refused whatever it holds.
    const QByteArray file = ZmkBuilder()
                                .Headers(2, {0x01, 0xF4})
                                .Password("pw", {0x01, 0xF4})
                                .AboutPicture(0x00000001, about)
                                .AboutText("x\ry")
                                .Url("http://a/")
                                .StagePicture(1, SmallJpeg())
                                .StageText(1, "s\r\x82\xa0")
                                .Mosaic(1, Rect{3, 2, 4, 3}, QByteArray::fromHex("80000000"))
                                .ActionText(1, Rect{1, 2, 3, 4}, "A\r")
                                .ActionText(1, Rect{5, 6, 7, 8}, "B", 7)
                                .StagePicture(2, SmallJpeg())
                                .ActionText(2, Rect{0, 0, 65535, 65535}, "C")
                                .End()
                                .Pad()
                                .Bytes();
    Project p;
    Outcome error;
    ASSERT_TRUE(Fixtures::ReadBytes(file, p, &error)) << error.reason.toStdString();
    EXPECT_TRUE(error.Ok());
    EXPECT_TRUE(error.reason.isEmpty());
    EXPECT_EQ(p.FileKey, (std::array<uint8_t, 2>{0x01, 0xF4}));
    EXPECT_EQ(p.Settings.Password(), QByteArray("pw"));
    EXPECT_EQ(p.Settings.AboutJpeg(), about);
    EXPECT_EQ(p.Settings.AppearFlags(), 0x00000001u);
    // A lone 0D in the file becomes 0D 0A in memory; the writer turns it back into 0D.
    EXPECT_EQ(p.Settings.AboutText(), QByteArray("x\r\ny"));
    EXPECT_EQ(p.Settings.URL(), QByteArray("http://a/"));
    ASSERT_EQ(p.Stages.size(), 2u);
    EXPECT_EQ(p.Stages[0]->JpegData(), SmallJpeg());
    // The bytes 82 A0 come through as they are, without any conversion to another encoding.
    EXPECT_EQ(p.Stages[0]->StageText(), QByteArray("s\r\n\x82\xa0"));
    EXPECT_EQ(p.Stages[0]->MosaicBounds(), (Rect{3, 2, 4, 3}));
    ASSERT_EQ(p.Stages[0]->ActionTexts().size(), 2u);
    EXPECT_EQ(p.Stages[0]->ActionTexts()[0]->GetText(), QByteArray("A\r\n"));
    EXPECT_EQ(p.Stages[0]->ActionTexts()[1]->GetRect(), (Rect{5, 6, 7, 8}));
    // 65535 is the largest value a 16-bit coordinate can hold. The picture is only 20 x 10, so the
    // rectangle of an action text is not clipped to its stage.
    EXPECT_EQ(p.Stages[1]->ActionTexts()[0]->GetRect(), (Rect{0, 0, 65535, 65535}));
}

TEST(ReadProject, HeaderFields) {
    struct Case {
        const char* name;
        ZmkBuilder::FileHeaderFields header;
        bool reads;
        int rule;
        bool adult;
    };
    const auto h = [](uint16_t version, uint16_t rule, uint16_t adult) {
        ZmkBuilder::FileHeaderFields f;
        f.version = version;
        f.ruleCode = rule;
        f.adult = adult;
        f.checksum = false; // never tested
        return f;
    };
    // 300 is the lowest version that opens. Rule codes 101 and 103 give rules 1 and 2; the others
    // tried give 0 and are no reason to refuse. Adult is true for a word other than zero: 256 is
    // 01 00, and its low byte alone would read as false.
    const Case cases[] = {
        {"version 299", h(299, 107, 0), false, 0, false},
        {"version 300", h(300, 107, 0), true, 0, false},
        {"version 65535", h(65535, 107, 0), true, 0, false},
        {"rule 101", h(300, 101, 0), true, 1, false},
        {"rule 103", h(300, 103, 0), true, 2, false},
        {"rule 0", h(300, 0, 0), true, 0, false},
        {"rule 500", h(300, 500, 0), true, 0, false},
        {"adult 1", h(300, 107, 1), true, 0, true},
        {"adult 256", h(300, 107, 256), true, 0, true},
    };
    for (const auto& c : cases) {
        Project p;
        const QByteArray file =
            ZmkBuilder().FileHeader(c.header).IdentHeader().PictureSize().End().Pad().Bytes();
        ASSERT_EQ(Fixtures::ReadBytes(file, p), c.reads) << c.name;
        if (c.reads) {
            EXPECT_EQ(p.Settings.Rules(), c.rule) << c.name;
            EXPECT_EQ(p.Settings.Adult(), c.adult) << c.name;
        }
    }
}

TEST(ReadProject, MacBinaryPrefixAndTrailingBytes) {
    const QByteArray body = ZmkBuilder().Headers(1).StagePicture(1, SmallJpeg()).End().Bytes();
    Project plain, prefixed, other;
    ASSERT_TRUE(Fixtures::ReadBytes(body, plain));
    // The prefix moves the body to offset 128, and the reader has to start there. It is recognised
    // by its creator, as the APPL case below shows.
    ASSERT_TRUE(Fixtures::ReadBytes(ZmkBuilder().MacBinary().Raw(body).Bytes(), prefixed));
    EXPECT_EQ(prefixed.Stages[0]->JpegData(), SmallJpeg());
    // Another creator: the file starts at 0, where the prefix's zero byte is no version.
    Outcome error;
    EXPECT_FALSE(Fixtures::ReadBytes(ZmkBuilder().MacBinary("APPL").Raw(body).Bytes(), other, &error));
    EXPECT_EQ(error.offset, 0);
    // Whatever follows the end marker is never read.
    Project tail;
    EXPECT_TRUE(Fixtures::ReadBytes(body + QByteArray(5000, '\xEE'), tail));
}

TEST(ReadProject, PasswordChunkCases) {
    struct Case {
        const char* name;
        QByteArray plain;
        uint16_t length;
        uint32_t lengthField;
        QByteArray expected;
    };
    // The password is the first length bytes of the eight-byte block, cut at a zero byte: length 2
    // of "abcdef" gives "ab". A length of 9 does not fit the block, so the password stays empty,
    // yet the file still opens.
    const Case cases[] = {
        {"plain", "abc", 3, 12, "abc"},
        {"eight bytes", "12345678", 8, 12, "12345678"},
        {"length 9 keeps the password empty", "abc", 9, 12, ""},
        {"length field 16 read the same", "abc", 3, 16, "abc"},
        {"length field 0 read the same", "abc", 3, 0, "abc"},
        {"cut at a zero byte", QByteArray("ab\0cd", 5), 5, 12, "ab"},
        {"only the first p bytes", "abcdef", 2, 12, "ab"},
    };
    const std::array<uint8_t, 2> key{0x03, 0xE7};
    for (const auto& c : cases) {
        QByteArray chunk = ZmkBuilder().Password(c.plain, key, c.length).Bytes();
        // Overwrites the length field, which follows the four bytes of the type. The reader must
        // find the end marker 20 bytes after the chunk's start whatever the field says, or the
        // read below fails.
        chunk.replace(4, 4, ZmkBuilder().BE32(c.lengthField).Bytes());
        Project p;
        ASSERT_TRUE(Fixtures::ReadBytes(ZmkBuilder().Headers(0, key).Raw(chunk).End().Pad().Bytes(), p)) << c.name;
        EXPECT_EQ(p.Settings.Password(), c.expected) << c.name;
    }
}

TEST(ReadProject, UnknownChunksAreSkipped) {
    // 4 is the smallest length allowed, covering just the length field itself. 10 is not a
    // multiple of four, so it shows that chunks are not padded: the URL after it is still found.
    for (uint32_t length : {4u, 10u, 5000u}) {
        const QByteArray file = ZmkBuilder()
                                    .Headers(0)
                                    .ChunkWithLength(0x1234, length, QByteArray(length - 4, 'x'))
                                    .Url("u")
                                    .End()
                                    .Pad()
                                    .Bytes();
        Project p;
        ASSERT_TRUE(Fixtures::ReadBytes(file, p)) << length;
        EXPECT_EQ(p.Settings.URL(), QByteArray("u"));
    }
}

TEST(ReadProject, ChunksTakeEffectInFileOrder) {
    // Blocks in different places add up, so the pixel at 2, 2 stays. The last block, all zeros,
    // clears 4, 4 and nothing outside its own rectangle. A second stage text replaces the first.
    const QByteArray file = ZmkBuilder()
                                .Headers(1)
                                .Mosaic(1, Rect{0, 0, 1, 1}, QByteArray::fromHex("80000000"))
                                .StagePicture(1, SmallJpeg())
                                .StageText(1, "first")
                                .StageText(1, "second")
                                .Mosaic(1, Rect{2, 2, 3, 3}, QByteArray::fromHex("80000000"))
                                .Mosaic(1, Rect{4, 4, 5, 5}, QByteArray::fromHex("80000000"))
                                .Mosaic(1, Rect{4, 4, 5, 5}, QByteArray::fromHex("00000000"))
                                .End()
                                .Pad()
                                .Bytes();
    Project p;
    ASSERT_TRUE(Fixtures::ReadBytes(file, p));
    const MosaicMask& m = p.Stages[0]->Mask();
    EXPECT_FALSE(m.Bit(0, 0)); // before the picture: dropped
    EXPECT_TRUE(m.Bit(2, 2));
    EXPECT_FALSE(m.Bit(4, 4)); // the later block replaces the earlier
    EXPECT_EQ(p.Stages[0]->StageText(), QByteArray("second"));
}

TEST(ReadProject, MosaicOriginAndRelativeRectangleAreAdded) {
    // The origin 5, 3 is added to both corners of the rectangle: 5 + 2 = 7, 3 + 1 = 4, 5 + 3 = 8
    // and 3 + 2 = 5.
    const QByteArray file = ZmkBuilder()
                                .Headers(1)
                                .StagePicture(1, SmallJpeg())
                                .Mosaic(1, 5, 3, Rect{2, 1, 3, 2}, QByteArray::fromHex("80000000"))
                                .End()
                                .Pad()
                                .Bytes();
    Project p;
    ASSERT_TRUE(Fixtures::ReadBytes(file, p));
    EXPECT_EQ(p.Stages[0]->MosaicBounds(), (Rect{7, 4, 8, 5}));
}

TEST(ReadProject, TextsEndAtAZeroByte) {
    // The sizes 5 and 3 are passed because QByteArray would otherwise stop at the zero and the
    // bytes after it would not reach the file.
    const QByteArray file = ZmkBuilder()
                                .Headers(1)
                                .StageText(1, QByteArray("ab\0cd", 5))
                                .Url(QByteArray("x\0y", 3))
                                .End()
                                .Pad()
                                .Bytes();
    Project p;
    ASSERT_TRUE(Fixtures::ReadBytes(file, p));
    EXPECT_EQ(p.Stages[0]->StageText(), QByteArray("ab"));
    EXPECT_EQ(p.Settings.URL(), QByteArray("x"));
}

// Every refusal: false, a reason, and the offset of the header or chunk that failed.
struct Refusal {
    const char* name;
    QByteArray file;
    // Where the failing header or chunk starts; the test skips the comparison for a negative
    // value.
    qint64 offset;
};

std::vector<Refusal> Refusals() {
    // Headers and a chunk of another type that makes every file long enough to be looked at.
    const auto headers = [](uint16_t stages = 1) {
        return ZmkBuilder().Headers(stages).Chunk(0x7777, QByteArray(56, 0));
    };
    // 72 bytes of headers and the 4 + 4 + 56 bytes of the filler chunk make 136, which is also
    // above the minimum of 128.
    const qint64 c = 136; // the chunk under test
    const QByteArray one = ZmkBuilder().BE32(1).Bytes();
    // With a prefix the first header starts at 128 and the second at 128 + 32 = 160. Without an
    // end marker the offset is where the next chunk should start: the URL "u" takes 4 + 4 + 4 + 2
    // = 14 bytes. Length 0xFFFFFFFC plus the 4 bytes of the type wraps to 0 in 32 bits, so a
    // reader adding that way would stay on the same chunk.
    std::vector<Refusal> r = {
        {"empty file", {}, 0},
        {"127 bytes", QByteArray(127, 'x'), 0},
        {"prefix only", ZmkBuilder().MacBinary().Bytes(), 128},
        {"header cut short", ZmkBuilder().MacBinary().Raw(QByteArray(50, 0)).Bytes(), 128},
        {"second header cut short", ZmkBuilder().MacBinary().FileHeader({}).Raw("ZMK").Bytes(), 160},
        {"version 299 after a prefix",
         ZmkBuilder().MacBinary().FileHeader({.version = 299}).IdentHeader().End().Bytes(), 128},
        {"magic ZMKX", ZmkBuilder().FileHeader({}).IdentHeader("ZMKX").PictureSize().End().Pad().Bytes(), 32},
        {"no end marker", headers().Url("u").Bytes(), c + 14},
        {"one byte where a chunk head belongs", headers().Raw("\xFF").Bytes(), c},
        {"chunk head cut short", headers().Raw(QByteArray::fromHex("0000FF20000000")).Bytes(), c},
        {"end marker cut short", headers().Raw(QByteArray::fromHex("FFFFFF")).Bytes(), c},
        {"stage 0", headers().StageText(0, "x").End().Pad().Bytes(), c},
        {"stage N + 1", headers(2).StageText(3, "x").End().Pad().Bytes(), c},
        {"action text names stage 2 of 1", headers().ActionText(2, {}, "x").End().Pad().Bytes(), c},
        {"picture names stage 0", headers().StagePicture(0, SmallJpeg()).End().Pad().Bytes(), c},
        {"mosaic names stage 2 of 1", headers().Mosaic(2, Rect{0, 0, 1, 1}, QByteArray(4, 0)).End().Pad().Bytes(), c},
        {"picture tag JPEG", headers().StagePicture(1, SmallJpeg(), "JPEG").End().Pad().Bytes(), c},
        {"about picture tag", headers().Chunk(0xFF10, QByteArray("JPEG") + QByteArray(12, 0) + SmallJpeg()).End().Pad().Bytes(), c},
        {"picture that is no JPEG", headers().StagePicture(1, "not a picture").End().Pad().Bytes(), c},
        {"picture with no bytes", headers().StagePicture(1, {}).End().Pad().Bytes(), c},
        {"about picture with no bytes", headers().AboutPicture(0, {}).End().Pad().Bytes(), c},
        {"stages but no stage count", headers(0).StageText(1, "x").End().Pad().Bytes(), c},
        {"unknown chunk length 3", headers().ChunkWithLength(0x1234, 3, {}).End().Pad().Bytes(), c},
        {"unknown chunk length 0", headers().ChunkWithLength(0x1234, 0, {}).End().Pad().Bytes(), c},
        {"unknown chunk past the end", headers().ChunkWithLength(0x1234, 100, QByteArray(50, 0)).End().Pad().Bytes(), c},
        {"unknown chunk length 0xFFFFFFFC", headers().ChunkWithLength(0x1234, 0xFFFFFFFC, {}).End().Pad().Bytes(), c},
        {"password cut short", headers().Raw(QByteArray::fromHex("0000FFA1 0000000C 0000")).Bytes(), c},
    };
    // A length below each chunk's fixed fields.
    const std::pair<uint32_t, uint32_t> minimums[] = {
        {0xFF00, 12}, {0xFF01, 20}, {0xFF10, 20}, {0xFF11, 12}, {0xFF20, 8}, {0xFF21, 16}, {0xFF30, 8}};
    // Each minimum includes the length's own four bytes: 0xFF20 has 4 more for the stage, 0xFF21
    // has 12 more for position, stage and rectangle. One less than the minimum is the nearest
    // length that must fail.
    for (const auto& [type, minimum] : minimums) {
        for (uint32_t length : {0u, 3u, minimum - 1}) {
            // The payload really holds 44 bytes, more than any of the fixed fields need, so it is
            // the stated length that is wrong and not the file that is short.
            const QByteArray payload = one + QByteArray(40, 0);
            r.push_back({"length below the fixed fields",
                         headers().ChunkWithLength(type, length, payload).End().Pad().Bytes(), c});
        }
        // A length that runs past the end of the file, even when nothing follows the head.
        r.push_back({"length past the end",
                     headers().ChunkWithLength(type, minimum + 100, one + QByteArray(40, 0)).End().Pad().Bytes(), c});
        // 0xFFFFFFF0 would be -16 as a signed 32-bit number and slip under a check against the
        // file's size.
        r.push_back({"length near 4 GiB", headers().ChunkWithLength(type, 0xFFFFFFF0, one).End().Pad().Bytes(), c});
    }
    return r;
}

TEST(ReadProject, RefusesBadFilesWithAReasonAndTheOffset) {
    for (const auto& c : Refusals()) {
        Project p;
        Outcome error;
        CountingBuffer buffer;
        // The data has to be set before open, because QBuffer ignores setData on an open buffer.
        buffer.setData(c.file);
        buffer.open(QIODevice::ReadOnly);
        // Calls ReadProject directly, since the reads have to go through this buffer to be
        // measured.
        error = ReadProject(buffer, p);
        EXPECT_FALSE(error) << c.name;
        EXPECT_EQ(error.failure, Outcome::Failure::Refused) << c.name;
        EXPECT_FALSE(error.reason.isEmpty()) << c.name;
        // The offset travels beside the reason, not inside it.
        EXPECT_FALSE(error.reason.contains(QStringLiteral("offset"))) << error.reason.toStdString();
        if (c.offset >= 0) {
            EXPECT_EQ(error.offset, c.offset) << c.name << ": " << error.reason.toStdString();
        }
        // Nothing is asked of the device beyond what the file holds.
        EXPECT_LE(buffer.largestRead, std::max<qint64>(c.file.size(), 128)) << c.name;
    }
}

TEST(ReadProject, ASmallFileNeverAsksForMoreThanItHolds) {
    // A picture chunk claiming 4 GiB: refused before any buffer is made.
    const QByteArray file =
        ZmkBuilder().Headers(1).ChunkWithLength(0xFF00, 0xFFFFFFFF, "JEPG").Pad(200).Bytes();
    // The claimed length plus the 4 bytes of the type is 3 in 32 bits, which would look harmless.
    // The end of a chunk therefore has to be worked out in a wider type.
    Project p;
    Outcome error;
    EXPECT_FALSE(Fixtures::ReadBytes(file, p, &error));
    EXPECT_TRUE(error.reason.contains(QStringLiteral("past the end"))) << error.reason.toStdString();
}

TEST(ReadProject, StageCountOf65535StaysCheap) {
    Project p;
    ASSERT_TRUE(Fixtures::ReadBytes(ZmkBuilder().Headers(65535).End().Pad().Bytes(), p));
    // The stages are created from the header's count alone; no chunk names any of them. The shared
    // thumbnail is compared through constBits, as bits would make QImage copy shared pixels first.
    EXPECT_EQ(p.Stages.size(), 65535u);
    // Stages without pictures share their white thumbnail.
    EXPECT_EQ(p.Stages[0]->ThumbNail().constBits(), p.Stages[65534]->ThumbNail().constBits());
    // A stage has no mask until it has a picture.
    EXPECT_TRUE(p.Stages[65534]->Mask().IsNull());
}

TEST(ReadProject, ProgressReportsEveryChunkAndEndsOnEveryPath) {
    const QByteArray good = ZmkBuilder().Headers(1).Url("u").StageText(1, "t").End().Pad().Bytes();
    RecordingObserver ok;
    Project p1;
    ASSERT_TRUE(Fixtures::ReadBytes(good, p1, nullptr, &ok));
    // The headers end at 72, the URL "u" takes 14 bytes and the stage text "t" takes 4 + 4 + 4 + 1
    // = 13, so the chunks start at 72, 86 and 99. The last of these is the end marker, which is
    // reported as well.
    EXPECT_EQ(ok.calls.join(u'|').toStdString(),
              QStringLiteral("begin %1|at 72|at 86|at 99|end").arg(good.size()).toStdString());

    RecordingObserver failed;
    Project p2;
    // The end marker is missing, so the loop fails after it has begun, and end must still be
    // called.
    EXPECT_FALSE(Fixtures::ReadBytes(ZmkBuilder().Headers(1).Url("u").Pad().Bytes(), p2, nullptr, &failed));
    EXPECT_EQ(failed.calls.last(), QStringLiteral("end"));

    // A refused header never starts the chunk loop.
    RecordingObserver header;
    Project p3;
    // Zero bytes give version 0, which is below 300, so the read stops at the first header and
    // neither begin nor end is called.
    EXPECT_FALSE(Fixtures::ReadBytes(QByteArray(200, 0), p3, nullptr, &header));
    EXPECT_TRUE(header.calls.isEmpty());
}

TEST(ReadProject, CorruptPictureDataIsReportedAfterTheProgressEnds) {
    QByteArray jpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(200, 200));
    jpeg.truncate(jpeg.size() * 2 / 3); // a readable header, pixels cut short
    const QByteArray file = ZmkBuilder().Headers(1).StagePicture(1, jpeg).End().Pad().Bytes();
    RecordingObserver progress;
    Outcome error;
    Project p;
    EXPECT_FALSE(Fixtures::ReadBytes(file, p, &error, &progress));
    EXPECT_EQ(progress.calls.last(), QStringLiteral("end"));
    EXPECT_EQ(error.failure, Outcome::Failure::CorruptPicture);
    EXPECT_TRUE(error.cause.startsWith(QStringLiteral("JPEG data error"))) << error.cause.toStdString();
    // The picture is the first chunk after the 72 bytes of headers.
    EXPECT_EQ(error.offset, 72);
    // The stage still exists after the failure, but the damaged data is not kept in it.
    EXPECT_TRUE(p.Stages[0]->JpegData().isEmpty());
}

// Pictures that hold every scan but lack their end marker open, and are saved exactly as they came.
TEST(ReadProject, PicturesWithoutTheirEndMarkerOpenAndAreKeptAsTheyCame) {
    // A JPEG ends with the two bytes FF D9; chopped(2) takes just those away and leaves the scans
    // whole.
    const QByteArray stageJpeg = Fixtures::EncodeJpeg(Fixtures::PatternImage(64, 48)).chopped(2);
    const QByteArray aboutJpeg =
        Fixtures::EncodeJpeg(Fixtures::PatternImage(40, 30, 1), Fixtures::JpegKind::Progressive)
            .chopped(2);
    const QByteArray file = ZmkBuilder()
                                .Headers(2)
                                .StagePicture(1, stageJpeg)
                                .StagePicture(2, stageJpeg)
                                .AboutPicture(0x00010000, aboutJpeg, 40, 30)
                                .End()
                                .Pad()
                                .Bytes();
    Project p;
    Outcome error;
    ASSERT_TRUE(Fixtures::ReadBytes(file, p, &error)) << error.reason.toStdString();
    EXPECT_EQ(p.Stages[0]->JpegData(), stageJpeg);
    EXPECT_EQ(p.Settings.AboutJpeg(), aboutJpeg);

    Project back;
    ASSERT_TRUE(Fixtures::SaveAndReopen(p, back));
    EXPECT_EQ(back.Stages[1]->JpegData(), stageJpeg);
    EXPECT_EQ(back.Settings.AboutJpeg(), aboutJpeg);
    // Equal pixels show that the kept bytes decode to the same picture after a save and a second
    // read.
    EXPECT_EQ(back.Stages[1]->ImageBuffer(), p.Stages[1]->ImageBuffer());
}

TEST(ReadProject, RefusesDevicesItCannotRead) {
    Project p;
    // The buffer is never opened, so it cannot be read; the answer must be a refusal with a
    // reason.
    QBuffer closed;
    const Outcome error = ReadProject(closed, p);
    EXPECT_EQ(error.failure, Outcome::Failure::Refused);
    EXPECT_FALSE(error.reason.isEmpty());
}

} // namespace
