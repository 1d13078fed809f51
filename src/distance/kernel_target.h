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

#include "distance/dist_int.h"

namespace kodra {

// What both fast kernels do with an enumeration request, given a kernel type
// with static level(ctx, d, r) and outer(ctx, d, r, f) and a context with
// `found` and `ks`.
template <class Kernel, class Ctx>
void run_enumeration(Ctx& c, enum_kind kind, int d, int r) {
  if (kind == enum_kind::inner) {
    Kernel::level(c, d, r);
  } else if (kind == enum_kind::outer) {
    Kernel::outer(c, d, r, 1);
  } else {
    Kernel::level(c, 1, 1);
    if (!c.found) Kernel::outer(c, 1, c.ks + 1, 1);
  }
}

// Kernel<S> for the row size S fixed at compile time (1..4), else Kernel<0>.
template <template <int> class Kernel, class Ctx>
void run_sized(int size, Ctx& c, enum_kind kind, int d, int r) {
  switch (size) {
    case 1: run_enumeration<Kernel<1>>(c, kind, d, r); break;
    case 2: run_enumeration<Kernel<2>>(c, kind, d, r); break;
    case 3: run_enumeration<Kernel<3>>(c, kind, d, r); break;
    case 4: run_enumeration<Kernel<4>>(c, kind, d, r); break;
    default: run_enumeration<Kernel<0>>(c, kind, d, r); break;
  }
}

}  // namespace kodra
