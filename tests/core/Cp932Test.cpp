#include "text/Cp932.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <vector>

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
        {QString(QChar(0x80)), QString(QChar(0x80))},
        {U("a¦"), U("¦")}, // no best fit for the broken bar
        {QString(QChar(0xA0)), QString(QChar(0xA0))},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Cp932::FromQString(c.text).has_value()) << c.text.toStdString();
        EXPECT_EQ(Cp932::FirstUnencodable(c.text), c.first) << c.text.toStdString();
        EXPECT_FALSE(Cp932::FromEditorText(c.text).has_value()) << c.text.toStdString();
    }
    EXPECT_EQ(Cp932::FirstUnencodable(U("全部ＯＫ")), QString());
}

TEST(Cp932, TakesTheBestFitsOfJapaneseInputMethods) {
    // What Linux input methods type where Windows has another character: each is written as the
    // code Windows shows for it, and reads back as the Windows character.
    const struct {
        const char* text;
        const char* cp932;
        const char* readBack;
    } cases[] = {
        {"〜", "8160", "～"}, {"−", "817C", "－"}, {"‖", "8161", "∥"}, {"∥", "8161", "∥"},
        {"—", "815C", "―"}, {"¢", "8191", "￠"}, {"£", "8192", "￡"}, {"¬", "81CA", "￢"},
        {"¥", "5C", "\\"},   {"‾", "7E", "~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp932::FromQString(U(c.text)), Hex(c.cp932)) << c.text;
        EXPECT_EQ(Cp932::FirstUnencodable(U(c.text)), QString()) << c.text;
        EXPECT_EQ(Cp932::ToQString(Hex(c.cp932)), U(c.readBack)) << c.text;
    }
    EXPECT_EQ(Cp932::FromEditorText(U("1〜2\n−3")), Hex("318160320D0A817C33"));
}

// glibc's iconv program, run once over every BMP character (one per line, LF left out: it is
// the separator), is the reference: a character is accepted exactly when iconv encodes it, and
// gets iconv's bytes.
TEST(Cp932, EncodesTheWholeBmpAsIconvDoes) {
    std::vector<char32_t> points;
    QByteArray input;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        if (cp == U'\n' || (cp >= 0xD800 && cp <= 0xDFFF))
            continue;
        points.push_back(cp);
        input += QString(QChar(char16_t(cp))).toUtf8();
        input += '\n';
    }
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-c"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                 QStringLiteral("-t"), QStringLiteral("CP932")});
    ASSERT_TRUE(iconv.waitForStarted()) << "iconv (libc-bin) is needed for this test";
    iconv.write(input);
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished());
    const QList<QByteArray> lines = iconv.readAllStandardOutput().split('\n');
    ASSERT_EQ(size_t(lines.size()), points.size() + 1); // after the last LF: nothing
    int accepted = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // Not fromUcs4: it takes a leading U+FEFF for a byte order mark.
        const QString ch{QChar(char16_t(points[i]))};
        const QByteArray& expected = lines[qsizetype(i)];
        const auto bytes = Cp932::FromQString(ch);
        if (expected.isEmpty()) {
            EXPECT_FALSE(bytes.has_value()) << std::hex << uint32_t(points[i]);
            EXPECT_EQ(Cp932::FirstUnencodable(ch), ch) << std::hex << uint32_t(points[i]);
        } else {
            ++accepted;
            EXPECT_EQ(bytes, expected) << std::hex << uint32_t(points[i]);
        }
    }
    EXPECT_EQ(Cp932::FromQString(QStringLiteral("\n")), QByteArray("\n"));
    // ASCII, half-width katakana, JIS X 0208, NEC row 13, IBM extensions, user-defined area.
    EXPECT_GT(accepted, 9000);
    // A character beside others keeps its bytes: the converter carries no state across calls.
    EXPECT_EQ(Cp932::FromQString(U("a〜ｱ①€")), std::nullopt);
    EXPECT_EQ(Cp932::FromQString(U("a〜ｱ①")), Hex("618160B18740"));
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
