/*
 * Checks byte for byte what WriteProject puts out for projects built in memory, and reads some
 * results back to see that the values survive. Written saves a project at the fixed time kSaved,
 * so the expected bytes can be spelled out. ChunksOf then walks the result and ChunkBytes cuts
 * single chunks out of it for comparison. The other tests cover failures: no stage, a stage
 * without a picture, too many stages, and a LimitedDevice that stops taking bytes.
 */
#include "JpegFixtures.h"
#include "StageFixtures.h"
#include "ZmkBuilder.h"
#include "projectfile/ProjectFile.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using Fixtures::ZmkBuilder;

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

QByteArray BE32(uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// A time in UTC gives the same seconds since 1970 in whatever time zone the test runs.
const QDateTime kSaved(QDate(2026, 12, 17), QTime(1, 2, 3, 515), Qt::UTC);

std::unique_ptr<Stage> StageWith(int w, int h) {
    auto stage = Fixtures::StageWithPicture(w, h);
    if (!stage) {
        // The failure is recorded and an empty Stage takes the place of the missing one, so
        // callers need no null check.
        ADD_FAILURE() << "no " << w << " x " << h << " picture";
        return std::make_unique<Stage>();
    }
    return stage;
}

using Key = std::array<uint8_t, 2>;
// The key of kSaved: its milliseconds, 515.
constexpr Key kSavedKey{0x02, 0x03};

// What the project writes as at kSaved; the write must give back kSaved's key and leave the
// project's own key alone.
QByteArray Written(const Project& project) {
    const Key before = project.FileKey;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Key key{};
    EXPECT_TRUE(WriteProject(buffer, project, kSaved, &key));
    EXPECT_EQ(key, kSavedKey);
    EXPECT_EQ(project.FileKey, before) << "a write never changes the project";
    return buffer.data();
}

// The chunks of a written file after its 72 bytes of headers: type and offset, up to the end.
std::vector<std::pair<uint32_t, qsizetype>> ChunksOf(const QByteArray& file) {
    std::vector<std::pair<uint32_t, qsizetype>> chunks;
    qsizetype at = 72;
    // Each byte passes through uint8_t first: a signed char of 0xFF would widen to 0xFFFFFFFF and
    // spoil the other bits.
    const auto be32 = [&](qsizetype i) {
        return uint32_t(uint8_t(file[i])) << 24 | uint32_t(uint8_t(file[i + 1])) << 16 |
               uint32_t(uint8_t(file[i + 2])) << 8 | uint32_t(uint8_t(file[i + 3]));
    };
    while (at + 4 <= file.size()) {
        const uint32_t type = be32(at);
        chunks.push_back({type, at});
        // The end marker has no length after it. Its entry is kept because ChunkBytes needs the
        // start of the next chunk to know where one ends.
        if (type == 0xFFFFFFFF)
            break;
        const uint32_t length = be32(at + 4);
        // A length counts its own four bytes but not the type, so length 12 means a chunk of 16
        // bytes. The password chunk also says 12 but takes 4 + 4 + 2 + 2 + 8 = 20 bytes, hence the
        // fixed step.
        at += type == 0xFFA1 ? 20 : qsizetype(length) + 4;
    }
    return chunks;
}

// Counts from 0 among the chunks of one type: the && lets which-- run only when the type matches.
// With too few such chunks the result is empty.
QByteArray ChunkBytes(const QByteArray& file, uint32_t type, int which = 0) {
    const auto chunks = ChunksOf(file);
    for (size_t i = 0; i + 1 < chunks.size(); ++i)
        if (chunks[i].first == type && which-- == 0)
            return file.mid(chunks[i].second, chunks[i + 1].second - chunks[i].second);
    return {};
}

TEST(WriteProject, StageTextUrlAndActionTextBytes) {
    Project project;
    project.Stages.push_back(StageWith(64, 48));
    project.Stages.push_back(StageWith(64, 48));
    project.Stages[1]->SetStageText("ab\r\nc");
    project.Stages[0]->AddLoadedAction({}, Rect{10, 20, 110, 60});
    project.Settings.SetUrl("abc");
    const QByteArray file = Written(project);

    // Stage numbers count from 1. The line break 0D 0A is stored as 0D alone, so the text takes
    // four bytes and the length is 4 + 4 + 4 = 12.
    EXPECT_EQ(ChunkBytes(file, 0xFF20), Hex("0000FF20 0000000C 00000002 61620D63"));
    EXPECT_EQ(ChunkBytes(file, 0xFF30), Hex("0000FF30 0000000C 00000000 61626300"));
    // After position and stage comes the rectangle with y before x: 10, 20, 110, 60 goes out as
    // 20, 10, 60, 110. The empty text adds nothing, so the length is 4 + 2 + 2 + 8 = 16.
    EXPECT_EQ(ChunkBytes(file, 0xFF21), Hex("0000FF21 00000010 0001 0001 0014 000A 003C 006E"));

    Project back;
    ASSERT_TRUE(Fixtures::ReadBytes(file, back));
    EXPECT_EQ(back.Stages[1]->StageText(), QByteArray("ab\r\nc"));
    EXPECT_EQ(back.Settings.URL(), QByteArray("abc"));
    ASSERT_EQ(back.Stages[0]->ActionTexts().size(), 1u);
    EXPECT_EQ(back.Stages[0]->ActionTexts()[0]->GetRect(), (Rect{10, 20, 110, 60}));
    EXPECT_TRUE(back.Stages[0]->ActionTexts()[0]->GetText().isEmpty());
}

TEST(WriteProject, HeadersReservedZerosChecksumAndChunkOrder) {
    Project project;
    project.Stages.push_back(StageWith(640, 480));
    project.Stages.push_back(StageWith(640, 480));
    project.Settings.SetRule(2);
    project.Settings.SetAdult(true);
    project.Stages[0]->SetStageText("s");
    project.Stages[0]->SetMosaicBit(3, 3, true);
    project.Stages[0]->AddLoadedAction("a", Rect{1, 2, 3, 4});
    project.Stages[0]->AddLoadedAction("b", Rect{1, 2, 3, 4});
    project.Stages[1]->AddLoadedAction("c", Rect{1, 2, 3, 4});
    project.Settings.SetAboutText("about");
    project.Settings.SetUrl("u");
    const QByteArray about = Fixtures::MakeJpeg(40, 30);
    ASSERT_TRUE(project.Settings.LoadAboutPicture(about.constData(), about.size(), 0x10000));
    const QByteArray file = Written(project);

    // FileHeader: version 300, 2 stages, 2026, RuleCode 103, month 12, adult 1, day 17, key 515.
    EXPECT_EQ(file.left(30),
              Hex("012C 0002 07EA 0000 0067 0000 000C 0001 00000000 0011 000000000000 0203"));
    // The header ends with the low 16 bits of the sum of its first 30 bytes, here 426 or 01 AA.
    // The mid(2) drops the two high bytes of BE32.
    uint32_t sum = 0;
    for (int i = 0; i < 30; ++i)
        sum += uint8_t(file[i]);
    EXPECT_EQ(file.mid(30, 2), BE32(sum & 0xFFFF).mid(2));
    // IdentHeader: magic, platform, time stamp, zero words.
    EXPECT_EQ(file.mid(32, 8), QByteArray("ZMKDPCAT"));
    const uint32_t stamp = uint32_t(kSaved.toSecsSinceEpoch());
    EXPECT_EQ(file.mid(40, 4), BE32(stamp));
    EXPECT_EQ(file.mid(44, 20), QByteArray(20, '\0'));
    EXPECT_EQ(file.mid(64, 8), Hex("0000 0000 01E0 0280"));
    EXPECT_EQ(file.right(4), Hex("FFFFFFFF"));

    std::vector<uint32_t> order;
    for (const auto& [type, at] : ChunksOf(file))
        order.push_back(type);
    // Settings come first, then stage after stage, each starting with its picture. That order
    // matters on reading, because ReadProject drops a mosaic that comes before its stage's
    // picture.
    const std::vector<uint32_t> expected = {0xFFA1, 0xFF10, 0xFF11, 0xFF30, 0xFF00, 0xFF20, 0xFF01,
                                            0xFF21, 0xFF21, 0xFF00, 0xFF21, 0xFFFFFFFF};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(ChunkBytes(file, 0xFFA1).mid(4, 4), Hex("0000000C"));
    // Positions 1, 2 of stage 1 and 1 of stage 2.
    EXPECT_EQ(ChunkBytes(file, 0xFF21, 0).mid(8, 4), Hex("00010001"));
    EXPECT_EQ(ChunkBytes(file, 0xFF21, 1).mid(8, 4), Hex("00020001"));
    EXPECT_EQ(ChunkBytes(file, 0xFF21, 2).mid(8, 4), Hex("00010002"));
    // About picture: tag, flags, 0, 0, height, width.
    EXPECT_EQ(ChunkBytes(file, 0xFF10).mid(8, 16), QByteArray("JEPG") + Hex("00010000 0000 0000 001E 0028"));
}

TEST(WriteProject, AboutPictureBytesFollowTheAppearFlags) {
    Project project;
    project.Stages.push_back(StageWith(16, 16));
    const QByteArray about = Fixtures::MakeJpeg(640, 480);
    ASSERT_TRUE(project.Settings.LoadAboutPicture(about.constData(), about.size(), 0x00010001));
    const QByteArray chunk = ChunkBytes(Written(project), 0xFF10);
    EXPECT_EQ(chunk.mid(8, 16), QByteArray("JEPG") + Hex("00010001 0000 0000 01E0 0280"));
    // The 20 is the length's own 4 bytes, 4 for the tag, 4 for the flags and four 16-bit words.
    // With the type in front, the JPEG starts at 24.
    EXPECT_EQ(chunk.mid(4, 4), BE32(uint32_t(about.size() + 20)));
    EXPECT_EQ(chunk.mid(24), about);
}

TEST(WriteProject, EmptyTextsLeaveTheirChunksOutButThePasswordStays) {
    Project project;
    project.Stages.push_back(StageWith(16, 16));
    const QByteArray file = Written(project);
    std::vector<uint32_t> order;
    for (const auto& [type, at] : ChunksOf(file))
        order.push_back(type);
    EXPECT_EQ(order, (std::vector<uint32_t>{0xFFA1, 0xFF00, 0xFFFFFFFF}));
    // p = 0 and eight fill bytes 0x52 scrambled with the key 02 03.
    EXPECT_EQ(ChunkBytes(file, 0xFFA1), Hex("0000FFA1 0000000C 0000 0000 50515051 50515051"));
}

TEST(WriteProject, PasswordBlockIsScrambledWithTheKeyAndReadsBack) {
    Project project;
    project.Stages.push_back(StageWith(16, 16));
    project.Settings.SetPassword("abc");
    const QByteArray file = Written(project);
    // "abc" + five 0x52, even bytes ^ 02, odd bytes ^ 03.
    EXPECT_EQ(ChunkBytes(file, 0xFFA1), Hex("0000FFA1 0000000C 0000 0003 63616151 50515051"));
    Project back;
    ASSERT_TRUE(Fixtures::ReadBytes(file, back));
    EXPECT_EQ(back.Settings.Password(), QByteArray("abc"));
    // The reader takes the key from the file's header and needs it to undo the XOR.
    EXPECT_EQ(back.FileKey, kSavedKey);
}

TEST(WriteProject, SingleMosaicPixel) {
    Project project;
    project.Stages.push_back(StageWith(640, 480));
    project.Stages.push_back(StageWith(640, 480));
    project.Stages[1]->SetMosaicBit(10, 20, true);
    const QByteArray file = Written(project);
    // A relative rectangle 0, 0, 1, 1, the origin as y 20 and x 10, stage 2, then the bits. The
    // single row fills four bytes, with its leftmost pixel in the highest bit, so the length is 4
    // + 8 + 4 + 4 + 4 = 24.
    EXPECT_EQ(ChunkBytes(file, 0xFF01),
              Hex("0000FF01 00000018 0000 0000 0001 0001 0014 000A 0000 0002 80000000"));
    Project back;
    ASSERT_TRUE(Fixtures::ReadBytes(file, back));
    EXPECT_EQ(back.Stages[1]->Mask(), project.Stages[1]->Mask());
    EXPECT_EQ(back.Stages[0]->MosaicBounds(), Rect{});
}

TEST(WriteProject, RefusesWhatCannotBeWrittenSoundly) {
    Project none; // no stage: no picture size to write
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // One stage is enough for WriteProject, as the tests above show; the minimum of two is a rule
    // of ProjectFiles::MaySave.
    EXPECT_EQ(WriteProject(buffer, none, kSaved).failure, Outcome::Failure::TooFewStages);

    Project noPicture; // a stage whose picture chunk was missing from its file
    noPicture.Stages.push_back(StageWith(16, 16));
    noPicture.Stages.push_back(std::make_unique<Stage>());
    noPicture.FileKey = {0x0A, 0x0B};
    Key key{0x01, 0x02};
    EXPECT_EQ(WriteProject(buffer, noPicture, kSaved, &key).failure,
              Outcome::Failure::StageWithoutPicture);
    EXPECT_EQ(key, (Key{0x01, 0x02})) << "no key comes back from a failed write";
    EXPECT_EQ(noPicture.FileKey, (Key{0x0A, 0x0B})) << "a failed write leaves the key as it was";
}

// Takes writes until its limit, then accepts only part of the write that crosses it.
class LimitedDevice : public QBuffer {
public:
    explicit LimitedDevice(qint64 limit) : limit_(limit) {}

protected:
    qint64 writeData(const char* data, qint64 len) override {
        // Room stops at zero, so a write at the limit takes nothing. With limit 10 and 8 bytes
        // already there, a write of 5 takes 2 and returns 2, not an error of -1.
        const qint64 room = std::max<qint64>(0, limit_ - pos());
        return QBuffer::writeData(data, std::min(len, room));
    }

private:
    qint64 limit_;
};

TEST(WriteProject, FailsAtAnyShortWriteSettingsChunksIncluded) {
    Project project;
    project.Stages.push_back(StageWith(16, 16));
    project.Stages[0]->SetStageText("t");
    project.Stages[0]->SetMosaicBit(1, 1, true);
    project.Stages[0]->AddLoadedAction("a", Rect{1, 1, 2, 2});
    project.Settings.SetAboutText("about");
    project.Settings.SetUrl("u");
    const QByteArray about = Fixtures::MakeJpeg(8, 8);
    ASSERT_TRUE(project.Settings.LoadAboutPicture(about.constData(), about.size(), 0));
    const QByteArray full = Written(project);
    // Each round cuts the output one byte later, so the shortage falls in turn on every byte of
    // the headers and chunks. The small pictures keep the number of rounds low.
    for (qint64 limit = 0; limit < full.size(); ++limit) {
        LimitedDevice device(limit);
        device.open(QIODevice::WriteOnly);
        ASSERT_EQ(WriteProject(device, project, kSaved).failure, Outcome::Failure::WriteFailed)
            << "limit " << limit;
    }
    // Room for exactly the whole file is enough, so the writer asks for no byte more.
    LimitedDevice device(full.size());
    device.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteProject(device, project, kSaved));
    EXPECT_EQ(device.data(), full);
}

TEST(WriteProject, RefusesMoreStagesThanTheFileCanNumber) {
    Project project;
    // The header holds the stage count in 16 bits, which end at 65535; 65536 would be stored as 0.
    for (int i = 0; i < 65536; ++i)
        project.Stages.push_back(std::make_unique<Stage>());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(WriteProject(buffer, project, kSaved));
    // The refusal has to come before the first header byte goes out.
    EXPECT_TRUE(buffer.data().isEmpty());
}

} // namespace
