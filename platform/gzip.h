// gzip and deflate decompression in process through zlib: a downloaded
// archive becomes its plain file, and a page sent compressed its text,
// without running any program and within a bound on what they unpack to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::gzip {

enum class Result {
    Ok,
    CannotRead,  // the source cannot be opened or read
    NotGzip,     // the source does not start with the gzip magic
    Corrupt,     // the stream is damaged, or bytes follow its end
    Cut,         // the stream stops before its end (or before its trailer)
    TooLarge,    // the unpacked size would pass the cap
    CannotWrite, // the target cannot be created or written
};

// Unpacks a stream handed over piece by piece, one block of output at a
// time, so that memory stays small whatever the stream unpacks to.
class Inflater {
public:
    enum class Format {
        Gzip,    // one member, or several in a row
        Deflate, // a zlib stream, or a bare deflate stream as some servers send
    };
    // Takes each unpacked block in order; false stops the unpacking.
    using Output = std::function<bool(const char* bytes, size_t count)>;

    Inflater(Format format, uint64_t maxBytes);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Ok, or why unpacking stopped (Corrupt, TooLarge, or CannotWrite when
    // `out` refused a block); a stopped stream takes nothing more.
    Result Add(const char* bytes, size_t count, const Output& out);
    // After the last piece: Ok when the stream reached its end, its check
    // values included; Cut when it stopped short; else why it stopped.
    Result Finish() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

// Unpacks the gzip file at `source` (every member, when there are several)
// into `target`, created new: an existing file is never overwritten. On any
// failure the target is removed again; after CannotWrite, errno says why.
Result UnpackFile(const std::string& source, const std::string& target, uint64_t maxBytes);

} // namespace platform::gzip
