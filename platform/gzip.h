// gzip files unpacked in process: a downloaded archive becomes its plain
// file without running any program and within a bound on what it unpacks to.
#pragma once

#include "platform/decode.h"

#include <cstdint>
#include <string>

namespace platform::gzip {

using Result = decode::Result;

// Unpacks the gzip file at `source` (every member, when there are several)
// into `target`, created new: an existing file is never overwritten. On any
// failure the target is removed again; after CannotWrite, errno says why.
Result UnpackFile(const std::string& source, const std::string& target, uint64_t maxBytes);

} // namespace platform::gzip
