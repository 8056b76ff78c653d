// Throughput of writing a download into the in-memory buffer in network-sized
// pieces, growth by doubling included, and of reading it back by lines.
#include "core/Buffer.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <string>

namespace {
// The row is repeated and then cut to exactly `size`, so the last row may end in the middle of a
// line.
std::string Page(size_t size) {
    std::string page;
    while (page.size() < size)
        page += "<tr><td>7203</td><td>2,345.5</td></tr>\r\n";
    page.resize(size);
    return page;
}
} // namespace

static void BM_BufferWrite(benchmark::State& state) {
    const std::string page = Page(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // A fresh buffer on each pass, so the growth by doubling is timed as well.
        CBufferString buffer;
        CBufferCursor* cursor = buffer.OpenWrite();
        // 4096-byte pieces, with a shorter last one when the size is not a multiple. For example,
        // 64 << 10 gives 16 full pieces and 4 << 20 gives 1024.
        for (size_t pos = 0; pos < page.size(); pos += 4096)
            buffer.Write(cursor, page.data() + pos, std::min<size_t>(4096, page.size() - pos));
        buffer.Close(cursor);
        benchmark::DoNotOptimize(buffer.GetCapacity());
    }
    // Each pass handles `range(0)` bytes of page.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BufferWrite)->Arg(64 << 10)->Arg(4 << 20);

static void BM_BufferReadLines(benchmark::State& state) {
    // The buffer is built once; only reading is timed, and each pass opens a new read cursor from
    // the start.
    CBufferString buffer(Page(static_cast<size_t>(state.range(0))).c_str());
    String line;
    for (auto _ : state) {
        CBufferCursor* cursor = buffer.OpenRead();
        while (buffer.ReadLine(cursor, line))
            benchmark::DoNotOptimize(line.data());
        buffer.Close(cursor);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BufferReadLines)->Arg(4 << 20);
