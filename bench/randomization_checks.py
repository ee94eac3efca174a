#!/usr/bin/python3
"""Two checks of the randomization test beyond timing (a build without sanitizers):

1. Uniformity: for each of S seeds, a null data set of N x p normal rows in two equal groups
   (drawn with that seed) and `tevra-cli report -r R --seed S`; the p-values of T squared over
   the seeds are uniform under the null (a randomization test's p of count / R, the observed
   arrangement counted, is exactly uniform on the multiples of 1 / R), checked with scipy's
   Kolmogorov-Smirnov test. The default N = 70000 is beyond the original limits (the Philox
   stream, the compact rows); --rows 200 checks the original generator.
2. Thread identity: the series of T squared (`save tsquared`) and the report's randomization
   lines with 1, 2 and all threads, byte for byte, at 10^5 and 10^6 rows (--sizes).

Usage: bench/randomization_checks.py BUILD_DIR [--seeds 200] [--rows 70000] [--vars 3] [-r 999]
                                      [--sizes 100000,1000000] [--skip-uniformity]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from scipy import stats


def write_nts(path, X, g):
    n, p = X.shape
    with open(path, "w", newline="") as f:
        f.write(f'"null {n} x {p}"\r\n1 {n} {p + 1} 0\r\n')
        np.savetxt(f, np.column_stack([g, X]), fmt=["%d"] + ["%.6f"] * p, newline="\r\n")


def null_data(n, p, seed):
    rng = np.random.default_rng(seed)
    return rng.normal(size=(n, p)), np.where(np.arange(n) < n // 2, 1, 2)


def randomization_lines(text):
    return [line for line in text.splitlines() if "Randomization test" in line]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seeds", type=int, default=200)
    ap.add_argument("--rows", type=int, default=70000)
    ap.add_argument("--vars", type=int, default=3)
    ap.add_argument("-r", type=int, default=999)
    ap.add_argument("--sizes", default="100000,1000000")
    ap.add_argument("--skip-uniformity", action="store_true")
    args = ap.parse_args()
    cli = os.path.join(args.build, "src", "tevra-cli")
    cores = os.cpu_count()
    print(f"machine: {cores} cores; load average {open('/proc/loadavg').read().split()[:3]}")
    ok = True
    with tempfile.TemporaryDirectory() as d:
        if not args.skip_uniformity:
            path = os.path.join(d, "null.nts")
            ps = []
            for s in range(1, args.seeds + 1):
                X, g = null_data(args.rows, args.vars, s)
                write_nts(path, X, g)
                res = subprocess.run([cli, "report", path, "-r", str(args.r), "--seed", str(s)],
                                     capture_output=True, text=True, check=True)
                out = res.stdout + res.stderr  # the summary goes to the terminal's stderr
                m = re.search(r"Randomization test: p = ([0-9.]+)", out)
                ps.append(float(m.group(1)))
            ps = np.array(ps)
            ks = stats.kstest(ps, "uniform")
            print(f"uniformity: {args.seeds} null data sets of {args.rows} x {args.vars}, "
                  f"-r {args.r}: mean p {ps.mean():.3f} (0.5 expected), KS D = {ks.statistic:.3f}, "
                  f"p = {ks.pvalue:.3f}")
            ok &= ks.pvalue > 0.01
        for n in (int(x) for x in args.sizes.split(",") if x):
            X, g = null_data(n, 10, 7)
            X[: n // 2] += 0.003
            path = os.path.join(d, f"rows{n}.nts")
            write_nts(path, X, g)
            series, lines = {}, {}
            for t in sorted({1, 2, cores}):
                out = os.path.join(d, f"ts{n}_{t}.csv")
                res = subprocess.run([cli, "save", "tsquared", path, out, "-r", "500", "--seed", "7",
                                      "--threads", str(t)], capture_output=True, text=True, check=True)
                series[t] = open(out, "rb").read()
                lines[t] = randomization_lines(res.stdout + res.stderr)
            same = len(set(series.values())) == 1 and len({tuple(v) for v in lines.values()}) == 1
            ok &= same
            print(f"threads {sorted(series)} at {n} x 10, -r 500: series and counts "
                  f"{'identical' if same else 'DIFFER'} ({lines[1][0].strip() if lines[1] else ''})")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
