// The live partitions of the search against the plain refinement: along
// random paths, individualising a column and refining in place gives the cells
// (as sets, in order) and the trace hash that individualize_element and
// refine_equitable give on copied partitions, and undoing the trail gives the
// parent's partitions back. Includes cells large enough for the hash products
// to wrap at 32 bits. Dense matrices count through their bit matrices where
// that is cheaper, so both ways of counting take part.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The cell index of every element, live and in the partition p.
std::vector<int> live_indices(live_side& s) {
  std::vector<int> out;
  for (int e = 1; e <= s.N; ++e) out.push_back(live_cell_index(s, e));
  return out;
}
std::vector<int> indices_of(const opart& p) {
  std::vector<int> out(static_cast<std::size_t>(p.nelem));
  for (int i = 1; i <= p.ncells; ++i)
    for (int q = p.start[i]; q < p.start[i] + p.size[i]; ++q) out[static_cast<std::size_t>(p.elements[q] - 1)] = i;
  return out;
}

// Follows `steps` random individualisations from the root of M (colours:
// mode 1) with both refinements, comparing after every step, then undoes.
// Every step is refined three times, undone in between, so that going back
// to a node finds it by the trail once and then by its copy (when the splits
// are many), with the cell indices asked for in between; the way back jumps
// over several levels first. by_prefix: the cell indices come through the
// word prefixes of the cell starts (the words' trees dropped).
void compare_paths(const Matrix& M, const std::vector<int>& colours, uint32_t seed, int steps, bool by_prefix = false) {
  kodra_test::load_into_mat(M);
  canonmem_ensure(30, 30);
  ASSERT_TRUE(incidence_lists_build(true));
  incidence_bits_build();
  parts_init_unit(colpart[1], rowpart[1], mat);
  if (!colours.empty()) {
    for (int c = 1; c <= mat.n; ++c) start_colours[c] = colours[static_cast<std::size_t>(c - 1)];
    partition_from_values(colpart[1], start_colours);
  }
  refine_equitable(colpart[1], rowpart[1], 0);
  live_load(colpart[1], rowpart[1]);
  if (by_prefix) {
    live_drop_word_tree(live_cols);
    live_drop_word_tree(live_rows);
  }
  std::mt19937 gen(seed);
  std::vector<int64_t> marks;
  std::vector<int> chosen;
  std::vector<Cells> col_history, row_history;
  int L = 1;
  for (; L <= steps && L < 29 && !part_is_discrete(colpart[L]); ++L) {
    target_cell_first_largest(colpart[L]);
    ASSERT_EQ(live_cols.start[live_target_cell()], colpart[L].start[colpart[L].target]) << "level " << L;
    // Any cell of two or more may be individualised (not only the target):
    // cells made by earlier levels take their turn too.
    std::vector<int> multi;
    for (int i = 1; i <= colpart[L].ncells; ++i)
      if (colpart[L].size[i] >= 2) multi.push_back(i);
    const int t = multi[gen() % multi.size()];
    colpart[L].target = t;
    const int x = colpart[L].elements[colpart[L].start[t] + static_cast<int>(gen() % static_cast<uint32_t>(colpart[L].size[t]))];
    rowpart_copy(rowpart[L + 1], rowpart[L]);
    individualize_element(colpart[L], colpart[L + 1], x);
    refine_equitable(colpart[L + 1], rowpart[L + 1], 1);
    const uint64_t plain_hash = trace_hash;
    marks.push_back(live_trail_mark());
    chosen.push_back(x);
    col_history.push_back(live_cells(live_cols));
    row_history.push_back(live_cells(live_rows));
    for (int again = 0; again < 3; ++again) {
      if (again > 0) {
        live_undo(marks.back());
        EXPECT_EQ(live_indices(live_cols), indices_of(colpart[L])) << "level " << L;
        EXPECT_EQ(live_indices(live_rows), indices_of(rowpart[L])) << "level " << L;
      }
      live_individualize_and_refine(x);
      EXPECT_EQ(trace_hash, plain_hash) << "level " << L;
      EXPECT_EQ(live_cells(live_cols), cells_of(colpart[L + 1])) << "level " << L;
      EXPECT_EQ(live_cells(live_rows), cells_of(rowpart[L + 1])) << "level " << L;
      EXPECT_EQ(live_cols.ncells, colpart[L + 1].ncells);
      EXPECT_EQ(live_indices(live_cols), indices_of(colpart[L + 1])) << "level " << L;
      EXPECT_EQ(live_indices(live_rows), indices_of(rowpart[L + 1])) << "level " << L;
    }
  }
  // Back over several levels at once to the middle one, then level by level.
  --L;
  for (const std::size_t middle = (marks.size() + 1) / 2; marks.size() > middle; --L) {
    marks.pop_back();
    chosen.pop_back();
    col_history.pop_back();
    row_history.pop_back();
  }
  // At each level on the way back: the node, then its child once more.
  for (; !marks.empty(); --L) {
    for (int again = 0; again < 2; ++again) {
      live_undo(marks.back());
      EXPECT_EQ(live_cells(live_cols), col_history.back());
      EXPECT_EQ(live_cells(live_rows), row_history.back());
      EXPECT_EQ(live_indices(live_cols), indices_of(colpart[L])) << "level " << L;
      EXPECT_EQ(live_indices(live_rows), indices_of(rowpart[L])) << "level " << L;
      if (again == 1) break;
      live_individualize_and_refine(chosen.back());
      EXPECT_EQ(live_indices(live_cols), indices_of(colpart[L + 1])) << "level " << L;
      EXPECT_EQ(live_indices(live_rows), indices_of(rowpart[L + 1])) << "level " << L;
    }
    chosen.pop_back();
    marks.pop_back();
    col_history.pop_back();
    row_history.pop_back();
  }
  incidence_lists_valid = 0;
  incidence_bits_valid = 0;
}

