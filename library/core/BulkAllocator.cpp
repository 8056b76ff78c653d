// Bulk blocks for series loaded together: a bump pointer per block and a
// count of live pieces, so a block goes back to the system with its last piece.
#include "core/BulkAllocator.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "platform/memory.h"

namespace {

struct Block {
    char* begin = nullptr;
    size_t size = 0;
    size_t used = 0;
    size_t live = 0;
    bool loading = true;
};

// Pieces may be given back on any thread (a series handed to a worker), so
// the list of blocks is shared; `blockCount` keeps the heap path lock-free
// while no block exists.
// Never destroyed: series held by other process-wide objects (the stock
// pool) are given back while statics are torn down at exit.
std::mutex& BlocksMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<Block*>& Blocks() {
    static auto* blocks = new std::vector<Block*>;
    return *blocks;
}
std::atomic<int> blockCount{0};
thread_local Block* current = nullptr;
// The last block given back, kept for the next load: reloading the quick
// file after the pool dropped it then touches no fresh memory.
Block* spare = nullptr;

void FreeBlock(Block* block) {
    platform::memory::FreeBulk(block->begin, block->size);
    delete block;
}

// Called with the mutex held.
void FreeIfDone(Block* block) {
    if (block->loading || block->live > 0) return;
    auto& blocks = Blocks();
    blocks.erase(std::find(blocks.begin(), blocks.end(), block));
    blockCount.fetch_sub(1, std::memory_order_release);
    if (spare) FreeBlock(spare);
    spare = block;
}

// A block of at least `bytes`, the spare when it is large enough; called
// with the mutex held.
Block* TakeBlock(size_t bytes) {
    if (spare && spare->size >= bytes) {
        Block* block = spare;
        spare = nullptr;
        block->used = block->live = 0;
        block->loading = true;
        return block;
    }
    void* memory = platform::memory::AllocateBulk(bytes);
    if (!memory) return nullptr;
    auto* block = new Block;
    block->begin = static_cast<char*>(memory);
    block->size = bytes;
    return block;
}

} // namespace

void* bulk::Allocate(size_t bytes, size_t alignment) {
    if (Block* block = current; block && bytes > 0) {
        std::lock_guard<std::mutex> lock(BlocksMutex());
        const size_t at = (block->used + alignment - 1) / alignment * alignment;
        if (at <= block->size && bytes <= block->size - at) {
            block->used = at + bytes;
            ++block->live;
            return block->begin + at;
        }
    }
    return ::operator new(bytes);
}

void bulk::Release(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (blockCount.load(std::memory_order_acquire) > 0) {
        std::lock_guard<std::mutex> lock(BlocksMutex());
        for (Block* block : Blocks()) {
            char* c = static_cast<char*>(p);
            if (c >= block->begin && c < block->begin + block->size) {
                --block->live;
                FreeIfDone(block);
                return;
            }
        }
    }
    ::operator delete(p, bytes);
}

CBulkLoadScope::CBulkLoadScope(size_t bytes) {
    if (current || bytes == 0) return;
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Block* block = TakeBlock(bytes);
    if (!block) return;
    Blocks().push_back(block);
    blockCount.fetch_add(1, std::memory_order_release);
    current = block;
    m_owner = true;
}

CBulkLoadScope::~CBulkLoadScope() {
    Block* block = current;
    if (!m_owner || !block) return;
    current = nullptr;
    std::lock_guard<std::mutex> lock(BlocksMutex());
    block->loading = false;
    FreeIfDone(block);
}
