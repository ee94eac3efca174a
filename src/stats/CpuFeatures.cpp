/*
 * Settles which vector kernels may run and how many threads to use. The kernel level is the lowest
 * of three: what the processor supports and what the environment allows, both fixed at the first
 * call, and an atomic cap reread on each call. A later cap can thus be lifted again, but not past
 * the first two.
 */
#include "stats/CpuFeatures.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tevra {

namespace {

TKernelLevel MachineLevel() {
#if defined(__x86_64__) || defined(__i386__)
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
    return TKernelLevel::Generic;
  // Reached only once AVX2 and FMA are present, so a higher level includes the lower ones, as the
  // >= tests on KernelLevel need.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vbmi"))
    return TKernelLevel::Avx512;
  return TKernelLevel::Avx2;
#else
  return TKernelLevel::Generic;
#endif
}

TKernelLevel EnvironmentCap() {
  const char* generic = std::getenv("TEVRA_FORCE_GENERIC");
  // Unset, empty or exactly "0" leaves this switch off.
  if (generic && *generic && std::strcmp(generic, "0") != 0) return TKernelLevel::Generic;
  const char* v = std::getenv("TEVRA_KERNELS");
  if (v && std::strcmp(v, "generic") == 0) return TKernelLevel::Generic;
  if (v && std::strcmp(v, "avx2") == 0) return TKernelLevel::Avx2;
  return TKernelLevel::Avx512;
}

std::atomic<TKernelLevel>& Cap() {
  static std::atomic<TKernelLevel> cap{TKernelLevel::Avx512};
  return cap;
}

}  // namespace

TKernelLevel KernelLevel() {
  static const TKernelLevel level = std::min(MachineLevel(), EnvironmentCap());
  return std::min(level, Cap().load(std::memory_order_relaxed));
}

void LimitKernels(TKernelLevel most) {
  Cap().store(most);
}

namespace {
std::atomic<int>& ChosenThreads() {
  static std::atomic<int> chosen{0};
  return chosen;
}
}  // namespace

int WorkerThreads() {
  const int chosen = ChosenThreads().load(std::memory_order_relaxed);
  if (chosen >= 1) return chosen;
  // hardware_concurrency may return 0 when the count is unknown.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void SetWorkerThreads(int n) {
  ChosenThreads().store(std::max(0, n));
}

}  // namespace tevra
