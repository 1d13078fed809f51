// Generation runs (item 1 of the generation menu) that take seconds: binary
// self-dual and doubly-even codes, binary codes of dimension 5, ternary and
// quaternary codes of dimension 4.
//
// Each benchmark times the whole run in a scratch folder (processor time,
// from cpu_seconds(), and the wall clock); the counters give the codes found,
// the processor seconds of the canonical searches of the run (summed by the
// run itself) and their share of the run's processor time.
//
// Run: kodra_bench_generation [Google Benchmark flags].
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/clock.h"
#include "generation/gen_state.h"
#include "support/gen_run.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

void generation_run(benchmark::State& state, int q, int N, int K, int D, int W_div, int ORT, int DD) {
  const scratch_dir dir = enter_scratch_dir();
  gen_params p;
  p.q = q, p.N = N, p.K = K, p.D = D, p.W_div = W_div, p.ORT = ORT, p.DD = DD;
  gen_result r;
  double seconds = 0, wall = 0;
  for (auto _ : state) {
    // The run's console lines go to a file, not into the benchmark's table.
    std::fflush(stdout);
    const int saved = dup(1);
    const int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(console, 1);
    const double start = cpu_seconds();
    const auto wall_start = std::chrono::steady_clock::now();
    r = run_generation(p);
    seconds = cpu_seconds() - start;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    std::fflush(stdout);
    dup2(saved, 1);
    close(console);
    close(saved);
    state.SetIterationTime(seconds);
  }
  state.counters["codes"] = r.constructed;
  state.counters["run_s"] = seconds;
  state.counters["search_s"] = canon_search_seconds;
  state.counters["wall_s"] = wall;
  state.counters["search_share"] = canon_search_seconds / seconds;
  leave_scratch_dir(dir);
}

#define GENERATION(name, ...) \
  BENCHMARK_CAPTURE(generation_run, name, __VA_ARGS__)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond)

// q, N, K, D, W div, ORT, DD
GENERATION(binary_16_8_self_dual, 2, 16, 8, 2, 1, 1, 2);
GENERATION(binary_20_10_self_dual, 2, 20, 10, 2, 1, 1, 2);
GENERATION(binary_24_12_doubly_even, 2, 24, 12, 4, 4, 0, 2);
GENERATION(binary_16_5_6, 2, 16, 5, 6, 1, 0, 2);
GENERATION(binary_14_5_4, 2, 14, 5, 4, 1, 0, 2);
GENERATION(ternary_12_4_5, 3, 12, 4, 5, 1, 0, 2);
GENERATION(ternary_13_4_6, 3, 13, 4, 6, 1, 0, 2);
GENERATION(quaternary_10_4_5, 4, 10, 4, 5, 1, 0, 2);

}  // namespace
}  // namespace kodra

BENCHMARK_MAIN();
