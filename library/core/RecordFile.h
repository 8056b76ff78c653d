// Block reading of the fixed-size records of the binary data files: large
// reads instead of one call per field, the same for every record layout.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>

// Hands every whole record from the file's position to its end to `decode`
// (a pointer to the record's first byte). Returns the count of bytes left
// after the last whole record, or -1 when a read failed. `expected`, the
// records the caller knows are there (0: unknown), keeps the block no larger
// than the file: a small file then costs no large, zeroed allocation.
template <typename Decode>
long ReadRecordBlocks(FILE* file, size_t recordSize, Decode decode, size_t expected = 0) {
    constexpr size_t kBlockRecords = 8192;
    const size_t blockRecords =
        expected > 0 ? std::min(expected + 1, kBlockRecords) : kBlockRecords;
    // Uninitialised: every byte used is read first.
    const std::unique_ptr<char[]> buffer(new char[blockRecords * recordSize]);
    const std::span<char> block(buffer.get(), blockRecords * recordSize);
    size_t held = 0;
    for (;;) {
        const size_t got = std::fread(block.data() + held, 1, block.size() - held, file);
        held += got;
        const size_t whole = held / recordSize;
        for (size_t i = 0; i < whole; ++i)
            decode(block.data() + i * recordSize);
        std::copy(block.data() + whole * recordSize, block.data() + held, block.data());
        held -= whole * recordSize;
        if (got == 0 || std::feof(file) || std::ferror(file)) break;
    }
    return std::ferror(file) ? -1 : static_cast<long>(held);
}
