// Window means slid along a series: the exact re-summation at fixed anchors
// and the rounding bound that keep a slid sum within 1e-13 of the plain one.
#include "engine/SlidingSum.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace indicator {
namespace {

using Index = long long;

// A slid sum is trusted while bound * kTrust <= |sum|: bound counts the
// magnitudes each rounding may have been taken from, and the rounding of one
// operation is at most 2^-53 of its magnitude, so this keeps the slides'
// error under 1e-13 of the sum.
constexpr double kTrust = 0x1p-53 / 1e-13;

// Values by their index k, held from index origin on.
struct Values {
    const double* v;
    Index origin;
    const double* At(Index k) const { return v + (k - origin); }
    double operator[](Index k) const { return v[k - origin]; }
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

double MeanOf(double sum, double n) {
    const double mean = sum / n;
    return std::isfinite(mean) ? mean : std::numeric_limits<double>::quiet_NaN();
}

// Window ends first..last (first an anchor, no anchor after it), into means
// (indexed by end - lo) where an end lies in lo..
void Block(Values v, Index p, Index first, Index last, Index lo, double* means) {
    const double n = static_cast<double>(p);
    Sum s = Exact(v.At(first - p + 1), p);
    if (first >= lo) means[first - lo] = MeanOf(s.sum, n);
    for (Index e = first + 1; e <= last; ++e) {
        const double t = s.sum + v[e];
        s.sum = t - v[e - p];
        s.bound = s.bound + (std::fabs(t) + std::fabs(s.sum));
        const double size = std::fabs(s.sum);
        if (!((s.bound * kTrust <= size) & (size <= DBL_MAX))) s = Exact(v.At(e - p + 1), p);
        if (e >= lo) means[e - lo] = MeanOf(s.sum, n);
    }
}

// Four whole blocks from anchor first on, one to a lane: each lane goes
// through the operations of Block in its order, so it gives the same bits.
using Quad = double __attribute__((vector_size(4 * sizeof(double))));
using Mask = int64_t __attribute__((vector_size(4 * sizeof(int64_t))));
constexpr Index kLanes = 4;

inline Quad Abs(Quad x) {
    return (Quad)((Mask)x & std::numeric_limits<int64_t>::max());
}

__attribute__((target_clones("avx", "default"))) void Blocks(Values v, Index p, Index first,
                                                             double* means) {
    const double n = static_cast<double>(p);
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    const Quad nan = {qnan, qnan, qnan, qnan};
    Quad sum, bound;
    for (Index j = 0; j < kLanes; ++j) {
        const Sum s = Exact(v.At(first + j * kSumBlock - p + 1), p);
        sum[j] = s.sum;
        bound[j] = s.bound;
    }
    Quad out[kSumBlock];
    out[0] = sum / n;
    for (Index t = 1; t < kSumBlock; ++t) {
        const Index e = first + t;
        const Quad in = {v[e], v[e + kSumBlock], v[e + 2 * kSumBlock], v[e + 3 * kSumBlock]};
        const Quad gone = {v[e - p], v[e - p + kSumBlock], v[e - p + 2 * kSumBlock],
                           v[e - p + 3 * kSumBlock]};
        const Quad tq = sum + in;
        sum = tq - gone;
        bound = bound + (Abs(tq) + Abs(sum));
        const Quad size = Abs(sum);
        const Mask ok = (bound * kTrust <= size) & (size <= DBL_MAX);
        if (!(ok[0] & ok[1] & ok[2] & ok[3])) {
            for (Index j = 0; j < kLanes; ++j) {
                if (ok[j]) continue;
                const Sum s = Exact(v.At(e + j * kSumBlock - p + 1), p);
                sum[j] = s.sum;
                bound[j] = s.bound;
            }
        }
        out[t] = sum / n;
    }
    for (Index t = 0; t < kSumBlock; ++t) {
        const Mask finite = Abs(out[t]) <= DBL_MAX;
        const Quad mean = (Quad)(((Mask)out[t] & finite) | ((Mask)nan & ~finite));
        for (Index j = 0; j < kLanes; ++j)
            means[j * kSumBlock + t] = mean[j];
    }
}

} // namespace

void SlidingMeans(const double* v, Index origin, Index p, Index lo, Index hi, double* means) {
    if (p < 1 || lo > hi) return;
    const Values values{v, origin};
    Index first = SumAnchor(lo, p);
    while (first <= hi) {
        // The next anchor after first.
        const Index next = (first / kSumBlock + 1) * kSumBlock;
        if (first == next - kSumBlock && first >= lo && first + kLanes * kSumBlock - 1 <= hi) {
            Blocks(values, p, first, means + (first - lo));
            first += kLanes * kSumBlock;
            continue;
        }
        const Index last = next - 1 < hi ? next - 1 : hi;
        Block(values, p, first, last, lo, means);
        first = next;
    }
}

} // namespace indicator
