#include "stats/CpuFeatures.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tevra {

namespace {

bool MachineHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

bool ForcedByEnvironment() {
  const char* v = std::getenv("TEVRA_FORCE_GENERIC");
  return v && *v && std::strcmp(v, "0") != 0;
}

std::atomic<bool>& Forced() {
  static std::atomic<bool> forced{ForcedByEnvironment()};
  return forced;
}

}  // namespace

bool UseAvx2Kernels() {
  static const bool have = MachineHasAvx2();
  return have && !Forced().load(std::memory_order_relaxed);
}

void ForceGenericKernels(bool force) {
  Forced().store(force);
}

}  // namespace tevra
