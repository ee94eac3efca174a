#!/usr/bin/env python3
"""Data sets beyond 16 bits: writes N x p normal data in two groups as .nts and .csv, times
`tevra-cli info` and `report --json` on them, and compares T squared, D squared, Lambda and the
discriminant coefficients with numpy's (b = S^-1 d, S the pooled covariance; Lambda = |W| / |T|).

Usage: python3 bench/large_data.py BUILD_DIR N P   (a build without sanitizers; numpy needed)
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def run(cmd):
    start = time.perf_counter()
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, capture_output=True, text=True)
    return time.perf_counter() - start, int(out.stderr.strip().splitlines()[-1]), out.stdout


def main():
    build, n, p = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    cli = os.path.join(build, "src", "tevra-cli")
    rng = np.random.default_rng(1)
    n1 = n // 2
    X = rng.normal(size=(n, p)) @ (rng.normal(size=(p, p)) * 0.3 + np.eye(p))
    X[:n1] += 0.05 * np.arange(1, p + 1) / p
    X = np.round(X, 4)
    g = np.where(np.arange(n) < n1, 1, 2)
    with tempfile.TemporaryDirectory() as d:
        nts, csv = os.path.join(d, "data.nts"), os.path.join(d, "data.csv")
        rows = [f"{g[i]} " + " ".join(f"{v:.4f}" for v in X[i]) for i in range(n)]
        with open(nts, "w") as f:
            f.write(f"1 {n} {p + 1} 0\n" + "\n".join(rows) + "\n")
        with open(csv, "w") as f:
            f.write("group," + ",".join(f"x{i}" for i in range(p)) + "\n")
            f.write("\n".join(r.replace(" ", ",") for r in rows) + "\n")
        for path in (nts, csv):
            t, kb, _ = run([cli, "info", path])
            print(f"info {os.path.basename(path)} {n} x {p}: {t:.2f} s, {kb / 1024:.0f} MB")
        t, kb, out = run([cli, "report", "--json", nts])
        print(f"report --json {n} x {p}: {t:.2f} s, {kb / 1024:.0f} MB")
    j = json.loads(out)
    A, B = X[:n1], X[n1:]
    d = A.mean(0) - B.mean(0)
    W = (A - A.mean(0)).T @ (A - A.mean(0)) + (B - B.mean(0)).T @ (B - B.mean(0))
    b = np.linalg.solve(W / (n - 2), d)
    T = (X - X.mean(0)).T @ (X - X.mean(0))
    expected = {"t_squared": n1 * (n - n1) / n * (d @ b), "d_squared": d @ b,
                "lambda": np.linalg.det(W) / np.linalg.det(T)}
    for key, value in expected.items():
        got = j["comparison"][key]
        print(f"{key}: tevra {got:.15g}, numpy {value:.15g}, relative {abs(got - value) / abs(value):.1e}")
    coef = np.asarray(j["discriminant"]["coefficients"])
    print(f"coefficients: largest relative difference {np.max(np.abs(coef - b) / np.abs(b)):.1e}")


if __name__ == "__main__":
    main()
