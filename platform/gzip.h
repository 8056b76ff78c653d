// gzip decompression in process through zlib: a downloaded archive becomes
// its plain file without running any program.
#pragma once

#include <cstdint>
#include <string>

namespace platform::gzip {

enum class Result {
    Ok,
    CannotRead,  // the source cannot be opened or read
    NotGzip,     // the source does not start with the gzip magic
    Corrupt,     // the stream is damaged or cut short
    TooLarge,    // the unpacked size would pass the cap
    CannotWrite, // the target cannot be created or written
};

// Unpacks the gzip file at `source` (every member, when there are several)
// into `target`, created new: an existing file is never overwritten. On any
// failure the target is removed again; after CannotWrite, errno says why.
Result UnpackFile(const std::string& source, const std::string& target, uint64_t maxBytes);

} // namespace platform::gzip
