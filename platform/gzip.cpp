// zlib behind platform::gzip: streams go through inflate in blocks so that
// memory stays small whatever the archive's or the page's size.
#include "platform/gzip.h"
#include "platform/fs.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform::gzip {

struct Inflater::State {
    Format format;
    uint64_t maxBytes;
    z_stream z{};
    bool initialized = false;
    std::string head;   // a deflate stream's first bytes, until its form is known
    bool ended = false; // the last member ended and nothing followed yet
    Result stopped = Result::Ok;
    uint64_t written = 0;
    std::vector<unsigned char> output = std::vector<unsigned char>(1 << 18);

    State(Format f, uint64_t max) : format(f), maxBytes(max) {}
    ~State() {
        if (initialized) inflateEnd(&z);
    }

    // A zlib header is a deflate method byte and a check making both a
    // multiple of 31; a bare deflate stream rarely starts so.
    static bool IsZlibHeader(const std::string& h) {
        const auto b0 = static_cast<unsigned char>(h[0]), b1 = static_cast<unsigned char>(h[1]);
        return (b0 & 0x0f) == 8 && (b0 >> 4) <= 7 && ((b0 << 8) | b1) % 31 == 0;
    }

    int WindowBits() const {
        if (format == Format::Gzip) return 15 + 16;
        return IsZlibHeader(head) ? 15 : -15;
    }

    Result Inflate(const unsigned char* bytes, size_t count, const Output& out) {
        z.next_in = const_cast<unsigned char*>(bytes);
        z.avail_in = static_cast<uInt>(count);
        bool pending = false; // output left in zlib for want of room
        while (z.avail_in != 0 || pending) {
            if (ended) {
                // Another member follows; anything else after the stream is damage.
                if (format != Format::Gzip || z.next_in[0] != 0x1f) return Result::Corrupt;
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
            if (produced && !out(reinterpret_cast<const char*>(output.data()), produced))
                return Result::CannotWrite;
            pending = z.avail_out == 0 && rc != Z_STREAM_END;
            if (rc == Z_STREAM_END)
                ended = true;
            else if (rc == Z_BUF_ERROR && produced == 0)
                return z.avail_in != 0 ? Result::Corrupt : Result::Ok;
        }
        return Result::Ok;
    }

    Result Add(const char* bytes, size_t count, const Output& out) {
        const auto* in = reinterpret_cast<const unsigned char*>(bytes);
        if (!initialized) {
            if (format == Format::Deflate && head.size() < 2) {
                const size_t n = std::min(count, 2 - head.size());
                head.append(bytes, n);
                in += n;
                count -= n;
                if (head.size() < 2) return Result::Ok;
            }
            if (inflateInit2(&z, WindowBits()) != Z_OK) return Result::Corrupt;
            initialized = true;
            if (!head.empty()) {
                const Result r =
                    Inflate(reinterpret_cast<const unsigned char*>(head.data()), head.size(), out);
                if (r != Result::Ok) return r;
            }
        }
        // zlib counts its input in 32 bits.
        while (count) {
            const size_t n = std::min<size_t>(count, 1u << 30);
            const Result r = Inflate(in, n, out);
            if (r != Result::Ok) return r;
            in += n;
            count -= n;
        }
        return Result::Ok;
    }
};

Inflater::Inflater(Format format, uint64_t maxBytes)
    : m(std::make_unique<State>(format, maxBytes)) {}

Inflater::~Inflater() = default;

Result Inflater::Add(const char* bytes, size_t count, const Output& out) {
    if (m->stopped == Result::Ok) m->stopped = m->Add(bytes, count, out);
    return m->stopped;
}

Result Inflater::Finish() const {
    if (m->stopped != Result::Ok) return m->stopped;
    return m->ended ? Result::Ok : Result::Cut;
}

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

    Inflater inflater(Inflater::Format::Gzip, maxBytes);
    const auto write = [out](const char* bytes, size_t count) {
        return std::fwrite(bytes, 1, count, out) == count;
    };
    std::vector<char> input(1 << 18);
    for (;;) {
        const size_t n = std::fread(input.data(), 1, input.size(), in);
        if (std::ferror(in)) return Result::CannotRead;
        if (n == 0) return inflater.Finish();
        const Result r = inflater.Add(input.data(), n, write);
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
    if (std::fclose(out.release()) != 0 && result == Result::Ok) result = Result::CannotWrite;
    if (result != Result::Ok) {
        const int error = errno;
        fs::Remove(target);
        errno = error;
    }
    return result;
}

} // namespace platform::gzip
