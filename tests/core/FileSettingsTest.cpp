/*
 * Checks the settings record: its defaults, its setters, the packing of two choices into a flags
 * word and the loading of the about picture. LoadAboutPicture takes JPEG bytes and flags together
 * and is held to all or nothing: success replaces the bytes, the image and both choices, failure
 * leaves them as they were. The stored bytes and the decoded image are separate state, so clearing
 * the picture empties the first and whitens the second.
 */
#include "settings/FileSettings.h"

#include "HostileFiles.h"
#include "JpegEdits.h"
#include "JpegFixtures.h"

#include <gtest/gtest.h>

namespace {

Outcome LoadAbout(FileSettings& s, const QByteArray& bytes, uint32_t flags) {
    return s.LoadAboutPicture(bytes.constData(), bytes.size(), flags);
}

bool AllWhite(const QImage& image) {
    // An image without pixels also counts as white, so the tests compare the size as well.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

TEST(FileSettings, FreshRecordHoldsTheDefaults) {
    const FileSettings s;
    EXPECT_EQ(s.Rules(), 0);
    EXPECT_FALSE(s.Adult());
    EXPECT_TRUE(s.AboutText().isEmpty());
    EXPECT_TRUE(s.URL().isEmpty());
    EXPECT_TRUE(s.Password().isEmpty());
    EXPECT_TRUE(s.AboutJpeg().isEmpty());
    EXPECT_EQ(s.AboutWidth(), 0);
    EXPECT_EQ(s.AboutHeight(), 0);
    EXPECT_EQ(s.AppearTiming(), 0);
    EXPECT_EQ(s.AppearPlace(), 0);
    // Bit 16 is set when the timing is 0, so the default flags are not zero although both choices
    // are.
    EXPECT_EQ(s.AppearFlags(), 0x00010000u);
    // There is a white image even while no JPEG is held. AboutWidth and AboutHeight are 0 then and
    // do not give its size.
    EXPECT_EQ(s.AboutImage().size(), QSize(345, 249));
    EXPECT_TRUE(AllWhite(s.AboutImage()));
}

TEST(FileSettings, SetRuleReplacesAnIndexOutsideTheThreeRulesByZero) {
    const struct {
        int given, held;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 0}, {3, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
    for (const auto& c : cases) {
        FileSettings s;
        // Starting from 1 makes a held 0 prove that the value was replaced; an ignored call would
        // leave 1.
        s.SetRule(1);
        s.SetRule(c.given);
        EXPECT_EQ(s.Rules(), c.held) << c.given;
    }
}

TEST(FileSettings, SettersKeepTheBytesTheyAreGiven) {
    FileSettings s;
    const QByteArray about = QByteArray::fromHex("82A00D0A0D0A61FF"); // CR LF kept, odd byte kept
    s.SetAboutText(about);
    s.SetUrl("http://example.com/a b");
    s.SetAdult(true);
    s.SetPassword(QByteArray::fromHex("8AA082A0"));
    EXPECT_EQ(s.AboutText(), about);
    EXPECT_EQ(s.URL(), QByteArray("http://example.com/a b"));
    EXPECT_TRUE(s.Adult());
    EXPECT_EQ(s.Password(), QByteArray::fromHex("8AA082A0"));
    // Eight bytes are kept whole, and after the nine-byte call below the value is still the first
    // eight.
    s.SetPassword("12345678");
    EXPECT_EQ(s.Password(), QByteArray("12345678"));
    s.SetPassword("123456789"); // never more than eight bytes
    EXPECT_EQ(s.Password(), QByteArray("12345678"));
    s.SetAdult(false);
    EXPECT_FALSE(s.Adult());
}

TEST(FileSettings, AppearFlagsPackBothChoicesAndUnpackIgnoringOtherBits) {
    const struct {
        int timing, place;
        // Bit 16 holds the timing inverted and bit 0 the place as it is: timing 0 with place 1
        // gives 0x00010000 + 1 = 0x00010001.
        uint32_t flags;
    } packed[] = {{0, 0, 0x00010000}, {0, 1, 0x00010001}, {1, 0, 0x00000000}, {1, 1, 0x00000001}};
    for (const auto& c : packed) {
        FileSettings s;
        s.SetAppearTiming(c.timing);
        s.SetAppearPlace(c.place);
        EXPECT_EQ(s.AppearFlags(), c.flags) << c.timing << c.place;
        FileSettings back;
        back.SetAppearFlags(c.flags);
        EXPECT_EQ(back.AppearTiming(), c.timing);
        EXPECT_EQ(back.AppearPlace(), c.place);
    }
    const struct {
        uint32_t flags;
        // 0xFFFEFFFE has just bits 16 and 0 clear, so it reads as timing 1, place 0. 0x00020002
        // sets bits 17 and 1, which do not count, and gives the same.
        int timing, place;
    } unpacked[] = {{0xFFFFFFFF, 0, 1}, {0xFFFEFFFE, 1, 0}, {0x00020002, 1, 0}, {0x80010000, 0, 0}};
    for (const auto& c : unpacked) {
        FileSettings s;
        s.SetAppearFlags(c.flags);
        EXPECT_EQ(s.AppearTiming(), c.timing) << std::hex << c.flags;
        EXPECT_EQ(s.AppearPlace(), c.place) << std::hex << c.flags;
    }
}

TEST(FileSettings, LoadAboutPictureTakesBytesSizeAndChoices) {
    FileSettings s;
    QByteArray jpeg = Fixtures::MakeJpeg(640, 480);
    const QByteArray original = jpeg;
    ASSERT_TRUE(LoadAbout(s, jpeg, 0x00010001));
    jpeg.fill('x'); // the settings keep a copy of their own
    EXPECT_EQ(s.AboutJpeg(), original);
    EXPECT_EQ(s.AboutImage().size(), QSize(640, 480));
    EXPECT_EQ(s.AboutWidth(), 640);
    EXPECT_EQ(s.AboutHeight(), 480);
    EXPECT_EQ(s.AppearTiming(), 0);
    EXPECT_EQ(s.AppearPlace(), 1);

    const QByteArray second = Fixtures::MakeJpeg(30, 20, Qt::blue, Fixtures::JpegKind::Progressive);
    // Flags of 0 have bit 16 clear, hence timing 1 below: the choices are replaced with the
    // picture, not kept from the first load.
    ASSERT_TRUE(LoadAbout(s, second, 0));
    EXPECT_EQ(s.AboutJpeg(), second);
    EXPECT_EQ(s.AboutImage().size(), QSize(30, 20));
    EXPECT_EQ(s.AppearTiming(), 1);
    EXPECT_EQ(s.AppearPlace(), 0);
}

TEST(FileSettings, ClearAboutPictureKeepsTheSizeAllWhiteAndTheChoices) {
    FileSettings s;
    // These flags mean timing 1 and place 1, both unlike the defaults, so a clear that reset the
    // choices would show.
    ASSERT_TRUE(LoadAbout(s, Fixtures::MakeJpeg(64, 32, Qt::red), 0x00000001));
    s.ClearAboutPicture();
    EXPECT_TRUE(s.AboutJpeg().isEmpty());
    EXPECT_EQ(s.AboutWidth(), 0);
    EXPECT_EQ(s.AboutImage().size(), QSize(64, 32));
    EXPECT_TRUE(AllWhite(s.AboutImage()));
    EXPECT_EQ(s.AppearTiming(), 1);
    EXPECT_EQ(s.AppearPlace(), 1);
    EXPECT_EQ(s.AppearFlags(), 0x00000001u);
}

// Records what a load can change, to compare before and after. Copies of a QImage share a cacheKey
// and a newly made image gets another, so an equal key shows that the image was not replaced, even
// by one with the same pixels.
struct SettingsSnapshot {
    explicit SettingsSnapshot(const FileSettings& s)
        : jpeg(s.AboutJpeg()), image(s.AboutImage().cacheKey()), flags(s.AppearFlags()) {}
    bool operator==(const SettingsSnapshot&) const = default;
    QByteArray jpeg;
    qint64 image;
    uint32_t flags;
};

TEST(FileSettings, AFailedAboutPictureLoadChangesNothing) {
    const QByteArray good = Fixtures::EncodeJpeg(Fixtures::PatternImage(120, 90));
    const qsizetype scan = Fixtures::ScanDataOffset(good);
    const struct {
        const char* name;
        QByteArray bytes;
        Outcome::Failure failure;
    } cases[] = {
        {"empty", QByteArray(), Outcome::Failure::NotJpeg},
        {"text", QByteArray("not a picture"), Outcome::Failure::NotJpeg},
        {"header cut short", good.left(12), Outcome::Failure::NotJpeg},
        {"truncated in the scan data", good.left(scan + 40), Outcome::Failure::CorruptPicture},
        {"too large", Fixtures::WithAnnouncedSize(good, 60000, 60000),
         Outcome::Failure::CorruptPicture},
        // It would decode, slowly, but no file holding it could be opened again.
        {"costlier than a file may read", Fixtures::ManyScansJpeg(499, 8192),
         Outcome::Failure::Refused},
    };
    for (const auto& c : cases) {
        FileSettings s;
        ASSERT_TRUE(LoadAbout(s, Fixtures::MakeJpeg(50, 40), 0x00000001)); // timing 1, place 1
        const SettingsSnapshot before(s);
        // The flags passed here mean timing 0 and place 0, the opposite of those held, so storing
        // them before the picture is accepted would be noticed.
        EXPECT_EQ(LoadAbout(s, c.bytes, 0x00010000).failure, c.failure) << c.name;
        EXPECT_TRUE(SettingsSnapshot(s) == before) << c.name;
        EXPECT_EQ(s.AppearTiming(), 1) << c.name;
        EXPECT_EQ(s.AppearPlace(), 1) << c.name;
    }
}

TEST(FileSettings, AnAboutPictureWithoutItsEndMarkerLoadsButOneMissingPixelDataDoesNot) {
    const QImage pattern = Fixtures::PatternImage(120, 90, 7);
    for (auto kind : {Fixtures::JpegKind::Baseline, Fixtures::JpegKind::Progressive}) {
        const QByteArray jpeg = Fixtures::EncodeJpeg(pattern, kind);
        FileSettings whole;
        ASSERT_TRUE(LoadAbout(whole, jpeg, 0));
        FileSettings open;
        // Dropping two bytes removes the FF D9 end marker and no pixel data, so the image must
        // equal the one from the whole file.
        ASSERT_TRUE(LoadAbout(open, jpeg.chopped(2), 0)) << int(kind);
        EXPECT_EQ(open.AboutImage(), whole.AboutImage()) << int(kind);
        EXPECT_EQ(open.AboutJpeg(), jpeg.chopped(2)) << int(kind);

        const QList<qsizetype> scans = Fixtures::ScanOffsets(jpeg);
        ASSERT_FALSE(scans.isEmpty());
        // The progressive file is cut where its last scan starts, so one whole pass is missing.
        // The baseline file is cut halfway between that start and the end: a scan at 600 in 5000
        // bytes would be cut at 2800.
        const QByteArray shortened = kind == Fixtures::JpegKind::Progressive
                                         ? jpeg.left(scans.last())
                                         : jpeg.left((scans.last() + jpeg.size()) / 2);
        FileSettings cut;
        EXPECT_EQ(LoadAbout(cut, shortened, 0).failure, Outcome::Failure::CorruptPicture)
            << int(kind);
        EXPECT_TRUE(cut.AboutJpeg().isEmpty()) << int(kind);
    }
}

} // namespace