// M with its incidence lists, the equitable root of one cell a side in
// colpart[1], rowpart[1], and the live pair loaded from it.
bool load_refined_root(const Matrix& M) {
  kodra_test::load_into_mat(M);
  canonmem_ensure(30, 30);
  if (!incidence_lists_build(true)) return false;
  parts_init_unit(colpart[1], rowpart[1], mat);
  refine_equitable(colpart[1], rowpart[1], 0);
  live_load(colpart[1], rowpart[1]);
  return true;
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
  compare_paths(kodra_test::random_steiner_triple_system(25, 4), {}, 14, 8);
  for (uint32_t s = 15; s <= 20; ++s) compare_paths(kodra_test::random_matrix(30, 50, 0.15, s), {}, s, 12);
  // Dense enough for the bit matrices.
  compare_paths(kodra_test::random_matrix(70, 90, 0.4, 12), {}, 12, 6);
  std::vector<int> three(96);
  for (int c = 0; c < 96; ++c) three[static_cast<std::size_t>(c)] = 1 + c % 3;
  compare_paths(kodra_test::random_matrix(64, 96, 0.3, 13), three, 13, 6);
}

TEST(LiveCells, IndicesThroughTheWordPrefixesAgree) {
  // Sides of several words of cell starts, so that the prefixes sum words;
  // each index is asked for at a node, after its children, and after a jump
  // back over several levels, when a prefix made below must not serve.
  compare_paths(kodra_test::golay_octads(), {}, 7, 8, true);
  compare_paths(kodra_test::pg2_incidence(9), {}, 8, 6, true);
  compare_paths(kodra_test::random_steiner_triple_system(21, 3), {}, 9, 6, true);
  compare_paths(kodra_test::random_matrix(70, 90, 0.4, 12), {}, 12, 6, true);
  std::vector<int> three(200);
  for (int c = 0; c < 200; ++c) three[static_cast<std::size_t>(c)] = 1 + c % 3;
  compare_paths(kodra_test::random_matrix(150, 200, 0.05, 16), three, 16, 10, true);
  // Siblings: the children of a transitive root have trails of one length
  // but cells of their own, and each takes its own indices.
  for (const Matrix& M : {kodra_test::golay_octads(), kodra_test::pg2_incidence(9)}) {
    ASSERT_TRUE(load_refined_root(M));
    live_drop_word_tree(live_cols);
    live_drop_word_tree(live_rows);
    const int64_t root = live_trail_mark();
    target_cell_first_largest(colpart[1]);
    const int t = colpart[1].target;
    ASSERT_GE(colpart[1].size[t], 6);
    for (int i = 0; i < 6; ++i) {
      const int x = colpart[1].elements[colpart[1].start[t] + i];
      rowpart_copy(rowpart[2], rowpart[1]);
      individualize_element(colpart[1], colpart[2], x);
      refine_equitable(colpart[2], rowpart[2], 1);
      live_individualize_and_refine(x);
      EXPECT_EQ(live_indices(live_cols), indices_of(colpart[2])) << "column " << x;
      EXPECT_EQ(live_indices(live_rows), indices_of(rowpart[2])) << "column " << x;
      live_undo(root);
    }
    incidence_lists_valid = 0;
  }
}

