// The process's own memory use, for the benchmarks that report it.
#pragma once

#include <cstdint>

namespace platform::memory {

// Bytes of the process resident in memory now; -1 when the system does not tell.
int64_t ResidentBytes();
// Hands memory that the process freed back to the system, so that a later
// ResidentBytes counts only what is in use.
void ReleaseFreeMemory();

} // namespace platform::memory
