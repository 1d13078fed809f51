#include "generation/augment.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "canon/canon.h"
#include "canon/canonmem.h"
#include "canon/invariant_order.h"
#include "canon/refine.h"
#include "core/checked_write.h"
#include "core/clock.h"
#include "core/field.h"
#include "core/init.h"
#include "core/report.h"
#include "distance/spectrum.h"
#include "equivalence/file_frame.h"
#include "equivalence/store.h"
#include "generation/candidate_row.h"
#include "generation/driver.h"
#include "generation/gen_state.h"
#include "generation/level_files.h"
#include "generation/output.h"
#include "generation/restrictions.h"
#include "generation/settings.h"
#include "prepare/code_incidence.h"
#include "prepare/incidence.h"
#include "prepare/word_sources.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "tamsa";

// Leading row (first non-zero entry) of each class representative, and the
// first class whose representative leads in each row (0: none yet). The
// columns of A are in lexicographic order, so the columns with one leading
// row are consecutive and so are the classes they open.
std::array<int32_t, GEN_COLS> class_lead{};
std::array<int32_t, GEN_ROWS> lead_first{};

int leading_row(const gen_table& table, int column, int k) {
  for (int r = 1; r <= k; ++r)
    if (table[r][column] != 0) return r;
  return 0;
}

// A new class with column j of gen_code as its representative.
int open_class(int count, int j, int lead, int k) {
  const int c = count + 1;
  for (int r = 1; r <= k; ++r) class_reps[r][c] = gen_code[r][j];
  invt.pointnum[c] = 1;
  class_lead[static_cast<std::size_t>(c)] = lead;
  if (lead_first[static_cast<std::size_t>(lead)] == 0) lead_first[static_cast<std::size_t>(lead)] = c;
  return c;
}

// The class of column j among classes 1..count: the last class opened (the
// run of equal columns), else any class with the same leading row; 0 when
// column j is a new point.
int class_of_column(int j, int count, int lead) {
  if (count > 0 && class_lead[static_cast<std::size_t>(count)] == lead &&
      is_proportional_column(j, count))
    return count;
  if (gen_code.q == 2) return 0;  // equal binary columns are adjacent
  for (int c = lead_first[static_cast<std::size_t>(lead)];
       c != 0 && c < count && class_lead[static_cast<std::size_t>(c)] == lead; ++c)
    if (is_proportional_column(j, c)) return c;
  return 0;
}

// The only non-zero row of class c's representative, 0 when it has none or
// more than one.
int unit_row_of_class(int c, int k) {
  int row = 0;
  for (int r = 1; r <= k; ++r) {
    if (class_reps[r][c] == 0) continue;
    if (row != 0) return 0;
    row = r;
  }
  return row;
}

// The first non-zero entry of the new row in columns 1..N - K - 1 is 1 (or
// there is none).
bool new_row_normalised(int level) {
  const int width = gen_code.N - gen_code.K;
  if (width < 2) return true;
  for (int c = 1; c <= width - 1; ++c) {
    const int e = gen_code[level][c];
    if (e != 0) return e == 1;
  }
  return true;
}

void copy_table_to_gen_matrix(const gen_table& table, int k, int n, int q, int first_column) {
  qmat_init(gen_matrix, k, n, q);
  for (int r = 1; r <= k; ++r)
    for (int c = 1; c <= n; ++c)
      gen_matrix.a[r][c] = static_cast<uint8_t>(table[r][first_column + c - 1]);
  gen_matrix.k = k;
  gen_matrix.extra = gen_code.dreq;
}

}  // namespace

bool is_proportional_column(int j, int c) {
  const int k = gen_code.k;
  if (gen_code.q == 2) {
    for (int r = 1; r <= k; ++r)
      if (gen_code[r][j] != class_reps[r][c]) return false;
    return true;
  }
  // lambda from the first non-zero entry of the representative.
  int lambda = 0;
  for (int r = 1; r <= k; ++r) {
    const int a = class_reps[r][c];
    const int b = gen_code[r][j];
    if (lambda == 0) {
      if (a == 0) {
        if (b != 0) return false;
        continue;
      }
      if (b == 0) return false;
      lambda = gf_mul[b][gf_inv[a]];
    } else if (gf_mul[lambda][a] != b) {
      return false;
    }
  }
  return lambda != 0;
}