TEST(LiveCells, PassTokensWrappingRoundKeepTheRefinement) {
  // Marks are tokens compared for equality: at the wrap-round every mark is
  // cleared, and nothing may bring an old token back (the way back restores
  // the root from a copy, which holds no marks). The child of the root is
  // refined and undone with the first tokens; with the tokens near the end,
  // it is refined once more, round the wrap-round, and then again and again
  // through the tokens the first passes used, the root restored from its
  // copy each time.
  // Every column twice: one cell per side at the root, and the child keeps
  // most columns in pairs (cells of two whose marks outlive the undo).
  Matrix M = kodra_test::random_regular_bipartite(40, 3, 4);
  for (auto& row : M) row.insert(row.end(), row.begin(), row.end());
  ASSERT_TRUE(load_refined_root(M));
  target_cell_first_largest(colpart[1]);
  const int x = colpart[1].elements[colpart[1].start[colpart[1].target]];
  rowpart_copy(rowpart[2], rowpart[1]);
  individualize_element(colpart[1], colpart[2], x);
  refine_equitable(colpart[2], rowpart[2], 1);
  const uint64_t hash = trace_hash;
  const int64_t root = live_trail_mark();
  const uint32_t t0 = live_pass_token();
  live_individualize_and_refine(x);
  const uint32_t passes = live_pass_token() - t0;
  ASSERT_GE(passes, 2u);
  ASSERT_GT(live_trail_mark() - root, 8);  // enough splits for a copy of the root
  live_undo(root);
  auto child_again = [&]() {
    live_individualize_and_refine(x);
    EXPECT_EQ(trace_hash, hash) << live_pass_token();
    EXPECT_EQ(live_cells(live_cols), cells_of(colpart[2])) << live_pass_token();
    EXPECT_EQ(live_cells(live_rows), cells_of(rowpart[2])) << live_pass_token();
    live_undo(root);
    EXPECT_EQ(live_cells(live_cols), cells_of(colpart[1])) << live_pass_token();
    EXPECT_EQ(live_cells(live_rows), cells_of(rowpart[1])) << live_pass_token();
  };
  live_set_pass_token(0xffffffffu - 1 - passes / 2);
  child_again();
  ASSERT_LT(live_pass_token(), passes);  // round the wrap
  for (int again = 0; again < 3; ++again) child_again();
  incidence_lists_valid = 0;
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

TEST(LiveCells, BitMatricesHoldTheIncidences) {
  // Shapes around the word size, entries 0, 1 and 2 (only 1 is an
  // incidence); a matrix too small and one too sparse for the bits.
  for (const auto& [m, n, values] : std::vector<std::array<int, 3>>{{64, 64, 2}, {65, 130, 3}, {130, 64, 2}, {1, 5000, 3}, {7, 701, 2}}) {
    Matrix M(static_cast<std::size_t>(m), std::vector<uint8_t>(static_cast<std::size_t>(n)));
    std::mt19937 gen(static_cast<uint32_t>(m * 1000 + n));
    for (auto& row : M)
      for (auto& x : row) x = static_cast<uint8_t>(gen() % static_cast<uint32_t>(values));
    M[0][0] = 1;
    kodra_test::load_into_mat(M);
    ASSERT_TRUE(incidence_bits_build()) << m << "x" << n;
    for (int r = 1; r <= m; ++r) {
      for (int c = 1; c <= n; ++c) {
        const bool one = M[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] == 1;
        const uint64_t rb = incidence_row_bits[static_cast<std::size_t>(r * incidence_row_words + (c >> 6))];
        const uint64_t cb = incidence_col_bits[static_cast<std::size_t>(c * incidence_col_words + (r >> 6))];
        ASSERT_EQ((rb >> (c & 63)) & 1, one ? 1u : 0u) << r << " " << c;
        ASSERT_EQ((cb >> (r & 63)) & 1, one ? 1u : 0u) << r << " " << c;
      }
    }
    incidence_bits_valid = 0;
  }
  kodra_test::load_into_mat(kodra_test::identity_matrix(100));
  EXPECT_FALSE(incidence_bits_build());
  kodra_test::load_into_mat(kodra_test::all_ones(3, 5));
  EXPECT_FALSE(incidence_bits_build());
}
