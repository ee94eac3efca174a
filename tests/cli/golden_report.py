#!/usr/bin/python3
"""Independent computation of the comparison and discriminant-analysis report with numpy/scipy.

Writes the whole report (0 randomizations) that tevra-cli should print for a data file, so that the
golden files are not produced by the code under test. Date, time, path and end-time lines are written
as they will be masked in the comparison ("<date>", ...). Run with Debian's python3 (numpy, scipy):

    /usr/bin/python3 tests/cli/golden_report.py examples/iris-versicolor-virginica.nts \
        > tests/cli/golden/iris-versicolor-virginica.txt
    /usr/bin/python3 tests/cli/golden_report.py examples/one-variable.nts \
        > tests/analysis/golden/one-variable.txt
    /usr/bin/python3 tests/cli/golden_report.py tests/cli/golden/group-of-one.nts \
        > tests/cli/golden/group-of-one.txt

Numbers whose value lies within 1e-9 (relative) of a rounding tie of their printed form are reported
on stderr: there the last printed digit depends on rounding noise and the golden line is unreliable.
"""
import sys
from decimal import Decimal, ROUND_HALF_UP

import numpy as np
from scipy import stats

risky = []


def fix(x, d):
    """Fixed-point text with d decimals, '.' separator, half-up rounding of the 18-digit form."""
    if np.isnan(x):
        return "Nan"
    if np.isinf(x):
        return "+Inf" if x > 0 else "-Inf"
    q = Decimal("%.17e" % abs(x)).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    scaled = abs(x) * 10 ** d
    if x != 0 and abs(scaled - np.floor(scaled) - 0.5) < 1e-9 * max(1.0, scaled):
        risky.append((x, d))
    return ("-" if x < 0 else "") + format(q, "f")


def left(s, w):
    return s + " " * max(0, w - len(s))


def right(s, w):
    return " " * max(0, w - len(s)) + s


def centre(s, w):
    s = str(s)
    k = 0
    while len(s) < w:
        s = s + " " if k % 2 == 0 else " " + s
        k += 1
    return s


def class_count(n):
    k = round(3.3 * (np.log(n) / np.log(10) if n > 0 else 0.0) + 1)  # round(): halves to even
    return min(max(k, 2), 30)


def frequency_classes(v, k):
    lo, hi = min(v), max(v)
    if lo == hi:  # all equal: one class holding them all
        return [lo], [len(v)]
    width = (hi - lo) / (k - 1)
    marks = [j * width + lo for j in range(k)]
    lower = lo - 0.5 * width
    counts = [0] * k
    for x in v:
        counts[int((x - lower) / width + 1) - 1] += 1
    return marks, counts


def read_nts(path):
    lines = open(path, "rb").read().decode("latin-1").replace("\r\n", "\n").split("\n")
    title = ""
    i = 0
    while True:
        line = " ".join(lines[i].split())
        i += 1
        if not line:
            continue
        if line[0] in "\"'":
            title = title or line.replace(line[0], "")
            continue
        header = line.split(" ")
        break
    tokens = " ".join(lines[i:]).split()
    rows = int(header[1].replace("L", "").replace("l", ""))
    cols = int(header[2].replace("L", "").replace("l", ""))
    pos = 0
    if "L" in header[1].upper():
        objects = tokens[:rows]
        pos = rows
    else:
        objects = ["OBJ%d" % (r + 1) for r in range(rows)]
    if "L" in header[2].upper():
        variables = tokens[pos:pos + cols]
        pos += cols
    else:
        variables = ["GROUP"] + ["VAR%d" % c for c in range(1, cols)]
    values = np.array([float(t) for t in tokens[pos:pos + rows * cols]]).reshape(rows, cols)
    return title, objects, variables, np.trunc(values[:, 0]), values[:, 1:]


