// Undoing the codings a stream was sent in (gzip, deflate, br, zstd, and a
// few of them stacked) in process, within a bound on what they unpack to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::decode {

enum class Coding {
    Gzip,    // one member, or several in a row
    Deflate, // a zlib stream, or a bare deflate stream as some servers send
    Brotli,
    Zstd, // one frame, or several in a row
};

// The most codings undone on one stream: each holds a window of up to
// 16 MiB, so a list of any length sent from outside is no cost of its own.
constexpr size_t kMaxCodings = 4;

enum class Result {
    Ok,
    CannotRead,  // the file cannot be opened or read
    NotGzip,     // the file does not start with the gzip magic
    Corrupt,     // the stream is damaged, or bytes follow its end
    Cut,         // the stream stops before its end (or before its trailer)
    TooLarge,    // the unpacked size would pass the cap
    CannotWrite, // the target cannot be created or written
};

class Stage;

// Unpacks a stream handed over piece by piece, one block of output at a
// time, so that memory stays small whatever the stream unpacks to. Each
// coding undone is a stage of its own, held to the bound as the output is:
// a bomb inside a bomb stops at the first.
class Decoder {
public:
    // Takes each unpacked block in order; false stops the unpacking.
    using Output = std::function<bool(const char* bytes, size_t count)>;

    // `codings` in the order they were applied, as Content-Encoding lists
    // them: the last is undone first.
    Decoder(const std::vector<Coding>& codings, uint64_t maxBytes);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Ok, or why unpacking stopped (Corrupt, TooLarge, or CannotWrite when
    // `out` refused a block); a stopped stream takes nothing more.
    Result Add(const char* bytes, size_t count, const Output& out);
    // After the last piece: Ok when every coding's stream reached its end,
    // check values included; Cut when one stopped short; else why it stopped.
    Result Finish() const;

private:
    bool Feed(size_t stage, const char* bytes, size_t count, const Output& out);
    Result Stopped() const;

    std::vector<std::unique_ptr<Stage>> stages; // the first undoes the last coding
};

} // namespace platform::decode
