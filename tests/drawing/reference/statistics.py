#!/usr/bin/python3
"""Expected regression and mean/spread figures, computed independently with numpy.

Writes statistics.txt beside this script; RegressionReferenceTest.cpp reads it. Each line:
  fit  <name> <a> <b> <r> <s> <se_b> <x1,y1;x2,y2;...>
  mean <name> <mean> <sd> <v1;v2;...>
r is the plain Pearson coefficient (numpy.corrcoef); s is the standard error of estimate
sqrt(sum of squared residuals / (n - 2)); se_b = s / sqrt(sum((x - mean x)^2)); sd is the sample
standard deviation (ddof = 1). Run it again only when the data sets change.
"""
import os
import numpy as np

FITS = {
    "line": [(0, 30), (1, 28), (2, 26)],
    "noisy": [(0, 29.5), (1.5, 28.0), (3, 27.9), (4.5, 25.0), (6, 24.6), (7.5, 23.1), (9, 22.8)],
    "rising": [(0.25, 10.0), (1.0, 11.5), (2.0, 11.0), (3.5, 14.0), (5.0, 13.5)],
    "flatish": [(0, 20.0), (1, 21.0), (2, 19.0), (3, 20.5), (4, 19.5), (5, 20.0)],
}
MEANS = {
    "values": [12.0, 14.5, -3.0, 27.25, 30.0, 0.0, 8.5],
    "pair": [1.5, 2.5],
}

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "statistics.txt"), "w") as out:
    for name, pairs in FITS.items():
        x = np.array([p[0] for p in pairs], dtype=np.float64)
        y = np.array([p[1] for p in pairs], dtype=np.float64)
        b, a = np.polyfit(x, y, 1)
        r = np.corrcoef(x, y)[0, 1]
        residual = y - (a + b * x)
        s = np.sqrt(max(0.0, np.sum(residual ** 2)) / (len(x) - 2))
        se_b = s / np.sqrt(np.sum((x - x.mean()) ** 2))
        data = ";".join(f"{px!r},{py!r}" for px, py in pairs)
        out.write(f"fit {name} {a:.12g} {b:.12g} {r:.12g} {s:.12g} {se_b:.12g} {data}\n")
    for name, values in MEANS.items():
        v = np.array(values, dtype=np.float64)
        data = ";".join(repr(x) for x in values)
        out.write(f"mean {name} {v.mean():.12g} {v.std(ddof=1):.12g} {data}\n")
