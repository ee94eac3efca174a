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

from exact_counts import cross, mean, read_nts, statistics, tally


def main():
    codes, rows = read_nts(sys.argv[1])
    n1 = codes.count(1)
    total = cross(rows, mean(rows))
    T2, lam = statistics(codes, rows, total)
    arrangements = ([1 if r in group1 else 2 for r in range(len(rows))]
                    for group1 in map(set, combinations(range(len(rows)), n1)))
    print(*tally(arrangements, rows, total, T2, lam))


if __name__ == '__main__':
    main()
