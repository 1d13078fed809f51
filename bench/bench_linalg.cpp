// Speed of the elimination, the information sets and the bit-sliced basis.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/bits.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "linalg/rank.h"
#include "support/gf_linear.h"
#include "support/scratch_dir.h"

namespace {

// The fixed seed gives the same matrix on each run for given m, n and q. The field is set before
// the rows are loaded.
kodra::qmat code(int m, int n, int q, unsigned seed) {
  kodra::init_globals();
  kodra::set_field(q);
  kodra::qmat G;
  kodra_test::load_rows(G, kodra_test::random_rows(m, n, q, m, {}, seed), q);
  return G;
}

void bm_rank(benchmark::State& state) {
  const int q = static_cast<int>(state.range(0));
  const kodra::qmat G = code(250, 500, q, 1);
  kodra::qmat R;
  // G is const, so each iteration eliminates the same unreduced matrix, with R taking the result.
  for (auto _ : state) benchmark::DoNotOptimize(kodra::qmat_rank(R, G));
}

// Exchanges append their trace to RES in the current folder, which is a
// temporary one here.
void bm_disjoint_infsets(benchmark::State& state) {
  const int q = static_cast<int>(state.range(0));
  const kodra::scratch_dir dir = kodra::enter_scratch_dir();
  const kodra::qmat G = code(30, 300, q, 2);
  // Set after code(), which runs init_globals(). Of the registered sizes, q = 2 and 3 run packed
  // and q = 7 unpacked.
  kodra::word_packing = q <= 4 ? 1 : 0;
  kodra::infsettv.savewords = 0;
  for (auto _ : state) {
    kodra::disjoint_infsets(G);
    benchmark::DoNotOptimize(kodra::infsettv.b);
  }
  // The flag is global, so it is cleared for benchmarks that run later in this process.
  kodra::word_packing = 0;
  kodra::leave_scratch_dir(dir);
}

// 200 vectors of length 320 into a GF(2) basis restricted to 40 columns.
void bm_wbasis_gf2(benchmark::State& state) {
  const kodra::qmat G = code(200, 320, 2, 3);
  kodra::mata_init(1, 320, 2, 3);
  // Multiples of 8 get 0, which marks 320 / 8 = 40 columns, the bound on B.k below.
  for (int c = 1; c <= 320; ++c) kodra::mata(1).a[0][c] = c % 8 == 0 ? 0 : 1;
  kodra::wmat packed, B;
  // Five 64-bit words hold the 320 columns.
  kodra::wmat_init(packed, 200, 5, 2);
  for (int i = 1; i <= 200; ++i) kodra::wmat_pack_row_binary_b(packed, G, i);
  kodra::wmat_init(B, 201, 5, 2);
  for (auto _ : state) {
    // Empties the basis; otherwise a full one (B.k = 40) would end the next iteration's loop
    // before any insertion.
    B.k = 0;
    // Forty columns admit at most 40 independent vectors, so the remaining rows are skipped once
    // that rank is reached.
    for (int i = 1; i <= 200 && B.k < 40; ++i) kodra::wbasis_add_word_gf2(B, packed.a[i]);
    benchmark::DoNotOptimize(B.k);
  }
}

}  // namespace

// Each Arg is the field size q, read through state.range(0).
BENCHMARK(bm_rank)->Arg(2)->Arg(7)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_disjoint_infsets)->Arg(2)->Arg(3)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_wbasis_gf2)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
