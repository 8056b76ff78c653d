// Window means slid along a series: the exact re-summation at fixed anchors
// and the rounding bound that keep a slid sum within 1e-13 of the plain one.
#include "engine/SlidingSum.h"
#include "engine/Quotients.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <limits>

namespace indicator {
namespace {

using Index = long long;

// A slid sum is trusted while bound * kTrust <= |sum|: bound counts the
// magnitudes each rounding may have been taken from, and the rounding of one
// operation is at most 2^-53 of its magnitude, so this keeps the slides'
// error under 1e-13 of the sum.
constexpr double kTrust = 0x1p-53 / 1e-13;

// Values by their index k, held from index origin to last.
struct Values {
    const double* v;
    Index origin, last;
    const double* At(Index k) const { return v + (k - origin); }
    double operator[](Index k) const { return v[k - origin]; }
    // A lane shorter than the longest reads on past its own end with the
    // others; what it reads there is never stored, and must not be read
    // beyond the values held.
    double Held(Index k) const { return v[std::min(k, last) - origin]; }
};

struct Sum {
    double sum, bound;
};

// The window of p values from w, added in order as the per-bar formula adds
// them; its rounding is at most p times the sum of the magnitudes.
Sum Exact(const double* w, Index p) {
    double sum = 0, magnitude = 0;
    for (Index k = 0; k < p; ++k) {
        sum += w[k];
        magnitude += std::fabs(w[k]);
    }
    return {sum, magnitude * static_cast<double>(p)};
}

// A mean is the sum divided by the period, not times its reciprocal: a flat
// run of prices must average to the price itself, or two averages of it
// would seem to cross.
double MeanOf(double sum, double n) {
    const double mean = sum / n;
    return std::isfinite(mean) ? mean : std::numeric_limits<double>::quiet_NaN();
}

// Window ends first..last (first an anchor, no anchor after it), into means
// (indexed by end - lo) where an end lies in lo..
void Block(Values v, Index p, Index first, Index last, Index lo, double* means) {
    const double n = static_cast<double>(p);
    // Locals rather than a Sum, so that the chain of slides stays in registers.
    const Sum anchor = Exact(v.At(first - p + 1), p);
    double sum = anchor.sum, bound = anchor.bound;
    if (first >= lo) means[first - lo] = MeanOf(sum, n);
    for (Index e = first + 1; e <= last; ++e) {
        const double d = v[e] - v[e - p];
        sum = sum + d;
        bound = bound + (std::fabs(d) + std::fabs(sum));
        if (!(bound * kTrust - std::fabs(sum) <= 0)) [[unlikely]] {
            const Sum fresh = Exact(v.At(e - p + 1), p);
            sum = fresh.sum;
            bound = fresh.bound;
        }
        if (e >= lo) means[e - lo] = MeanOf(sum, n);
    }
}

// Up to eight blocks side by side, one to a lane, two vectors of four: each
// lane goes through the operations of Block in its order, so it gives the
// same bits, and the chains of dependent steps overlap. The lanes' values are
// laid side by side first, so that each step reads two whole vectors; a lane
// that Block might have summed afresh at some bar (or that holds a value that
// is not finite) is done again by Block, which keeps the loop free of branches.
using Mask = int64_t __attribute__((vector_size(4 * sizeof(int64_t))));
constexpr Index kQuads = 2;
constexpr Index kLanes = 4 * kQuads;
// Longer periods go block by block.
constexpr Index kMaxLanePeriod = 256;

// The window ends anchor..last of one block.
struct Lane {
    Index anchor, last;
};

// A magnitude is the value without its sign bit.
constexpr int64_t kNoSign = std::numeric_limits<int64_t>::max();
constexpr Mask kMagnitude = {kNoSign, kNoSign, kNoSign, kNoSign};

// One vector of four lanes through the steps of Block. Block checks its bound
// at every bar; the bound only grows, so checking the last bound against the
// least sum passed on the way is enough to know that Block never summed afresh.
struct Chain {
    Quad sum = {}, bound = {}, least = {};

