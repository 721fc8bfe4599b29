#!/usr/bin/python3
"""Expected trend lines, computed independently with the standard library only.

Writes trend.txt beside this script; TrendLinesTest.cpp reads it. Each case line:
  point <name> <type> <line 0/1> <spread 0/1> <start> <end> <sig> <point sig> <mark> <ages> <values>
  index <name> <line 0/1> <start> <end> <r> <r2> <sig> <ages> <values>
  learn <name> <l1> <l2> <ages> <md values>
Ages and values are ';'-separated and rounded to float32 first, as the program takes them.

The fit is least squares in mean-centred form; the slope's significance is the one-sided
Student t test of b against its standard error with min(n - 1, 20) degrees of freedom, its
critical values found here by bisection on the t distribution (regularised incomplete beta
function, continued fraction). r is Pearson's r, for eight or more pairs corrected by
r (1 + (1 - r^2) / (2n - 6)). Point lines leave out code values above 100.
Run it again only when the cases change.
"""
import math
import os
import struct


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def betacf(a, b, x):
    qab, qap, qam = a + b, a + 1.0, a - 1.0
    c, d = 1.0, 1.0 - qab * x / qap
    d = 1.0 / d
    h = d
    for m in range(1, 300):
        m2 = 2 * m
        aa = m * (b - m) * x / ((qam + m2) * (a + m2))
        d = 1.0 + aa * d
        c = 1.0 + aa / c
        d = 1.0 / d
        h *= d * c
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2))
        d = 1.0 + aa * d
        c = 1.0 + aa / c
        d = 1.0 / d
        de = d * c
        h *= de
        if abs(de - 1.0) < 1e-15:
            break
    return h


def betai(a, b, x):
    if x <= 0.0:
        return 0.0
    if x >= 1.0:
        return 1.0
    bt = math.exp(math.lgamma(a + b) - math.lgamma(a) - math.lgamma(b) + a * math.log(x) + b * math.log(1 - x))
    if x < (a + 1) / (a + b + 2):
        return bt * betacf(a, b, x) / a
    return 1.0 - bt * betacf(b, a, 1 - x) / b


def t_cdf(t, df):
    x = df / (df + t * t)
    tail = 0.5 * betai(df / 2.0, 0.5, x)
    return 1.0 - tail if t > 0 else tail


def t_ppf(q, df):
    lo, hi = 0.0, 1000.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if t_cdf(mid, df) < q:
            lo = mid
        else:
            hi = mid
    return round((lo + hi) / 2, 3)


def fit(xs, ys):
    n = len(xs)
    if n < 2:
        return None, False
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    if sxx <= 0.0:
        return None, True
    syy = sum((y - my) ** 2 for y in ys)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    b = sxy / sxx
    a = my - b * mx
    r = sxy / math.sqrt(sxx * syy) if syy > 0 else 0.0
    if n >= 8:
        r = r * (1 + (1 - r * r) / (2 * n - 6))
    q = sum((y - (a + b * x)) ** 2 for x, y in zip(xs, ys))
    s = math.sqrt(q / (n - 2)) if n > 2 else 0.0
    se_b = s / math.sqrt(sxx)
    if se_b < 1e-12:
        sig = 99.9
    else:
        sig = 50.0
        t = abs(b) / se_b
        df = min(n - 1, 20)
        for level, value in ((0.90, 90.0), (0.95, 95.0), (0.975, 97.5)):
            if t >= t_ppf(level, df):
                sig = value
    if n <= 2:
        sig = 50.0
    if b == 0.0:
        sig = 0.0
    elif b < 0:
        sig = -sig
    return dict(a=a, b=b, r=r, r2=r * r, sig=sig), False


def point(ages, values, typ):
    xs = [a for a, v in zip(ages, values) if v <= 100.0]
    ys = [v for v in values if v <= 100.0]
    f, spread = fit(xs, ys)
    if f is None:
        return dict(line=0, spread=1 if spread else 0, start=105.0, end=105.0, sig=0.0, psig=0.0, mark=0.0)
    start = f["a"] + f["b"] * ages[0]
    end = f["a"] + f["b"] * ages[-1]
    significant = abs(f["sig"]) >= 90.0
    if typ == 19:
        p = max(f["a"] + f["b"] * 100.0, -30.0)
        if f["b"] > 0:
            if end > 0:
                p = end
            elif p >= 0:
                p = 0.0
        start = p if significant else end
        end = p
    psig = 0.0 if abs(start - end) < 0.5 else f["sig"]
    return dict(line=1, spread=0, start=start, end=end, sig=f["sig"], psig=psig, mark=80.0 if significant else 0.0)


