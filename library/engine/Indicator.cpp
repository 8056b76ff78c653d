// The indicator calculator: every indicator code computed afresh from the bars
// of a window ending at the asked bar, so one call costs the window, not the
// series; and range forms that give the same values for many bars at once.
#include "engine/Indicator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Chart.h"
#include "engine/Quotients.h"
#include "engine/SeriesColumns.h"
#include "engine/SlidingSum.h"

namespace {

// Bar indexes and period arithmetic run in 64 bits so that extreme periods
// passed in by screening formulas cannot overflow the thresholds.
using Index = long long;

constexpr size_t kValueBytes = sizeof(double);
constexpr size_t kFlagBytes = 1;
// The ichimoku spans and lagging line are shifted by this many bars.
constexpr Index kIchimokuShift = 25;
constexpr int kIchimokuBase = 26;
constexpr int kIchimokuTurning = 9;
constexpr int kIchimokuSpan2 = 52;
// Bars of the exponential averages' fixed walk after the seed.
constexpr Index kEmaSteps = 31;
constexpr Index kSarLookBack = 100;
constexpr double kSarStep = 0.02;
constexpr double kSarMaxStep = 0.2;

double Mid(const CDayRecord& bar) {
    return (bar.high + bar.low) / 2;
}

// Writes one value; a value that is not a finite number is no value at all.
int PutValue(double value, void* out) {
    if (!std::isfinite(value)) return kIndicatorNoValue;
    std::memcpy(out, &value, sizeof value);
    return kIndicatorOk;
}

void PutFlag(bool set, void* out) {
    *static_cast<unsigned char*>(out) = set ? 1 : 0;
}

// One value of another code, for the codes built on others. The indexes
// asked for lie within 31 bars of the caller's, so they fit an int.
int Value(const CChart& series, int code, Index index, int p1, int p2, int p3, double& value) {
    return CalcIndicator(series, code, static_cast<int>(index), p1, p2, p3, &value, sizeof value);
}
int Value(const CChart& series, int code, Index index, int p1, double& value) {
    return Value(series, code, index, p1, 0, 0, value);
}

// A window of p bars ending at bar i lies inside the series.
bool HasWindow(Index i, Index p) {
    return p >= 1 && i >= p - 1;
}

struct Extremes {
    double high;
    double low;
};

// Highest and lowest of a field pair over bars from..to.
template <typename HighField, typename LowField>
Extremes WindowExtremes(const CChart& series, Index from, Index to, HighField highOf,
                        LowField lowOf) {
    Extremes e{highOf(series[from]), lowOf(series[from])};
    for (Index k = from + 1; k <= to; ++k) {
        if (highOf(series[k]) > e.high) e.high = highOf(series[k]);
        if (lowOf(series[k]) < e.low) e.low = lowOf(series[k]);
    }
    return e;
}

Extremes HighLow(const CChart& series, Index from, Index to) {
    return WindowExtremes(
        series, from, to, [](const CDayRecord& b) { return b.high; },
        [](const CDayRecord& b) { return b.low; });
}

Extremes CloseRange(const CChart& series, Index from, Index to) {
    auto close = [](const CDayRecord& b) { return b.close; };
    return WindowExtremes(series, from, to, close, close);
}

// First bar of the calendar year of bar i, or -1 when the series does not
// reach back to the year before, so the year's extremes would be partial.
// Walks back by date so that daily, weekly and monthly bars are treated alike.
Index YearStart(const CChart& series, Index i) {
    const long long yearEnd = (static_cast<long long>(series[i].date.year) - 1) * 10000 + 1231;
    Index k = i;
    while (k >= 0 && series[k].date.ToInt() > yearEnd)
        --k;
    if (k < 0 || k + 1 > i) return -1;
    return k + 1;
}

// Psychological line: the share of rising closes, a flat one counting half.
double Psychological(const CChart& series, Index i, Index p) {
    double score = 0;
    for (Index k = i - p + 1; k <= i; ++k) {
        const double d = series[k].close - series[k - 1].close;
        score += d > 0 ? 1 : d == 0 ? 0.5 : 0;
    }
    return score / static_cast<double>(p) * 100;
}

double VolumeRatio(const CChart& series, Index i, Index p) {
    double up = 0, down = 0, unchanged = 0;
    for (Index k = i - p + 1; k <= i; ++k) {
        const double d = series[k].close - series[k - 1].close;
        if (d > 0)
            up += series[k].volume;
        else if (d < 0)
            down += series[k].volume;
        else
            unchanged += series[k].volume;
    }
    return (unchanged * 0.5 + up) / (up + down + unchanged) * 100;
}

// d where it holds, else +0, chosen by a mask rather than a branch: a zigzag
// of closes would mispredict a branch at every other bar.
double KeepIf(bool keep, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    bits &= -static_cast<uint64_t>(keep);
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The rise (for the first sum) and the fall, negated (for the second), of
// the close into a bar; anything else adds a zero that leaves a sum as it is
// (neither sum is ever -0).
double Rise(double d) {
    return KeepIf(d > 0, d);
}
double Fall(double d) {
    return -KeepIf(d < 0, d);
}

double RsiOf(double up, double down) {
    if (down != 0) return (1 - 1 / (up / down + 1)) * 100;
    return up != 0 ? 100 : 50;
}

// a where it holds, else b, by a mask.
double Pick(bool first, double a, double b) {
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    const uint64_t mask = -static_cast<uint64_t>(first);
    x = (x & mask) | (y & ~mask);
    std::memcpy(&a, &x, sizeof a);
    return a;
}

double Rsi(const CChart& series, Index i, Index p) {
    double up = 0, down = 0;
    for (Index k = i - p + 1; k <= i; ++k) {
        const double d = series[k].close - series[k - 1].close;
        up += Rise(d);
        down += Fall(d);
    }
    return RsiOf(up, down);
}

// Rank correlation of price against date over the window, both ranked from 1
// (highest close, newest bar); equal closes rank the newer bar first.
int Rci(const CChart& series, Index i, Index p, double& value) {
    std::vector<Index> byPrice;
    byPrice.reserve(static_cast<size_t>(p));
    for (Index k = i; k > i - p; --k) {
        // A NaN close would break the ordering the sort relies on.
        if (std::isnan(series[k].close)) return kIndicatorNoValue;
        byPrice.push_back(k);
    }
    std::stable_sort(byPrice.begin(), byPrice.end(),
                     [&](Index a, Index b) { return series[a].close > series[b].close; });
    double d = 0;
    for (size_t r = 0; r < byPrice.size(); ++r) {
        const double diff = static_cast<double>(r + 1) - static_cast<double>(i - byPrice[r] + 1);
        d += diff * diff;
    }
    const double n = static_cast<double>(p);
    value = (1 - 6 * d / n / (n * n - 1)) * 100;
    return kIndicatorOk;
}

double Stochastic(const CChart& series, Index i, Index p) {
    const Extremes e = HighLow(series, i - p + 1, i);
    return (series[i].close - e.low) / (e.high - e.low) * 100;
}

double SlowStochastic(const CChart& series, Index i, Index p) {
    double above = 0, range = 0;
    if (i >= 3) {
        for (Index k = i; k > i - 3; --k) {
            const Extremes e = HighLow(series, k - p + 1, k);
            above += series[k].close - e.low;
            range += e.high - e.low;
        }
    }
    return above / range * 100;
}

double WeightedMid(const CChart& series, Index i, Index p) {
    double sum = 0;
    for (Index k = i - p + 1; k <= i; ++k)
        sum += Mid(series[k]) * static_cast<double>(p - (i - k));
    return sum / static_cast<double>(p * (p + 1) / 2);
}

double Ema(const CChart& series, Index i, Index p) {
    double s = 0;
    for (Index k = i - p - 29; k <= i - kEmaSteps; ++k)
        s += series[k].close;
    s /= static_cast<double>(p - 1);
    const double a = 2 / (static_cast<double>(p) + 1);
    for (Index k = i - kEmaSteps + 1; k <= i; ++k)
        s = s + (series[k].close - s) * a;
    return s;
}

// Range forms compute several bars side by side, four lanes to a vector:
// each lane an ordinary IEEE double going through the operations of the
// per-bar form in its order, so the values keep their bits and only the
// chains of dependent steps overlap. The kernels have an AVX version (AVX
// without FMA, so every step still rounds as the per-bar form rounds it).
using indicator::Quad;
constexpr Index kQuads = 4;
constexpr Index kLanes = 4 * kQuads;

// Four doubles from p; by reference, as a vector return would depend on AVX.
inline Quad& Load(Quad& v, const double* p) {
    std::memcpy(&v, p, sizeof v);
    return v;
}

double OrNaN(double v) {
    return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

// Runs group(b) for groups of kLanes bars from b, covering bars begin..end-1:
// whole groups, then one more ending at the last bar, which computes some bars
// of the group before again, to the same values. Gives the bar from which the
// caller computes one by one: end, or begin when there are too few bars.
template <typename Group> Index ForGroups(Index begin, Index end, Group group) {
    if (end - begin < kLanes) return begin;
    Index b = begin;
    for (; b + kLanes <= end; b += kLanes)
        group(b);
    if (b < end) group(end - kLanes);
    return end;
}

// The sums of kLanes windows of p terms, window j from w[j], each added one
// by one to 0 as WindowSums adds; with `means` (one per window), of the
// squares of the terms less their window's mean. Eight lanes to a vector,
// which AVX-512 takes whole and AVX in two halves.
using Oct = double __attribute__((vector_size(8 * sizeof(double))));
constexpr Index kOcts = kLanes / 8;
__attribute__((target_clones("avx512f", "avx", "default"))) void
SumGroup(const double* w, const double* means, Index p, double* out) {
    Oct s[kOcts] = {}, x;
    const auto load = [&x](const double* at) -> const Oct& {
        std::memcpy(&x, at, sizeof x);
        return x;
    };
    if (means) {
        Oct m[kOcts];
        std::memcpy(m, means, sizeof m);
        for (Index t = 0; t < p; ++t) {
#pragma GCC unroll 2
            for (Index j = 0; j < kOcts; ++j) {
                const Oct d = load(w + 8 * j + t) - m[j];
                s[j] += d * d;
            }
        }
    } else {
        for (Index t = 0; t < p; ++t) {
#pragma GCC unroll 2
            for (Index j = 0; j < kOcts; ++j)
                s[j] += load(w + 8 * j + t);
        }
    }
    std::memcpy(out, s, sizeof s);
}

// sums[e], for every window end e = p - 1 .. n - 1 of the n terms in v: the
// terms v[e - p + 1] .. v[e] added one by one to 0 as WindowSum adds them;
// with `means` (one per window, from the first), their squares less
// means[e - p + 1].
void WindowSums(const double* v, const double* means, Index n, Index p, double* sums) {
    if (p < 1) return;
    const Index rest = ForGroups(p - 1, n, [&](Index e) {
        SumGroup(v + e - p + 1, means ? means + (e - p + 1) : nullptr, p, sums + e);
    });
    for (Index e = rest; e < n; ++e) {
        double s = 0;
        for (Index k = e - p + 1; k <= e; ++k) {
            if (means) {
                const double d = v[k] - means[e - p + 1];
                s += d * d;
            } else {
                s += v[k];
            }
        }
        sums[e] = s;
    }
}

// Plain sums of every window of p of the n terms in v.
void WindowSums(const double* v, Index n, Index p, double* sums) {
    WindowSums(v, nullptr, n, p, sums);
}

// Work space for the range forms, kept between calls so that a range does not
// allocate: each level of nested calls has an array of its own, taken on
// construction and given back on destruction.
class Scratch {
public:
    explicit Scratch(Index n) {
        std::vector<std::vector<double>>& levels = Levels();
        if (levels.size() <= Depth()) levels.emplace_back();
        std::vector<double>& level = levels[Depth()++];
        if (level.size() < static_cast<size_t>(n)) level.resize(static_cast<size_t>(n));
        m_data = level.data();
    }
    ~Scratch() { --Depth(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    double* data() const { return m_data; }

private:
    // Moving the outer list keeps each level's array where it is.
    static std::vector<std::vector<double>>& Levels() {
        thread_local std::vector<std::vector<double>> levels;
        return levels;
    }
    static size_t& Depth() {
        thread_local size_t depth = 0;
        return depth;
    }
    double* m_data;
};

// Bars origin.. of a series' fields, each contiguous: the columns of a whole
// series, or the few bars that one call gathers for itself.
struct BarSpan {
    const double* close;
    const double* high;
    const double* low;
    const double* volume;
    Index origin;
    Index bars; // of the whole series
    double C(Index k) const { return close[k - origin]; }
    double H(Index k) const { return high[k - origin]; }
    double L(Index k) const { return low[k - origin]; }
    double V(Index k) const { return volume[k - origin]; }
    const double* Closes(Index k) const { return close + (k - origin); }
};

BarSpan SpanOf(const CSeriesColumns& c) {
    return {c.close.data(),
            c.high.data(),
            c.low.data(),
            c.volume.data(),
            0,
            static_cast<Index>(c.size())};
}

// Bars from..to of a series (none when to < from) gathered into scratch.
class GatheredBars {
public:
    GatheredBars(const CChart& series, Index from, Index to)
        : m_count(std::max<Index>(to - from + 1, 0)), m_scratch(4 * m_count) {
        double* d = m_scratch.data();
        m_span = {d,
                  d + m_count,
                  d + 2 * m_count,
                  d + 3 * m_count,
                  from,
                  static_cast<Index>(series.size())};
        for (Index k = 0; k < m_count; ++k) {
            const CDayRecord& bar = series[from + k];
            d[k] = bar.close;
            d[m_count + k] = bar.high;
            d[2 * m_count + k] = bar.low;
            d[3 * m_count + k] = bar.volume;
        }
    }
    const BarSpan& Span() const { return m_span; }

private:
    Index m_count;
    Scratch m_scratch;
    BarSpan m_span;
};

// The fields the simple averages take: C (1), V (7), M (600), M x V (900).
enum class AverageOf { kClose, kVolume, kMid, kMidVolume };

double FieldOf(AverageOf what, double close, double high, double low, double volume) {
    switch (what) {
    case AverageOf::kClose:
        return close;
    case AverageOf::kVolume:
        return volume;
    case AverageOf::kMid:
        return (high + low) / 2;
    case AverageOf::kMidVolume:
        return (high + low) / 2 * volume;
    }
    return 0;
}

double FieldAt(const BarSpan& b, AverageOf what, Index k) {
    return FieldOf(what, b.C(k), b.H(k), b.L(k), b.V(k));
}

// One field of bars from..to of a series, gathered into scratch.
class GatheredField {
public:
    GatheredField(const CChart& series, AverageOf what, Index from, Index to)
        : m_values(to - from + 1) {
        for (Index k = from; k <= to; ++k) {
            const CDayRecord& bar = series[k];
            m_values.data()[k - from] = FieldOf(what, bar.close, bar.high, bar.low, bar.volume);
        }
    }
    const double* data() const { return m_values.data(); }

private:
    Scratch m_values;
};

// The means of the p values of a field ending at every bar lo..hi (p - 1 <=
// lo <= hi < bars) into means[0 .. hi - lo], NaN where not finite: from slid
// sums, the same double for a bar whichever range asks for it (b holds the
// bars from the anchor of lo).
void FieldMeans(const BarSpan& b, AverageOf what, Index p, Index lo, Index hi, double* means) {
    if (what == AverageOf::kClose || what == AverageOf::kVolume) {
        indicator::SlidingMeans(what == AverageOf::kClose ? b.close : b.volume, b.origin, p, lo, hi,
                                means);
        return;
    }
    const Index from = indicator::SumAnchor(lo, p) - p + 1;
    Scratch values(hi - from + 1);
    for (Index k = from; k <= hi; ++k)
        values.data()[k - from] = FieldAt(b, what, k);
    indicator::SlidingMeans(values.data(), from, p, lo, hi, means);
}

// The first bar a bar's window sum reads.
Index SumStart(Index i, Index p) {
    return indicator::SumAnchor(i, p) - p + 1;
}

// The mean of a field over the p bars ending at each bar first..last (codes
// 1, 7, 600 and 900), NaN where there is none.
void AverageRange(const BarSpan& b, AverageOf what, Index first, Index last, Index p, double* out) {
    const Index lo = std::max(first, p - 1);
    const Index hi = std::min(last, b.bars - 1);
    if (p < 1 || lo > hi) {
        std::fill(out, out + (last - first + 1), std::numeric_limits<double>::quiet_NaN());
        return;
    }
    std::fill(out, out + (lo - first), std::numeric_limits<double>::quiet_NaN());
    std::fill(out + (hi - first + 1), out + (last - first + 1),
              std::numeric_limits<double>::quiet_NaN());
    FieldMeans(b, what, p, lo, hi, out + (lo - first));
}

// The mean at bar i (p - 1 <= i), as AverageRange gives it.
double Average(const CChart& series, AverageOf what, Index i, Index p) {
    const Index from = SumStart(i, p);
    const GatheredField values(series, what, from, i);
    double mean;
    indicator::SlidingMeans(values.data(), from, p, i, i, &mean);
    return mean;
}

// out[k] = the root of squares[k] / divisor, NaN where not finite, four at a
// time: a root and a division one by one would take longer than the sums.
// Four squares of which one is too tiny for the fused quotients are divided
// with the instruction.
struct Roots {
    template <typename Divide>
    static void Run(const double* squares, Index count, double divisor, double* out) {
        const Divide divide(divisor);
        const indicator::Quotients plain(divisor);
        Index k = 0;
        for (; k + 4 <= count; k += 4) {
            Quad q;
            Load(q, squares + k);
            bool tiny = false;
            for (Index j = 0; j < 4; ++j)
                tiny |= q[j] != 0 && std::fabs(q[j]) < indicator::kTinyDividend;
            if (tiny)
                plain(q, q);
            else
                divide(q, q);
            q = Quad{std::sqrt(q[0]), std::sqrt(q[1]), std::sqrt(q[2]), std::sqrt(q[3])};
            for (Index j = 0; j < 4; ++j)
                out[k + j] = OrNaN(q[j]);
        }
        for (; k < count; ++k)
            out[k] = OrNaN(std::sqrt(squares[k] / divisor));
    }
};

void RootsOf(const double* squares, Index count, double divisor, double* out) {
    indicator::RunWithQuotients<Roots>(squares, count, divisor, out);
}

// The sample deviation (code 800) of every bar lo..hi (p >= 2, p - 1 <= lo
// <= hi < bars) into out[0 .. hi - lo]: the squares about each window's mean
// (means[0 .. hi - lo], as FieldMeans gives them) added in order.
void DeviationsAbout(const BarSpan& b, Index lo, Index hi, Index p, const double* means,
                     double* out) {
    const Index from = lo - p + 1;
    const Index m = hi - from + 1;
    Scratch squares(m);
    WindowSums(b.Closes(from), means, m, p, squares.data());
    RootsOf(squares.data() + (p - 1), hi - lo + 1, static_cast<double>(p) - 1, out);
}

void DeviationSpan(const BarSpan& b, Index lo, Index hi, Index p, double* out) {
    Scratch means(hi - lo + 1);
    FieldMeans(b, AverageOf::kClose, p, lo, hi, means.data());
    DeviationsAbout(b, lo, hi, p, means.data(), out);
}

// The sample deviation at bar i (p >= 2, p - 1 <= i), NaN when not finite.
double Deviation(const CChart& series, Index i, Index p) {
    const Index from = SumStart(i, p);
    const GatheredField closes(series, AverageOf::kClose, from, i);
    const BarSpan bars{closes.data(), nullptr, nullptr,
                       nullptr,       from,    static_cast<Index>(series.size())};
    double value;
    DeviationSpan(bars, i, i, p, &value);
    return value;
}

// The sample deviation of every bar first..last, NaN where there is none.
void DeviationRange(const BarSpan& b, Index first, Index last, Index p, double* out) {
    std::fill(out, out + (last - first + 1), std::numeric_limits<double>::quiet_NaN());
    const Index lo = std::max(first, p - 1);
    const Index hi = std::min(last, b.bars - 1);
    if (p < 2 || lo > hi) return;
    DeviationSpan(b, lo, hi, p, out + (lo - first));
}

// The average (code 1) and deviation (code 800) of every bar first..last,
// the means found once for both.
void BollingerRange(const BarSpan& b, Index first, Index last, Index p, double* averages,
                    double* deviations) {
    AverageRange(b, AverageOf::kClose, first, last, p, averages);
    std::fill(deviations, deviations + (last - first + 1),
              std::numeric_limits<double>::quiet_NaN());
    const Index lo = std::max(first, p - 1);
    const Index hi = std::min(last, b.bars - 1);
    if (p < 2 || lo > hi) return;
    DeviationsAbout(b, lo, hi, p, averages + (lo - first), deviations + (lo - first));
}

// The RSI (code 4) of every bar first..last, NaN where it has none.
void RsiRange(const BarSpan& b, Index first, Index last, Index p, double* out) {
    std::fill(out, out + (last - first + 1), std::numeric_limits<double>::quiet_NaN());
    const Index lo = std::max(first, p);
    const Index hi = std::min(last, b.bars - 1);
    if (p < 1 || lo > hi) return;
    const Index from = lo - p + 1;
    const Index m = hi - from + 1;
    Scratch work(4 * m);
    double* rises = work.data();
    double* falls = rises + m;
    double* up = falls + m;
    double* down = up + m;
    for (Index k = from; k <= hi; ++k) {
        const double d = b.C(k) - b.C(k - 1);
        rises[k - from] = Rise(d);
        falls[k - from] = Fall(d);
    }
    WindowSums(rises, m, p, up);
    WindowSums(falls, m, p, down);
    for (Index i = lo; i <= hi; ++i)
        out[i - first] = OrNaN(RsiOf(up[i - from], down[i - from]));
}

// The walks of ExpWalks for kLanes bars from v.
__attribute__((target_clones("avx", "default"))) void
ExpWalkGroup(const double* v, Index seedBars, double divisor, double a, double* out) {
    Quad s[kQuads] = {}, x;
    for (Index t = 0; t < seedBars; ++t) {
#pragma GCC unroll 4
        for (Index j = 0; j < kQuads; ++j)
            s[j] += Load(x, v + 4 * j + t);
    }
#pragma GCC unroll 4
    for (Index j = 0; j < kQuads; ++j)
        s[j] /= divisor;
    for (Index t = 0; t < kEmaSteps; ++t) {
#pragma GCC unroll 4
        for (Index j = 0; j < kQuads; ++j)
            s[j] = s[j] + (Load(x, v + 4 * j + seedBars + t) - s[j]) * a;
    }
    std::memcpy(out, s, sizeof s);
}

// Exponential walks over v: out[b] for b = 0 .. count - 1 is the mean of the
// seedBars values from v[b] as the seed, then kEmaSteps steps s + (x - s) * a
// over the values after them, as Ema and Signal walk for one bar. v holds
// count + seedBars + kEmaSteps - 1 values; a NaN among a walk's values makes
// its result NaN, as it stops the per-bar walk.
void ExpWalks(const double* v, Index count, Index seedBars, double a, double* out) {
    const double divisor = static_cast<double>(seedBars);
    Index b =
        ForGroups(0, count, [&](Index b) { ExpWalkGroup(v + b, seedBars, divisor, a, out + b); });
    for (; b < count; ++b) {
        double s = 0;
        for (Index t = 0; t < seedBars; ++t)
            s += v[b + t];
        s /= divisor;
        for (Index t = 0; t < kEmaSteps; ++t)
            s = s + (v[b + seedBars + t] - s) * a;
        out[b] = s;
    }
}

// The exponential average (code 101) of every bar first..last, NaN where it
// has none: each bar's own seed and 31 steps.
void EmaRange(const BarSpan& b, Index first, Index last, Index p, double* out) {
    std::fill(out, out + (last - first + 1), std::numeric_limits<double>::quiet_NaN());
    const Index lo = std::max(first, p + 29);
    const Index hi = std::min(last, b.bars - 1);
    if (p < 2 || lo > hi) return;
    const double a = 2 / (static_cast<double>(p) + 1);
    ExpWalks(b.Closes(lo - p - 29), hi - lo + 1, p - 1, a, out + (lo - first));
    for (Index i = lo; i <= hi; ++i)
        out[i - first] = OrNaN(out[i - first]);
}

// The MACD (code 201) of every bar first..last, NaN where it has none.
void MacdRange(const BarSpan& b, Index first, Index last, int p1, int p2, double* out) {
    const Index n = last - first + 1;
    std::fill(out, out + n, std::numeric_limits<double>::quiet_NaN());
    if (p1 >= p2) return;
    Scratch slow(n);
    EmaRange(b, first, last, p1, out);
    EmaRange(b, first, last, p2, slow.data());
    for (Index k = 0; k < n; ++k)
        out[k] = OrNaN(out[k] - slow.data()[k]);
}

// The directional movement into a bar: the rise of the high and the fall of
// the low, only the larger of them kept, and the true range.
struct Movement {
    double plus, minus, range;
};

// Masks rather than branches, which would mispredict at random bars; each
// choice picks what std::max and std::min pick, NaN and signed zeros alike.
inline Movement MovementOf(double high, double low, double highBefore, double lowBefore,
                           double closeBefore) {
    const double rise = high - highBefore, fall = lowBefore - low;
    double plus = KeepIf(!(rise < 0), rise);
    double minus = KeepIf(!(fall < 0), fall);
    minus = KeepIf(!(plus > minus), minus);
    plus = KeepIf(!(minus > plus), plus);
    const double top = Pick(high < closeBefore, closeBefore, high);
    const double bottom = Pick(closeBefore < low, closeBefore, low);
    return {plus, minus, top - bottom};
}

double DxOf(double plusDi, double minusDi) {
    return std::fabs(plusDi - minusDi) / (plusDi + minusDi) * 100;
}

// +DI and -DI from the sums of a window; false when either is not finite.
bool DiOf(double plusSum, double minusSum, double rangeSum, double& plusDi, double& minusDi) {
    plusDi = plusSum / rangeSum * 100;
    minusDi = minusSum / rangeSum * 100;
    return std::isfinite(plusDi) && std::isfinite(minusDi);
}

// +DI and -DI over the p bars ending at i: plain sums of directional
// movement over plain sums of true range, no smoothing.
int DirectionalIndex(const CChart& series, Index i, Index p, double& plusDi, double& minusDi) {
    double plusSum = 0, minusSum = 0, rangeSum = 0;
    for (Index k = i - p + 1; k <= i; ++k) {
        const CDayRecord& bar = series[k];
        const CDayRecord& before = series[k - 1];
        const Movement m = MovementOf(bar.high, bar.low, before.high, before.low, before.close);
        plusSum += m.plus;
        minusSum += m.minus;
        rangeSum += m.range;
    }
    return DiOf(plusSum, minusSum, rangeSum, plusDi, minusDi) ? kIndicatorOk : kIndicatorNoValue;
}

// +DI, -DI and DX of every bar lo..hi, p <= lo <= hi < bars, into
// plus[0 .. hi - lo], minus and dx (each may be null), NaN where there is
// none. Each bar's movement is found once, each window summed as
// DirectionalIndex sums it.
void DirectionalRange(const BarSpan& b, Index lo, Index hi, Index p, double* plusOut,
                      double* minusOut, double* dxOut) {
    const Index from = lo - p + 1;
    const Index m = hi - from + 1;
    Scratch work(6 * m);
    double* plus = work.data();
    double* minus = plus + m;
    double* range = minus + m;
    for (Index k = from; k <= hi; ++k) {
        const Movement mv = MovementOf(b.H(k), b.L(k), b.H(k - 1), b.L(k - 1), b.C(k - 1));
        plus[k - from] = mv.plus;
        minus[k - from] = mv.minus;
        range[k - from] = mv.range;
    }
    double* plusSums = range + m;
    double* minusSums = plusSums + m;
    double* rangeSums = minusSums + m;
    WindowSums(plus, m, p, plusSums);
    WindowSums(minus, m, p, minusSums);
    WindowSums(range, m, p, rangeSums);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Index i = lo; i <= hi; ++i) {
        const Index e = i - from;
        double plusDi, minusDi;
        const bool found = DiOf(plusSums[e], minusSums[e], rangeSums[e], plusDi, minusDi);
        if (plusOut) plusOut[i - lo] = found ? plusDi : nan;
        if (minusOut) minusOut[i - lo] = found ? minusDi : nan;
        if (dxOut) dxOut[i - lo] = found ? OrNaN(DxOf(plusDi, minusDi)) : nan;
    }
}

// +DI or -DI (code 1002, 1003) of every bar first..last, NaN where none.
void DirectionRange(const BarSpan& b, Index first, Index last, Index p, bool plus, double* out) {
    std::fill(out, out + (last - first + 1), std::numeric_limits<double>::quiet_NaN());
    const Index lo = std::max(first, p);
    const Index hi = std::min(last, b.bars - 1);
    if (p >= 1 && lo <= hi)
        DirectionalRange(b, lo, hi, p, plus ? out + (lo - first) : nullptr,
                         plus ? nullptr : out + (lo - first), nullptr);
}

// The ADX of bars from..hi (0 <= from, hi < bars, p >= 1) into adx[0 .. hi -
// from], NaN where it has none: the mean of the p DX values ending at each
// bar, added in the per-bar order. A DX needs p bars after bar 0, so an ADX
// needs 2p - 1; b holds the bars from from - p on (or from bar 0).
void AdxSeries(const BarSpan& b, Index from, Index hi, Index p, double* adx) {
    const Index m = hi - from + 1;
    Scratch work(m);
    double* dx = work.data();
    std::fill(dx, dx + m, std::numeric_limits<double>::quiet_NaN());
    std::fill(adx, adx + m, std::numeric_limits<double>::quiet_NaN());
    const Index lo = std::max(from, p);
    if (lo <= hi) DirectionalRange(b, lo, hi, p, nullptr, nullptr, dx + (lo - from));
    WindowSums(dx, m, p, adx);
    for (Index k = p - 1; k < m; ++k)
        adx[k] = OrNaN(adx[k] / static_cast<double>(p));
}

// The first bar that the ADX of bars from.. reads.
Index AdxStart(Index from, Index p) {
    return std::max<Index>(from - 2 * p, 0);
}

int Adx(const CChart& series, Index i, int p, void* out) {
    const GatheredBars bars(series, AdxStart(i - p + 1, p), i);
    Scratch adx(p);
    AdxSeries(bars.Span(), i - p + 1, i, p, adx.data());
    return PutValue(adx.data()[p - 1], out);
}

// ADX of bars first..last from one list of DX values; -1 marks a bar whose
// ADX does not exist.
void AdxRange(const CChart& series, Index first, Index last, int p, void* out) {
    const Index from = std::max<Index>(first - p + 1, 0);
    const GatheredBars bars(series, AdxStart(from, p), last);
    Scratch adx(last - from + 1);
    AdxSeries(bars.Span(), from, last, p, adx.data());
    for (Index bar = first; bar <= last; ++bar) {
        double value = adx.data()[bar - from];
        if (std::isnan(value)) value = -1;
        std::memcpy(static_cast<char*>(out) + (bar - first) * sizeof(double), &value, sizeof value);
    }
}

// The ADX (code 1000) of every bar first..last, NaN where it has none.
void AdxValues(const BarSpan& b, Index first, Index last, int p, double* out) {
    std::fill(out, out + (last - first + 1), std::numeric_limits<double>::quiet_NaN());
    const Index hi = std::min(last, b.bars - 1);
    const Index from = std::max<Index>(first - p + 1, 0);
    if (p < 1 || from > hi) return;
    Scratch adx(hi - from + 1);
    AdxSeries(b, from, hi, p, adx.data());
    for (Index i = first; i <= hi; ++i)
        out[i - first] = adx.data()[i - from];
}

// +DI, -DI and ADX of every bar first..last (NaN where a line has none),
// each bar's directional sums found once for all three.
void DirectionalLines(const BarSpan& b, Index first, Index last, Index p, double* plus,
                      double* minus, double* adx) {
    const Index count = last - first + 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::fill(plus, plus + count, nan);
    std::fill(minus, minus + count, nan);
    std::fill(adx, adx + count, nan);
    const Index hi = std::min(last, b.bars - 1);
    // The ADX of the first bar reads the DX of the p - 1 bars before it.
    const Index from = std::max<Index>(first - p + 1, 0);
    if (p < 1 || from > hi) return;
    const Index m = hi - from + 1;
    Scratch work(4 * m);
    double* plusAll = work.data();
    double* minusAll = plusAll + m;
    double* dx = minusAll + m;
    double* sums = dx + m;
    std::fill(work.data(), work.data() + 3 * m, nan);
    const Index lo = std::max(from, p);
    if (lo <= hi)
        DirectionalRange(b, lo, hi, p, plusAll + (lo - from), minusAll + (lo - from),
                         dx + (lo - from));
    // The mean of the p DX values ending at each bar, as AdxSeries takes it.
    WindowSums(dx, m, p, sums);
    for (Index i = std::max(first, from + p - 1); i <= hi; ++i)
        adx[i - first] = OrNaN(sums[i - from] / static_cast<double>(p));
    for (Index i = std::max(first, from); i <= hi; ++i) {
        plus[i - first] = plusAll[i - from];
        minus[i - first] = minusAll[i - from];
    }
}

// Ichimoku midpoint of the highest high and lowest low of the p bars ending at i.
int IchimokuMid(const CChart& series, Index i, Index p, void* out) {
    if (i < p - 1) return kIndicatorNoValue;
    const Extremes e = HighLow(series, i - p + 1, i);
    return PutValue((e.high + e.low) * 0.5, out);
}

// Maxima of every window of p values of v (n of them): out[e] for the window
// ending at e >= p - 1. Blocks of p values hold running maxima from their
// start (ahead) and to their end (behind); a window spans at most two blocks,
// so its maximum is one comparison (van Herk, Gil and Werman).
template <typename Better>
void WindowBest(const double* v, Index n, Index p, Better better, double* ahead, double* behind,
                double* out) {
    for (Index start = 0; start < n; start += p) {
        const Index end = std::min(start + p, n) - 1;
        ahead[start] = v[start];
        for (Index k = start + 1; k <= end; ++k)
            ahead[k] = better(ahead[k - 1], v[k]);
        behind[end] = v[end];
        for (Index k = end - 1; k >= start; --k)
            behind[k] = better(behind[k + 1], v[k]);
    }
    // A window that is a whole block finds its best twice: the same value.
    for (Index e = p - 1; e < n; ++e)
        out[e] = better(behind[e - p + 1], ahead[e]);
}

// The midpoint of code 1201, 1202 or 1204 (window p) at every bar
// first..last, NaN where there is none. The extremes come from WindowBest,
// whose maxima are the very values the per-bar scan finds as long as equal
// values are equal bits: with a NaN or a negative zero among the prices each
// bar is scanned as per bar.
void MidRange(const CChart& series, Index p, Index first, Index last, double* out) {
    const Index n = static_cast<Index>(series.size());
    std::fill(out, out + (last - first + 1), std::numeric_limits<double>::quiet_NaN());
    const Index lo = std::max(first, p - 1);
    const Index hi = std::min(last, n - 1);
    if (lo > hi) return;
    const Index from = lo - p + 1;
    const Index m = hi - from + 1;
    const auto odd = [](double v) { return std::isnan(v) || (v == 0 && std::signbit(v)); };
    std::vector<double> work(static_cast<size_t>(6 * m));
    double* highs = work.data();
    double* lows = highs + m;
    for (Index k = 0; k < m; ++k) {
        const CDayRecord& bar = series[from + k];
        if (odd(bar.high) || odd(bar.low)) {
            for (Index i = lo; i <= hi; ++i)
                IchimokuMid(series, i, p, &out[i - first]);
            return;
        }
        highs[k] = bar.high;
        lows[k] = bar.low;
    }
    double* highest = lows + m;
    double* lowest = highest + m;
    double* ahead = lowest + m;
    double* behind = ahead + m;
    WindowBest(
        highs, m, p, [](double a, double b) { return b > a ? b : a; }, ahead, behind, highest);
    WindowBest(
        lows, m, p, [](double a, double b) { return b < a ? b : a; }, ahead, behind, lowest);
    for (Index e = p - 1; e < m; ++e) {
        const double mid = (highest[e] + lowest[e]) * 0.5;
        if (std::isfinite(mid)) out[from + e - first] = mid;
    }
}

// Leading span 1 from base and turning lines (NaN where a line has none).
void Span1Of(const double* base, const double* turning, size_t n, double* out) {
    for (size_t k = 0; k < n; ++k)
        out[k] = OrNaN((base[k] + turning[k]) * 0.5);
}

// Leading span 1 (code 1203) of every bar first..last from the base and
// turning lines 25 bars before, NaN where it has none.
void Span1Range(const CChart& series, Index first, Index last, double* out) {
    const size_t n = static_cast<size_t>(last - first + 1);
    std::vector<double> base(n), turning(n);
    MidRange(series, kIchimokuBase, first - kIchimokuShift, last - kIchimokuShift, base.data());
    MidRange(series, kIchimokuTurning, first - kIchimokuShift, last - kIchimokuShift,
             turning.data());
    Span1Of(base.data(), turning.data(), n, out);
}

// The five ichimoku lines; a line that cannot be computed is 0.
void IchimokuLines(const CChart& series, Index i, double lines[5]) {
    const int codes[4] = {1201, 1202, 1203, 1204};
    const Index at[4] = {i, i, i, i - kIchimokuShift};
    for (int n = 0; n < 4; ++n)
        if (Value(series, codes[n], at[n], 0, lines[n]) != kIndicatorOk) lines[n] = 0;
    const Index lag = i + kIchimokuShift;
    lines[4] = lag < static_cast<Index>(series.size()) && std::isfinite(series[lag].close)
                   ? series[lag].close
                   : 0;
}

// A crossing compares line a against line b at bar i ("now") and i - 1
// ("before"); each condition reads "left > right" over these four values.
enum CrossValue { kANow, kBNow, kABefore, kBBefore };
struct Condition {
    CrossValue left;
    CrossValue right;
};
struct Line {
    int code;
    int p1 = 0, p2 = 0, p3 = 0;
};

// The first condition must compare the two lines now; the values before are
// computed only when it holds. The caller has stored the 0 flag already.
int Crossing(const CChart& series, Index i, Line a, Line b,
             std::initializer_list<Condition> conditions, void* out) {
    double v[4];
    if (int r = Value(series, a.code, i, a.p1, a.p2, a.p3, v[kANow])) return r;
    if (int r = Value(series, b.code, i, b.p1, b.p2, b.p3, v[kBNow])) return r;
    const Condition* c = conditions.begin();
    if (!(v[c->left] > v[c->right])) return kIndicatorOk;
    if (int r = Value(series, a.code, i - 1, a.p1, a.p2, a.p3, v[kABefore])) return r;
    if (int r = Value(series, b.code, i - 1, b.p1, b.p2, b.p3, v[kBBefore])) return r;
    for (; c != conditions.end(); ++c)
        if (!(v[c->left] > v[c->right])) return kIndicatorOk;
    PutFlag(true, out);
    return kIndicatorOk;
}

// The usual pairs of conditions: a crosses above b, a crosses below b.
constexpr Condition kAAbove{kANow, kBNow}, kBWasAbove{kBBefore, kABefore};
constexpr Condition kBAbove{kBNow, kANow}, kAWasAbove{kABefore, kBBefore};
// Slopes: a rising, b rising, a falling.
constexpr Condition kARising{kANow, kABefore}, kBRising{kBNow, kBBefore};
constexpr Condition kAFalling{kABefore, kANow};

// The lagging span (the close 25 bars later) against the highs (up) or the
// lows (down) of bar i and the bar before.
int LaggingCross(const CChart& series, Index i, bool up, void* out) {
    const Index n = static_cast<Index>(series.size());
    const Index lag = i + kIchimokuShift;
    if (lag >= n || series[lag].close == 0) return kIndicatorNoValue;
    const double now = series[lag].close;
    if (up ? now <= series[i].high : series[i].low <= now) return kIndicatorOk;
    if (series[lag - 1].close == 0) return kIndicatorNoValue;
    const double before = series[lag - 1].close;
    PutFlag(up ? series[i - 1].high > before : before > series[i - 1].low, out);
    return kIndicatorOk;
}

// The close against the cloud (the two leading spans) at i and i - 1.
int CloudCross(const CChart& series, Index i, bool up, void* out) {
    double now[5], before[5];
    IchimokuLines(series, i, now);
    IchimokuLines(series, i - 1, before);
    const double closeNow = series[i].close, closeBefore = series[i - 1].close;
    if (up)
        PutFlag(closeNow > std::max(now[2], now[3]) && std::max(before[2], before[3]) > closeBefore,
                out);
    else
        PutFlag(closeNow < std::min(now[2], now[3]) && closeBefore > std::min(before[2], before[3]),
                out);
    return kIndicatorOk;
}

// The MACD signal at bar i with period p: the mean of the MACD values of bars
// i - p - 30 .. i - 31 as seed, then 31 exponential steps. macdAt(k, value)
// gives the MACD of bar k, or the negative result that stops the signal.
template <typename MacdAt> int Signal(Index i, Index p, MacdAt macdAt, void* out) {
    if (p < 1 || i < p + 30) return kIndicatorNoValue;
    double s = 0, macd;
    for (Index k = i - p - 30; k <= i - kEmaSteps; ++k) {
        if (int r = macdAt(k, macd)) return r;
        s += macd;
    }
    s /= static_cast<double>(p);
    const double a = 2 / (static_cast<double>(p) + 1);
    for (Index k = i - kEmaSteps + 1; k <= i; ++k) {
        if (int r = macdAt(k, macd)) return r;
        s = s + a * (macd - s);
    }
    return PutValue(s, out);
}

// The signal of bars first..last (NaN where there is none), from the MACD of
// every bar they read computed once and the walks of several bars side by side.
void SignalRange(const BarSpan& b, Index first, Index last, int p1, int p2, int p3, double* out) {
    const Index p = p1;
    const Index end = std::min<Index>(last, b.bars - 1);
    std::fill(out, out + (last - first + 1), std::numeric_limits<double>::quiet_NaN());
    const Index lo = std::max<Index>(first, p + 30);
    // No bar of the range has a signal: nothing is worth computing.
    if (p < 1 || lo > end) return;
    const Index from = lo - p - 30;
    Scratch macds(end - from + 1);
    MacdRange(b, from, end, p2, p3, macds.data());
    ExpWalks(macds.data(), end - lo + 1, p, 2 / (static_cast<double>(p) + 1), out + (lo - first));
    for (Index i = lo; i <= end; ++i)
        out[i - first] = OrNaN(out[i - first]);
}

// What a code writes; kUnknown for a number that names no indicator.
enum class Output { kUnknown, kValue, kFlag, kDirections, kAdxRange, kIchimoku };

constexpr int kValueCodes[] = {1,   2,   3,    4,    5,    6,    7,    8,    9,    91,   101,
                               201, 202, 301,  401,  501,  600,  701,  702,  703,  704,  800,
                               810, 900, 1000, 1002, 1003, 1100, 1201, 1202, 1203, 1204, 1205};
constexpr int kFlagCodes[] = {13,   15,   51,   52,   92,   93,   203,  204,  1010,
                              1011, 1101, 1102, 1206, 1207, 1208, 1209, 1210, 1211};

// Every code's output by number, so that a call per bar does not search the lists.
constexpr int kCodeLimit = 1212;
constexpr std::array<Output, kCodeLimit> kOutputs = [] {
    std::array<Output, kCodeLimit> outputs{};
    for (int code : kValueCodes)
        outputs[code] = Output::kValue;
    for (int code : kFlagCodes)
        outputs[code] = Output::kFlag;
    outputs[1001] = Output::kDirections;
    outputs[1004] = Output::kAdxRange;
    outputs[1200] = Output::kIchimoku;
    return outputs;
}();

AverageOf AverageOfCode(int code) {
    return code == 1     ? AverageOf::kClose
           : code == 7   ? AverageOf::kVolume
           : code == 600 ? AverageOf::kMid
                         : AverageOf::kMidVolume;
}

Output OutputOf(int code) {
    return code >= 0 && code < kCodeLimit ? kOutputs[code] : Output::kUnknown;
}

// Preset codes stand for another code with fixed periods.
void ApplyPreset(int& code, int& p1, int& p2) {
    struct Preset {
        int code, base, p1, p2;
    };
    static constexpr Preset kPresets[] = {
        {11, 1, 10, -1},   {12, 1, 20, -1},    {14, 13, 5, 25},    {16, 15, 5, 25},
        {21, 2, 10, -1},   {22, 2, 20, -1},    {31, 3, 5, -1},     {32, 3, 20, -1},
        {41, 4, 10, -1},   {61, 6, 12, -1},    {71, 7, 5, -1},     {72, 7, 20, -1},
        {102, 101, 5, -1}, {103, 101, 20, -1}, {402, 401, 17, -1}, {502, 501, 17, -1},
    };
    if (code == 81) {
        code = 8;
        return;
    }
    for (const Preset& p : kPresets) {
        if (p.code != code) continue;
        code = p.base;
        p1 = p.p1;
        if (p.p2 >= 0) p2 = p.p2;
        return;
    }
}

// Value codes: one double at bar i.
int ValueCode(const CChart& series, int code, Index i, int p1, int p2, int p3, void* out) {
    const Index p = p1;
    switch (code) {
    case 1:
    case 7:
    case 600:
    case 900:
        if (!HasWindow(i, p)) return kIndicatorNoValue;
        return PutValue(Average(series, AverageOfCode(code), i, p), out);
    case 401:
        if (!HasWindow(i, p)) return kIndicatorNoValue;
        return PutValue(WeightedMid(series, i, p), out);
    case 701:
    case 702: {
        if (!HasWindow(i, p)) return kIndicatorNoValue;
        const Extremes e = CloseRange(series, i - p + 1, i);
        return PutValue(code == 701 ? e.high : e.low, out);
    }
    case 703:
    case 704: {
        // Period 0 asks for the extremes of the year to date.
        if (p < 0 || (p > 0 && i < p - 1)) return kIndicatorNoValue;
        const Index from = p == 0 ? YearStart(series, i) : i - p + 1;
        if (from < 0) return kIndicatorNoValue;
        const Extremes e = HighLow(series, from, i);
        return PutValue(code == 703 ? e.high : e.low, out);
    }
    case 800:
        // A deviation needs two bars, all of them inside the series.
        if (p < 2 || i < p - 1) return kIndicatorNoValue;
        return PutValue(Deviation(series, i, p), out);
    case 810: {
        double average, deviation;
        if (int r = Value(series, 1, i, p1, average)) return r;
        if (int r = Value(series, 800, i, p1, deviation)) return r;
        return PutValue((series[i].close - average) / deviation, out);
    }
    case 2: {
        double average;
        if (int r = Value(series, 1, i, p1, average)) return r;
        return PutValue((series[i].close / average - 1) * 100, out);
    }
    case 3:
        if (p < 1 || i < p) return kIndicatorNoValue;
        return PutValue(VolumeRatio(series, i, p), out);
    case 4:
        if (p < 1 || i < p) return kIndicatorNoValue;
        return PutValue(Rsi(series, i, p), out);
    case 6:
        if (p < 1 || i < p) return kIndicatorNoValue;
        return PutValue(Psychological(series, i, p), out);
    case 5: {
        if (!HasWindow(i, p)) return kIndicatorNoValue;
        if (p <= 1) return kIndicatorBadPeriods;
        double value;
        if (int r = Rci(series, i, p, value)) return r;
        return PutValue(value, out);
    }
    case 8:
        if (!HasWindow(i, p)) return kIndicatorNoValue;
        return PutValue(Stochastic(series, i, p), out);
    case 9:
        if (p < 1 || i < p + 1) return kIndicatorNoValue;
        return PutValue(SlowStochastic(series, i, p), out);
    case 91: {
        if (i < 2) return kIndicatorNoValue;
        double sum = 0;
        for (Index k = i; k > i - 3; --k) {
            double d;
            if (int r = Value(series, 9, k, p1, d)) return r;
            sum += d;
        }
        return PutValue(sum / 3, out);
    }
    case 301: {
        if (!HasWindow(i, p)) return kIndicatorNoValue;
        const Extremes e = HighLow(series, i - p + 1, i);
        return PutValue((e.high - series[i].close) / (e.high - e.low) * 100, out);
    }
    case 101:
        // Below 2 the seed would average no closes.
        if (p < 2 || i < p + 29) return kIndicatorNoValue;
        return PutValue(Ema(series, i, p), out);
    case 201: {
        if (p1 >= p2) return kIndicatorBadPeriods;
        double fast, slow;
        if (int r = Value(series, 101, i, p1, fast)) return r;
        if (int r = Value(series, 101, i, p2, slow)) return r;
        return PutValue(fast - slow, out);
    }
    case 202: {
        if (p < 1 || i < p + 30) return kIndicatorNoValue;
        // The MACD's own first test, before any value is read.
        if (p2 >= p3) return kIndicatorBadPeriods;
        // Every MACD the signal reads, computed together.
        const Index from = i - p - 30;
        const GatheredBars bars(series, std::max<Index>(from - p3 - 29, 0), i);
        Scratch macds(p + 31);
        MacdRange(bars.Span(), from, i, p2, p3, macds.data());
        return Signal(
            i, p,
            [&](Index k, double& macd) {
                macd = macds.data()[k - from];
                return std::isnan(macd) ? kIndicatorNoValue : kIndicatorOk;
            },
            out);
    }
    case 501: {
        if (!HasWindow(i, p)) return kIndicatorNoValue;
        double s;
        if (int r = Value(series, 600, i - p + 1, p1, s)) return r;
        const double a = 2 / (static_cast<double>(p) + 1);
        for (Index k = i - p + 2; k <= i; ++k)
            s = s + (Mid(series[k]) - s) * a;
        return PutValue(s, out);
    }
    case 1000:
        if (!HasWindow(i, p)) return kIndicatorNoValue;
        return Adx(series, i, p1, out);
    case 1002:
    case 1003: {
        if (p < 1 || i < p) return kIndicatorNoValue;
        double plus, minus;
        if (int r = DirectionalIndex(series, i, p, plus, minus)) return r;
        return PutValue(code == 1002 ? plus : minus, out);
    }
    case 1100:
        return PutValue(CalcParabolicSAR(series, static_cast<int>(i), nullptr), out);
    case 1201:
        return IchimokuMid(series, i, kIchimokuBase, out);
    case 1202:
        return IchimokuMid(series, i, kIchimokuTurning, out);
    case 1204:
        return IchimokuMid(series, i, kIchimokuSpan2, out);
    case 1203: {
        double base, turning;
        if (int r = Value(series, 1201, i - kIchimokuShift, 0, base)) return r;
        if (int r = Value(series, 1202, i - kIchimokuShift, 0, turning)) return r;
        return PutValue((base + turning) * 0.5, out);
    }
    case 1205:
        if (i + kIchimokuShift >= static_cast<Index>(series.size())) return kIndicatorNoValue;
        return PutValue(series[i + kIchimokuShift].close, out);
    default:
        return kIndicatorUnknownCode;
    }
}

// Crossing codes: one flag byte at bar i.
int CrossingCode(const CChart& series, int code, Index i, int p1, int p2, int p3, void* out) {
    if (code == 1101 || code == 1102) {
        // These write their flag only once it is known.
        if (i < 1) return kIndicatorNoValue;
        double before;
        const double now = CalcParabolicSAR(series, static_cast<int>(i), &before);
        const double closeNow = series[i].close, closeBefore = series[i - 1].close;
        PutFlag(code == 1101 ? before > closeBefore && closeNow > now
                             : closeBefore > before && now > closeNow,
                out);
        return kIndicatorOk;
    }
    if ((code == 13 || code == 15) && p1 > p2) return kIndicatorBadPeriods;
    if (code >= 1208 && i < 1) return kIndicatorNoValue;
    PutFlag(false, out);
    switch (code) {
    case 13:
        return Crossing(series, i, {1, p1}, {1, p2}, {kAAbove, kBWasAbove, kARising, kBRising},
                        out);
    case 15:
        return Crossing(series, i, {1, p1}, {1, p2}, {kBAbove, kAWasAbove}, out);
    case 51:
        return Crossing(series, i, {5, p1}, {5, p2}, {kAAbove, kBWasAbove, kARising}, out);
    case 52:
        return Crossing(series, i, {5, p1}, {5, p2}, {kBAbove, kAWasAbove, kAFalling}, out);
    case 92:
        return Crossing(series, i, {9, p1}, {91, p1}, {kAAbove, kBWasAbove, kARising}, out);
    case 93:
        return Crossing(series, i, {9, p1}, {91, p1}, {kBAbove, kAWasAbove, kAFalling}, out);
    case 203:
        return Crossing(series, i, {201, p2, p3}, {202, p1, p2, p3},
                        {kAAbove, kBWasAbove, kARising}, out);
    case 204:
        return Crossing(series, i, {201, p2, p3}, {202, p1, p2, p3},
                        {kBAbove, kAWasAbove, kAFalling}, out);
    case 1010:
        return Crossing(series, i, {1002, p1}, {1003, p1}, {kAAbove, kBWasAbove}, out);
    case 1011:
        return Crossing(series, i, {1002, p1}, {1003, p1}, {kBAbove, kAWasAbove}, out);
    // Line a is the base line, b the turning line.
    case 1206:
        return Crossing(series, i, {1201}, {1202}, {kBAbove, kAWasAbove}, out);
    case 1207:
        return Crossing(series, i, {1201}, {1202}, {kAAbove, kBWasAbove}, out);
    case 1208:
    case 1209:
        return LaggingCross(series, i, code == 1208, out);
    default: // 1210, 1211
        return CloudCross(series, i, code == 1210, out);
    }
}

} // namespace

int CalcIndicator(const CChart& series, int code, int index, int p1, int p2, int p3, void* out,
                  size_t outBytes) {
    ApplyPreset(code, p1, p2);
    const Output output = OutputOf(code);
    // An unknown code says so whatever the index.
    if (output == Output::kUnknown) return kIndicatorUnknownCode;
    const size_t bars = series.size();
    // The ichimoku overlay asks for the empty bars right of the last one.
    const size_t limit = code == 1200 || code == 1203 ? bars + kIchimokuShift : bars;
    if (index < 0 || static_cast<size_t>(index) >= limit) return kIndicatorBadIndex;
    const Index i = index;
    if (out == nullptr) outBytes = 0;

    switch (output) {
    case Output::kUnknown: // answered above
        break;
    case Output::kValue:
        if (outBytes < kValueBytes) return kIndicatorSmallBuffer;
        return ValueCode(series, code, i, p1, p2, p3, out);
    case Output::kFlag:
        if (outBytes < kFlagBytes) return kIndicatorSmallBuffer;
        return CrossingCode(series, code, i, p1, p2, p3, out);
    case Output::kDirections: {
        if (outBytes < 2 * kValueBytes) return kIndicatorSmallBuffer;
        if (p1 < 1 || i < p1) return kIndicatorNoValue;
        double di[2];
        if (int r = DirectionalIndex(series, i, p1, di[0], di[1])) return r;
        std::memcpy(out, di, sizeof di);
        return kIndicatorOk;
    }
    case Output::kAdxRange: {
        // p2 is the last bar of the range; p2 = index - 1 asks for nothing.
        const Index count = static_cast<Index>(p2) - i + 1;
        if (count < 0 || outBytes < static_cast<size_t>(count) * kValueBytes)
            return kIndicatorSmallBuffer;
        if (p2 >= static_cast<Index>(bars) || p1 < 1) return kIndicatorNoValue;
        if (count > 0) AdxRange(series, i, p2, p1, out);
        return kIndicatorOk;
    }
    case Output::kIchimoku: {
        if (outBytes < 5 * kValueBytes) return kIndicatorSmallBuffer;
        double lines[5];
        IchimokuLines(series, i, lines);
        std::memcpy(out, lines, sizeof lines);
        return kIndicatorOk;
    }
    }
    return kIndicatorUnknownCode;
}

namespace {

// The range forms over the bars of b (which holds every bar they read);
// codes without one are computed bar by bar from the series.
int RangeOf(const CChart& series, const BarSpan& b, int code, int first, int last, int p1, int p2,
            int p3, double* out) {
    if (first < 0 || first > last) return kIndicatorBadIndex;
    int base = code, q1 = p1, q2 = p2;
    ApplyPreset(base, q1, q2);
    if (OutputOf(base) != Output::kValue) return kIndicatorUnknownCode;
    const Index count = static_cast<Index>(last) - first + 1;
    const Index hi = std::min<Index>(last, b.bars - 1);
    switch (base) {
    case 1:
    case 7:
    case 600:
    case 900:
        AverageRange(b, AverageOfCode(base), first, last, q1, out);
        return kIndicatorOk;
    case 800:
        DeviationRange(b, first, last, q1, out);
        return kIndicatorOk;
    case 2:
    case 810: {
        // Built on the average (and the deviation) of the same bars.
        Scratch deviations(count);
        AverageRange(b, AverageOf::kClose, first, last, q1, out);
        if (base == 810) DeviationRange(b, first, last, q1, deviations.data());
        for (Index i = first; i <= hi; ++i) {
            const double close = b.C(i), average = out[i - first];
            out[i - first] = OrNaN(base == 2 ? (close / average - 1) * 100
                                             : (close - average) / deviations.data()[i - first]);
        }
        return kIndicatorOk;
    }
    case 4:
        RsiRange(b, first, last, q1, out);
        return kIndicatorOk;
    case 1002:
    case 1003:
        DirectionRange(b, first, last, q1, base == 1002, out);
        return kIndicatorOk;
    case 202:
        SignalRange(b, first, last, q1, q2, p3, out);
        return kIndicatorOk;
    case 101:
        EmaRange(b, first, last, q1, out);
        return kIndicatorOk;
    case 201:
        MacdRange(b, first, last, q1, q2, out);
        return kIndicatorOk;
    case 1000:
        AdxValues(b, first, last, q1, out);
        return kIndicatorOk;
    case 1201:
    case 1202:
    case 1204:
        MidRange(series,
                 base == 1201   ? kIchimokuBase
                 : base == 1202 ? kIchimokuTurning
                                : kIchimokuSpan2,
                 first, last, out);
        return kIndicatorOk;
    case 1203:
        Span1Range(series, first, last, out);
        return kIndicatorOk;
    default:
        break;
    }
    for (Index i = first; i <= last; ++i) {
        double value;
        const bool found = CalcIndicator(series, code, static_cast<int>(i), p1, p2, p3, &value,
                                         sizeof value) == kIndicatorOk;
        out[i - first] = found ? value : std::numeric_limits<double>::quiet_NaN();
    }
    return kIndicatorOk;
}

} // namespace

int CalcIndicatorRange(const CChart& series, int code, int first, int last, int p1, int p2, int p3,
                       double* out) {
    if (first < 0 || first > last) return kIndicatorBadIndex;
    // Only the bars the range forms can read: every code looks back less
    // than twice its periods and a few blocks of window sums.
    const Index reach =
        2 * (std::llabs(p1) + std::llabs(p2) + std::llabs(p3)) + 4 * indicator::kSumBlock;
    const Index to = std::min<Index>(last, static_cast<Index>(series.size()) - 1);
    const GatheredBars bars(series, std::clamp<Index>(first - reach, 0, std::max<Index>(to, 0)),
                            to);
    return RangeOf(series, bars.Span(), code, first, last, p1, p2, p3, out);
}

int CalcIndicatorRange(const CSeriesColumns& columns, int code, int first, int last, int p1, int p2,
                       int p3, double* out) {
    return RangeOf(columns.Series(), SpanOf(columns), code, first, last, p1, p2, p3, out);
}

namespace {

int Bollinger(const BarSpan& b, int first, int last, int p, double* averages, double* deviations) {
    if (first < 0 || first > last) return kIndicatorBadIndex;
    BollingerRange(b, first, last, p, averages, deviations);
    return kIndicatorOk;
}

} // namespace

int CalcDirectionalRange(const CChart& series, int first, int last, int p, double* plusDi,
                         double* minusDi, double* adx) {
    if (first < 0 || first > last) return kIndicatorBadIndex;
    const Index to = std::min<Index>(last, static_cast<Index>(series.size()) - 1);
    const Index from = AdxStart(first - std::llabs(p) + 1, std::llabs(p));
    const GatheredBars bars(series, std::clamp<Index>(from, 0, std::max<Index>(to, 0)), to);
    DirectionalLines(bars.Span(), first, last, p, plusDi, minusDi, adx);
    return kIndicatorOk;
}

int CalcDirectionalRange(const CSeriesColumns& columns, int first, int last, int p, double* plusDi,
                         double* minusDi, double* adx) {
    if (first < 0 || first > last) return kIndicatorBadIndex;
    DirectionalLines(SpanOf(columns), first, last, p, plusDi, minusDi, adx);
    return kIndicatorOk;
}

int CalcBollingerRange(const CChart& series, int first, int last, int p, double* averages,
                       double* deviations) {
    if (first < 0 || first > last) return kIndicatorBadIndex;
    const Index to = std::min<Index>(last, static_cast<Index>(series.size()) - 1);
    const Index from = std::min<Index>(SumStart(first, std::max(p, 1)), first);
    const GatheredBars bars(series, std::clamp<Index>(from, 0, std::max<Index>(to, 0)), to);
    return Bollinger(bars.Span(), first, last, p, averages, deviations);
}

int CalcBollingerRange(const CSeriesColumns& columns, int first, int last, int p, double* averages,
                       double* deviations) {
    return Bollinger(SpanOf(columns), first, last, p, averages, deviations);
}

int CalcIchimokuRange(const CChart& series, int first, int last, double* out) {
    if (first < 0 || first > last ||
        static_cast<Index>(last) >= static_cast<Index>(series.size()) + kIchimokuShift)
        return kIndicatorBadIndex;
    const Index n = static_cast<Index>(series.size());
    const size_t count = static_cast<size_t>(last - first + 1);
    // The base and turning lines from 25 bars before the range on, for the
    // span they lead as well as for the lines themselves.
    const size_t shift = static_cast<size_t>(kIchimokuShift);
    std::vector<double> base(count + shift), turning(count + shift), span1(count), span2(count);
    MidRange(series, kIchimokuBase, first - kIchimokuShift, last, base.data());
    MidRange(series, kIchimokuTurning, first - kIchimokuShift, last, turning.data());
    Span1Of(base.data(), turning.data(), count, span1.data());
    MidRange(series, kIchimokuSpan2, first - kIchimokuShift, last - kIchimokuShift, span2.data());
    const auto orZero = [](double v) { return std::isnan(v) ? 0.0 : v; };
    for (size_t k = 0; k < count; ++k) {
        const Index lag = first + static_cast<Index>(k) + kIchimokuShift;
        double* lines = out + 5 * k;
        lines[0] = orZero(base[k + shift]);
        lines[1] = orZero(turning[k + shift]);
        lines[2] = orZero(span1[k]);
        lines[3] = orZero(span2[k]);
        lines[4] = lag < n && std::isfinite(series[lag].close) ? series[lag].close : 0;
    }
    return kIndicatorOk;
}

double CalcParabolicSAR(const CChart& series, int index, double* previous) {
    if (index < 0 || static_cast<size_t>(index) >= series.size())
        return std::numeric_limits<double>::quiet_NaN();
    const int start = std::max(index - static_cast<int>(kSarLookBack), 0);
    const int first = std::max(index - 1, start);
    double values[2];
    CalcParabolicSARWalk(series, start, first, index, values);
    if (previous && first < index) *previous = values[0];
    return values[index - first];
}

bool CalcParabolicSARWalk(const CChart& series, int start, int first, int last, double* out) {
    if (start < 0 || start > first || first > last || static_cast<size_t>(last) >= series.size())
        return false;
    // The extreme a trend would reach at this bar, given where the SAR and the
    // extreme stood before it.
    const auto candidate = [](bool rising, double sar, double extreme, const CDayRecord& bar) {
        if (rising) return sar > bar.low ? bar.low : std::max(extreme, bar.high);
        return bar.high > sar ? bar.high : std::min(extreme, bar.low);
    };
    bool rising = false;
    double sar = series[start].high, extreme = series[start].low, step = kSarStep;
    if (start == first) out[0] = sar;
    for (Index k = start + 1; k <= last; ++k) {
        const CDayRecord& bar = series[k];
        const bool turned = rising ? sar > bar.low : bar.high > sar;
        const double e = candidate(rising, sar, extreme, bar);
        if (turned) {
            sar = extreme;
            step = kSarStep;
            rising = !rising;
            extreme = e;
        } else {
            sar = sar + (e - sar) * step;
            if (e != extreme) step = std::min(kSarMaxStep, step + kSarStep);
            if (rising ? sar > bar.low : bar.high > sar) {
                const double old = extreme;
                rising = !rising;
                sar = old;
                step = kSarStep;
                extreme = candidate(rising, old, old, bar);
            } else {
                extreme = e;
            }
        }
        if (k >= first) out[k - first] = sar;
    }
    return true;
}
