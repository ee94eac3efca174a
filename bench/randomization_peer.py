#!/usr/bin/env python3
"""The numpy peer of the randomization test, for side-by-side timing (randomization_vs_numpy.sh).

Reads a two-group data file in the simple .nts layout the benchmark scripts write (a title line,
a line "1 N p+1 0", then one line per row: the group code 1 or 2 and the p values), and runs R - 1
random arrangements of the group codes the vectorized way: the centred rows are whitened once with
a Cholesky factor of the total cross-products matrix T = L L' (z_r = L^-1 y_r), so that an
arrangement's Wilks' Lambda is 1 - a and Hotelling's T squared (N - 2) a / (1 - a) with
a = N |u|^2 / (n1 n2), u the sum of the z_r of group 1 (Mardia, Kent and Bibby, Multivariate
Analysis, 1979, sect. 3.6). Blocks of arrangements are drawn as random keys, the n1 smallest of
each row of keys marking group 1 (argpartition), and all their sums come out of one matrix product
of the block's 0/1 membership matrix with the whitened rows.

Usage: randomization_peer.py FILE.nts R [--seed S] [--block B]
Prints the observed T squared and Lambda and the two randomization p-values (the observed
arrangement counted, as the program counts it).
"""
import argparse
import sys

import numpy as np


def read_nts(path):
    with open(path, "r", newline="") as f:
        lines = f.read().splitlines()
    rows = np.array([[float(x) for x in line.split()] for line in lines[2:] if line.strip()])
    return rows[:, 0].astype(int), rows[:, 1:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("R", type=int)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--block", type=int, default=0, help="arrangements a block (default: ~32 MB of keys)")
    args = parser.parse_args()

    codes, X = read_nts(args.file)
    N, p = X.shape
    group1 = codes == 1
    n1 = int(group1.sum())
    n2 = N - n1
    Y = X - X.mean(axis=0)
    L = np.linalg.cholesky(Y.T @ Y)
    Z = np.linalg.solve(L, Y.T).T  # N x p whitened rows
    scale = N / (n1 * n2)

    def statistics(a):
        return (N - 2) * a / (1 - a), 1 - a

    u = Z[group1].sum(axis=0)
    a_obs = scale * float(u @ u)
    t2_obs, lambda_obs = statistics(a_obs)
    tol = 1e-9
    count_t2 = count_lambda = 1
    rng = np.random.default_rng(args.seed)
    block = args.block or max(1, min(4096, (32 << 20) // (8 * N)))
    left = args.R - 1
    while left > 0:
        b = min(block, left)
        keys = rng.random((b, N))
        members = np.argpartition(keys, n1 - 1, axis=1)[:, :n1]
        M = np.zeros((b, N))
        np.put_along_axis(M, members, 1.0, axis=1)
        U = M @ Z
        a = scale * np.einsum("ij,ij->i", U, U)
        t2, lam = statistics(a)
        count_t2 += int(np.count_nonzero(t2 >= t2_obs - tol * t2_obs))
        count_lambda += int(np.count_nonzero(lam <= lambda_obs + tol * lambda_obs))
        left -= b
    R = max(args.R, 1)
    print(f"T2 = {t2_obs:.6f}  p = {count_t2 / R:.6f}")
    print(f"Lambda = {lambda_obs:.6f}  p = {count_lambda / R:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
