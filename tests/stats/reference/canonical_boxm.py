#!/usr/bin/env python3
"""Canonical function and Box's M of the test data sets, computed independently with numpy/scipy.

Usage: python3 canonical_boxm.py  (prints the values that CanonicalFunctionTest.cpp and
BoxMTest.cpp hold)

The canonical direction comes from the eigen-decomposition of W^-1 B (W within-group, B
between-group sums of squares and products), scaled so that the scores have pooled within-group
variance 1 and signed like S^-1 (m1 - m2); the structure matrix correlates the within-group
deviations of each variable with those of the scores. Box's M and its F approximation follow Box
(1949) as given by Rencher (2002, sect. 7.3.2); the p-values come from scipy.stats.
"""
import numpy as np
from scipy import stats


def groups(rows):
    g1 = np.array([r[1:] for r in rows if r[0] == 1], float)
    g2 = np.array([r[1:] for r in rows if r[0] == 2], float)
    return g1, g2


def canonical(g1, g2):
    n1, n2 = len(g1), len(g2)
    N = n1 + n2
    m1, m2 = g1.mean(0), g2.mean(0)
    m = np.vstack([g1, g2]).mean(0)
    W = (g1 - m1).T @ (g1 - m1) + (g2 - m2).T @ (g2 - m2)
    B = n1 * np.outer(m1 - m, m1 - m) + n2 * np.outer(m2 - m, m2 - m)
    vals, vecs = np.linalg.eig(np.linalg.solve(W, B))
    k = np.argmax(vals.real)
    lam, a = vals.real[k], vecs[:, k].real
    S = W / (N - 2)
    a = a / np.sqrt(a @ S @ a)
    if a @ np.linalg.solve(S, m1 - m2) < 0:
        a = -a
    dev = np.vstack([g1 - m1, g2 - m2])
    scores = dev @ a
    structure = [np.corrcoef(dev[:, j], scores)[0, 1] for j in range(dev.shape[1])]
    # corrcoef centres again about the overall mean of the deviations, which is 0.
    return dict(raw=a, constant=-a @ m, standardized=a * np.sqrt(np.diag(S)),
                structure=np.array(structure), eigenvalue=lam,
                canonical_correlation=np.sqrt(lam / (1 + lam)),
                centroids=[(m1 - m) @ a, (m2 - m) @ a])


def box_m(g1, g2):
    n = np.array([len(g1), len(g2)], float)
    p = g1.shape[1]
    S1, S2 = np.cov(g1.T, ddof=1).reshape(p, p), np.cov(g2.T, ddof=1).reshape(p, p)
    S = ((n[0] - 1) * S1 + (n[1] - 1) * S2) / (n.sum() - 2)
    ld = lambda A: np.linalg.slogdet(A)[1]
    M = (n.sum() - 2) * ld(S) - (n[0] - 1) * ld(S1) - (n[1] - 1) * ld(S2)
    k = 2
    c1 = (np.sum(1 / (n - 1)) - 1 / np.sum(n - 1)) * (2 * p * p + 3 * p - 1) / (6 * (p + 1) * (k - 1))
    c2 = (np.sum(1 / (n - 1) ** 2) - 1 / np.sum(n - 1) ** 2) * (p - 1) * (p + 2) / (6 * (k - 1))
    df1 = p * (p + 1) * (k - 1) / 2
    if c2 > c1 ** 2:
        df2 = (df1 + 2) / (c2 - c1 ** 2)
        F = M / (df1 / (1 - c1 - df1 / df2))
    else:
        df2 = (df1 + 2) / (c1 ** 2 - c2)
        b = df2 / (1 - c1 + 2 / df2)
        F = df2 * M / (df1 * (b - M))
    return dict(M=M, c1=c1, c2=c2, chi2=(1 - c1) * M, p_chi2=stats.chi2.sf((1 - c1) * M, df1),
                F=F, df1=df1, df2=df2, p_F=stats.f.sf(F, df1, df2))


def read_rows(path, skip):
    rows = []
    for line in open(path).read().splitlines()[skip:]:
        f = line.replace(',', ' ').split()
        if f:
            rows.append([float(x) for x in f])
    return rows


if __name__ == '__main__':
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    sets = {
        'iris': read_rows(os.path.join(here, '../../../examples/iris-versicolor-virginica.nts'), 4),
        'small': read_rows(os.path.join(here, '../../analysis/lda/small.csv'), 1),
    }
    sets['small_x1'] = [r[:2] for r in sets['small']]  # one variable: c2 = 0, Box's second branch
    np.set_printoptions(precision=17)
    for name, rows in sets.items():
        g1, g2 = groups(rows)
        for key, value in canonical(g1, g2).items():
            print(name, key, repr(np.asarray(value).tolist()))
        for key, value in box_m(g1, g2).items():
            print(name, key, repr(float(value)))
