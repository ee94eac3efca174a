#!/usr/bin/env python3
"""Exact counts of the exact randomization test of a two-group data file, in rational arithmetic.

Usage: exact_enumeration.py FILE.nts

Prints "arrangements cT cL failures": the number of ways to choose the n1 rows of group 1, those
whose T squared is at least the observed one, those whose Wilks' Lambda is at most the observed one
(the observed arrangement included, exact comparisons; an arrangement with a singular pooled
covariance counts for Lambda only), and those with a singular pooled covariance. Every subset is
enumerated, with no use of symmetry. The statistics are those of exact_counts.py.
"""
import sys
from itertools import combinations

from exact_counts import cross, mean, read_nts, statistics


def main():
    codes, rows = read_nts(sys.argv[1])
    n1 = codes.count(1)
    total = cross(rows, mean(rows))
    T2, lam = statistics(codes, rows, total)
    count = cT = cL = failures = 0
    for group1 in combinations(range(len(rows)), n1):
        chosen = set(group1)
        arrangement = [1 if r in chosen else 2 for r in range(len(rows))]
        t2, l = statistics(arrangement, rows, total)
        count += 1
        if t2 is None:
            failures += 1
        elif t2 >= T2:
            cT += 1
        if l <= lam:
            cL += 1
    print(count, cT, cL, failures)


if __name__ == '__main__':
    main()
