// br streams through libbrotlidec, for the decoder's loop.
#include "platform/decode_codec.h"

#include <brotli/decode.h>

namespace platform::decode {
namespace {

// Keeps the base Restart, so any byte after a brotli stream's end makes the stage Corrupt.
class BrotliCodec final : public Codec {
public:
    // Creation may fail and leave state null; Run then answers Damaged, and the stage stops with
    // Corrupt.
    BrotliCodec() : state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
    ~BrotliCodec() override {
        if (state) BrotliDecoderDestroyInstance(state);
    }
    BrotliCodec(const BrotliCodec&) = delete;
    BrotliCodec& operator=(const BrotliCodec&) = delete;

    Step Run(Buffers& b) override {
        if (!state) return Step::Damaged;
        // The call moves b's pointers and counts on by what it took and gave, which is how the
        // loop measures output and spots input left unused.
        switch (
            BrotliDecoderDecompressStream(state, &b.inLeft, &b.in, &b.outLeft, &b.out, nullptr)) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            return Step::Ended;
        case BROTLI_DECODER_RESULT_ERROR:
            return Step::Damaged;
        default: // wants more input, or room for more output
            return Step::Going;
        }
    }

private:
    BrotliDecoderState* state;
};

} // namespace

std::unique_ptr<Codec> MakeBrotliCodec() {
    return std::make_unique<BrotliCodec>();
}

} // namespace platform::decode
