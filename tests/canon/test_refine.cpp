// Equitable refinement: hand-computed splits and hashes, the choice of the
// pieces left out of the next splitters, and the equitability and
// relabelling-invariance of the result on random matrices.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "canon/canonmem.h"
#include "canon/refine.h"
#include "canon/search.h"
#include "core/records.h"
#include "core/shared_state.h"

using namespace kodra;

namespace {

void load(const std::vector<std::vector<int>>& M, int ncols = -1) {
  const int m = static_cast<int>(M.size());
  const int n = ncols >= 0 ? ncols : static_cast<int>(M[0].size());
  qmat_init(mat, m, n, 2);
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= n; ++c) mat.a[r][c] = static_cast<uint8_t>(M[r - 1][c - 1]);
  canonmem_ensure(30, 30);
}

std::vector<int> sizes(const opart& p) { return std::vector<int>(p.size.begin() + 1, p.size.begin() + 1 + p.ncells); }
std::vector<int> elements(const opart& p) {
  return std::vector<int>(p.elements.begin() + 1, p.elements.begin() + 1 + p.nelem);
}
std::vector<int> list(const ilist& l) { return std::vector<int>(l.a.begin() + 1, l.a.begin() + 1 + l.n); }

void refine_root(opart& C, opart& R) {
  parts_init_unit(C, R, mat);
  refine_equitable(C, R, 0);
}

// Every row of a row cell has the same number of incidences in each column
// cell, and every column of a column cell the same number in each row cell.
bool equitable(const opart& C, const opart& R) {
  for (int i = 1; i <= R.ncells; ++i) {
    for (int j = 1; j <= C.ncells; ++j) {
      int first = -1;
      for (int p = R.start[i]; p < R.start[i] + R.size[i]; ++p) {
        int count = 0;
        for (int k = C.start[j]; k < C.start[j] + C.size[j]; ++k) count += mat.a[R.elements[p]][C.elements[k]] == 1;
        if (first < 0) first = count;
        if (count != first) return false;
      }
      first = -1;
      for (int k = C.start[j]; k < C.start[j] + C.size[j]; ++k) {
        int count = 0;
        for (int p = R.start[i]; p < R.start[i] + R.size[i]; ++p) count += mat.a[R.elements[p]][C.elements[k]] == 1;
        if (first < 0) first = count;
        if (count != first) return false;
      }
    }
  }
  return true;
}

// One refinement step from a zero hash: the rows of rowpart[1] against
// column cell `cell` of colpart[1] (rows), or the columns against row cell
// `cell`.
void refine_one_step(bool rows, int cell) {
  trace_hash = 0;
  all_cells = 0;
  ilist& splitters = rows ? col_splitters : row_splitters;
  splitters.a[1] = cell;
  splitters.n = 1;
  if (rows)
    rowpart_refine(rowpart[1], colpart[1]);
  else
    colpart_refine(colpart[1], rowpart[1]);
}

void refine_rows_by(int cell) { refine_one_step(true, cell); }
void refine_cols_by(int cell) { refine_one_step(false, cell); }

// The root partitions are colpart[1] and rowpart[1], fetched afresh after
// every load (a load may regrow the work memory).

}  // namespace

TEST(Refine, HashesOfSmallMatricesByHand) {
  load({{1, 0}, {0, 1}});
  refine_root(colpart[1], rowpart[1]);
  EXPECT_EQ(trace_hash, 0u);
  EXPECT_EQ(colpart[1].ncells, 1);
  // Individualising column 1 separates everything: 3*1*1 + 3*2*1 = 9 (mod 11)
  // on the rows, then the column cell {2} is a singleton.
  colpart[1].target = 1;
  individualize_first(colpart[1], colpart[2]);
  rowpart_copy(rowpart[2], rowpart[1]);
  refine_equitable(colpart[2], rowpart[2], 1);
  EXPECT_EQ(trace_hash, 9u);
  EXPECT_EQ(elements(rowpart[2]), (std::vector<int>{2, 1}));

  load({{1, 1, 1}, {1, 1, 1}});
  refine_root(colpart[1], rowpart[1]);
  // Row step: one piece of 2 (start 1): 6. Column step by the one row cell:
  // one piece of 3: (6 + 15) mod 33 = 21; all_cells gives col_splitters {1};
  // loop row step: (21 + 6) mod 11 = 5; rows unchanged: stop.
  EXPECT_EQ(trace_hash, 5u);
}

