// The CP932 codec: bytes decode to characters that encode back to themselves, encoded text comes
// back to its bytes, and the codec's refusals agree with each other (FromQString,
// FirstUnencodable, FromEditorText). The input is read both as CP932 bytes and as UTF-16 text.
#include "text/Cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "CP932 codec: %s\n", what);
    std::abort();
}

void CheckText(const QString& text) {
    const auto encoded = Cp932::FromQString(text);
    const QString first = Cp932::FirstUnencodable(text);
    if (encoded.has_value() != first.isEmpty())
        Die("FromQString and FirstUnencodable disagree");
    if (!first.isEmpty()) {
        if (!text.contains(first) || Cp932::FromQString(first))
            Die("FirstUnencodable names a character that is not in the text or that encodes");
    } else {
        // Best fits (WAVE DASH for FULLWIDTH TILDE...) decode to the character Windows shows, but
        // what decodes encodes back to the very same bytes.
        if (Cp932::FromQString(Cp932::ToQString(*encoded)) != encoded)
            Die("encoded text does not come back to its bytes");
        // The encoder keeps no state between characters.
        QByteArray pieces;
        for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), 64); ++i) {
            const auto one = Cp932::FromQString(text.mid(i, 1));
            if (!one)
                Die("a character of an encodable text does not encode alone");
            pieces += *one;
        }
        if (!encoded->startsWith(pieces))
            Die("a text encodes otherwise than its characters one by one");
    }
    // Line ends do not change what can be encoded.
    const auto editor = Cp932::FromEditorText(text);
    if (editor.has_value() != encoded.has_value())
        Die("FromEditorText refuses otherwise than FromQString");
    if (editor && editor->contains('\n') && editor->count("\r\n") != editor->count('\n'))
        Die("FromEditorText left a line feed without its carriage return");
}

void CheckBytes(const QByteArray& bytes) {
    const QString text = Cp932::ToQString(bytes);
    if (text.size() > bytes.size() || 2 * text.size() < bytes.size())
        Die("one character per one or two bytes");
    // Every decoded character but the replacement character encodes back to itself.
    for (const QChar ch : text) {
        if (ch.unicode() == 0xFFFD)
            continue;
        const auto one = Cp932::FromQString(QString(ch));
        if (!one || Cp932::ToQString(*one) != QString(ch))
            Die("a decoded character does not encode back");
    }
    const bool roundTrips = Cp932::RoundTrips(bytes);
    if (roundTrips && text.contains(QChar(0xFFFD)))
        Die("bytes with an undecodable part claim to round trip");
    // Bytes of only ASCII round trip and decode one character per byte.
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && uint8_t(c) < 0x80;
    if (ascii && (!roundTrips || text.size() != bytes.size()))
        Die("ASCII bytes do not round trip");
    // Model texts keep CR LF; the editor's form of them comes back the same.
    if (roundTrips && !bytes.contains('\r') && !bytes.contains('\n')) {
        const auto back = Cp932::FromEditorText(Cp932::ToEditorText(bytes));
        if (!back || *back != bytes)
            Die("a text without line ends does not come back through the editor form");
    }
    CheckText(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckBytes(bytes);
    QString units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.append(QChar(char16_t(data[i] | data[i + 1] << 8)));
    CheckText(units);
    return 0;
}
