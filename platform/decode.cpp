// The decoder's common loop: every coding's stream goes through the same
// bound, the same check for bytes after its end and the same end test.
#include "platform/decode.h"

#include "platform/decode_codec.h"

namespace platform::decode {

// One coding undone, its output held to the bound a block at a time.
class Stage {
public:
    Stage(std::unique_ptr<Codec> c, uint64_t max) : codec(std::move(c)), maxBytes(max) {}

    Result Add(const char* bytes, size_t count, const Decoder::Output& out) {
        if (stopped == Result::Ok) stopped = Run(bytes, count, out);
        return stopped;
    }

    Result stopped = Result::Ok;
    bool ended = false; // the stream ended and nothing followed yet

private:
    Result Run(const char* bytes, size_t count, const Decoder::Output& out) {
        Buffers b{reinterpret_cast<const unsigned char*>(bytes), count, nullptr, 0};
        bool pending = false; // output left in the codec for want of room
        while (b.inLeft != 0 || pending) {
            if (ended) {
                // Another stream follows where the coding allows it; anything
                // else after the end is damage.
                if (!codec->Restart(b.in[0])) return Result::Corrupt;
                ended = false;
            }
            b.out = output.data();
            b.outLeft = output.size();
            const size_t inBefore = b.inLeft;
            const Codec::Step step = codec->Run(b);
            if (step == Codec::Step::Damaged) return Result::Corrupt;
            const size_t produced = output.size() - b.outLeft;
            written += produced;
            if (written > maxBytes) return Result::TooLarge;
            if (produced && !out(reinterpret_cast<const char*>(output.data()), produced))
                return Result::CannotWrite;
            ended = step == Codec::Step::Ended;
            pending = b.outLeft == 0 && !ended;
            // Input and room, yet no way on: the bytes are not this coding.
            if (!ended && !pending && produced == 0 && b.inLeft == inBefore && b.inLeft != 0)
                return Result::Corrupt;
        }
        return Result::Ok;
    }

    std::unique_ptr<Codec> codec;
    uint64_t maxBytes;
    uint64_t written = 0;
    std::vector<unsigned char> output = std::vector<unsigned char>(1 << 18);
};

namespace {

std::unique_ptr<Codec> MakeCodec(Coding coding) {
    switch (coding) {
    case Coding::Brotli:
        return MakeBrotliCodec();
    case Coding::Zstd:
        return MakeZstdCodec();
    default:
        return MakeZlibCodec(coding);
    }
}

} // namespace

Decoder::Decoder(const std::vector<Coding>& codings, uint64_t maxBytes) {
    for (auto c = codings.rbegin(); c != codings.rend(); ++c)
        stages.push_back(std::make_unique<Stage>(MakeCodec(*c), maxBytes));
}

Decoder::~Decoder() = default;

Result Decoder::Add(const char* bytes, size_t count, const Output& out) {
    Feed(0, bytes, count, out);
    return Stopped();
}

// Each stage hands its blocks to the next; the last to `out`.
bool Decoder::Feed(size_t stage, const char* bytes, size_t count, const Output& out) {
    if (stage == stages.size()) return out(bytes, count);
    return stages[stage]->Add(bytes, count, [&](const char* piece, size_t n) {
        return Feed(stage + 1, piece, n, out);
    }) == Result::Ok;
}

// A stage stopped by the one after it says only that its block was
// refused: the reason lies with the last stage that stopped.
Result Decoder::Stopped() const {
    for (auto s = stages.rbegin(); s != stages.rend(); ++s)
        if ((*s)->stopped != Result::Ok) return (*s)->stopped;
    return Result::Ok;
}

Result Decoder::Finish() const {
    if (const Result r = Stopped(); r != Result::Ok) return r;
    for (const auto& s : stages)
        if (!s->ended) return Result::Cut;
    return Result::Ok;
}

} // namespace platform::decode
