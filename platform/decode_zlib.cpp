// gzip and deflate streams through zlib's inflate, for the decoder's loop.
#include "platform/decode_codec.h"

#include <zlib.h>

#include <algorithm>

namespace platform::decode {
namespace {

class ZlibCodec final : public Codec {
public:
    explicit ZlibCodec(Coding coding) : gzip(coding == Coding::Gzip) {}
    ~ZlibCodec() override {
        if (initialized) inflateEnd(&z);
    }

    Step Run(Buffers& b) override {
        if (!initialized) {
            // A deflate stream's form shows in its first two bytes.
            while (!gzip && headSize < 2 && b.inLeft) {
                head[headSize++] = *b.in++;
                --b.inLeft;
            }
            if (!gzip && headSize < 2) return Step::Going;
            if (inflateInit2(&z, WindowBits()) != Z_OK) return Step::Damaged;
            initialized = true;
        }
        if (headFed < headSize) {
            const Step step = Inflate(head + headFed, headSize - headFed, b, headFed);
            // No deflate stream ends within its first two bytes.
            if (step == Step::Ended && headFed < headSize) return Step::Damaged;
            if (step != Step::Going || headFed < headSize || b.outLeft == 0) return step;
        }
        size_t used = 0;
        // zlib counts its input in 32 bits.
        const Step step = Inflate(b.in, std::min<size_t>(b.inLeft, 1u << 30), b, used);
        b.in += used;
        b.inLeft -= used;
        return step;
    }

    // Another gzip member may follow; nothing may follow a deflate stream.
    bool Restart(unsigned char next) override {
        if (!gzip || next != 0x1f) return false;
        inflateReset(&z);
        return true;
    }

private:
    // A zlib header is a deflate method byte and a check making both a
    // multiple of 31; a bare deflate stream rarely starts so.
    int WindowBits() const {
        if (gzip) return 15 + 16;
        const bool zlib =
            (head[0] & 0x0f) == 8 && (head[0] >> 4) <= 7 && ((head[0] << 8) | head[1]) % 31 == 0;
        return zlib ? 15 : -15;
    }

    // Inflates from `bytes` into b's room; `used` grows by what it took.
    Step Inflate(const unsigned char* bytes, size_t count, Buffers& b, size_t& used) {
        z.next_in = const_cast<unsigned char*>(bytes);
        z.avail_in = static_cast<uInt>(count);
        z.next_out = b.out;
        z.avail_out = static_cast<uInt>(b.outLeft);
        const int rc = inflate(&z, Z_NO_FLUSH);
        used += count - z.avail_in;
        b.out = z.next_out;
        b.outLeft = z.avail_out;
        if (rc == Z_STREAM_END) return Step::Ended;
        return rc == Z_OK || rc == Z_BUF_ERROR ? Step::Going : Step::Damaged;
    }

    const bool gzip;
    z_stream z{};
    bool initialized = false;
    unsigned char head[2] = {}; // a deflate stream's first bytes, until its form is known
    size_t headSize = 0, headFed = 0;
};

} // namespace

std::unique_ptr<Codec> MakeZlibCodec(Coding coding) {
    return std::make_unique<ZlibCodec>(coding);
}

} // namespace platform::decode
