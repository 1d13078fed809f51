// The live partitions of the search against the plain refinement: along
// random paths, individualising a column and refining in place gives the cells
// (as sets, in order) and the trace hash that individualize_element and
// refine_equitable give on copied partitions, and undoing the trail gives the
// parent's partitions back. Includes cells large enough for the hash products
// to wrap at 32 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "canon/canon.h"
#include "canon/canonmem.h"
#include "canon/cells.h"
#include "canon/refine.h"
#include "canon/search.h"
#include "core/shared_state.h"
#include "support/structures.h"

using namespace kodra;
using kodra_test::Matrix;

namespace {

using Cells = std::vector<std::vector<int>>;

Cells cells_of(const opart& p) {
  Cells out;
  for (int i = 1; i <= p.ncells; ++i) {
    std::vector<int> c(p.elements.begin() + p.start[i], p.elements.begin() + p.start[i] + p.size[i]);
    std::sort(c.begin(), c.end());
    out.push_back(c);
  }
  return out;
}

Cells live_cells(const live_side& s) {
  opart p;
  p.elements.resize(static_cast<std::size_t>(s.N) + 1);
  p.start.resize(static_cast<std::size_t>(s.N) + 1);
  p.size.resize(static_cast<std::size_t>(s.N) + 1);
  live_to_opart(s, p);
  return cells_of(p);
}

// Follows `steps` random individualisations from the root of M (colours:
// mode 1) with both refinements, comparing after every step, then undoes.
void compare_paths(const Matrix& M, const std::vector<int>& colours, uint32_t seed, int steps) {
  kodra_test::load_into_mat(M);
  canonmem_ensure(30, 30);
  ASSERT_TRUE(incidence_lists_build(true));
  parts_init_unit(colpart[1], rowpart[1], mat);
  if (!colours.empty()) {
    for (int c = 1; c <= mat.n; ++c) start_colours[c] = colours[static_cast<std::size_t>(c - 1)];
    partition_from_values(colpart[1], start_colours);
  }
  refine_equitable(colpart[1], rowpart[1], 0);
  live_load(colpart[1], rowpart[1]);
  std::mt19937 gen(seed);
  std::vector<int64_t> marks;
  std::vector<Cells> col_history, row_history;
  int L = 1;
  for (; L <= steps && L < 29 && !part_is_discrete(colpart[L]); ++L) {
    target_cell_first_largest(colpart[L]);
    const int t = colpart[L].target;
    ASSERT_EQ(live_cols.start[live_target_cell()], colpart[L].start[t]) << "level " << L;
    const int x = colpart[L].elements[colpart[L].start[t] + static_cast<int>(gen() % static_cast<uint32_t>(colpart[L].size[t]))];
    rowpart_copy(rowpart[L + 1], rowpart[L]);
    individualize_element(colpart[L], colpart[L + 1], x);
    refine_equitable(colpart[L + 1], rowpart[L + 1], 1);
    const uint64_t plain_hash = trace_hash;
    marks.push_back(live_trail_mark());
    col_history.push_back(live_cells(live_cols));
    row_history.push_back(live_cells(live_rows));
    live_individualize_and_refine(x);
    EXPECT_EQ(trace_hash, plain_hash) << "level " << L;
    EXPECT_EQ(live_cells(live_cols), cells_of(colpart[L + 1])) << "level " << L;
    EXPECT_EQ(live_cells(live_rows), cells_of(rowpart[L + 1])) << "level " << L;
    EXPECT_EQ(live_cols.ncells, colpart[L + 1].ncells);
  }
  while (!marks.empty()) {
    live_undo(marks.back());
    EXPECT_EQ(live_cells(live_cols), col_history.back());
    EXPECT_EQ(live_cells(live_rows), row_history.back());
    marks.pop_back();
    col_history.pop_back();
    row_history.pop_back();
  }
  incidence_lists_valid = 0;
}

}  // namespace

TEST(LiveCells, RandomPathsAgreeWithThePlainRefinement) {
  for (uint32_t s = 1; s <= 40; ++s) {
    const int m = 3 + static_cast<int>(s % 9), n = 4 + static_cast<int>((s * 7) % 23);
    const Matrix M = kodra_test::random_matrix(m, n, 0.15 + 0.02 * (s % 30), s);
    compare_paths(M, {}, s, 12);
    std::vector<int> colours(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) colours[static_cast<std::size_t>(c)] = 1 + static_cast<int>((c * s) % 3);
    compare_paths(M, colours, s + 100, 12);
  }
  compare_paths(kodra_test::golay_octads(), {}, 7, 8);
  compare_paths(kodra_test::pg2_incidence(9), {}, 8, 6);
  compare_paths(kodra_test::random_steiner_triple_system(21, 3), {}, 9, 6);
  compare_paths(kodra_test::random_regular_bipartite(40, 3, 4), {}, 10, 6);
}

TEST(LiveCells, RootRefinementAgreesWithThePlainOne) {
  // Colours 1..k drawn at random leave some colours empty: such cells count
  // in the first step's hash.
  for (uint32_t s = 1; s <= 60; ++s) {
    const int m = 1 + static_cast<int>(s % 7), n = 1 + static_cast<int>((s * 5) % 17);
    kodra_test::load_into_mat(kodra_test::random_matrix(m, n, 0.1 + 0.013 * (s % 60), s));
    canonmem_ensure(30, 30);
    ASSERT_TRUE(incidence_lists_build(true));
    std::mt19937 gen(s);
    const int k = 1 + static_cast<int>(s % 4) % n;
    for (int c = 1; c <= n; ++c) start_colours[c] = s % 5 == 0 ? 1 : 1 + static_cast<int>(gen() % static_cast<uint32_t>(k));
    parts_init_unit(colpart[1], rowpart[1], mat);
    partition_from_values(colpart[1], start_colours);
    live_load(colpart[1], rowpart[1]);
    live_refine_root(colpart[1]);
    const uint64_t live_hash = trace_hash;
    refine_equitable(colpart[1], rowpart[1], 0);
    EXPECT_EQ(live_hash, trace_hash) << s;
    EXPECT_EQ(live_cells(live_cols), cells_of(colpart[1])) << s;
    EXPECT_EQ(live_cells(live_rows), cells_of(rowpart[1])) << s;
    incidence_lists_valid = 0;
  }
}

TEST(LiveCells, HashProductsBeyond31BitsAgree) {
  // Row 1 meets all 50000 columns, rows 2 and 3 disjoint halves: all columns
  // are alike; individualising one splits rows 2 and 3, and the other 49999
  // columns split into pieces of 25000 and 24999, whose hash product
  // 5 x 25001 x 24999 exceeds 2^31.
  // Ten columns of row 1 alone form a further cell that no split touches.
  const int n = 50000;
  Matrix M(3, std::vector<uint8_t>(static_cast<std::size_t>(n + 10), 0));
  for (int c = 0; c < n + 10; ++c) M[0][static_cast<std::size_t>(c)] = 1;
  for (int c = 0; c < n; ++c) M[1 + (c & 1)][static_cast<std::size_t>(c)] = 1;
  compare_paths(M, {}, 11, 3);
}
