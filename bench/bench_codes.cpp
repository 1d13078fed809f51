// The codes run (menu item 1) on files of seeded random codes: 1000 binary
// [24,12], 1000 ternary [12,6] and 200 GF(16) [12,4] codes, each a generator
// [I | R] with R uniform.
//
// Each benchmark times the whole run on its file (processor time, from
// cpu_seconds()), then goes over the codes once more doing what the run does
// for each, stage by stage: the word source with the incidence matrix, the
// canonical search, the store lookup. The counters give the seconds of each
// stage and the share of the search in the run.
//
// Run: kodra_bench_codes [Google Benchmark flags], in a scratch folder (the
// run writes RES_DIR0/ there).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "core/clock.h"
#include "core/field.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "core/text_format.h"
#include "equivalence/canon_int.h"
#include "equivalence/store.h"
#include "prepare/canon_int.h"
#include "support/code_classes.h"
#include "support/codes.h"
#include "support/run_binary.h"

namespace kodra {
namespace {

using kodra_test::Rows;

std::string random_code_file(int n, int k, int q, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Rows> codes;
  for (int c = 0; c < count; ++c) {
    Rows R = kodra_test::uniform_rows(k, n - k, q, rng);
    Rows G(static_cast<std::size_t>(k), std::vector<int>(static_cast<std::size_t>(n), 0));
    for (int r = 0; r < k; ++r) {
      G[r][r] = 1;
      for (int j = 0; j < n - k; ++j) G[r][k + j] = R[r][j];
    }
    codes.push_back(G);
  }
  return kodra_test::code_blocks_text(codes, q);
}

struct stage_times {
  double source = 0, search = 0, store = 0;
};

// The run's work for every code of `path`, timed stage by stage.
stage_times time_stages(const std::string& path) {
  stage_times t;
  qmat byte_basis, code;
  wmat packed_basis;
  std::FILE* f = std::fopen(path.c_str(), "r");
  block_reader blocks{f};
  form_store_reopen();
  while (read_next_qmat(blocks, code)) {
    code.number = blocks.blocks;
    set_field(code.q);
    keep_labels = 1;
    real_aut_mode = 0;
    const uint8_t packed = code.q > 4 ? 0 : 1;
    word_packing = pair_invariant_option = invt_on = packed;
    double start = cpu_seconds();
    double x = 1;
    for (int i = 0; i < code.k; ++i) x *= code.q;
    if (1000.0 * code.q > x || code.n / code.m > 5)
      prepare_by_generating_set(code);
    else
      prepare_by_infoset_words(code, byte_basis, packed_basis);
    const double prepared = cpu_seconds();
    mat_canonize(invt_on);
    invt_on = 0;
    const double searched = cpu_seconds();
    store_canonical_form(1);
    const double stored = cpu_seconds();
    t.source += prepared - start;
    t.search += searched - prepared;
    t.store += stored - searched;
  }
  std::fclose(f);
  return t;
}

void codes_run(benchmark::State& state, int n, int k, int q, int count) {
  init_globals();
  form_store_init(11, 30000);
  const std::string input = work_dir + "bench_codes";
  output_path = input + "_r";
  write_file(input, random_code_file(n, k, q, count, 20240611u + static_cast<uint32_t>(q)));
  for (int32_t& flag : print_flags) flag = 0;
  print_flags[30] = 1;
  real_automorphism = 0;
  double run_seconds = 0;
  for (auto _ : state) {
    const double start = cpu_seconds();
    run_codes_equivalence(input);
    run_seconds = cpu_seconds() - start;
    state.SetIterationTime(run_seconds);
  }
  const stage_times t = time_stages(input);
  state.counters["run_s"] = run_seconds;
  state.counters["per_code_ms"] = 1000 * run_seconds / count;
  state.counters["source_s"] = t.source;
  state.counters["search_s"] = t.search;
  state.counters["store_s"] = t.store;
  state.counters["search_share"] = t.search / run_seconds;
  state.counters["classes"] = NONEQU;
}

BENCHMARK_CAPTURE(codes_run, binary_24_12_x1000, 24, 12, 2, 1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(codes_run, ternary_12_6_x1000, 12, 6, 3, 1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(codes_run, gf16_12_4_x200, 12, 4, 16, 200)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kodra

BENCHMARK_MAIN();
