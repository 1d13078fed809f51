// Processor-timed rates of the benchmarks.
#pragma once

#include <algorithm>

#include "core/clock.h"

namespace kodra_bench {

// The best of `runs` processor-timed runs, each repeating call() for at least
// 0.2 s: per_call times the calls per second.
template <class F>
double best_rate(double per_call, F call, int runs) {
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    int calls = 0;
    const double t0 = kodra::cpu_seconds();
    double t = 0;
    do {
      call();
      ++calls;
      t = kodra::cpu_seconds() - t0;
    } while (t < 0.2);
    best = std::max(best, per_call * calls / t);
  }
  return best;
}

}  // namespace kodra_bench