def report(path):
    title, objects, labels, codes, X = read_nts(path)
    N, p = X.shape
    n1, n2 = int(np.sum(codes == 1)), int(np.sum(codes == 2))
    out = ["TEVRA - Quandrel", "", "<date>", "<time>", "-" * 100, "", "<path>", "", title, "",
           "Number of variables    = %d" % p, "Number of observations = %d" % N, ""]
    for g, rows in ((1, X[:n1]), (2, X[n1:])):
        out += ["Basic statistics for variables in %s %d (N = %d)" % (labels[0], g, len(rows)), "",
                "Variable                      Mean    Std. Dev.   Minimum    Maximum",
                "-------------------------    ------   ---------   -------    -------"]
        for v in range(p):
            col = rows[:, v]
            out.append(left(labels[v + 1], 25) + " " * 4 + right(fix(col.mean(), 2), 6) + " " * 3 +
                       right(fix(col.std(ddof=1) if len(col) > 1 else 0.0, 2), 9) + " " * 3 + right(fix(col.min(), 2), 7) +
                       " " * 4 + right(fix(col.max(), 2), 7))
        if g == 1:
            out.append("")
    G1, G2 = X[:n1], X[n1:]
    m1, m2 = G1.mean(axis=0), G2.mean(axis=0)
    W = (G1 - m1).T @ (G1 - m1) + (G2 - m2).T @ (G2 - m2)
    S = W / (N - 2)
    out += ["", "Pooled within-group covariance matrix", ""]
    for i in range(p):
        out.append(labels[i + 1] + " " + "".join(right(fix(S[i, j], 4), 9) + " " for j in range(i + 1)))
    d = m1 - m2
    b = np.linalg.solve(S, d)
    D2 = float(d @ b)
    T2 = n1 * n2 / N * D2
    Tm = (X - X.mean(axis=0)).T @ (X - X.mean(axis=0))
    Lam = np.linalg.det(W) / np.linalg.det(Tm)
    df2 = N - p - 1
    F = df2 * T2 / (N - 2) / p
    pF = stats.f.sf(F, p, df2)
    k = (N - 1) - (p + 2) / 2
    X2 = -k * np.log(Lam)
    pX2 = stats.chi2.sf(X2, p)
    out += ["", "Statistics for observed data", "",
            "Mahalanobis D Squared  =  " + fix(D2, 3), "Hotelling's T Squared  =  " + fix(T2, 3),
            "Wilks Lambda           =  " + fix(Lam, 5), "",
            "F     =  %s with %d and %d df" % (fix(F, 3), p, df2), "P(F)  =  " + fix(pF, 5), "",
            "X2    =  %s with %d df" % (fix(X2, 3), p), "P(X2) =  " + fix(pX2, 5)]
    det = lambda A: float(np.linalg.det(np.atleast_2d(A)))
    S1 = np.cov(G1, rowvar=False, ddof=1) if n1 > 1 else np.zeros((p, p))
    S2 = np.cov(G2, rowvar=False, ddof=1) if n2 > 1 else np.zeros((p, p))
    homogeneity = det(S1) > 0 and det(S2) > 0  # otherwise the report leaves the test out
    X2h = n1 * np.log(det(S) / det(S1)) + n2 * np.log(det(S) / det(S2)) if homogeneity else 0.0
    dfh = p * (p + 1) // 2
    out += [] if not homogeneity else ["", "Homogeneity of covariance matrices", "",
            "X2    =  %s with %d df" % (fix(X2h, 3), dfh),
            "P(X2) =  " + fix(stats.chi2.sf(X2h, dfh) if X2h > 0 else 1.0, 5)]
    out += ["", "Percent contribution of each variable to ",
            "the total multivariate distance (relative importance)", "",
            "                          Percentage ", "Variable                 Contribution",
            "--------                 ------------"]
    for v in range(p):
        out.append(left(labels[v + 1], 25) + " " + right(fix(b[v] * d[v] / D2 * 100, 1), 10) + "%")
    # Discriminant analysis.
    G = labels[0]
    out += ["", "Discriminant Function Coefficients"]
    out += [" C( %d) =  %s" % (i + 1, left(fix(b[i], 3), 6)) for i in range(p)]
    c1, c2 = float(m1 @ b), float(m2 @ b)
    cut = (c1 + c2) / 2
    scores = X @ b
    g = {"11": 0, "12": 0, "21": 0, "22": 0}
    for grp, lo, hi, c in ((1, 0, n1, c1), (2, n1, N, c2)):
        out += ["", "Discriminant Scores %s %d" % (G, grp), "Centroid =  " + right(fix(c, 3), 7)]
        for u in range(lo, hi):
            s = scores[u]
            to1 = s > cut if grp == 1 else s >= cut
            g["%d%d" % (grp, 1 if to1 else 2)] += 1
            out.append(left(objects[u], 8) + " =  " + right(fix(s, 3), 7))
        n = hi - lo
        kk = class_count(n)
        marks, counts = frequency_classes(list(scores[lo:hi]), kk)
        scale = 60 / max(counts) if max(counts) > 60 else 1
        out += ["", "Frequency Distribution of Scores %s %d" % (G, grp)]
        if grp == 1:
            out.append("")
        out += ["Class        Class Mark        Frequency        Percent",
                "-----        ----------        ---------        -------"]
        for i in range(len(marks)):
            out.append(centre(i + 1, 5) + " " * 8 + right(fix(marks[i], 3), 10) + " " * 8 +
                       centre(counts[i], 9) + " " * 8 + right(fix(counts[i] / n * 100, 2), 6) +
                       "% |" + "*" * round(counts[i] * scale))
    rule = "------+------+------+------"
    out += ["", "Actual group = col / Assigned group = row", "",
            " " * 6 + "|" + centre("1", 6) + "|" + centre("2", 6) + "|", rule,
            centre("1", 6) + "|" + centre(g["11"], 6) + "|" + centre(g["21"], 6) + "|" +
            centre(g["11"] + g["21"], 6), rule,
            centre("2", 6) + "|" + centre(g["12"], 6) + "|" + centre(g["22"], 6) + "|" +
            centre(g["12"] + g["22"], 6), rule,
            " " * 6 + "|" + centre(n1, 6) + "|" + centre(n2, 6) + "|" + centre(N, 6), "",
            "%s 1: %s%% misclassified" % (G, fix(g["12"] / n1 * 100, 1)),
            "%s 2: %s%% misclassified" % (G, fix(g["21"] / n2 * 100, 1)), "",
            "Cutting point =  " + fix(cut, 2), "", "<time>"]
    return out


if __name__ == "__main__":
    lines = report(sys.argv[1])
    sys.stdout.write("".join(line + "\n" for line in lines))
    for x, d in risky:
        sys.stderr.write("near a rounding tie: %r with %d decimals\n" % (x, d))
