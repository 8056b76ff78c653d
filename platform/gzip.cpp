// zlib behind platform::gzip: streams the file through inflate in blocks so
// that memory stays small whatever the archive's size.
#include "platform/gzip.h"
#include "platform/fs.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform::gzip {
namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

Result Unpack(FILE* in, FILE* out, uint64_t maxBytes) {
    unsigned char magic[2];
    if (std::fread(magic, 1, 2, in) != 2 || magic[0] != 0x1f || magic[1] != 0x8b)
        return std::ferror(in) ? Result::CannotRead : Result::NotGzip;
    std::rewind(in);

    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return Result::Corrupt;
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
    std::vector<unsigned char> input(1 << 18), output(1 << 18);
    uint64_t written = 0;
    bool ended = false; // the last member ended and nothing followed yet
    for (;;) {
        if (z.avail_in == 0) {
            z.avail_in = static_cast<uInt>(std::fread(input.data(), 1, input.size(), in));
            z.next_in = input.data();
            if (std::ferror(in)) return Result::CannotRead;
            if (z.avail_in == 0) return ended ? Result::Ok : Result::Corrupt;
        }
        if (ended) {
            // Another member follows; anything else after the stream is damage.
            if (z.next_in[0] != 0x1f) return Result::Corrupt;
            inflateReset(&z);
            ended = false;
        }
        z.next_out = output.data();
        z.avail_out = static_cast<uInt>(output.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return Result::Corrupt;
        const size_t produced = output.size() - z.avail_out;
        written += produced;
        if (written > maxBytes) return Result::TooLarge;
        if (produced && std::fwrite(output.data(), 1, produced, out) != produced)
            return Result::CannotWrite;
        if (rc == Z_STREAM_END)
            ended = true;
        else if (rc == Z_BUF_ERROR && z.avail_in != 0 && produced == 0)
            return Result::Corrupt;
    }
}

} // namespace

Result UnpackFile(const std::string& source, const std::string& target, uint64_t maxBytes) {
    File in(fs::Open(source, "rb"));
    if (!in) return Result::CannotRead;
    File out(fs::CreateNew(target));
    if (!out) return Result::CannotWrite;
    Result result = Unpack(in.get(), out.get(), maxBytes);
    if (std::fclose(out.release()) != 0 && result == Result::Ok) result = Result::CannotWrite;
    if (result != Result::Ok) {
        const int error = errno;
        fs::Remove(target);
        errno = error;
    }
    return result;
}

} // namespace platform::gzip