POINTS = [
    ("falling", 16, [60, 61, 62, 63, 64], [-2.0, -2.5, -3.1, -3.4, -4.2]),
    ("df-trap", 16, [50, 51, 52, 53], [0.0, -1.0, -0.6, -2.6]),
    ("eight", 11, [40, 41, 42, 43, 44, 45, 46, 47], [1.0, 0.0, 0.5, -1.0, -0.5, -2.0, -1.0, -2.5]),
    ("flat", 16, [60, 61, 62], [-3.0, -3.0, -3.0]),
    ("two", 16, [60, 62], [-1.0, -3.0]),
    ("two-rising", 16, [60, 62], [-3.0, -1.0]),
    ("boundary", 16, [60, 61, 62, 63, 64], [-2.0, -2.9, -2.2, -3.9, -3.5]),
    ("small-change", 16, [60.0, 60.5, 61.0, 61.5], [-1.0, -1.1, -1.15, -1.3]),
    ("projection", 19, [60, 62, 64, 66], [-1.0, -1.8, -2.9, -3.6]),
    ("projection-weak", 19, [60, 62, 64, 66], [-1.0, -0.4, -2.9, -1.6]),
    ("projection-rising", 19, [60, 62, 64, 66], [1.0, 1.8, 2.9, 3.6]),
    ("projection-rising-neg", 19, [60, 62, 64, 66], [-6.0, -5.0, -4.2, -3.1]),
    ("projection-floor", 19, [60, 61, 62, 63], [-2.0, -6.0, -10.5, -14.0]),
    ("codes", 18, [60, 61, 62, 63, 64], [-2.0, 105.0, -3.1, 104.0, -4.2]),
    ("one-value", 17, [60, 61, 62], [-2.0, 105.0, 104.0]),
    ("same-age", 12, [61.25, 61.25, 61.25], [-1.0, -2.0, -3.0]),
    ("long-series", 16, [50.0 + 0.5 * i for i in range(25)], [0.3 - 0.21 * i + (0.4 if i % 3 == 0 else -0.2) for i in range(25)]),
    ("real-ages", 12, [62.31, 62.87, 63.42, 64.05, 64.66, 65.13], [-3.2, -3.9, -3.7, -4.8, -5.1, -5.9]),
]
INDICES = [
    ("md-falling", [60, 61, 62, 63, 64], [-2.0, -2.5, -3.1, -3.4, -4.2]),
    ("fd-eight", [40, 41, 42, 43, 44, 45, 46, 47], [95.0, 93.0, 94.0, 90.0, 91.0, 86.0, 88.0, 84.0]),
    ("no-line", [61.0, 61.0], [-2.0, -3.0]),
]
LEARN = [
    ("first-two", [60, 61, 62, 63, 64, 65, 66, 67, 68, 69], [-7.0, -5.6] + [-2.0] * 8),
    ("first-only", [60, 61, 62, 63, 64, 65, 66, 67], [-8.0, -5.5] + [-2.0] * 6),
    ("none", [60, 61, 62, 63, 64, 65], [-2.0, -2.1, -2.0, -2.2, -2.1, -2.3]),
]


def join(values):
    return ";".join(repr(v) for v in values)


HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "trend.txt"), "w") as out:
    for name, typ, ages, values in POINTS:
        ages = [f32(a) for a in ages]
        values = [f32(v) for v in values]
        p = point(ages, values, typ)
        out.write(f"point {name} {typ} {p['line']} {p['spread']} {p['start']:.12g} {p['end']:.12g} {p['sig']:g} "
                  f"{p['psig']:g} {p['mark']:g} {join(ages)} {join(values)}\n")
    for name, ages, values in INDICES:
        ages = [f32(a) for a in ages]
        values = [f32(v) for v in values]
        f, _ = fit(ages, values)
        if f is None:
            out.write(f"index {name} 0 0 0 0 0 0 {join(ages)} {join(values)}\n")
            continue
        start = f["a"] + f["b"] * ages[0]
        end = f["a"] + f["b"] * ages[-1]
        out.write(f"index {name} 1 {start:.12g} {end:.12g} {f['r']:.12g} {f['r2']:.12g} {f['sig']:g} "
                  f"{join(ages)} {join(values)}\n")
    for name, ages, mds in LEARN:
        ages = [f32(a) for a in ages]
        mds = [f32(v) for v in mds]
        f, _ = fit(ages, mds)
        line1 = f["a"] + f["b"] * ages[0]
        line2 = f["a"] + f["b"] * ages[1]
        l1 = 1 if mds[0] + 2.0 < line1 else 0
        l2 = 0
        if mds[1] + 1.0 < line2 and mds[0] < mds[1]:
            l1 = l2 = 1
        if len(ages) < 6:
            l1 = l2 = 0
        out.write(f"learn {name} {l1} {l2} {join(ages)} {join(mds)}\n")
