// platform::gzip: the archive goes through the gzip decoder in blocks so
// that memory stays small whatever its size.
#include "platform/gzip.h"
#include "platform/fs.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform::gzip {

namespace {

// Only a handle that is not null is closed, so File can own the result of an open that may have
// failed.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The two bytes of the gzip magic are checked first, so input that is not gzip gives NotGzip
// rather than a decoder error. The file is then rewound, and the decoder takes it in 256 KB blocks
// (1 << 18 = 262144 bytes), writing what it unpacks through `write`. At end of file, Finish tells
// whether the stream ended whole.
Result Unpack(FILE* in, FILE* out, uint64_t maxBytes) {
    unsigned char magic[2];
    if (std::fread(magic, 1, 2, in) != 2 || magic[0] != 0x1f || magic[1] != 0x8b)
        return std::ferror(in) ? Result::CannotRead : Result::NotGzip;
    // The decoder must see the stream from its first byte, the magic included.
    std::rewind(in);

    decode::Decoder decoder({decode::Coding::Gzip}, maxBytes);
    const auto write = [out](const char* bytes, size_t count) {
        return std::fwrite(bytes, 1, count, out) == count;
    };
    std::vector<char> input(1 << 18);
    for (;;) {
        const size_t n = std::fread(input.data(), 1, input.size(), in);
        if (std::ferror(in)) return Result::CannotRead;
        if (n == 0) return decoder.Finish();
        const Result r = decoder.Add(input.data(), n, write);
        if (r != Result::Ok) return r;
    }
}

} // namespace

Result UnpackFile(const std::string& source, const std::string& target, uint64_t maxBytes) {
    File in(fs::Open(source, "rb"));
    if (!in) return Result::CannotRead;
    File out(fs::CreateNew(target));
    if (!out) return Result::CannotWrite;
    Result result = Unpack(in.get(), out.get(), maxBytes);
    // fclose flushes what is still buffered, so its failure is a write failure, but it never hides
    // an earlier result; release keeps the File from closing the handle a second time.
    if (std::fclose(out.release()) != 0 && result == Result::Ok) result = Result::CannotWrite;
    if (result != Result::Ok) {
        // Remove may change errno, and the header promises the caller the errno of the failure.
        const int error = errno;
        fs::Remove(target);
        errno = error;
    }
    return result;
}

} // namespace platform::gzip
