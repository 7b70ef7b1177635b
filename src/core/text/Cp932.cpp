#include "text/Cp932.h"

#include <QStringDecoder>

#include <array>
#include <memory>
#include <vector>

// Our own table codec. Qt's ICU converter for "windows-31j" is not usable directly: it swaps the
// control bytes 0x1A, 0x1C and 0x7F, marks undecodable bytes with U+001A instead of U+FFFD, drops a
// lone lead byte at the end without an error and passes lone surrogates without one. ICU's
// double-byte mapping is right, so the tables below take it from ICU once; the single bytes and
// the error handling are ours.
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr int kTrailCount = 188; // 0x40..0x7E and 0x80..0xFC

bool IsLead(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrail(uint8_t b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
bool IsHalfWidthKana(uint8_t b) {
    return b >= 0xA1 && b <= 0xDF;
}

int LeadIndex(uint8_t lead) {
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
}
int TrailIndex(uint8_t trail) {
    return trail < 0x7F ? trail - 0x40 : trail - 0x41;
}

struct Tables {
    // Double-byte code -> UTF-16 unit; 0 for an unassigned code. Every CP932 mapping is in the BMP.
    std::array<char16_t, 60 * kTrailCount> toUnicode{};
    // UTF-16 unit -> code (one byte below 0x100, else lead << 8 | trail); 0 for none.
    std::vector<uint16_t> fromUnicode = std::vector<uint16_t>(0x10000, 0);
};

void FillDoubleByteRow(Tables& t, uint8_t lead) {
    QByteArray row;
    row.reserve(2 * kTrailCount);
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F)
            continue;
        row.append(char(lead));
        row.append(char(trail));
    }
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    const QString units = decoder.decode(row);
    if (units.size() != kTrailCount)
        return; // not one unit per code: leave the row unassigned rather than guess
    for (int i = 0; i < kTrailCount; ++i) {
        const char16_t u = units.at(i).unicode();
        // ICU marks an unassigned code with U+FFFD or U+001A; neither is a CP932 character.
        if (u != kReplacement && u != 0x1A)
            t.toUnicode[size_t(LeadIndex(lead) * kTrailCount + i)] = u;
    }
}

void AddReverse(Tables& t, uint8_t lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F)
            continue;
        const char16_t u =
            t.toUnicode[size_t(LeadIndex(lead) * kTrailCount + TrailIndex(uint8_t(trail)))];
        if (u != 0 && t.fromUnicode[u] == 0)
            t.fromUnicode[u] = uint16_t(lead << 8 | trail);
    }
}

std::unique_ptr<Tables> BuildTables() {
    auto t = std::make_unique<Tables>();
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        if (IsLead(uint8_t(lead)))
            FillDoubleByteRow(*t, uint8_t(lead));
    for (int b = 1; b < 0x80; ++b)
        t->fromUnicode[size_t(b)] = uint16_t(b);
    for (int b = 0xA1; b <= 0xDF; ++b)
        t->fromUnicode[size_t(0xFF61 + b - 0xA1)] = uint16_t(b);
    // Characters with several codes encode as Windows does: JIS X 0208 first, then NEC row 13,
    // then the IBM extensions (0xFA..0xFC); the NEC-selected copies (0xED, 0xEE) come last.
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        if (IsLead(uint8_t(lead)) && lead != 0xED && lead != 0xEE)
            AddReverse(*t, uint8_t(lead));
    AddReverse(*t, 0xED);
    AddReverse(*t, 0xEE);
    return t;
}

const Tables& GetTables() {
    static const std::unique_ptr<Tables> tables = BuildTables();
    return *tables;
}

} // namespace

namespace Cp932 {

QString ToQString(const QByteArray& bytes) {
    const Tables& t = GetTables();
    QString text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            text.append(QChar(char16_t(b)));
        } else if (IsHalfWidthKana(b)) {
            text.append(QChar(char16_t(0xFF61 + b - 0xA1)));
        } else if (IsLead(b) && i + 1 < n && IsTrail(p[i + 1])) {
            const char16_t u =
                t.toUnicode[size_t(LeadIndex(b) * kTrailCount + TrailIndex(p[i + 1]))];
            text.append(QChar(u != 0 ? u : kReplacement));
            ++i;
        } else {
            // 0x80, 0xA0, 0xFD..0xFF, or a lead byte without a trail byte.
            text.append(QChar(kReplacement));
        }
    }
    return text;
}

std::optional<QByteArray> FromQString(const QString& text) {
    const Tables& t = GetTables();
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == 0) {
            bytes.append('\0');
            continue;
        }
        const uint16_t code = t.fromUnicode[u]; // surrogates have no entry: CP932 is BMP only
        if (code == 0)
            return std::nullopt;
        if (code > 0xFF)
            bytes.append(char(code >> 8));
        bytes.append(char(code & 0xFF));
    }
    return bytes;
}

QString ToEditorText(const QByteArray& crlfBytes) {
    QString text = ToQString(crlfBytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::optional<QByteArray> FromEditorText(const QString& text) {
    // Every line end the widget may hand back (LF, CR LF, a lone CR) becomes CR LF.
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQString(crlf);
}

bool RoundTrips(const QByteArray& bytes) {
    const auto back = FromQString(ToQString(bytes));
    return back && *back == bytes;
}

QString FirstUnencodable(const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString ch = text.mid(i, len);
        if (!FromQString(ch))
            return ch;
        i += len;
    }
    return {};
}

} // namespace Cp932
