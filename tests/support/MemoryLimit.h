#pragma once

#include <cstddef>
#include <functional>

namespace Fixtures {

// Runs body in a forked child whose address space is limited to what it uses now plus
// headroom; the child's exit status (99 when the limit could not be set), or 128 + the signal
// that ended it.
int InChildWithLimitedMemory(size_t headroom, const std::function<int()>& body);

} // namespace Fixtures
