#pragma once

#include <QByteArray>
#include <QImage>

// A PNG of a large picture made quickly: one cheap filter for every row and the fastest
// compression. Qt's writer tries every filter on each row and compresses at the default level,
// which for a view of 64 mebipixels costs more than reading the file did.
namespace FastPng {

// Pictures of this many pixels and more are worth it.
inline constexpr qint64 kFromPixels = qint64(16) << 20;

// The picture (Format_RGB32) as an RGB PNG; empty when memory or the encoder fails.
QByteArray Encode(const QImage& picture);

} // namespace FastPng
