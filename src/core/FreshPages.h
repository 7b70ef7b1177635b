#pragma once

#include <cstddef>

// Faults in the whole pages of a buffer just allocated, in one call, before it is filled: a
// buffer of a few hundred kilobytes filled page by page costs nearly twice as much on a
// virtual machine. Advice only; where the system lacks it the pages come as they are touched.
void PrefaultFreshPages(void* data, size_t size);
