// Disjoint information sets: construction, exchange passes, and the
// matrices systematic on each set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/bits.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "linalg/rank.h"
#include "support/gf_linear.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using kodra_test::Rows;
using Sets = std::vector<std::vector<int>>;

// With the trace on, exchanges append it to RES in the current folder: the
// tests read it to see which exchanges were made.
class Infsets : public scratch_dir_test {
 protected:
  static void SetUpTestSuite() { init_globals(); }
  void SetUp() override {
    scratch_dir_test::SetUp();
    word_packing = 0;
    infsettv.savewords = 0;
    exchange_trace = true;
  }
  void TearDown() override {
    exchange_trace = false;
    scratch_dir_test::TearDown();
  }
};

TEST(ExchangeTrace, OffByDefault) {
  const scratch_dir dir = enter_scratch_dir();
  init_globals();
  word_packing = 0;
  set_field(2);
  qmat G;
  // The same code as ExchangeDropsTheLastSet: one exchange is made.
  kodra_test::load_rows(G, {{1, 0, 0, 0, 0, 0}, {1, 0, 1, 1, 1, 1}, {0, 1, 1, 0, 0, 0}}, 2);
  disjoint_infsets(G);
  EXPECT_EQ(infsettv.b, 3);
  EXPECT_FALSE(std::ifstream("RES").good());
  leave_scratch_dir(dir);
}

Sets sets_of_infsettv() {
  Sets sets;
  for (int i = 1; i <= infsettv.b; ++i) {
    std::vector<int> set;
    for (int t = 1; t <= infsettv.k[i]; ++t) set.push_back(infsettv.a[i][t]);
    sets.push_back(set);
  }
  return sets;
}

Sets infsets_of(const Rows& rows, int q) {
  EXPECT_TRUE(set_field(q));
  qmat G;
  kodra_test::load_rows(G, rows, q);
  disjoint_infsets(G);
  return sets_of_infsettv();
}

void check_infsets(const Rows& rows, int q, bool packed);

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(Infsets, SquareCodeIsOneFullSet) {
  EXPECT_EQ(infsets_of({{1, 2, 0}, {0, 1, 1}, {2, 0, 1}}, 3), (Sets{{1, 2, 3}}));
  EXPECT_EQ(infsettv.nfull, 1);
  EXPECT_EQ(infsettv.stamp, 3);
}

TEST_F(Infsets, TwoFullSets) {
  EXPECT_EQ(infsets_of({{1, 0, 1, 0}, {0, 1, 0, 1}}, 2), (Sets{{1, 2}, {3, 4}}));
  EXPECT_EQ(infsettv.nfull, 2);
  EXPECT_FALSE(std::ifstream("RES").good());  // no exchange was made
}

TEST_F(Infsets, ExchangeDropsTheLastSet) {
  // First {1,2,3}, {4}, {5}, {6}; column 6 goes to set 1 for column 2, which
  // joins set 2; the last set, now empty, is dropped.
  EXPECT_EQ(infsets_of({{1, 0, 0, 0, 0, 0}, {1, 0, 1, 1, 1, 1}, {0, 1, 1, 0, 0, 0}}, 2),
            (Sets{{1, 3, 6}, {2, 4}, {5}}));
  EXPECT_EQ(infsettv.nfull, 1);
  EXPECT_EQ(infsettv.stamp, 6);
  // One exchange: the blocks of set J and of set bk1, none for the dropped set.
  const std::string trace = read_file("RES");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '?'), 4);
  EXPECT_NE(trace.find("? 3 6 2 11 \n"), std::string::npos);
  EXPECT_NE(trace.find("? 3 6 2 31 \n"), std::string::npos);
  EXPECT_EQ(trace.find("? 3 6 2 33 \n"), std::string::npos);
}

TEST_F(Infsets, ExchangeFillsAPartialSet) {
  EXPECT_EQ(infsets_of({{1, 0, 1, 1, 1, 1, 1, 1}, {1, 1, 0, 0, 1, 0, 0, 0}}, 2),
            (Sets{{2, 8}, {3, 5}, {1, 4}, {6}, {7}}));
  EXPECT_EQ(infsettv.nfull, 3);
  EXPECT_EQ(infsettv.b, 5);
}

