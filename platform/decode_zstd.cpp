// zstd streams through libzstd, for the decoder's loop.
#include "platform/decode_codec.h"

#include <zstd.h>

namespace platform::decode {
namespace {

// HTTP's zstd coding keeps its window within 8 MiB; a frame asking for more
// would have the decoder hold that much for a few bytes sent.
constexpr int kWindowLogMax = 23;

class ZstdCodec final : public Codec {
public:
    ZstdCodec() : stream(ZSTD_createDStream()) {
        if (stream &&
            ZSTD_isError(ZSTD_DCtx_setParameter(stream, ZSTD_d_windowLogMax, kWindowLogMax))) {
            ZSTD_freeDStream(stream);
            stream = nullptr;
        }
    }
    ~ZstdCodec() override { ZSTD_freeDStream(stream); }
    ZstdCodec(const ZstdCodec&) = delete;
    ZstdCodec& operator=(const ZstdCodec&) = delete;

    // Whole only when the last frame ended: the call then returns 0.
    Step Run(Buffers& b) override {
        if (!stream) return Step::Damaged;
        ZSTD_inBuffer in{b.in, b.inLeft, 0};
        ZSTD_outBuffer out{b.out, b.outLeft, 0};
        const size_t rc = ZSTD_decompressStream(stream, &out, &in);
        b.in += in.pos;
        b.inLeft -= in.pos;
        b.out += out.pos;
        b.outLeft -= out.pos;
        if (ZSTD_isError(rc)) return Step::Damaged;
        return rc == 0 ? Step::Ended : Step::Going;
    }

    // Frames may follow one another; bytes that are no frame are damage there.
    bool Restart(unsigned char) override { return true; }

private:
    ZSTD_DStream* stream;
};

} // namespace

std::unique_ptr<Codec> MakeZstdCodec() {
    return std::make_unique<ZstdCodec>();
}

} // namespace platform::decode
