// Window means slid along a series with one addition and one subtraction a
// bar, kept within 1e-13 of the exact sum, and reproducible from any bar.
#pragma once

namespace indicator {

// Window sums restart from an exact sum at every window end that is a
// multiple of this (and at the first window), so that the sum of one window
// is reproduced from at most kSumBlock - 1 slides.
constexpr long long kSumBlock = 40;

// The window end from which the sum of the window ending at e is slid.
inline long long SumAnchor(long long e, long long p) {
    const long long anchor = e - e % kSumBlock;
    return anchor > p - 1 ? anchor : p - 1;
}

// means[e - lo] = the sum of the p values v[e - p + 1 .. e] divided by p (NaN
// when not finite), for every e in lo..hi, where v[k - origin] holds value
// k; v must hold the values from SumAnchor(lo, p) - p + 1 to hi. Every mean
// is the same double whatever lo and hi: the exact sum at the anchor added in
// order, then slides, each adding the value that enters and taking away the
// one that leaves. A bound on the rounding carried since the anchor is kept;
// when it would pass 1e-13 of the sum (a large value left, the sum fell near
// 0, or a value is not finite), that window is summed afresh.
void SlidingMeans(const double* v, long long origin, long long p, long long lo, long long hi,
                  double* means);

} // namespace indicator
