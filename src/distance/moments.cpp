// The power-moment run of item 12 and the moment sums it is built from.
#include "distance/moments.h"

#include <algorithm>
#include <cstdio>

#include "core/checked_write.h"
#include "core/file_checks.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/report.h"
#include "core/writers.h"
#include "distance/transform.h"
#include "distance/weights_int.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "dist_int";
constexpr int kTopPower = 8;
// The number the run writes after its " TT " and " JJ " markers.
constexpr int kMarker = 33;

uint64_t difference_sum(const uint64_t* row, int q) {
  uint64_t s = 0;
  for (int j = 1; j < q; ++j) s += row[0] - row[j];
  return s;
}

uint64_t power_of(uint64_t s, int power) {
  uint64_t p = s;
  for (int i = 2; i <= power; ++i) p *= s;
  return p;
}

int32_t low32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Rows 1..m, entries 0..q-1 as 32-bit values, " I " after each row.
void dump_table(std::FILE* f, const lmat& t) {
  for (int u = 1; u <= t.m; ++u) {
    for (int j = 0; j < t.q; ++j) std::fprintf(f, " %d", low32(t.a[u][j]));
    std::fprintf(f, " I ");
  }
}

// Entry 1 of every row, each after `tag`.
void dump_first_entries(std::FILE* f, const lmat& t, const char* tag) {
  for (int u = 1; u <= t.m; ++u) std::fprintf(f, " %s %d", tag, low32(t.a[u][1]));
}

// The code's own record of no information sets for the dump of the code:
// the run sets up none, so the writer lists every position as free.
void no_infsets_for(const qmat& code) {
  infset_init(infsettv, code.k, code.n, 3);
  infsettv.b = 0;
  std::fill(infsettv.vecrank.begin(), infsettv.vecrank.begin() + code.n + 1, 0);
}

// Step f of the run: entry 1 of every row of the transformed T2 := s(u) in
// 32-bit arithmetic; true when no row has s(u) + c^r = 0 there.
bool power_passes(lmat& T2, uint32_t c, int r) {
  uint32_t cr = 1;
  for (int i = 1; i <= r; ++i) cr *= c;
  bool passes = true;
  for (int u = 1; u <= T2.m; ++u) {
    uint32_t s = 0;
    for (int j = 1; j < T2.q; ++j)
      s += static_cast<uint32_t>(T2.a[u][0]) - static_cast<uint32_t>(T2.a[u][j]);
    T2.a[u][1] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(s)));
    if (s + cr == 0) passes = false;
  }
  return passes;
}

// One code: the tables, the dumps to F and the powers r = 2..8.
void power_experiment_code(const qmat& code) {
  const int k = code.k, q = code.q;
  lmat& T1 = charvec_table64;
  lmat T2, scratch;
  if (!charvec_table64_shape(T1, scratch, k, q) || !charvec_table64_shape(T2, scratch, k, q)) {
    lmat_free(T2);
    lmat_free(scratch);
    return;
  }
  no_infsets_for(code);
  write_infsets_and_mat("RES", code, code.k, 1);
  std::printf("\n");
  std::printf("Start 1\n");
  std::FILE* F = open_checked_output("RES", "a");
  std::printf("FINISH 1\n");
  std::printf("Start 3\n");

  charvec_indicator64(code, T1);
  uint32_t points = 0;
  for (int u = 1; u <= T1.m; ++u) points += static_cast<uint32_t>(T1.a[u][1]);
  const uint32_t c = points * static_cast<uint32_t>(q - 1);

  std::fprintf(F, " TT %d\n", kMarker);
  dump_table(F, T1);
  charvec64_transform(T1, scratch);
  std::fprintf(F, " JJ %d\n", kMarker);
  dump_table(F, T1);

  for (int r = 2; r <= kTopPower; ++r) {
    std::fprintf(F, " J i=%d\n", r);
    dump_table(F, T1);
    moment_power_table(T1, T2, r);
    std::fprintf(F, " \n");
    std::fprintf(F, "\n AA i=%d\n", r);
    dump_first_entries(F, T2, "A");
    std::fprintf(F, "\n F i= %d\n", r);
    dump_table(F, T2);
    charvec64_transform(T2, scratch);
    std::fprintf(F, "\n T i=%d\n", r);
    dump_table(F, T2);
    const bool passes = power_passes(T2, c, r);
    std::fprintf(F, "\n YY i=%d\n", r);
    dump_first_entries(F, T2, "y");
    if (passes) {
      std::fprintf(F, "\n r=%d\n", r);
      dump_first_entries(F, T2, "H");
      break;
    }
  }
  checked_close(F, "RES");
  lmat_free(T1);
  lmat_free(T2);
  lmat_free(scratch);
}

}  // namespace

void run_exam_experiment() {
  init_globals();
  set_field(3);
  exam_power_experiment();
}

void exam_power_experiment() {
  // Both files are written: neither may be the input.
  if (output_is_input("RES1", "EXAM") || output_is_input("RES", "EXAM")) return;
  std::string why;
  if (std::FILE* f = open_output_file("RES1", "w", why)) checked_close(f, "RES1");
  weights_files files;
  if (!weights_open(files, "EXAM", "")) return;
  qmat code;
  while (weights_next_code(files, code)) power_experiment_code(code);
  weights_close(files);
}

int32_t moment_power_table(const lmat& source, lmat& target, int U) {
  if (U > kTopPower) KODRA_FAIL(kUnit, "8 < U");
  const int q = source.q;
  uint64_t sum = 0;
  for (int u = 1; u <= source.m; ++u) {
    uint64_t* out = target.a[u];
    for (int j = 0; j < q; ++j) out[j] = 0;
    const uint64_t s = difference_sum(source.a[u], q);
    out[1] = U <= 1 ? s : power_of(s, U);
    sum += out[1];
  }
  return low32(sum);
}

int32_t moment_sum1(lmat& table) {
  uint64_t sum = 0;
  for (int u = 1; u <= table.m; ++u) {
    uint64_t* row = table.a[u];
    for (int j = 1; j < table.q; ++j) {
      row[j] = row[0] - row[j];
      sum += row[j];
    }
  }
  return low32(sum);
}

int32_t moment_sum2(lmat& table) {
  uint64_t sum = 0;
  for (int u = 1; u <= table.m; ++u) {
    uint64_t* row = table.a[u];
    uint64_t s = 0;
    for (int j = 1; j < table.q; ++j) {
      row[j] = row[0] - row[j];
      s += row[j];
    }
    sum += s * s;
  }
  return low32(sum);
}

uint64_t moment_row_sums(lmat& table) { return moment_power_sum(table, 1); }

uint64_t moment_power_sum(lmat& table, int power) {
  const bool raised = power >= 2 && power <= 4;
  uint64_t sum = 0;
  for (int u = 1; u <= table.m; ++u) {
    uint64_t* row = table.a[u];
    const uint64_t s = difference_sum(row, table.q);
    for (int j = 0; j < table.q; ++j) row[j] = 0;
    row[1] = raised ? power_of(s, power) : s;
    sum += row[1];
  }
  return sum;
}

}  // namespace kodra
