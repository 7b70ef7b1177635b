#include "text/Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char* kCodec = "windows-31j";
}

namespace Cp932 {

QString ToQString(const QByteArray& bytes) {
    QStringDecoder decoder(kCodec);
    return decoder.decode(bytes);
}

std::optional<QByteArray> FromQString(const QString& text) {
    QStringEncoder encoder(kCodec);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QString ToEditorText(const QByteArray& crlfBytes) {
    QString text = ToQString(crlfBytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::optional<QByteArray> FromEditorText(const QString& text) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQString(crlf);
}

bool RoundTrips(const QByteArray& bytes) {
    QStringDecoder decoder(kCodec);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    const auto back = FromQString(text);
    return back && *back == bytes;
}

QString FirstUnencodable(const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        if (!FromQString(ch))
            return ch;
        i += len;
    }
    return {};
}

} // namespace Cp932
