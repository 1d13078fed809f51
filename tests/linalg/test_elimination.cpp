// Rank, reduced form, systematic form and dual of byte matrices over GF(q).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/init.h"
#include "linalg/rank.h"
#include "support/gf_linear.h"

namespace kodra {
namespace {

using kodra_test::Rows;

class Elimination : public ::testing::Test {
 protected:
  // Runs once for the suite. The current field is global and stays as the last test left it, so
  // each test sets its own before loading a matrix.
  static void SetUpTestSuite() { init_globals(); }
};

// The pivot column of each reduced row: its first non-zero entry.
std::vector<int> pivots_of(const Rows& reduced) {
  std::vector<int> piv;
  for (const auto& row : reduced) {
    // Columns count from 0 here. The row must not be zero, or the search would run past its end;
    // callers pass just the pivot rows.
    int p = 0;
    while (row[static_cast<std::size_t>(p)] == 0) ++p;
    piv.push_back(p);
  }
  return piv;
}

// The first row has its pivot in column 2 and the second in column 1. The reduced rows are not
// sorted by pivot; instead the systematic form takes the columns in pivot order, so 011 becomes
// 101 and 101 becomes 011.
TEST_F(Elimination, PivotRowsKeepTheSourceOrder) {
  ASSERT_TRUE(set_field(2));
  qmat src, out;
  kodra_test::load_rows(src, {{0, 1, 1}, {1, 0, 1}}, 2);
  EXPECT_EQ(qmat_systematic(out, src), 2);
  EXPECT_EQ(kodra_test::rows_of(rref_work, 2, 3), (Rows{{0, 1, 1}, {1, 0, 1}}));
  EXPECT_EQ(rref_work.k, 2);
  EXPECT_EQ(out.k, 2);
  // Columns 2, 1, 3 of the reduced form.
  EXPECT_EQ(kodra_test::rows_of(out, 2, 3), (Rows{{1, 0, 1}, {0, 1, 1}}));
}

TEST_F(Elimination, DependentRowsFollowUnreducedAndTheDualHasNMinusRRows) {
  ASSERT_TRUE(set_field(2));
  qmat src, out;
  kodra_test::load_rows(src, {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, 2);
  EXPECT_EQ(qmat_dual(out, src), 2);  // the rank, not the number of dual rows
  // Row 2 clears column 2 of row 1: 110 + 011 = 101. Row 3 is the sum of the first two and comes
  // back as it was in the source.
  EXPECT_EQ(kodra_test::rows_of(rref_work, 3, 3), (Rows{{1, 0, 1}, {0, 1, 1}, {1, 0, 1}}));
  EXPECT_EQ(rref_work.k, 2);
  EXPECT_EQ(out.k, 1);
  EXPECT_EQ(out.m, 1);
  // The reduced rows say x1 + x3 = 0 and x2 + x3 = 0, so setting the free column 3 to 1 gives 111.
  EXPECT_EQ(kodra_test::rows_of(out, 1, 3), (Rows{{1, 1, 1}}));

  // A zero row is dependent and reappears unchanged after the pivot rows;
  // later source rows still become pivot rows in order.
  qmat rank_dst;
  kodra_test::load_rows(src, {{0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 1}}, 2);
  EXPECT_EQ(qmat_rank(rank_dst, src), 2);
  // 001 takes column 3 as pivot and turns 111 into 110. The zero row and the second 001 then
  // follow in source order.
  EXPECT_EQ(kodra_test::rows_of(rank_dst, 4, 3), (Rows{{0, 0, 1}, {1, 1, 0}, {0, 0, 0}, {0, 0, 1}}));
}

TEST_F(Elimination, TernaryDualOfOneRow) {
  ASSERT_TRUE(set_field(3));
  qmat src, out;
  kodra_test::load_rows(src, {{1, 2}}, 3);
  EXPECT_EQ(qmat_dual(out, src), 1);
  EXPECT_EQ(out.k, 1);
  // With column 2 free and set to 1, column 1 is -2 = 1 mod 3; check: 1 * 1 + 2 * 1 = 3 = 0.
  EXPECT_EQ(kodra_test::rows_of(out, 1, 2), (Rows{{1, 1}}));
}

TEST_F(Elimination, RankZeroAndEmptySources) {
  ASSERT_TRUE(set_field(5));
  qmat src, out;
  kodra_test::load_rows(src, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 5);
  // A stale count that the call has to overwrite even though it finds no pivot.
  out.k = 9;
  EXPECT_EQ(qmat_systematic(out, src), 0);
  EXPECT_EQ(out.k, 0);
  EXPECT_EQ(qmat_dual(out, src), 0);
  EXPECT_EQ(out.k, 4);
  // Everything is orthogonal to the zero code, so its dual is the full space, given by the
  // identity.
  EXPECT_EQ(kodra_test::rows_of(out, 4, 4), (Rows{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}));

  // No rows at all: rank 0, the builders still run.
  qmat none;
  qmat_init(none, 0, 3, 5);
  EXPECT_EQ(qmat_dual(out, none), 0);
  EXPECT_EQ(out.k, 3);
  EXPECT_EQ(qmat_systematic(out, none), 0);
  EXPECT_EQ(out.k, 0);
}

TEST_F(Elimination, TallSourceGetsADualOfItsTrueSize) {
  // More rows than columns (n - m < 0): the dual is shaped after the rank.
  ASSERT_TRUE(set_field(7));
  qmat src, out;
  // Each row is a multiple of (1, 2, 3) mod 7: by 2, 3, 0 and 6, for instance 3 * 3 = 9 = 2. The
  // rank is 1 and the dual has 3 - 1 = 2 rows, whereas n - m would be -2.
  kodra_test::load_rows(src, {{1, 2, 3}, {2, 4, 6}, {3, 6, 2}, {0, 0, 0}, {6, 5, 4}}, 7);
  EXPECT_EQ(qmat_dual(out, src), 1);
  EXPECT_EQ(out.k, 2);
  EXPECT_EQ(out.m, 2);
  EXPECT_TRUE(kodra_test::all_zero(kodra_test::gf_product_transpose({{1, 2, 3}}, kodra_test::rows_of(out, 2, 3))));
}

TEST_F(Elimination, InPlaceRankKeepsTheDependentRows) {
  ASSERT_TRUE(set_field(2));
  qmat m;
  kodra_test::load_rows(m, {{1, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, 2);
  // One matrix serves as all three arguments. The second pivot row lands where the dependent row
  // 110 stood, so that row must survive being overwritten to reappear in third place.
  EXPECT_EQ(qmat_rref(m, m, m, 0), 2);
  EXPECT_EQ(kodra_test::rows_of(m, 4, 3), (Rows{{1, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 0, 1}}));
}

struct code_case {
  std::string name;
  int q;
  Rows rows;        // built once the field is current
  int rank;         // known, or -1 for the test's own rank
};

std::vector<code_case> code_table() {
  std::vector<code_case> t;
  auto add = [&](std::string name, int q, auto build, int rank) {
    // The field is made current before build() runs, because the builders make their rows for the
    // current field.
    EXPECT_TRUE(set_field(q));
    t.push_back({std::move(name), q, build(), rank});
  };
  add("Hamming [7,4]", 2, [] { return kodra_test::hamming7_generator(); }, 4);
  add("Golay [24,12]", 2, [] { return kodra_test::golay24_generator(); }, 12);
  add("ternary Golay [12,6]", 3, [] { return kodra_test::ternary_golay12_generator(); }, 6);
  add("hexacode [6,3]", 4, [] { return kodra_test::hexacode_generator(); }, 3);
  // Random codes with dependent rows and zero columns.
  add("GF(2) 9x20", 2, [] { return kodra_test::random_rows(9, 20, 2, 6, {0, 7, 19}, 11); }, -1);
  add("GF(3) 8x15", 3, [] { return kodra_test::random_rows(8, 15, 3, 5, {3, 4}, 12); }, -1);
  add("GF(4) 7x13", 4, [] { return kodra_test::random_rows(7, 13, 4, 4, {12}, 13); }, -1);
  add("GF(5) 10x18", 5, [] { return kodra_test::random_rows(10, 18, 5, 7, {0, 1, 17}, 14); }, -1);
  add("GF(16) 6x40", 16, [] { return kodra_test::random_rows(6, 40, 16, 4, {20}, 15); }, -1);
  add("GF(64) 9x33", 64, [] { return kodra_test::random_rows(9, 33, 64, 6, {5, 32}, 16); }, -1);
  // 300 columns take column numbers beyond 255, more than a byte can hold.
  add("GF(7) 30x300", 7, [] { return kodra_test::random_rows(30, 300, 7, 25, {299}, 17); }, -1);
  // 12 rows in 10 columns leave at least two rows dependent, and n - m is negative.
  add("GF(2) 12x10 tall", 2, [] { return kodra_test::random_rows(12, 10, 2, 12, {4}, 18); }, -1);
  return t;
}

TEST_F(Elimination, RankSystematicAndDualOnATableOfCodes) {
  for (const code_case& c : code_table()) {
    SCOPED_TRACE(c.name);
    // Needed again for each case: building the table left the field of its last entry current.
    ASSERT_TRUE(set_field(c.q));
    const int m = static_cast<int>(c.rows.size());
    const int n = static_cast<int>(c.rows[0].size());
    const int expected = c.rank >= 0 ? c.rank : kodra_test::gf_rank(c.rows);
    if (c.rank >= 0) {
      // Checks the helper's rank against the known codes, since the same helper supplies the
      // expectation for the random ones.
      EXPECT_EQ(kodra_test::gf_rank(c.rows), c.rank);
    }
    qmat G, S, H, R;
    kodra_test::load_rows(G, c.rows, c.q);

    EXPECT_EQ(qmat_rank(R, G), expected);
    EXPECT_EQ(R.k, expected);

    // Reduced form: pivot rows in source order, dependent rows unchanged.
    ASSERT_EQ(qmat_systematic(S, G), expected);
    // rref_work is shared by the elimination calls, so it has to be read before qmat_dual below
    // works in it.
    const Rows reduced = kodra_test::rows_of(rref_work, expected, n);
    const std::vector<int> piv = pivots_of(reduced);
    for (int i = 0; i < expected; ++i)
      for (int t = 0; t < expected; ++t)
        EXPECT_EQ(reduced[i][piv[t]], i == t ? 1 : 0);
    Rows dependent;
    Rows seen;
    for (const auto& row : c.rows) {
      // A row is dependent when adding it to the rows before it does not raise the rank. In the
      // first round seen is empty, so a leading zero row counts as dependent.
      const int before = kodra_test::gf_rank(seen);
      seen.push_back(row);
      if (kodra_test::gf_rank(seen) == before) dependent.push_back(row);
    }
    EXPECT_EQ(kodra_test::rows_of(rref_work, m, n),
              kodra_test::stacked(reduced, dependent));
    // Stacking the reduced rows on the source adds no rank, so they lie in its row space; being
    // independent by their unit columns, they span it.
    EXPECT_EQ(kodra_test::gf_rank(kodra_test::stacked(c.rows, reduced)), expected);

    // Systematic form: [I | A] in the columns piv, then the others ascending,
    // with the row space of G in those columns.
    EXPECT_EQ(S.k, expected);
    // Zero-based column order of the systematic form: pivots (1, 0) of three columns give (1, 0,
    // 2).
    std::vector<int> perm = piv;
    for (int j = 0; j < n; ++j)
      if (std::find(piv.begin(), piv.end(), j) == piv.end()) perm.push_back(j);
    const Rows systematic = kodra_test::rows_of(S, expected, n);
    for (int i = 0; i < expected; ++i)
      for (int t = 0; t < expected; ++t) EXPECT_EQ(systematic[i][t], i == t ? 1 : 0);
    const Rows permuted = kodra_test::columns_permuted(c.rows, perm);
    // The systematic rows are independent, so an unchanged rank of the stack means both matrices
    // span the same space.
    EXPECT_EQ(kodra_test::gf_rank(kodra_test::stacked(permuted, systematic)), expected);

    // Dual: n - r independent rows orthogonal to G.
    ASSERT_EQ(qmat_dual(H, G), expected);
    // Asserted, not just expected, because the next lines read exactly this many rows from H.
    ASSERT_EQ(H.k, n - expected);
    EXPECT_EQ(H.m, n - expected);
    const Rows dual = kodra_test::rows_of(H, n - expected, n);
    EXPECT_EQ(kodra_test::gf_rank(dual), n - expected);
    // Together with the rank just checked this proves H spans the whole dual: n - r independent
    // vectors orthogonal to a code of rank r leave no room for more.
    EXPECT_TRUE(kodra_test::all_zero(kodra_test::gf_product_transpose(c.rows, dual)));
  }
}

TEST_F(Elimination, SelfDualCodesAreTheirOwnDuals) {
  for (auto [q, G] : {std::pair{2, kodra_test::golay24_generator()},
                      std::pair{3, kodra_test::ternary_golay12_generator()}}) {
    ASSERT_TRUE(set_field(q));
    // Establishes the premise with the helpers' arithmetic: G is orthogonal to itself and has half
    // as many rows as columns, 12 of 24 and 6 of 12.
    ASSERT_TRUE(kodra_test::all_zero(kodra_test::gf_product_transpose(G, G)));
    qmat src, H;
    kodra_test::load_rows(src, G, q);
    qmat_dual(H, src);
    const Rows dual = kodra_test::rows_of(H, H.k, src.n);
    // The two bases need not be equal row by row. A stacked rank equal to the number of rows of G
    // means no dual row leaves the row space of G.
    EXPECT_EQ(kodra_test::gf_rank(kodra_test::stacked(G, dual)), static_cast<int>(G.size()));
  }
}

}  // namespace
}  // namespace kodra
