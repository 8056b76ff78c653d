// One coding's decompressor behind the decoder's common loop: each library's
// streaming call and nothing more; bounds, ends and output live in the loop.
#pragma once

#include "platform/decode.h"

#include <cstddef>
#include <memory>

namespace platform::decode {

// The input still to take and the room still left for output; a step
// moves both on by what it used.
struct Buffers {
    const unsigned char* in;
    size_t inLeft;
    unsigned char* out;
    size_t outLeft;
};

class Codec {
public:
    enum class Step {
        Going,   // took input or gave output, or wants more of either
        Ended,   // the stream reached its end, check values included
        Damaged, // bytes that are not this coding
    };
    virtual ~Codec() = default;
    virtual Step Run(Buffers& b) = 0;
    // Whether another stream may follow one that ended, starting with the
    // byte `next`; when so, readies for it.
    virtual bool Restart(unsigned char /*next*/) { return false; }
};

std::unique_ptr<Codec> MakeZlibCodec(Coding coding); // Gzip or Deflate
std::unique_ptr<Codec> MakeBrotliCodec();
std::unique_ptr<Codec> MakeZstdCodec();

} // namespace platform::decode
