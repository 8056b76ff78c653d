#include "engine/SlidingSum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

bool SameDouble(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// The range divides its slid sums by the period in vectors, the single bar
// with one plain division: for every period the lanes take and at scales
// where the sums are huge, ordinary, near the subnormal range or in it, with
// full random mantissas (whose quotients round every way), both give the same
// double at every bar.
TEST(SlidingSum, RangeMeansAreTheSingleBarsAtEveryPeriodAndScale) {
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> mantissa(1, 2);
    const int length = 200;
    for (const int exponent : {-1060, -1000, -895, -600, 0, 17, 900, 1000}) {
        for (long long p = 1; p <= 256; ++p) {
            std::vector<double> v(static_cast<size_t>(p) + length);
            for (double& x : v)
                x = std::ldexp(mantissa(rng), exponent);
            const long long lo = p - 1, hi = static_cast<long long>(v.size()) - 1;
            std::vector<double> range(static_cast<size_t>(hi - lo + 1));
            indicator::SlidingMeans(v.data(), 0, p, lo, hi, range.data());
            for (long long e = lo; e <= hi; ++e) {
                double single = 0;
                indicator::SlidingMeans(v.data(), 0, p, e, e, &single);
                ASSERT_TRUE(SameDouble(single, range[static_cast<size_t>(e - lo)]))
                    << "2^" << exponent << " period " << p << " bar " << e << ": " << single
                    << " vs " << range[static_cast<size_t>(e - lo)];
            }
        }
    }
}
