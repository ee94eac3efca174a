#!/usr/bin/env python3
"""Mardia's skewness and kurtosis, the Henze-Zirkler test and the distances to the centroid with
their Beta p-values, computed independently with numpy/scipy.

Usage: /usr/bin/python3 normality.py > normality.out  (the values NormalityTest.cpp holds)

Mardia (1970), small-sample factor of Mardia (1974) below 20 observations; Henze and Zirkler
(1990) with the lognormal approximation of its null distribution; n D^2 / (n - 1)^2 ~ Beta(p/2,
(n - p - 1)/2). Distances here come from explicit inverse matrices and a pairwise difference
matrix, not from the Cholesky factor the program uses.
"""
import os
import numpy as np
from scipy import stats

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


def normality(X):
    n, p = X.shape
    dev = X - X.mean(0)
    Sn = dev.T @ dev / n
    Si = np.linalg.inv(Sn)
    G = dev @ Si @ dev.T
    b1 = (G ** 3).sum() / n ** 2
    b2 = (np.diag(G) ** 2).sum() / n
    df = p * (p + 1) * (p + 2) / 6
    k = (p + 1) * (n + 1) * (n + 3) / (n * ((n + 1) * (p + 1) - 6)) if n < 20 else 1.0
    skew = n * k * b1 / 6
    z = (b2 - p * (p + 2)) / np.sqrt(8 * p * (p + 2) / n)
    beta = ((2 * p + 1) * n / 4) ** (1 / (p + 4)) / np.sqrt(2)
    diff = X[:, None, :] - X[None, :, :]
    Dij = np.einsum("ijk,kl,ijl->ij", diff, Si, diff)
    Di = np.einsum("ik,kl,il->i", dev, Si, dev)
    b = beta ** 2
    hz = np.exp(-b / 2 * Dij).sum() / n - 2 * (1 + b) ** (-p / 2) * np.exp(-b / (2 * (1 + b)) * Di).sum() \
        + n * (1 + 2 * b) ** (-p / 2)
    a = 1 + 2 * b
    w = (1 + b) * (1 + 3 * b)
    mu = 1 - a ** (-p / 2) * (1 + p * b / a + p * (p + 2) * b ** 2 / (2 * a ** 2))
    var = 2 * (1 + 4 * b) ** (-p / 2) + 2 * a ** (-p) * (1 + 2 * p * b ** 2 / a ** 2 + 3 * p * (p + 2) * b ** 4 / (4 * a ** 4)) \
        - 4 * w ** (-p / 2) * (1 + 3 * p * b ** 2 / (2 * w) + p * (p + 2) * b ** 4 / (2 * w ** 2))
    pmu = np.log(np.sqrt(mu ** 4 / (var + mu ** 2)))
    psi = np.sqrt(np.log((var + mu ** 2) / mu ** 2))
    phz = stats.lognorm.sf(hz, psi, scale=np.exp(pmu))
    S1 = dev.T @ dev / (n - 1)
    D2 = np.einsum("ik,kl,il->i", dev, np.linalg.inv(S1), dev)
    pD = stats.beta.sf(n * D2 / (n - 1) ** 2, p / 2, (n - p - 1) / 2)
    return skew, df, stats.chi2.sf(skew, df), z, 2 * stats.norm.sf(abs(z)), hz, phz, D2, pD


sets = {
    "iris": read(os.path.join(HERE, "../../../examples/iris-versicolor-virginica.nts"), 4),
    "unequal.csv": read(os.path.join(HERE, "unequal.csv"), 1),
}
for name, (A, B) in sets.items():
    for g, X in ((1, A), (2, B)):
        skew, df, ps, z, pk, hz, phz, D2, pD = normality(X)
        print("%s group %d n %d" % (name, g, len(X)))
        print("  skewness %.17g df %g p %.17g" % (skew, df, ps))
        print("  kurtosis z %.17g p %.17g" % (z, pk))
        print("  hz %.17g p %.17g" % (hz, phz))
        i = int(np.argmax(D2))
        print("  largest D2 row %d %.17g p %.17g; first D2 %.17g p %.17g" % (i + 1, D2[i], pD[i], D2[0], pD[0]))
