#pragma once
// Which vector kernels may run. Every level gives the same random stream, the same arrangements and
// the same sums, bit for bit, as the generic code. The environment variable TEVRA_KERNELS=generic
// or =avx2 (read once; TEVRA_FORCE_GENERIC=1 also means generic) or LimitKernels() caps the level,
// so that the tests can cover every level on a machine that has the highest.
namespace tevra {

enum class TKernelLevel {
  Generic,
  Avx2,    // AVX2 with FMA
  Avx512,  // AVX-512 F, VL, BW, DQ and VBMI besides
};

// The machine's level, capped by the environment and by LimitKernels.
TKernelLevel KernelLevel();
inline bool UseAvx2Kernels() {
  return KernelLevel() >= TKernelLevel::Avx2;
}
inline bool UseAvx512Kernels() {
  return KernelLevel() >= TKernelLevel::Avx512;
}
// Caps the level at `most` (Avx512: no cap beyond the environment's).
void LimitKernels(TKernelLevel most);

// The number of threads that the randomization tests use when a job names none: every core the
// machine reports, unless SetWorkerThreads (the batch tool's --threads) set another. Results never
// depend on it.
int WorkerThreads();
// n >= 1 sets the number; 0 returns to every core.
void SetWorkerThreads(int n);

}  // namespace tevra
