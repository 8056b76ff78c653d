// Resident size from /proc/self/statm (its second field, in pages); bulk
// blocks from anonymous mappings advised for transparent huge pages.
#include "platform/memory.h"

#include <cstdio>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::memory {

int64_t ResidentBytes() {
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return -1;
    long long size = 0;
    long long resident = 0;
    const bool read = std::fscanf(file, "%lld %lld", &size, &resident) == 2;
    std::fclose(file);
    const long page = sysconf(_SC_PAGESIZE);
    if (!read || page <= 0) return -1;
    return resident * page;
}

void ReleaseFreeMemory() {
    malloc_trim(0);
}

void* AllocateBulk(size_t bytes) {
    if (bytes == 0) return nullptr;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    // Only advice: without huge pages the block works the same, page by page.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void FreeBulk(void* block, size_t bytes) {
    if (block) munmap(block, bytes);
}

} // namespace platform::memory
