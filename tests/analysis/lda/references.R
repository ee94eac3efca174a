# Reference values of the classification, made once with R and MASS (R is not needed by the
# tests): Rscript references.R  (run in this folder). Each file has one row per observation:
# the posterior of group 1 (predict), the leave-one-out posterior of group 1 and class (CV = TRUE).
library(MASS)
out <- function(file, m) write.table(format(m, digits = 17), file, quote = FALSE,
                                     row.names = FALSE, col.names = FALSE)
one <- function(name, d, runs) {
  g <- factor(d[[1]])
  x <- as.matrix(d[-1])
  for (r in names(runs)) {
    pr <- runs[[r]]
    fit <- lda(x, g, prior = pr)
    resub <- predict(fit)$posterior[, 1]
    cv <- lda(x, g, prior = pr, CV = TRUE)
    out(sprintf("%s_%s.txt", name, r),
        cbind(resub, cv$posterior[, 1], as.integer(cv$class)))
  }
}
small <- read.csv("small.csv")
one("small", small, list(equal = c(.5, .5), proportional = c(8, 5) / 13, given = c(.3, .7)))
# 50 and 50 rows: proportional priors are the equal ones.
iris <- read.table("../../../examples/iris-versicolor-virginica.nts", skip = 4)
one("iris", iris, list(equal = c(.5, .5), given = c(.3, .7)))