void column_classes_of_generated(invt_record& record) {
  invt_allocate();
  const int k = gen_code.k;
  const int q = gen_code.q;
  const int width = gen_code.N - gen_code.K;
  if (k < 1 || k >= GEN_ROWS || width < 0 || width + k >= GEN_COLS)
    KODRA_FAIL(kUnit, "(k<120)&&(n<320)");
  class_reps.q = q;
  class_reps.k = k;
  record.newcol = 0;
  for (int r = 1; r <= k; ++r) class_reps[r][0] = 0;
  for (int r = 0; r <= k; ++r) lead_first[static_cast<std::size_t>(r)] = 0;

  // One class per projective point of the non-zero columns of A (the zero
  // columns come first and belong to no class).
  int count = 0;
  for (int j = 1; j <= width; ++j) {
    const int lead = leading_row(gen_code, j, k);
    if (lead == 0) continue;
    const int c = class_of_column(j, count, lead);
    if (c != 0)
      ++record.pointnum[c];
    else
      count = open_class(count, j, lead, k);
  }
  // The unit column of row r belongs to the point <e_r>.
  for (int c = 1; c <= count; ++c) {
    const int r = unit_row_of_class(c, k);
    if (r == 0) continue;
    ++record.pointnum[c];
    ++class_reps[r][0];
    if (r == k) record.newcol = c;
  }
  for (int r = 1; r <= k; ++r) {
    if (class_reps[r][0] != 0) continue;
    ++count;
    for (int s = 1; s <= k; ++s) class_reps[s][count] = s == r ? 1 : 0;
    record.pointnum[count] = 1;
    class_lead[static_cast<std::size_t>(count)] = r;
    if (r == k) record.newcol = count;
  }
  class_reps.n = count;

  if (q < 3) {
    record.n = count;
    for (int c = 1; c <= count; ++c) record.invcolval[c] = record.pointnum[c];
  } else {
    // Each point has 2(q - 1) columns in the incidence matrix.
    const int unit = 2 * (q - 1);
    record.n = count * unit;
    record.newcol *= unit;
    int i = 0;
    for (int c = 1; c <= count; ++c)
      for (int s = 0; s < unit; ++s) record.invcolval[++i] = record.pointnum[c];
  }
  record.q = q;
  invt_sort(record);
  invt_branches(record);
  invt_choose_mainval(record);
  invt_cells(record);
}

void copy_second_table_to_code() {
  copy_table_to_gen_matrix(class_reps, class_reps.k, class_reps.n, class_reps.q, 1);
}

void copy_generated_without_zero_columns() {
  const int z = mark_zero_columns();
  copy_table_to_gen_matrix(gen_code, gen_code.k, gen_code.n - z, gen_code.q, z + 1);
}

bool candidates_fit_memory() {
  const int q = gen_code.q;
  const int N = gen_code.N;
  const int K = gen_code.K;
  // A candidate's matrix has a unit per point of its columns (per column
  // from level 100 on, where the points of PG(K - 1, q) far outnumber N);
  // the selected words add their rows to that structure.
  const int points = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(std::max(N, 0)),
                                                         scalar_classes(K, q)));
  const incidence_estimate e = estimate_incidence(q, points, 0, 0, 1);
  if (e.bytes <= kIncidenceMaxBytes) return true;
  std::printf("\n A candidate [%d,%d] over GF(%d) with %d points needs %s%llu MiB for the structure of "
              "its incidence matrix (%llu x %llu) before any codeword, more than the %llu MiB "
              "allowed; the run is refused\n",
              N, K, q, points, at_least(e.bytes),
              static_cast<unsigned long long>(mib_rounded_up(e.bytes)),
              static_cast<unsigned long long>(e.rows), static_cast<unsigned long long>(e.columns),
              static_cast<unsigned long long>(kIncidenceMaxBytes >> 20));
  return false;
}

void candidate_memory_fits_or_end(int level, const incidence_estimate& e) {
  if (e.bytes <= kIncidenceMaxBytes) return;
  std::printf("\n Level %d: the candidate [%d,%d] over GF(%d) selects %lld codewords, and its "
              "incidence matrix of %llu x %llu would need %s%llu MiB, more than the %llu MiB "
              "allowed; the run ends incomplete\n",
              level, gen_code.n, gen_code.k, gen_code.q, static_cast<long long>(e.words),
              static_cast<unsigned long long>(e.rows), static_cast<unsigned long long>(e.columns),
              at_least(e.bytes),
              static_cast<unsigned long long>(mib_rounded_up(e.bytes)),
              static_cast<unsigned long long>(kIncidenceMaxBytes >> 20));
  std::fflush(stdout);
  end_program(1);
}

