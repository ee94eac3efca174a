#!/usr/bin/env python3
"""Tests without equal covariance matrices and the effect sizes, computed independently with
numpy/scipy from the papers' formulas.

Usage: /usr/bin/python3 unequal_covariances.py > unequal_covariances.out
(prints the values that UnequalCovariancesTest.cpp and EffectSizesTest.cpp hold)

Yao (Biometrika 52, 1965): 1/nu = sum_i (1/(n_i-1)) (d' St^-1 (S_i/n_i) St^-1 d / T2u)^2.
Krishnamoorthy and Yu (Stat. Prob. Letters 66, 2004), eq. (3.5): nu = (p + p^2) /
  sum_i (1/(n_i-1)) {tr[(V_i St^-1)^2] + [tr(V_i St^-1)]^2}.
Both: F = (nu - p + 1) T2u / (nu p) ~ F(p, nu - p + 1).
James (Biometrika 41, 1954): critical value chi2_a (A + B chi2_a); the p-value is found here by
  root finding in alpha (scipy brentq), not from the closed-form root the program takes.
Reiser (2001): the interval of lambda inverts scipy.stats.ncf's cdf in the noncentrality.
"""
import os
import numpy as np
from scipy import optimize, stats

HERE = os.path.dirname(os.path.abspath(__file__))


def read(path, skip):
    rows = []
    with open(path) as f:
        for i, line in enumerate(f):
            if i < skip or not line.strip():
                continue
            rows.append([float(t) for t in line.replace(",", " ").split()])
    rows = np.array(rows)
    return rows[rows[:, 0] == 1, 1:], rows[rows[:, 0] == 2, 1:]


def unequal(A, B):
    n1, n2, p = len(A), len(B), A.shape[1]
    V = [np.cov(A.T, ddof=1).reshape(p, p) / n1, np.cov(B.T, ddof=1).reshape(p, p) / n2]
    St = V[0] + V[1]
    Si = np.linalg.inv(St)
    d = A.mean(0) - B.mean(0)
    t2u = d @ Si @ d
    f = [n1 - 1, n2 - 1]
    yao = 1 / sum((d @ Si @ V[i] @ Si @ d / t2u) ** 2 / f[i] for i in range(2))
    ky = (p + p * p) / sum((np.trace(V[i] @ Si @ V[i] @ Si) + np.trace(V[i] @ Si) ** 2) / f[i]
                           for i in range(2))
    out = {"t2u": t2u}
    for name, nu in (("yao", yao), ("ky", ky)):
        F = (nu - p + 1) * t2u / (nu * p)
        out[name] = (F, p, nu - p + 1, stats.f.sf(F, p, nu - p + 1))
    A_ = 1 + sum(np.trace(Si @ V[i]) ** 2 / f[i] for i in range(2)) / (2 * p)
    B_ = sum((np.trace(Si @ V[i] @ Si @ V[i]) + np.trace(Si @ V[i]) ** 2 / 2) / f[i]
             for i in range(2)) / (p * (p + 2))
    crit = lambda a: stats.chi2.isf(a, p) * (A_ + B_ * stats.chi2.isf(a, p))
    # In log alpha, so that very small p-values converge too.
    g = lambda t: crit(np.exp(t)) - t2u
    pj = np.exp(optimize.brentq(g, -700.0, -1e-15, xtol=1e-14, rtol=1e-14)) \
        if g(-1e-15) < 0 < g(-700.0) else float("nan")
    out["james"] = (crit(0.05), pj)
    return out


def effects(A, B, level=0.95):
    n1, n2, p = len(A), len(B), A.shape[1]
    N = n1 + n2
    S = ((n1 - 1) * np.cov(A.T).reshape(p, p) + (n2 - 1) * np.cov(B.T).reshape(p, p)) / (N - 2)
    d = A.mean(0) - B.mean(0)
    D2 = d @ np.linalg.solve(S, d)
    T2 = n1 * n2 / N * D2
    F = (N - p - 1) * T2 / (p * (N - 2))
    df2 = N - p - 1
    a = 1 - level
    cdf = lambda lam: stats.ncf.cdf(F, p, df2, lam) if lam > 0 else stats.f.cdf(F, p, df2)

    def bound(target):
        if cdf(0) <= target:
            return 0.0
        hi = 1.0
        while cdf(hi) > target:
            hi *= 2
        return optimize.brentq(lambda l: cdf(l) - target, 0, hi, xtol=1e-12, rtol=1e-13)

    scale = N / (n1 * n2)
    lam = 1 / (1 + T2 / (N - 2))
    return D2, scale * bound(1 - a / 2), scale * bound(a / 2), 1 - lam, T2 / (T2 + N - 2)


def main():
    sets = {
        "unequal.csv": read(os.path.join(HERE, "unequal.csv"), 1),
        "small.csv": read(os.path.join(HERE, "../../analysis/lda/small.csv"), 1),
        "iris": read(os.path.join(HERE, "../../../examples/iris-versicolor-virginica.nts"), 4),
    }
    A, B = sets["iris"]
    sets["iris 20+50"] = (A[:20], B)
    for name, (A, B) in sets.items():
        print(name, len(A), len(B))
        u = unequal(A, B)
        print("  t2u %.17g" % u["t2u"])
        for k in ("yao", "ky"):
            print("  %s F %.17g df1 %d df2 %.17g p %.17g" % ((k,) + u[k]))
        print("  james crit05 %.17g p %.17g" % u["james"])
        print("  effects D2 %.17g lower %.17g upper %.17g eta2 %.17g r2 %.17g" % effects(A, B))


main()
for f, d1, d2, nc in ((2.0, 3, 15, 4.0), (0.5, 1, 4, 0.0), (30.0, 4, 95, 60.0)):
    print("ncf.cdf", f, d1, d2, nc, repr(stats.ncf.cdf(f, d1, d2, nc) if nc > 0 else stats.f.cdf(f, d1, d2)))
