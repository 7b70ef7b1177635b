#include "text/Cp932.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct Pair {
    const char* text; // UTF-8
    const char* cp932;
};

TEST(Cp932, RoundTripsEveryKindOfCharacter) {
    const Pair cases[] = {
        {"", ""},
        {"グーチョキ工房", "834F815B83608387834C8D48965B"},
        {"abc 123", "61626320313233"},
        {"\\~", "5C7E"},            // ASCII, not yen and overline
        {"ｱｲﾞ", "B1B2DE"},          // half-width katakana
        {"①Ⅰ㈱", "87408754878A"},   // NEC row 13
        {"ⅰ纊", "FA40FA5C"},        // IBM extensions
        {"\x1a\x1c\x7f", "1A1C7F"}, // control bytes stay themselves
        {"\r\n", "0D0A"},
        {"ＡＢ全角", "8260826191538A70"},
    };
    for (const auto& c : cases) {
        const QString text = U(c.text);
        const QByteArray bytes = Hex(c.cp932);
        EXPECT_EQ(Cp932::ToQString(bytes), text) << c.cp932;
        const auto back = Cp932::FromQString(text);
        ASSERT_TRUE(back.has_value()) << c.cp932;
        EXPECT_EQ(*back, bytes) << c.cp932;
        EXPECT_TRUE(Cp932::RoundTrips(bytes)) << c.cp932;
    }
    const QByteArray zero("a\0b", 3);
    EXPECT_EQ(Cp932::ToQString(zero),
              QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"));
    EXPECT_EQ(Cp932::FromQString(Cp932::ToQString(zero)), zero);
}

TEST(Cp932, EverySingleByteDecodesAsCp932Says) {
    for (int b = 0; b < 256; ++b) {
        const QString text = Cp932::ToQString(QByteArray(1, char(b)));
        ASSERT_EQ(text.size(), 1) << b;
        char16_t expected = 0xFFFD; // lead bytes alone, 0x80, 0xA0 and 0xFD..0xFF
        if (b < 0x80)
            expected = char16_t(b);
        else if (b >= 0xA1 && b <= 0xDF)
            expected = char16_t(0xFF61 + b - 0xA1);
        EXPECT_EQ(text.at(0).unicode(), expected) << b;
    }
}

TEST(Cp932, EveryDoubleByteCharacterEncodesToACodeOfTheSameCharacter) {
    int assigned = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            QByteArray code;
            code.append(char(lead)).append(char(trail));
            const QString text = Cp932::ToQString(code);
            ASSERT_EQ(text.size(), 1) << std::hex << lead << trail;
            if (text.at(0) == QChar(0xFFFD))
                continue;
            ++assigned;
            const auto back = Cp932::FromQString(text);
            ASSERT_TRUE(back.has_value()) << std::hex << lead << trail;
            EXPECT_EQ(Cp932::ToQString(*back), text) << std::hex << lead << trail;
        }
    }
    // JIS X 0208, NEC row 13, both IBM extension sets and the user-defined area.
    EXPECT_GT(assigned, 9000);
}

TEST(Cp932, DuplicateCodesDecodeButEncodeToTheWindowsChoice) {
    // The NEC-selected copy of an IBM extension reads fine but is written in its IBM form, so
    // such bytes do not survive a trip through a QString.
    const struct {
        const char* bytes;
        const char* written;
    } cases[] = {{"EEEF", "FA40"}, {"ED40", "FA5C"}, {"FA54", "81CA"}, {"FA5B", "81E6"}};
    for (const auto& c : cases) {
        const QString text = Cp932::ToQString(Hex(c.bytes));
        ASSERT_EQ(text.size(), 1) << c.bytes;
        EXPECT_NE(text.at(0), QChar(0xFFFD)) << c.bytes;
        EXPECT_EQ(Cp932::FromQString(text), Hex(c.written)) << c.bytes;
        EXPECT_FALSE(Cp932::RoundTrips(Hex(c.bytes))) << c.bytes;
    }
}

TEST(Cp932, UndecodableBytesBecomeReplacementCharactersAndDoNotRoundTrip) {
    const QChar r(0xFFFD);
    const struct {
        const char* bytes;
        QString text;
    } cases[] = {
        {"6181", QStringLiteral("a") + r},             // lead byte at the end
        {"822061", QString(r) + QStringLiteral(" a")}, // lead byte before a non-trail byte
        {"8540", QString(r)},                          // unassigned double-byte code
        {"80", QString(r)},                            // bytes no character starts with
        {"A0", QString(r)},
        {"FDFEFF", QString(r) + r + r},
        {"82A0FF82A2", U("あ") + r + U("い")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp932::ToQString(Hex(c.bytes)), c.text) << c.bytes;
        EXPECT_FALSE(Cp932::RoundTrips(Hex(c.bytes))) << c.bytes;
    }
}

TEST(Cp932, CharactersOutsideCp932AreRefusedNotReplaced) {
    const struct {
        QString text;
        QString first;
    } cases[] = {
        {U("価格€"), U("€")},
        {U("ab한글"), U("한")},
        {U("😀x"), U("😀")}, // outside the BMP
        {QStringLiteral("a") + QChar(0xFFFD), QString(QChar(0xFFFD))},
        {QStringLiteral("a") + QChar(0xD800), QString(QChar(0xD800))}, // lone surrogate at end
        {QString(QChar(0xDC00)) + QStringLiteral("a"), QString(QChar(0xDC00))},
        {U("¥"), U("¥")}, // no best-fit mapping onto 0x5C
        {U("−"), U("−")}, // U+2212: CP932 has only the full-width minus
        {QString(QChar(0x80)), QString(QChar(0x80))},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Cp932::FromQString(c.text).has_value()) << c.text.toStdString();
        EXPECT_EQ(Cp932::FirstUnencodable(c.text), c.first) << c.text.toStdString();
        EXPECT_FALSE(Cp932::FromEditorText(c.text).has_value()) << c.text.toStdString();
    }
    EXPECT_EQ(Cp932::FirstUnencodable(U("全部ＯＫ")), QString());
}

TEST(Cp932, EditorTextUsesLfAndTheModelCrLf) {
    const struct {
        QString editor;
        const char* model;
    } toModel[] = {
        {QStringLiteral("a\nb"), "610D0A62"}, {QStringLiteral("a\r\nb"), "610D0A62"}, // not doubled
        {QStringLiteral("a\rb"), "610D0A62"}, // a lone CR is a line end too
        {QStringLiteral("\n\n"), "0D0A0D0A"}, {QStringLiteral(""), ""},
        {U("あ\nい"), "82A00D0A82A2"},
    };
    for (const auto& c : toModel)
        EXPECT_EQ(Cp932::FromEditorText(c.editor), Hex(c.model)) << c.editor.toStdString();

    EXPECT_EQ(Cp932::ToEditorText(Hex("610D0A62")), QStringLiteral("a\nb"));
    EXPECT_EQ(Cp932::ToEditorText(Hex("82A00D0A0D0A")), U("あ\n\n"));
    EXPECT_EQ(Cp932::ToEditorText(Hex("")), QString());
    // Editor text made from model text gives the same bytes back.
    for (const char* model : {"610D0A62", "0D0A", "82A00D0A82A2"})
        EXPECT_EQ(Cp932::FromEditorText(Cp932::ToEditorText(Hex(model))), Hex(model)) << model;
}

} // namespace
