#pragma once

#include <cstddef>
#include <cstdint>

// Where a JPEG scan's entropy-coded data ends: the first 0xFF from `from` on that begins a
// marker, that is one followed by neither a stuffed zero, another 0xFF nor a restart marker.
// `size` when the data runs to the end without one. Every picture a file holds is walked so
// before it is decoded, so this runs over every byte of every file read.
size_t FindEntropyEnd(const uint8_t* p, size_t from, size_t size);