TEST_F(Infsets, ZeroColumnAndLeftoverColumnsStayInNoSet) {
  // Column 3 is zero: it can join no set, so no exchange is tried.
  EXPECT_EQ(infsets_of({{1, 0, 0, 1, 1}, {0, 1, 0, 1, 0}}, 2), (Sets{{1, 2}, {4, 5}}));
  EXPECT_EQ(infsettv.vecrank[3], 0);
  // Rank 2 over 10 columns allows 10 / 2 + 2 = 7 sets; columns (1,1) give
  // sets of one column each, so columns 9 and 10 are left over.
  Rows rows = {{1, 0, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  EXPECT_EQ(infsets_of(rows, 2), (Sets{{1, 2}, {3}, {4}, {5}, {6}, {7}, {8}}));
  EXPECT_EQ(infsettv.vecrank[9], 0);
  EXPECT_EQ(infsettv.vecrank[10], 0);
  EXPECT_NE(infsettv.vecrank[8], 0);
  EXPECT_FALSE(std::ifstream("RES").good());
}

TEST_F(Infsets, PositionsAndCountsPast255) {
  // [I_260 | u u] with u = e_259 + e_260 first gives {1..260}, {261}, {262};
  // the exchange moves column 259, at position 259 of set 1, into set 2.
  const int k = 260;
  Rows rows(k, std::vector<int>(k + 2, 0));
  for (int t = 0; t < k; ++t) rows[t][t] = 1;
  for (int c = k; c < k + 2; ++c) rows[258][c] = rows[259][c] = 1;
  std::vector<int> first;
  for (int c = 1; c <= 258; ++c) first.push_back(c);
  first.push_back(260);
  first.push_back(262);
  EXPECT_EQ(infsets_of(rows, 2), (Sets{first, {259, 261}}));
  check_infsets(rows, 2, false);

  // 518 columns of rank 2 leave 256 columns in no set: no exchange runs.
  Rows wide = {std::vector<int>(518, 1), std::vector<int>(518, 1)};
  wide[0][1] = 0;
  wide[1][0] = 0;
  std::remove("RES");
  infsets_of(wide, 2);
  int outside = 0;
  for (int c = 1; c <= 518; ++c) outside += infsettv.vecrank[c] == 0 ? 1 : 0;
  EXPECT_EQ(outside, 256);
  EXPECT_FALSE(std::ifstream("RES").good());
  EXPECT_EQ(infset_membership.a[infsettv.b + 1][0], 256);
}

TEST_F(Infsets, DependentRowsPlayNoPart) {
  const Rows independent = {{1, 1, 0, 2, 0, 1, 2}, {0, 1, 1, 0, 2, 2, 1}, {2, 0, 1, 1, 1, 0, 0}};
  const Sets expected = infsets_of(independent, 3);
  Rows with_dependent = independent;
  with_dependent.insert(with_dependent.begin() + 1, {1, 2, 1, 2, 2, 0, 0});  // row 1 + row 2
  with_dependent.push_back({0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(infsets_of(with_dependent, 3), expected);
  EXPECT_EQ(mata(1).m, 3);
}

TEST_F(Infsets, RankZeroCodeHasNoSet) {
  EXPECT_EQ(infsets_of({{1, 1, 0, 1}}, 2), (Sets{{1}, {2}, {4}}));  // a previous code's sets
  EXPECT_EQ(infsets_of({{0, 0, 0, 0}, {0, 0, 0, 0}}, 2), Sets{});
  EXPECT_EQ(infsettv.nfull, 0);
  EXPECT_EQ(infsettv.stamp, 0);
  EXPECT_EQ(infsettv.kdim, 0);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(infsettv.vecrank[c], 0);
  EXPECT_EQ(improve_infsets_step(), 0);
}

TEST_F(Infsets, GeneratorWhoseRowCountDisagreesIsRefused) {
  ASSERT_TRUE(set_field(2));
  qmat G;
  kodra_test::load_rows(G, {{1, 0}, {0, 1}}, 2);
  G.k = 1;
  EXPECT_EXIT(disjoint_infsets(G), ::testing::ExitedWithCode(1),
              "kodra file rank: line [0-9]+: assertion failed: \\(genmat.m!=genmat.k\\)");
}

TEST_F(Infsets, EliminationOnClosedColumnsWritesNoSet) {
  ASSERT_TRUE(set_field(2));
  qmat G, target;
  kodra_test::load_rows(G, {{1, 1, 0}, {0, 1, 1}}, 2);
  infset_init(infsettv, 2, 3, 3);
  infsettv.b = 0;
  infsettv.stamp = 0;
  infsettv.vecrank[1] = infsettv.vecrank[2] = 0;
  infsettv.vecrank[3] = 5;
  infsettv.a[1][1] = -7;
  // Source rows vanish on the open columns 1, 2: rank 0, no set.
  qmat zero;
  kodra_test::load_rows(zero, {{0, 0, 1}, {0, 0, 1}}, 2);
  qmat_init(target, 2, 3, 2);
  EXPECT_EQ(systematic_form_next(target, zero), 0);
  EXPECT_EQ(target.k, 0);
  EXPECT_EQ(infsettv.a[1][1], -7);
  // Rows that reach the open columns: the pivots become set 1, sorted, with
  // their vecrank marks; rows without a pivot fill from the bottom.
  kodra_test::load_rows(G, {{0, 1, 1}, {0, 0, 1}, {1, 1, 0}}, 2);
  qmat_init(target, 3, 3, 2);
  EXPECT_EQ(systematic_form_next(target, G), 2);
  EXPECT_EQ(infsettv.a[1][1], 1);
  EXPECT_EQ(infsettv.a[1][2], 2);
  EXPECT_EQ(infsettv.vecrank[2], 1);  // first pivot row
  EXPECT_EQ(infsettv.vecrank[1], 2);
  EXPECT_EQ(kodra_test::rows_of(target, 3, 3), (Rows{{1, 0, 1}, {0, 1, 1}, {0, 0, 1}}));
  EXPECT_EQ(infsettv.b, 0);
}

TEST_F(Infsets, FirstSetForTheWholeCode) {
  ASSERT_TRUE(set_field(3));
  qmat G;
  kodra_test::load_rows(G, {{0, 1, 2, 1}, {0, 2, 1, 2}, {1, 0, 0, 1}}, 3);
  infsettv.savewords = 1;
  rank_and_first_infset(G);
  infsettv.savewords = 0;
  EXPECT_EQ(infsettv.b, 0);
  EXPECT_EQ(infsettv.k[1], 2);
  EXPECT_EQ(infsettv.lcv[1], 2);
  EXPECT_EQ(infsettv.a[1][1], 1);
  EXPECT_EQ(infsettv.a[1][2], 2);
  EXPECT_EQ(mata(1).m, 2);
  EXPECT_EQ(kodra_test::rows_of(mata(1), 2, 4), (Rows{{1, 0, 0, 1}, {0, 1, 2, 1}}));
  // Shaped for (3^3 - 1) / (3 - 1) words up to scalars: the count follows
  // the generator's k field (3 here), not its rank.
  EXPECT_EQ(dmatq.m, 13);
}

// ---- Properties on random codes ----

// Entry c of row i of the bit-sliced twin of mata.
int packed_entry(const wmat& w, int q, int i, int c) {
  if (q == 2) return (w.a[i][coord_word(c)] & coord_mask(c)) != 0 ? 1 : 0;
  if (q == 3) return wvec_entry_ternary(w.a[i], w.b[i], c);
  return wvec_entry_quaternary(w.a[i], w.b[i], c);
}

void check_infsets(const Rows& rows, int q, bool packed) {
  const int n = static_cast<int>(rows[0].size());
  const int k = kodra_test::gf_rank(rows);
  ASSERT_GT(k, 0);
  ASSERT_EQ(infsettv.k[1], k);
  std::vector<int> owner(static_cast<std::size_t>(n) + 1, 0);
  int stamp = 0, nfull = 0;
  for (int i = 1; i <= infsettv.b; ++i) {
    SCOPED_TRACE("set " + std::to_string(i));
    const int size = infsettv.k[i];
    ASSERT_GE(size, 1);
    if (i > 1) {
      EXPECT_LE(size, infsettv.k[i - 1]);
    }
    if (size == k) ++nfull;
    EXPECT_EQ(size == k, i <= infsettv.nfull);
    stamp += size;
    std::vector<int> cols;
    for (int t = 1; t <= size; ++t) {
      const int c = infsettv.a[i][t];
      ASSERT_TRUE(c >= 1 && c <= n);
      if (t > 1) {
        EXPECT_LT(infsettv.a[i][t - 1], c);
      }
      EXPECT_EQ(owner[c], 0) << "column " << c << " in two sets";
      owner[c] = i;
      cols.push_back(c - 1);
    }
    // The rank of the code on the set is its size.
    EXPECT_EQ(kodra_test::gf_rank(kodra_test::columns_permuted(rows, cols)), size);
    const qmat& M = mata(i);
    EXPECT_EQ(M.m, k);
    EXPECT_EQ(M.k, size);
    const Rows mrows = kodra_test::rows_of(M, k, n);
    for (int r = 1; r <= k; ++r)
      for (int t = 1; t <= size; ++t)
        EXPECT_EQ(mrows[r - 1][infsettv.a[i][t] - 1], r == t ? 1 : 0) << "row " << r << " t " << t;
    // Same row space as the code.
    EXPECT_EQ(kodra_test::gf_rank(mrows), k);
    EXPECT_EQ(kodra_test::gf_rank(kodra_test::stacked(rows, mrows)), k);
    if (packed) {
      for (int r = 1; r <= k; ++r)
        for (int c = 1; c <= n; ++c) ASSERT_EQ(packed_entry(mataw(i), q, r, c), M.a[r][c]);
    }
  }
  EXPECT_EQ(infsettv.nfull, nfull);
  EXPECT_EQ(infsettv.stamp, stamp);
  for (int c = 1; c <= n; ++c) EXPECT_EQ(infsettv.vecrank[c] == 0, owner[c] == 0) << "column " << c;
}

// Before any exchange, set 1 is the first information set in column order:
// the pivots of the reduced form, whose matrix mata(1) is.
void check_first_set(const Rows& rows) {
  const int n = static_cast<int>(rows[0].size());
  const int k = kodra_test::gf_rank(rows);
  std::vector<int> first;
  for (int c = 0; c < n && static_cast<int>(first.size()) < k; ++c) {
    first.push_back(c);
    if (kodra_test::gf_rank(kodra_test::columns_permuted(rows, first)) < static_cast<int>(first.size()))
      first.pop_back();
  }
  for (int t = 1; t <= k; ++t) EXPECT_EQ(infsettv.a[1][t], first[t - 1] + 1);
}

TEST_F(Infsets, RandomCodesGiveDisjointSystematicSets) {
  std::mt19937 rng(2024);
  int exchanges = 0, shrunk = 0;
  for (int q : {2, 3, 4, 5, 7, 16}) {
    for (int trial = 0; trial < 80; ++trial) {
      ASSERT_TRUE(set_field(q));
      const int k = 1 + static_cast<int>(rng() % 6);
      const int n = k + static_cast<int>(rng() % (5 * k + 3));
      const int m = k + static_cast<int>(rng() % 2);
      std::vector<int> zero;
      if (rng() % 4 == 0) zero.push_back(static_cast<int>(rng() % static_cast<uint32_t>(n)));
      // Half the codes take their columns from a small pool (multiples of
      // k + 2 random columns): restrictions of low rank make small sets,
      // which the exchanges then work on.
      Rows rows = kodra_test::random_rows(m, n, q, k, zero, rng());
      if (trial % 2 == 1) {
        const Rows pool = kodra_test::random_rows(k + 2, m, q, k + 2, {}, rng());
        for (int c = 0; c < n; ++c) {
          const auto& column = pool[rng() % pool.size()];
          const int f = 1 + static_cast<int>(rng() % static_cast<uint32_t>(q - 1));
          for (int r = 0; r < m; ++r) rows[r][c] = gf_mul[f][column[r]];
        }
      }
      if (kodra_test::gf_rank(rows) == 0) continue;
      const bool packed = q <= 4 && trial % 4 < 2;
      word_packing = packed ? 1 : 0;
      SCOPED_TRACE("q " + std::to_string(q) + " trial " + std::to_string(trial));
      std::remove("RES");
      qmat G;
      kodra_test::load_rows(G, rows, q);
      disjoint_infsets(G);
      word_packing = 0;
      check_infsets(rows, q, packed);
      const std::string trace = read_file("RES");
      if (trace.empty()) check_first_set(rows);
      if (!trace.empty()) ++exchanges;
      if (trace.find(" 66 \n") != std::string::npos) ++shrunk;
    }
  }
  // The passes were exercised, not only the greedy sets, also on last sets
  // that keep columns.
  EXPECT_GE(exchanges, 15);
  EXPECT_GE(shrunk, 3);
}

TEST_F(Infsets, LongBinaryCodeOverSeveralWords) {
  ASSERT_TRUE(set_field(2));
  const Rows rows = kodra_test::random_rows(9, 150, 2, 9, {70}, 99);
  word_packing = 1;
  qmat G;
  kodra_test::load_rows(G, rows, 2);
  disjoint_infsets(G);
  word_packing = 0;
  check_infsets(rows, 2, true);
  EXPECT_EQ(infsettv.vecrank[71], 0);
}

}  // namespace
}  // namespace kodra