bool prepare_generated_words(uint64_t limit) {
  return select_generated_words(limit) && build_selected_incidence(gen_matrix);
}

int canon_last_point_in_class() {
  if (invt_on == 1) {
    for (int pos = mat.n; pos >= 1; --pos) {
      const int c = canon_cols.elements[static_cast<std::size_t>(pos)];
      if (invt.invcolval[c] == invt.mainval) return c;
    }
  }
  return canon_cols.elements[static_cast<std::size_t>(mat.n)];
}

void accept_if_same_orbit(int& flag, int point) {
  const auto& o = col_cellmap;
  const int nc = invt.newcol;
  const auto at = [&](int c) { return o[static_cast<std::size_t>(c)]; };
  if (mat.q == 2) {
    if (at(point) == at(nc)) flag = 1;
    return;
  }
  const int q = gen_code.q;
  if (at(point) == at(nc - q) || at(point) == at(nc)) flag = 1;
}

int test_candidate(int last, int q, int v, int t, int /*r*/, std::FILE* file, int level, int PUTN1,
                   int kind) {
  if (brute_cut_rejects(level)) {
    branch_cut = 1;
    return 0;
  }
  print_progress(level);
  if (level < 1 || level >= GEN_ROWS) KODRA_FAIL(kUnit, "(level>=1)&&(level<120)");
  const int width = gen_code.N - gen_code.K;
  int placed = width;
  if (kind == 1) {
    if (t != sibling_last_row || v != last || last != q - 1) return 0;
    expand_column_counts(t, q, v, placed);
    if (PUTN1 != placed) KODRA_FAIL(kUnit, "PUTN1!=nn");
    gen_code.k = level;
    gen_code.q = q;
    gen_code.n = width + level;
    for (int c = 1; c <= width; ++c) gen_code[level][c] = new_row[c];
    for (int c = 0; c <= width; ++c) gen_code[0][c] = 0;
  }

  if (kind == 3 || placed == width) {
    gen_code.dreq = gen_code.d;
    if (gen_settings.ORT == 1 && !test_last_row_sum()) return 0;
    if (!test_generated_reversed(kind)) return 0;
    if (!test_generated_dual_conditions()) return 0;
  }

  if (!new_row_normalised(level)) {
    if (single_column_types == 0) write_candidate_record(file, 0, level, v, t, q, kind);
    return 0;
  }

  invt_on = 0;
  invt_allocate();
  if (class_mode == 1) {
    column_classes_of_generated(invt);
    copy_second_table_to_code();
    invt.addinp = 1;
    for (int i = 1; i <= invt.n; ++i) invt.INPinvcolval[i] = invt.invcolval[i];
  } else {
    copy_generated_without_zero_columns();
    // No class sizes outside class mode: nothing of an earlier candidate
    // may enter the values.
    invt.addinp = 0;
  }
  // The generating-set source lists the codewords only below 500 q of them,
  // so a refusal here is a broken invariant: going on would test the matrix
  // of an earlier candidate.
  if (!select_generated_words(500 * static_cast<uint64_t>(q)))
    KODRA_FAIL(kUnit, "prepare_generated_words(500*q)");
  candidate_memory_fits_or_end(level, selected_incidence_estimate());
  build_code_incidence();
  mat.k = mat.m;
  // The last column of the last coordinate, before the marker columns.
  if (class_mode != 1) invt.newcol = mat.n - marker_cols;

  // The main-value test needs values on the columns (invt_on = 1); without
  // them every column has the same value and the test is void.
  bool search = true;
  if ((class_mode == 1 || pair_invariant_option) && invt_on == 1)
    search = invt.invcolval[invt.newcol] == invt.mainval;
  int flag = 0;
  if (search) {
    const double started = cpu_seconds();
    mat_canonize(invt_on);
    canon_search_seconds += cpu_seconds() - started;
    colpart_cell_map(col_orbits);
    accept_if_same_orbit(flag, canon_last_point_in_class());
  }
  if (flag == 1) {
    flag = store_canonical_form(gen_store_file, 3);
    if (flag == 1 && gen_output != nullptr) {
      write_generated_code(gen_output, gen_code);
      check_write_error(gen_output, output_base);
    }
  }
  write_candidate_record(file, flag, level, v, t, q, kind);
  return 0;
}

}  // namespace kodra
