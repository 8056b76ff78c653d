// Resident size from /proc/self/statm (its second field, in pages).
#include "platform/memory.h"

#include <cstdio>
#include <malloc.h>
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

} // namespace platform::memory
