#include "text/Cp932.h"

#include <QStringDecoder>
#include <QList>
#include <QSysInfo>

#include <array>
#include <iconv.h>
#include <memory>
#include <stdexcept>

// Decoding is our own table codec. Qt's ICU converter for "windows-31j" is not usable directly: it
// swaps the control bytes 0x1A, 0x1C and 0x7F, marks undecodable bytes with U+001A instead of
// U+FFFD, drops a lone lead byte at the end without an error and passes lone surrogates without one.
// ICU's double-byte mapping is right, so the table below takes it from ICU once; the single bytes
// and the error handling are ours.
// Encoding is glibc's CP932 converter: it takes every character Windows encodes, plus the best
// fits Japanese input methods on Linux type (WAVE DASH, MINUS SIGN, YEN SIGN...).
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

std::unique_ptr<Tables> BuildTables() {
    auto t = std::make_unique<Tables>();
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        if (IsLead(uint8_t(lead)))
            FillDoubleByteRow(*t, uint8_t(lead));
    return t;
}

const Tables& GetTables() {
    static const std::unique_ptr<Tables> tables = BuildTables();
    return *tables;
}

// One converter per thread: an iconv descriptor keeps state and must not be shared.
class Encoder {
public:
    Encoder() : cd_(iconv_open("CP932", kUtf32)) {}
    ~Encoder() {
        if (cd_ != kNone)
            iconv_close(cd_);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    std::optional<QByteArray> Encode(const QString& text) {
        if (cd_ == kNone)
            throw std::runtime_error("the CP932 converter of the C library is not installed");
        // CP932 holds nothing outside the BMP, and a lone surrogate is no character at all.
        for (const QChar ch : text)
            if (ch.isSurrogate())
                return std::nullopt;
        // From UTF-32: glibc's UTF-8 and UTF-16 decoders swallow a leading U+FEFF as a byte
        // order mark, which would make it vanish instead of being refused.
        QList<uint> units = text.toUcs4();
        QByteArray bytes(units.size() * 2, Qt::Uninitialized);
        char* in = reinterpret_cast<char*>(units.data());
        size_t inLeft = size_t(units.size()) * sizeof(uint);
        char* out = bytes.data();
        size_t outLeft = size_t(bytes.size());
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A character CP932 lacks is refused (EILSEQ), never replaced.
        if (iconv(cd_, &in, &inLeft, &out, &outLeft) == size_t(-1) ||
            iconv(cd_, nullptr, nullptr, &out, &outLeft) == size_t(-1))
            return std::nullopt;
        bytes.truncate(out - bytes.data());
        return bytes;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    static constexpr const char* kUtf32 =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-32LE" : "UTF-32BE";
    iconv_t cd_;
};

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
    thread_local Encoder encoder;
    return encoder.Encode(text);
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
