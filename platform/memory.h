// The process's own memory use, for the benchmarks that report it, and large
// blocks of fresh memory for data that is loaded in bulk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::memory {

// Bytes of the process resident in memory now; -1 when the system does not tell.
int64_t ResidentBytes();
// Hands memory that the process freed back to the system, so that a later
// ResidentBytes counts only what is in use.
void ReleaseFreeMemory();

// A zeroed block of `bytes` straight from the system, asked for in huge pages
// where the system gives them: a bulk load that writes it all takes a few
// page faults instead of one per 4 KB page. Null when the system refuses.
void* AllocateBulk(size_t bytes);
// Returns a block of AllocateBulk, with its size.
void FreeBulk(void* block, size_t bytes);

} // namespace platform::memory
