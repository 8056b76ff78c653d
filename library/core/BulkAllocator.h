// Storage of price and margin series: the heap, except while a bulk load is
// under way on the thread, when the series it makes share one large block.
#pragma once

#include <cstddef>

namespace bulk {

// `bytes` from the current bulk block of this thread when it has room,
// otherwise from the heap (std::bad_alloc when that fails).
void* Allocate(size_t bytes, size_t alignment);
// Gives back what Allocate gave. A bulk block returns to the system when its
// load has ended and the last piece carved from it is given back.
void Release(void* p, size_t bytes) noexcept;

} // namespace bulk

// While one lives, allocations of series on this thread come from one fresh
// block of `bytes` (in huge pages where the system has them), so a load that
// fills thousands of series faults in a few large pages instead of one page
// per 4 KB. Allocations beyond the block, or when the system refuses the
// block, come from the heap as usual. Scopes do not nest.
class CBulkLoadScope {
public:
    explicit CBulkLoadScope(size_t bytes);
    ~CBulkLoadScope();
    CBulkLoadScope(const CBulkLoadScope&) = delete;
    CBulkLoadScope& operator=(const CBulkLoadScope&) = delete;

private:
    bool m_owner = false;
};

// The allocator of the series containers; stateless, so series of either
// origin move, swap and compare like ordinary vectors.
template <typename T> struct BulkAllocator {
    using value_type = T;
    BulkAllocator() noexcept = default;
    template <typename U> BulkAllocator(const BulkAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(bulk::Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t n) noexcept { bulk::Release(p, n * sizeof(T)); }
    template <typename U> bool operator==(const BulkAllocator<U>&) const noexcept { return true; }
};
