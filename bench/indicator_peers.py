#!/usr/bin/python3
# The same indicator work as IndicatorMarketBench, done the way an investor
# would with numpy and bottleneck, over the series that bench exports:
#   TESSARO_PEER_EXPORT=/tmp/x build/bench/library_bench --benchmark_filter=Run
#   env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/indicator_peers.py /tmp/x
# Prints the median ms of each row over five runs.
import sys
import time

import bottleneck as bn
import numpy as np

folder = sys.argv[1]
bars = 320
c = np.fromfile(folder + "/closes.f64").reshape(-1, bars)
h = np.fromfile(folder + "/highs.f64").reshape(-1, bars)
l = np.fromfile(folder + "/lows.f64").reshape(-1, bars)


# The program's exponential average at bar i: the mean of the p - 1 closes
# of bars i - p - 29 .. i - 31 as seed, then 31 steps over bars i - 30 .. i.
# The steps are linear, so every bar's walk is one product of the sliding
# windows of 31 values with fixed weights (BLAS).
def walk(x, seed_bars, a):
    seeds = bn.move_mean(x, seed_bars, axis=1)
    n = x.shape[1]
    first = seed_bars + 30
    keep = 1 - a
    weights = a * keep ** np.arange(30, -1, -1)
    windows = np.lib.stride_tricks.sliding_window_view(x[:, seed_bars:], 31, axis=1)
    s = windows @ weights
    s += seeds[:, seed_bars - 1 : n - 31] * keep**31
    return s, first


def ema(x, p):
    return walk(x, p - 1, 2 / (p + 1))


def sma25():
    return bn.move_mean(c, 25, axis=1)


def bollinger20():
    return bn.move_mean(c, 20, axis=1), bn.move_std(c, 20, axis=1, ddof=1)


def rsi14():
    d = np.diff(c, axis=1)
    up = bn.move_sum(np.maximum(d, 0.0), 14, axis=1)
    down = bn.move_sum(np.maximum(-d, 0.0), 14, axis=1)
    with np.errstate(divide="ignore", invalid="ignore"):
        return 100 - 100 / (1 + up / down)


def macd():
    fast, at = ema(c, 12)
    slow, at_slow = ema(c, 26)
    m = fast[:, at_slow - at :] - slow
    return m, walk(m, 9, 2 / (9 + 1))


def dmi_adx14():
    rise = np.diff(h, axis=1)
    fall = -np.diff(l, axis=1)
    plus = np.where((rise > fall) & (rise > 0), rise, 0.0)
    minus = np.where((fall > rise) & (fall > 0), fall, 0.0)
    prev = c[:, :-1]
    tr = np.maximum(h[:, 1:], prev) - np.minimum(l[:, 1:], prev)
    trs = bn.move_sum(tr, 14, axis=1)
    with np.errstate(divide="ignore", invalid="ignore"):
        pdi = bn.move_sum(plus, 14, axis=1) / trs * 100
        mdi = bn.move_sum(minus, 14, axis=1) / trs * 100
        dx = np.abs(pdi - mdi) / (pdi + mdi) * 100
    return pdi, mdi, bn.move_mean(dx, 14, axis=1)


def ema12():
    return ema(c, 12)


def ichimoku():
    def mid(p):
        return (bn.move_max(h, p, axis=1) + bn.move_min(l, p, axis=1)) * 0.5

    return mid(26), mid(9), mid(52)


for work in (sma25, bollinger20, rsi14, macd, dmi_adx14, ema12, ichimoku):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        work()
        times.append((time.perf_counter() - start) * 1000)
    print(f"{work.__name__:12s} {np.median(times):8.2f} ms")
