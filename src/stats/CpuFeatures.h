#pragma once
// Whether the vector kernels (AVX2 with FMA) may run. They give the same random stream and the same
// arrangements as the generic code; the environment variable TEVRA_FORCE_GENERIC=1 (read once) or
// ForceGenericKernels(true) makes every caller take the generic code instead, so that the tests can
// cover it on machines that have AVX2.
namespace tevra {

bool UseAvx2Kernels();
void ForceGenericKernels(bool force);

}  // namespace tevra
