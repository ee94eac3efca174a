#!/usr/bin/env python3
"""Exact counts of the randomization test of a two-group data file, in rational arithmetic.

Usage: exact_counts.py FILE.nts R SEED

Prints "cT cL failures": the arrangements whose T squared is at least the observed one and those
whose Wilks' Lambda is at most the observed one (the observed arrangement included, exact
comparisons), and the arrangements whose pooled covariance is singular.

Independent of the program: the generator is ran1 of Numerical Recipes (Press et al., 1986,
sect. 7.1) and the shuffle a top-down Fisher-Yates, both written from their published description;
T squared = n1 n2 / N d' S^-1 d and Lambda = |W| / |T| come from their definitions, with the data
read as exact decimal fractions.
"""
import sys
from fractions import Fraction

M1, A1, C1 = 259200, 7141, 54773
M2, A2, C2 = 134456, 8121, 28411
M3, A3, C3 = 243000, 4561, 51349


class Ran1:
    def __init__(self, seed):
        s = abs(seed)
        self.ix1 = (s + C1) % M1
        self.ix1 = (A1 * self.ix1 + C1) % M1
        self.ix2 = self.ix1 % M2
        self.ix1 = (A1 * self.ix1 + C1) % M1
        self.ix3 = self.ix1 % M3
        self.table = [0.0] * 98
        for j in range(1, 98):
            self.ix1 = (A1 * self.ix1 + C1) % M1
            self.ix2 = (A2 * self.ix2 + C2) % M2
            self.table[j] = (self.ix1 + self.ix2 / M2) / M1

    def next(self):
        self.ix1 = (A1 * self.ix1 + C1) % M1
        self.ix2 = (A2 * self.ix2 + C2) % M2
        self.ix3 = (A3 * self.ix3 + C3) % M3
        j = 1 + (97 * self.ix3) // M3
        r = self.table[j]
        self.table[j] = (self.ix1 + self.ix2 / M2) / M1
        return r


def shuffle(g, v):
    """v[1..n] in place (v[0] unused)."""
    n = len(v) - 1
    for i in range(1, n):
        c = n - i + 1
        d = int(g.next() * c) + 1
        if d > c:
            d = c
        v[c], v[d] = v[d], v[c]


def read_nts(path):
    """Codes and rows of a file with a plain header "1 N C 0" (no labels)."""
    text = open(path, 'rb').read().decode('latin-1').replace('\r', '\n')
    lines = [l for l in text.split('\n') if l.strip()]
    while lines[0].lstrip()[0] in '"\'':
        lines.pop(0)
    head = lines.pop(0).split()
    n, cols = int(head[1]), int(head[2])
    tokens = ' '.join(lines).split()
    codes, rows = [], []
    for r in range(n):
        t = tokens[r * cols:(r + 1) * cols]
        codes.append(int(float(t[0])))
        rows.append([Fraction(x) for x in t[1:]])
    return codes, rows


def det(a):
    a = [row[:] for row in a]
    n, d = len(a), Fraction(1)
    for k in range(n):
        piv = next((i for i in range(k, n) if a[i][k] != 0), None)
        if piv is None:
            return Fraction(0)
        if piv != k:
            a[k], a[piv] = a[piv], a[k]
            d = -d
        d *= a[k][k]
        for i in range(k + 1, n):
            f = a[i][k] / a[k][k]
            for j in range(k, n):
                a[i][j] -= f * a[k][j]
    return d


def solve(a, b):
    """a^-1 b for a non-singular a."""
    n = len(a)
    m = [a[i][:] + [b[i]] for i in range(n)]
    for k in range(n):
        piv = next(i for i in range(k, n) if m[i][k] != 0)
        m[k], m[piv] = m[piv], m[k]
        for i in range(n):
            if i != k:
                f = m[i][k] / m[k][k]
                for j in range(k, n + 1):
                    m[i][j] -= f * m[k][j]
    return [m[i][n] / m[i][i] for i in range(n)]


def cross(rows, centre):
    p = len(centre)
    s = [[Fraction(0)] * p for _ in range(p)]
    for x in rows:
        dev = [x[j] - centre[j] for j in range(p)]
        for i in range(p):
            for j in range(p):
                s[i][j] += dev[i] * dev[j]
    return s


def mean(rows):
    return [sum(x[j] for x in rows) / len(rows) for j in range(len(rows[0]))]


def statistics(codes, rows, total):
    """(T2, Lambda); T2 is None when the pooled covariance is singular."""
    g1 = [x for c, x in zip(codes, rows) if c == 1]
    g2 = [x for c, x in zip(codes, rows) if c == 2]
    n1, n2, p = len(g1), len(g2), len(rows[0])
    m1, m2 = mean(g1), mean(g2)
    w1, w2 = cross(g1, m1), cross(g2, m2)
    W = [[w1[i][j] + w2[i][j] for j in range(p)] for i in range(p)]
    lam = det(W) / det(total)
    if det(W) == 0:
        return None, lam
    d = [m1[j] - m2[j] for j in range(p)]
    S = [[W[i][j] / (n1 + n2 - 2) for j in range(p)] for i in range(p)]
    b = solve(S, d)
    return Fraction(n1 * n2, n1 + n2) * sum(d[j] * b[j] for j in range(p)), lam


def tally(arrangements, rows, total, T2, lam):
    """(count, cT, cL, failures) over the arrangements (lists of group codes): how many there are,
    those whose T squared is at least T2, those whose Lambda is at most lam (exact comparisons), and
    those with a singular pooled covariance, which count for Lambda only."""
    count = cT = cL = failures = 0
    for codes in arrangements:
        t2, l = statistics(codes, rows, total)
        count += 1
        if t2 is None:
            failures += 1
        elif t2 >= T2:
            cT += 1
        if l <= lam:
            cL += 1
    return count, cT, cL, failures


def main():
    path, R, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    codes, rows = read_nts(path)
    total = cross(rows, mean(rows))
    T2, lam = statistics(codes, rows, total)
    g = Ran1(seed)
    v = [0] + codes

    def shuffled():
        for _ in range(2, R + 1):
            shuffle(g, v)
            yield v[1:]

    # The observed arrangement counts once for each statistic.
    _, cT, cL, failures = tally(shuffled(), rows, total, T2, lam)
    print(cT + 1, cL + 1, failures)


if __name__ == '__main__':
    main()