    void Add(const Quad& x) {
        sum += x;
        bound += (Quad)((Mask)x & kMagnitude);
    }
    void Start(double n) {
        bound = bound * n;
        least = (Quad)((Mask)sum & kMagnitude);
    }
    void Step(const Quad& d) {
        sum = sum + d;
        const Quad size = (Quad)((Mask)sum & kMagnitude);
        bound = bound + ((Quad)((Mask)d & kMagnitude) + size);
        least = size < least ? size : least;
    }
    // Each lane's flag, non-zero where the check fails or is NaN, or a sum
    // was too tiny for the fused quotients but not every value zero. Copied
    // out as plain numbers: g++ 12 without optimisation tested a lane of a
    // conditional vector expression as clear when it was set.
    void Bad(int64_t* flags) const {
        const Quad tiny = {kTinyDividend, kTinyDividend, kTinyDividend, kTinyDividend}, none = {};
        const Mask bad = ~(bound * kTrust - least <= 0) | ((least < tiny) & (bound > none));
        std::memcpy(flags, &bad, sizeof bad);
    }
};

// Four values from any double.
using QuadAt =
    double __attribute__((vector_size(4 * sizeof(double)), aligned(sizeof(double)), may_alias));
inline const QuadAt* Unaligned(const double* at) {
    return reinterpret_cast<const QuadAt*>(at);
}

// Rows of four vectors turned into columns: out[j] holds lane j of each.
inline void Transpose(const Quad* in, Quad* out) {
    using Index4 = int64_t __attribute__((vector_size(4 * sizeof(int64_t))));
    const Quad t0 = __builtin_shuffle(in[0], in[1], Index4{0, 4, 2, 6});
    const Quad t1 = __builtin_shuffle(in[0], in[1], Index4{1, 5, 3, 7});
    const Quad t2 = __builtin_shuffle(in[2], in[3], Index4{0, 4, 2, 6});
    const Quad t3 = __builtin_shuffle(in[2], in[3], Index4{1, 5, 3, 7});
    out[0] = __builtin_shuffle(t0, t2, Index4{0, 1, 4, 5});
    out[1] = __builtin_shuffle(t1, t3, Index4{0, 1, 4, 5});
    out[2] = __builtin_shuffle(t0, t2, Index4{2, 3, 6, 7});
    out[3] = __builtin_shuffle(t1, t3, Index4{2, 3, 6, 7});
}

// The values at indexes from + k (k < count) of four lanes, side by side into
// side[k][q]. Four values of each lane are read as one vector and turned, which
// is cheaper than picking them one by one; the last few, and any that would
// read past the values held, are picked one by one.
template <typename Side>
__attribute__((always_inline)) inline void Gather(Values v, const Index* from, Index count,
                                                  Side* side, Index q) {
    const Index farthest = std::max(std::max(from[0], from[1]), std::max(from[2], from[3]));
    Index k = 0;
    for (; k + 4 <= count && farthest + k + 3 <= v.last; k += 4) {
        // Read as vectors in place: a copy through memory would stall.
        const Quad rows[4] = {*Unaligned(v.At(from[0] + k)), *Unaligned(v.At(from[1] + k)),
                              *Unaligned(v.At(from[2] + k)), *Unaligned(v.At(from[3] + k))};
        Quad columns[4];
        Transpose(rows, columns);
        for (Index j = 0; j < 4; ++j)
            side[k + j][q] = columns[j];
    }
    for (; k < count; ++k)
        side[k][q] = Quad{v.Held(from[0] + k), v.Held(from[1] + k), v.Held(from[2] + k),
                          v.Held(from[3] + k)};
}

// lanes[0 .. count - 1] (count >= 1, p <= kMaxLanePeriod) into means
// (indexed by end - lo).
struct Blocks {
    template <typename Divide>
    static void Run(Values v, Index p, const Lane* lanes, Index count, Index lo, double* means) {
        const double n = static_cast<double>(p);
        const Divide divide(n);
        // Lanes past count repeat the first and store nothing.
        Index anchor[kLanes], steps = 0;
        for (Index j = 0; j < kLanes; ++j) {
            anchor[j] = lanes[j < count ? j : 0].anchor;
            if (j < count) steps = std::max(steps, lanes[j].last - lanes[j].anchor);
        }
        // side[k]: the values at anchor - p + 1 + k of every lane.
        Index from[kLanes];
        for (Index j = 0; j < kLanes; ++j)
            from[j] = anchor[j] - p + 1;
        Quad side[kMaxLanePeriod + kSumBlock][kQuads];
        for (Index q = 0; q < kQuads; ++q)
            Gather(v, from + 4 * q, p + steps, side, q);
        Chain x, y;
        for (Index k = 0; k < p; ++k) {
            x.Add(side[k][0]);
            y.Add(side[k][1]);
        }
        x.Start(n);
        y.Start(n);
        // Four steps more than kSumBlock, for the last columns below.
        Quad out[kSumBlock + 4][kQuads];
        for (Index t = steps + 1; t <= steps + 4; ++t)
            out[t][0] = out[t][1] = Quad{};
        divide(x.sum, out[0][0]);
        divide(y.sum, out[0][1]);
        for (Index t = 1; t <= steps; ++t) {
            x.Step(side[p - 1 + t][0] - side[t - 1][0]);
            y.Step(side[p - 1 + t][1] - side[t - 1][1]);
            divide(x.sum, out[t][0]);
            divide(y.sum, out[t][1]);
        }
        // Each lane's means in a row of its own.
        Quad rows[kLanes][kSumBlock / 4 + 1];
        for (Index t = 0; t <= steps; t += 4) {
            for (Index q = 0; q < kQuads; ++q) {
                const Quad in[4] = {out[t][q], out[t + 1][q], out[t + 2][q], out[t + 3][q]};
                Quad columns[4];
                Transpose(in, columns);
                for (Index j = 0; j < 4; ++j)
                    rows[4 * q + j][t / 4] = columns[j];
            }
        }
        int64_t bad[kLanes];
        x.Bad(bad);
        y.Bad(bad + 4);
        for (Index j = 0; j < count; ++j) {
            const Lane& lane = lanes[j];
            if (bad[j] != 0) {
                Block(v, p, lane.anchor, lane.last, lo, means);
                continue;
            }
            const Index start = std::max(lane.anchor, lo);
            std::memcpy(means + (start - lo),
                        reinterpret_cast<const double*>(rows[j]) + (start - lane.anchor),
                        static_cast<size_t>(lane.last - start + 1) * sizeof(double));
        }
    }
};

} // namespace

void SlidingMeans(const double* v, Index origin, Index p, Index lo, Index hi, double* means) {
    if (p < 1 || lo > hi) return;
    const Values values{v, origin, hi};
    Lane lanes[kLanes];
    Index count = 0;
    for (Index first = SumAnchor(lo, p); first <= hi;) {
        // The next anchor after first.
        const Index next = (first / kSumBlock + 1) * kSumBlock;
        const Lane lane{first, std::min(next - 1, hi)};
        first = next;
        if (p > kMaxLanePeriod) {
            Block(values, p, lane.anchor, lane.last, lo, means);
            continue;
        }
        lanes[count++] = lane;
        if (count == kLanes) {
            RunWithQuotients<Blocks>(values, p, lanes, count, lo, means);
            count = 0;
        }
    }
    // One block alone (one bar asked for) is cheaper without the vectors.
    if (count == 1)
        Block(values, p, lanes[0].anchor, lanes[0].last, lo, means);
    else if (count > 1)
        RunWithQuotients<Blocks>(values, p, lanes, count, lo, means);
}

} // namespace indicator