TEST(Refine, AlikeColumnsStopAfterThreeSteps) {
  // Every column is (1, 0, 1). Row step: pieces {2} (start 1, size 1) and
  // {1, 3} (start 2, size 2): 3 then (3 + 12) mod 11 = 4. Column step by {2}:
  // (4 + 20) mod 33 = 24, by {1, 3}: (24 + 20) mod 33 = 11. Loop row step:
  // {1, 3} unsplit, (11 + 6) mod 11 = 6, nothing changed: stop (a fourth step
  // would change the hash).
  load({{1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}});
  refine_root(colpart[1], rowpart[1]);
  EXPECT_EQ(trace_hash, 6u);
  EXPECT_EQ(colpart[1].ncells, 1);
  EXPECT_EQ(elements(rowpart[1]), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(sizes(rowpart[1]), (std::vector<int>{1, 2}));
  EXPECT_EQ(col_splitters.n, 0);
  // The last row step changed nothing, so it named no splitters.
  EXPECT_EQ(row_splitters.n, 0);
}

TEST(Refine, EmptySplitterAndColourGap) {
  load({{1, 0, 1}, {0, 1, 1}, {1, 1, 0}, {0, 0, 1}, {1, 0, 0}});
  parts_init_unit(colpart[1], rowpart[1], mat);
  start_colours[1] = 1;
  start_colours[2] = 3;
  start_colours[3] = 3;
  partition_from_values(colpart[1], start_colours);
  EXPECT_EQ(sizes(colpart[1]), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(elements(colpart[1]), (std::vector<int>{1, 2, 3}));

  // Rows against the empty cell 2: all counts 0, one piece of 5: 15 mod 11.
  refine_rows_by(2);
  EXPECT_EQ(trace_hash, 4u);
  EXPECT_EQ(rowpart[1].ncells, 1);
  EXPECT_EQ(row_splitters.n, 0);

  // The first refinement removes the empty cell. By hand: rows by column
  // cell {1}: {2,4} {1,3,5}, hash 6, 0; by the empty cell: 6, 4; by {2,3}:
  // {4} {2} | {5} {1,3}, hash 7, 2, 5, 6. Columns by row cell {4}: the empty
  // cell yields no piece, {2,3} splits into {2} {3}: 11, 21 (mod 33). Loop
  // row step: by {1} {1,3} stays (5), by {2} it splits into {1} {3}: 8, 3.
  // The columns are discrete, the next column step changes nothing: stop.
  parts_init_unit(colpart[1], rowpart[1], mat);
  partition_from_values(colpart[1], start_colours);
  refine_equitable(colpart[1], rowpart[1], 0);
  for (int i = 1; i <= colpart[1].ncells; ++i) EXPECT_GT(colpart[1].size[i], 0);
  EXPECT_EQ(elements(colpart[1])[0], 1);
  EXPECT_EQ(sizes(colpart[1]), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(elements(colpart[1]), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(elements(rowpart[1]), (std::vector<int>{4, 2, 5, 1, 3}));
  EXPECT_EQ(trace_hash, 3u);
}

TEST(Refine, LeftOutPiecesDifferBetweenSides) {
  // Rows: counts 0, 0 | 1, 1, 1 | 2, 2, 2 in scrambled order -> pieces of
  // sizes 2, 3, 3; the rows side leaves out the first piece of size 3.
  load({{1, 0}, {0, 0}, {1, 1}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {1, 0}});
  parts_init_unit(colpart[1], rowpart[1], mat);
  refine_rows_by(1);
  EXPECT_EQ(sizes(rowpart[1]), (std::vector<int>{2, 3, 3}));
  EXPECT_EQ(elements(rowpart[1]), (std::vector<int>{2, 6, 1, 4, 8, 3, 5, 7}));  // stable
  EXPECT_EQ(row_largest[1], 2);
  EXPECT_EQ(list(row_splitters), (std::vector<int>{1, 3}));
  // Hash: 3*1*2 = 6, (6 + 3*3*3) mod 11 = 0, (0 + 3*6*3) mod 11 = 10.
  EXPECT_EQ(trace_hash, 10u);

  // The transpose: the columns side leaves out the second (last) one.
  load({{1, 0, 1, 1, 1, 0, 1, 1}, {0, 0, 1, 0, 1, 0, 1, 0}});
  parts_init_unit(colpart[1], rowpart[1], mat);
  refine_cols_by(1);
  EXPECT_EQ(sizes(colpart[1]), (std::vector<int>{2, 3, 3}));
  EXPECT_EQ(elements(colpart[1]), (std::vector<int>{2, 6, 1, 4, 8, 3, 5, 7}));
  EXPECT_EQ(col_largest[1], 3);
  EXPECT_EQ(list(col_splitters), (std::vector<int>{1, 2}));
  // Hash: 5*1*2 = 10, (10 + 5*3*3) mod 33 = 22, (22 + 5*6*3) mod 33 = 13.
  EXPECT_EQ(trace_hash, 13u);
}

TEST(Refine, OnlyEntriesEqualToOneAreIncidences) {
  load({{2, 1}, {0, 1}, {1, 2}});
  refine_root(colpart[1], rowpart[1]);
  const std::vector<int> cs = elements(colpart[1]), rs = elements(rowpart[1]);
  const std::vector<int> csz = sizes(colpart[1]), rsz = sizes(rowpart[1]);
  const uint64_t h = trace_hash;
  load({{0, 1}, {0, 1}, {1, 0}});
  refine_root(colpart[1], rowpart[1]);
  // By hand: rows by {1,2}: one piece, 9; columns by the one row cell: {1}
  // {2}, 14, 24 (mod 33); rows by {1}: {1,2} {3}, 30, 6; by {2}: {1,2} stays,
  // 1; the discrete columns do not change: stop.
  EXPECT_EQ(sizes(colpart[1]), (std::vector<int>{1, 1}));
  EXPECT_EQ(elements(rowpart[1]), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(sizes(rowpart[1]), (std::vector<int>{2, 1}));
  EXPECT_EQ(trace_hash, 1u);
  EXPECT_EQ(elements(colpart[1]), cs);
  EXPECT_EQ(elements(rowpart[1]), rs);
  EXPECT_EQ(sizes(colpart[1]), csz);
  EXPECT_EQ(sizes(rowpart[1]), rsz);
  EXPECT_EQ(trace_hash, h);
}

TEST(Refine, EquitableAndInvariantUnderRelabelling) {
  std::mt19937 rng(2024);
  for (int t = 0; t < 300; ++t) {
    const int m = 1 + static_cast<int>(rng() % 20), n = 1 + static_cast<int>(rng() % 20);
    std::bernoulli_distribution bit(0.1 + 0.8 * (t % 5) / 4.0);
    std::vector<std::vector<int>> M(m, std::vector<int>(n));
    // Some regular structure: repeat rows and columns now and then.
    for (auto& row : M)
      for (auto& x : row) x = bit(rng);
    if (t % 3 == 0 && m > 1) M[m - 1] = M[0];
    load(M);
    refine_root(colpart[1], rowpart[1]);
    ASSERT_TRUE(equitable(colpart[1], rowpart[1])) << t;
    const std::vector<int> csz = sizes(colpart[1]), rsz = sizes(rowpart[1]);
    const uint64_t h = trace_hash;
    // Mode 1 after an individualisation stays equitable.
    if (!part_is_discrete(colpart[1])) {
      target_cell_first_largest(colpart[1]);
      individualize_first(colpart[1], colpart[2]);
      rowpart_copy(rowpart[2], rowpart[1]);
      refine_equitable(colpart[2], rowpart[2], 1);
      ASSERT_TRUE(equitable(colpart[2], rowpart[2])) << t;
    }
    std::vector<int> rp(m), cp(n);
    std::iota(rp.begin(), rp.end(), 0);
    std::iota(cp.begin(), cp.end(), 0);
    std::shuffle(rp.begin(), rp.end(), rng);
    std::shuffle(cp.begin(), cp.end(), rng);
    std::vector<std::vector<int>> P(m, std::vector<int>(n));
    for (int r = 0; r < m; ++r)
      for (int c = 0; c < n; ++c) P[rp[r]][cp[c]] = M[r][c];
    load(P);
    refine_root(colpart[1], rowpart[1]);
    EXPECT_EQ(sizes(colpart[1]), csz) << t;
    EXPECT_EQ(sizes(rowpart[1]), rsz) << t;
    EXPECT_EQ(trace_hash, h) << t;
  }
}

TEST(Refine, HashProductsWrapIn32Bits) {
  // 5 * 20001 * 25000 and 3 * 30001 * 30000 pass 2^31: the products wrap to
  // negative 32-bit values before the unsigned 64-bit sum (values computed by
  // hand from that arithmetic; without the wrap they would be 31 and 1).
  qmat_init(mat, 1, 45000, 2);
  for (int c = 1; c <= 45000; ++c) mat.a[1][c] = c > 20000;
  canonmem_ensure(30, 30);
  refine_root(colpart[1], rowpart[1]);
  EXPECT_EQ(sizes(colpart[1]), (std::vector<int>{20000, 25000}));
  EXPECT_EQ(trace_hash, 10u);

  qmat_init(mat, 60000, 1, 2);
  for (int r = 1; r <= 60000; ++r) mat.a[r][1] = r > 30000;
  canonmem_ensure(30, 30);
  parts_init_unit(colpart[1], rowpart[1], mat);
  refine_rows_by(1);
  EXPECT_EQ(sizes(rowpart[1]), (std::vector<int>{30000, 30000}));
  EXPECT_EQ(trace_hash, 2u);
}
