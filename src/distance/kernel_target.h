// Instruction set of the fast enumeration kernels: on x86 they are built for
// the population-count instruction and taken only when the processor has it
// (checked once at run time); elsewhere the default target already counts
// bits in hardware or nearly so.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KODRA_KERNEL __attribute__((target("popcnt")))
#define KODRA_KERNEL_INLINE __attribute__((target("popcnt"), always_inline)) inline
#define KODRA_KERNEL_NEEDS_CHECK 1
#else
#define KODRA_KERNEL
#define KODRA_KERNEL_INLINE inline
#define KODRA_KERNEL_NEEDS_CHECK 0
#endif

namespace kodra {

inline bool kernel_processor_ok() {
#if KODRA_KERNEL_NEEDS_CHECK
  static const bool ok = __builtin_cpu_supports("popcnt");
  return ok;
#else
  return true;
#endif
}

}  // namespace kodra
