# Independent reference values for the two-group statistics on the iris example (versicolor = group 1,
# virginica = group 2), with numpy. Run: /usr/bin/python3 tests/stats/iris_reference.py
import sys
import numpy as np

path = sys.argv[1] if len(sys.argv) > 1 else "examples/iris-versicolor-virginica.nts"
lines = open(path).read().splitlines()
rows = np.array([[float(t) for t in l.split()] for l in lines[4:] if l.strip()])
g, X = rows[:, 0], rows[:, 1:]
A, B = X[g == 1], X[g == 2]
n1, n2, p = len(A), len(B), X.shape[1]
m1, m2 = A.mean(0), B.mean(0)
d = m1 - m2
S = ((A - m1).T @ (A - m1) + (B - m2).T @ (B - m2)) / (n1 + n2 - 2)
coef = np.linalg.solve(S, d)
D2 = d @ coef
T2 = n1 * n2 / (n1 + n2) * D2
T = (X - X.mean(0)).T @ (X - X.mean(0))
W = S * (n1 + n2 - 2)
lam = np.linalg.det(W) / np.linalg.det(T)
S1, S2 = np.cov(A.T), np.cov(B.T)
X2 = n1 * np.log(np.linalg.det(S) / np.linalg.det(S1)) + n2 * np.log(np.linalg.det(S) / np.linalg.det(S2))
np.set_printoptions(precision=17)
print("m1", repr(m1)); print("m2", repr(m2)); print("d", repr(d)); print("coef", repr(coef))
print("D2", repr(D2)); print("T2", repr(T2)); print("lambda", repr(lam)); print("X2", repr(X2))
c = B[:, 1]
print("virginica SepalWid mean median sd min max", c.mean(), np.median(c), c.std(ddof=1), c.min(), c.max())
