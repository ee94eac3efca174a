# The figures of group-of-one.txt checked once with R and MASS (R is not needed by the tests):
# Rscript group-of-one.R  (run in this folder). Output as of the last run is kept below.
library(MASS)
d <- read.table("group-of-one.nts", skip = 4)
g <- factor(d[[1]]); x <- as.matrix(d[-1]); n <- table(g); N <- sum(n); p <- ncol(x)
m <- rbind(colMeans(x[g == 1, , drop = FALSE]), colMeans(x[g == 2, , drop = FALSE]))
W <- crossprod(scale(x[g == 2, ], scale = FALSE))  # group 1's single row adds nothing
S <- W / (N - 2); b <- solve(S, m[1, ] - m[2, ])
T2 <- n[1] * n[2] / N * sum((m[1, ] - m[2, ]) * b)
lambda <- det(W) / det(crossprod(scale(x, scale = FALSE)))
F <- (N - p - 1) * T2 / ((N - 2) * p)
fit <- lda(x, g, prior = c(.5, .5))
print(round(c(T2 = T2, Lambda = lambda, F = F, pF = pf(F, p, N - p - 1, lower.tail = FALSE),
              b = b, cut = sum((m[1, ] + m[2, ]) / 2 * b)), 5))
print(table(assigned = predict(fit)$class, actual = g))
# Output (the report's figures rounded alike: T squared 4.959, Lambda 0.50204, F 1.984, P(F)
# 0.25204, C(1) -1.288, C(2) 0.009, cutting point -4.16, the same classification table):
#     T2.1   Lambda      F.1     pF.1     b.V2     b.V3      cut
#  4.95942  0.50204  1.98377  0.25204 -1.28788  0.00947 -4.16193
#         actual
# assigned 1 2
#        1 1 1
#        2 0 5
