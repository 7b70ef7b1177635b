#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The only place that converts between CP932 bytes and QString.
namespace Cp932 {

// Undecodable bytes become U+FFFD.
QString ToQString(const QByteArray& bytes);

// nullopt when a character cannot be held in CP932.
std::optional<QByteArray> FromQString(const QString& text);

// Model texts keep CR LF line ends; text widgets use "\n".
QString ToEditorText(const QByteArray& crlfBytes);
std::optional<QByteArray> FromEditorText(const QString& text);

// Whether ToQString loses nothing for these bytes (they come back the same from FromQString).
bool RoundTrips(const QByteArray& bytes);

// The first character of text that CP932 cannot hold, or an empty string when there is none.
QString FirstUnencodable(const QString& text);

} // namespace Cp932
