// Technical indicators of a price series at one bar, selected by a numeric code;
// the one routine behind the screening keywords and the chart's indicator panes.
#pragma once

#include <cstddef>

class CChart;
class CSeriesColumns;

// Results of CalcIndicator.
enum IndicatorResult {
    kIndicatorOk = 0,
    kIndicatorBadIndex = -1,    // the bar index is outside the series
    kIndicatorNoValue = -2,     // too few bars, a bad period, or no finite value
    kIndicatorSmallBuffer = -3, // the output buffer cannot hold the code's output
    kIndicatorBadPeriods = -4,  // periods that contradict each other
    kIndicatorUnknownCode = -5, // a code that names no indicator
};

// Computes indicator `code` at bar `index` with up to three periods into
// `out` (outBytes long): one double for a value code, one byte (0 or 1) for a
// crossing code, two doubles for 1001 (+DI, -DI), five for 1200 (base,
// turning, span 1, span 2, lagging; 0 where a line has none), and one per bar
// of index..p2 for 1004 (-1 where a bar has no ADX).
// Keeps no state; on a negative result the buffer is left as it was, except
// for the 0 a crossing code stores before computing its lines.
int CalcIndicator(const CChart& series, int code, int index, int p1, int p2, int p3, void* out,
                  size_t outBytes);

// The values of a code that gives one value, at bars first..last: out[k] is
// what CalcIndicator gives at bar first + k, or NaN where it gives none, bit
// for bit. Work is shared between bars: the simple averages (1, 2, 7, 600,
// 900, and the mean of 800 and 810) slide their window sums along; the RSI
// (4), DI (1002, 1003) and ADX (1000) add each window in the per-bar order
// but several windows side by side; the exponential averages (101, 201) and
// the MACD signal (202, from one MACD list) walk several bars side by side;
// the ichimoku lines (1201 to 1204) slide their highs and lows along. Other
// codes are computed bar by bar. kIndicatorBadIndex when first < 0 or first >
// last, and kIndicatorUnknownCode for a code without a single value; out is
// then untouched.
int CalcIndicatorRange(const CChart& series, int code, int first, int last, int p1, int p2, int p3,
                       double* out);
// The same from a series' fields gathered once, for many indicators of one
// series or the same indicator over many series.
int CalcIndicatorRange(const CSeriesColumns& columns, int code, int first, int last, int p1, int p2,
                       int p3, double* out);

// The average (code 1) and deviation (code 800) of period p at bars
// first..last, as the two ranges give them, each window's mean found once for
// both. kIndicatorBadIndex, with nothing written, when first < 0 or first > last.
int CalcBollingerRange(const CChart& series, int first, int last, int p, double* averages,
                       double* deviations);
int CalcBollingerRange(const CSeriesColumns& columns, int first, int last, int p, double* averages,
                       double* deviations);

// +DI (code 1002), -DI (1003) and ADX (1000) of period p at bars
// first..last, as the three ranges give them (NaN where a line has none),
// each bar's directional sums found once for all three.
// kIndicatorBadIndex, with nothing written, when first < 0 or first > last.
int CalcDirectionalRange(const CChart& series, int first, int last, int p, double* plusDi,
                         double* minusDi, double* adx);
int CalcDirectionalRange(const CSeriesColumns& columns, int first, int last, int p, double* plusDi,
                         double* minusDi, double* adx);

// The five ichimoku lines of code 1200 at bars first..last, five doubles per
// bar in out (0 where a line has none), as CalcIndicator gives them bar by bar;
// the highs and lows slide along instead of being scanned again at every bar.
// kIndicatorBadIndex, with out untouched, unless 0 <= first <= last < bars + 25.
int CalcIchimokuRange(const CChart& series, int first, int last, double* out);

// The parabolic stop-and-reverse at bar `index`, walked from at most 100 bars
// back; `previous` (when given) receives the value after bar index - 1 of the
// same walk. An index outside the series gives NaN and leaves `previous` alone.
double CalcParabolicSAR(const CChart& series, int index, double* previous);

// One stop-and-reverse walk that begins at bar `start` on a falling trend (SAR
// at that bar's high, extreme at its low): out[k] receives the SAR after bar
// first + k, for first..last. False, with out untouched, unless
// 0 <= start <= first <= last < the bar count.
bool CalcParabolicSARWalk(const CChart& series, int start, int first, int last, double* out);
