#pragma once

#include <QByteArray>
#include <QImage>

// A PNG of a large picture made quickly: one cheap filter for every row and the fastest
// compression. Qt's writer tries every filter on each row and compresses at the default level,
// which for a view of 64 mebipixels costs more than reading the file did.
namespace FastPng {

// Pictures of this many pixels and more are worth it.
inline constexpr qint64 kFromPixels = qint64(16) << 20;

enum class Packing {
    Fastest, // one cheap filter, zlib's fastest level
    // No compression at all: for a thumbnail, which a file manager decodes at once and packs
    // again for its own cache, packing costs as much as decoding the picture did.
    Stored,
};

// The picture (Format_RGB32) as an RGB PNG; empty when memory or the encoder fails.
QByteArray Encode(const QImage& picture, Packing packing = Packing::Fastest);

} // namespace FastPng
