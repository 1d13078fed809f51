// A timing self-test of row inner products: the same sums over byte rows and
// over integer rows, which must agree.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/field.h"
#include "core/file_checks.h"
#include "core/init.h"
#include "core/text_format.h"
#include "equivalence/canon_int.h"
#include "equivalence/file_frame.h"

namespace kodra {

namespace {

constexpr int kBytePasses = 99999;
constexpr int kIntPasses = 100000;
constexpr int kReportEvery = 10000;

// One pass: over all pairs of rows i < j, the integer sum of the field
// products of their entries. `Row` is indexable by columns 1..n.
template <class Rows>
int64_t pair_products(const Rows& rows, int32_t m, int32_t n) {
  int64_t sum = 0;
  for (int32_t i = 1; i <= m; ++i)
    for (int32_t j = i + 1; j <= m; ++j) {
      const auto& x = rows[i];
      const auto& y = rows[j];
      for (int32_t c = 1; c <= n; ++c) sum += gf_mul[x[c]][y[c]];
    }
  return sum;
}

// `passes` passes, "OK %d \n" after every kReportEvery-th, then "OK \n";
// gives the sum of the last pass.
template <class Rows>
int64_t timed_passes(const Rows& rows, int32_t m, int32_t n, int passes) {
  // The volatile total keeps every pass from being folded into one.
  volatile int64_t total = 0;
  int64_t last = 0;
  for (int pass = 1; pass <= passes; ++pass) {
    last = pair_products(rows, m, n);
    total = total + last;
    if (pass % kReportEvery == 0) std::printf("OK %d \n", pass);
  }
  std::printf("OK \n");
  return last;
}

// Byte rows of a record, indexable like the integer rows.
struct byte_rows {
  const qmat& c;
  const uint8_t* operator[](int32_t i) const { return c.a[i]; }
};

}  // namespace

void benchmark_inner_products(const std::string& path) {
  init_globals();
  std::FILE* input = open_run_input(path);
  if (input == nullptr) return;
  block_reader blocks{input};
  blocks.other_q_ok = true;
  qmat code;
  while (read_next_qmat(blocks, code)) {
    if (!code_block_readable(blocks, code)) continue;
    const int32_t m = code.m;
    const int32_t n = code.n;
    // Rows of exactly n + 1 entries (column 0 unused): no fixed row length
    // that a long code would overrun.
    std::vector<std::vector<int32_t>> table(
        static_cast<std::size_t>(m) + 1, std::vector<int32_t>(static_cast<std::size_t>(n) + 1, 0));
    for (int32_t i = 1; i <= m; ++i)
      for (int32_t j = 1; j <= n; ++j)
        table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = code.a[i][j];
    std::printf("start \n");
    const int64_t from_bytes = timed_passes(byte_rows{code}, m, n, kBytePasses);
    std::printf("start1 \n");
    const int64_t from_ints = timed_passes(table, m, n, kIntPasses);
    if (from_bytes != from_ints) std::printf("NOTOK \n");
  }
  std::fclose(input);
}

}  // namespace kodra
