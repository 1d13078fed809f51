// Restrictions that search codewords: allowed weights, minimum distance,
// dual distance at every level, the LCD and partial-candidate tests, and the
// divisor W div.
//
// Every expected answer comes from a brute-force spectrum of the candidate
// or a brute-force search of its dual computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/field.h"
#include "core/init.h"
#include "generation/restrictions.h"
#include "generation/tamsa.h"
#include "linalg/divisible.h"
#include "support/codes.h"
#include "support/gen_candidates.h"

namespace kodra {
namespace {

// Checks the codeword-searching restrictions on small random and hand-made candidates against
// answers found by enumeration. A candidate is put into the shared gen_code with set_candidate,
// and the tests under check read it from there together with gen_settings. The weight and distance
// tests leave a shortened copy of the candidate in gen_matrix. The dual-distance tests here first
// run test_generated_reversed on the candidate and then test_generated_dual_conditions.
class search_restrictions : public ::testing::Test {
 protected:
  void SetUp() override {
    init_globals();
    // The weight list, the divisor and the weight flag decide which test runs, so values left by
    // an earlier test would change the branch taken.
    gen_settings = gen_settings_record{};
  }
};

// Entry w of spec counts words of weight w. Weight 0 is passed over, and if no other weight occurs
// the result is the size of spec, which is larger than any weight it can hold.
int min_nonzero_weight(const std::vector<uint64_t>& spec) {
  for (std::size_t w = 1; w < spec.size(); ++w)
    if (spec[w] > 0) return static_cast<int>(w);
  return static_cast<int>(spec.size());
}

// A random candidate of level k over q with `zeros` zero columns first.
void random_candidate(std::mt19937& rng, int q, int k, int width, int zeros, int K) {
  int_rows a = random_sorted_columns(rng, q, k, width);
  for (auto& row : a) row.insert(row.begin(), static_cast<std::size_t>(zeros), 0);
  // The length leaves room for K unit columns behind the zero and random ones, so k must not
  // exceed K.
  set_candidate(q, width + zeros + K, K, a);
}

TEST_F(search_restrictions, weight_test_agrees_with_the_brute_force_spectrum) {
  std::mt19937 rng(11);
  for (int q : {2, 3, 4, 5}) {
    SCOPED_TRACE(q);
    ASSERT_TRUE(set_field(q));
    int passed = 0;
    for (int trial = 0; trial < 120; ++trial) {
      const int k = 2 + trial % 3, width = 2 + trial % 7;
      random_candidate(rng, q, k, width, trial % 3, 5);
      // Selects the test against the weight list. With 0 here the distance test would run instead.
      gen_settings.weight_restricted = 1;
      gen_settings.WEIGHT.fill(0);
      // Each weight is allowed with a chance of three in four, so that candidates pass and fail.
      for (int w = 1; w <= gen_code.n; ++w) gen_settings.WEIGHT[w] = (rng() % 4) != 0;
      const std::vector<uint64_t> spec = kodra_test::brute_class_spectrum(candidate_rows(), q);
      bool expected = true;
      for (std::size_t w = 1; w < spec.size(); ++w)
        if (spec[w] > 0 && gen_settings.WEIGHT[w] == 0) expected = false;
      ASSERT_EQ(test_generated_reversed(0), expected) << "trial " << trial;
      passed += expected;
      int zero_columns = 0;
      for (int c = 0; c < gen_code.n; ++c) {
        bool zero = true;
        for (const auto& row : candidate_rows()) zero = zero && row[c] == 0;
        zero_columns += zero;
      }
      // The matrix built by the call holds the candidate without its zero columns. They change no
      // weight, so only the length shrinks.
      EXPECT_EQ(gen_matrix.n, gen_code.n - zero_columns);
    }
    EXPECT_GT(passed, 5);
  }
}

TEST_F(search_restrictions, distance_test_agrees_with_the_brute_force_minimum_distance) {
  std::mt19937 rng(12);
  struct shape {
    int q, kmin, kmax, wmax;
  };
  // Binary dimensions 10..12 take the information-set search.
  for (const shape s : {shape{2, 2, 12, 14}, shape{3, 2, 6, 8}, shape{4, 2, 5, 7},
                        shape{7, 2, 3, 5}}) {
    SCOPED_TRACE(s.q);
    ASSERT_TRUE(set_field(s.q));
    for (int trial = 0; trial < 80; ++trial) {
      // The dimensions cycle through the whole range of the shape. The largest, 12, stays below
      // the K = 13 passed on the next line.
      const int k = s.kmin + trial % (s.kmax - s.kmin + 1);
      random_candidate(rng, s.q, k, 1 + trial % s.wmax, trial % 2, 13);
      const int d = min_nonzero_weight(kodra_test::brute_class_spectrum(candidate_rows(), s.q));
      // The bound is tried at the true distance, one above and one below it, so an error of one in
      // either direction shows. The lower value is held at 1 or more.
      for (int required : {d, d + 1, std::max(1, d - 1)}) {
        gen_code.dreq = required;
        gen_settings.weight_restricted = 0;
        ASSERT_EQ(test_generated_reversed(0), d >= required)
            << "trial " << trial << " d " << d << " required " << required;
        // The required distance travels with the matrix in its field extra.
        EXPECT_EQ(gen_matrix.extra, required);
      }
    }
  }
}

TEST_F(search_restrictions, shortened_matrix_is_the_reversed_candidate_without_zero_columns) {
  ASSERT_TRUE(set_field(3));
  set_candidate(3, 7, 3, {{0, 0, 1, 2}, {0, 0, 2, 2}});
  gen_code.dreq = 1;
  ASSERT_TRUE(test_generated_reversed(0));
  // Candidate rows 0 0 1 2 1 0 / 0 0 2 2 0 1; reversed and shortened to 4 columns.
  const std::vector<std::vector<int>> expected = {{1, 0, 2, 2}, {0, 1, 2, 1}};
  // Rows and columns are both turned round. The last candidate row 0 0 2 2 0 1 read backwards is 1
  // 0 2 2 0 0 and becomes the first matrix row, with the two zero columns cut. The unit columns
  // thus come to the front as an identity block.
  ASSERT_EQ(gen_matrix.n, 4);
  ASSERT_EQ(gen_matrix.k, 2);
  for (int i = 1; i <= 2; ++i)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(gen_matrix.a[i][c], expected[i - 1][c - 1]);
}

TEST_F(search_restrictions, dual_distance_at_every_level_agrees_with_the_dual_computed_here) {
  std::mt19937 rng(13);
  for (int q : {2, 3, 4, 5}) {
    SCOPED_TRACE(q);
    ASSERT_TRUE(set_field(q));
    const small_field f{q};
    int seen[6] = {};
    for (int trial = 0; trial < 200; ++trial) {
      const int K = 4;
      const int k = 1 + trial % 4, width = 1 + trial % 7;
      random_candidate(rng, q, k, width, trial % 5 == 0 ? 1 : 0, K);
      const int dual = brute_dual_distance(f, candidate_rows(), 6);
      for (int DD : {0, 1, 2, 3, 4, 5, 6, K + 1}) {
        gen_code.DD = DD;
        gen_code.dreq = 1;
        gen_settings.weight_restricted = 0;
        // The requirement of 1 is met by every candidate, because the unit columns give each
        // non-zero message a non-zero word.
        ASSERT_TRUE(test_generated_reversed(0));
        // A later level adds one row and one unit column, which lengthens a dual word by at most
        // one non-zero entry. With K - k levels to go, the dual distance must already be DD - (K -
        // k): for K = 4, k = 3, DD = 4 that is 3. A value of 1 or less asks nothing, since a
        // non-zero dual word has weight at least 1.
        const int dlev = k + DD - K;
        const bool expected = dlev <= 1 || dual >= dlev;
        ASSERT_EQ(test_generated_dual_conditions(), expected)
            << "trial " << trial << " k " << k << " DD " << DD << " dual " << dual;
        EXPECT_EQ(gen_code.dlev, dlev);
        // Only satisfied requirements are counted, with 5 and 6 sharing the last slot, so the
        // checks below show that levels 2 to 4 were met at least once.
        if (dlev >= 2) seen[std::min(dlev, 5)] += expected ? 1 : 0;
      }
    }
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
    EXPECT_GT(seen[4], 0);
  }
}

TEST_F(search_restrictions, full_dual_distance_refuses_zero_columns) {
  // Binary N 5, K 2, D 2, DD 3: a [3,2,2] code with two zero columns is no
  // code of dual distance 3.
  ASSERT_TRUE(set_field(2));
  set_candidate(2, 5, 2, {{0, 0, 1}, {0, 0, 1}}, 2, 3);
  ASSERT_TRUE(test_generated_reversed(0));
  // A zero column gives a dual word of weight 1, below the 3 required at the last level, where
  // dlev equals DD.
  EXPECT_FALSE(test_generated_dual_conditions());
  EXPECT_EQ(gen_code.dlev, 3);
  set_candidate(2, 3, 2, {{1}, {1}}, 2, 3);  // the [3,2,2] code itself
  ASSERT_TRUE(test_generated_reversed(0));
  EXPECT_TRUE(test_generated_dual_conditions());
  // Level 1 of DD = K + 1 needs no zero column either; dlev >= 4 as well.
  set_candidate(2, 5, 2, {{0, 1, 1}}, 1, 3);
  ASSERT_TRUE(test_generated_reversed(0));
  EXPECT_FALSE(test_generated_dual_conditions());
  // Level 1 of K = 2 with DD = 3 gives 1 + 3 - 2 = 2, which already rules out a dual word of
  // weight 1.
  EXPECT_EQ(gen_code.dlev, 2);
  set_candidate(2, 8, 4, {{0, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}}, 1, 4);
  ASSERT_TRUE(test_generated_reversed(0));
  EXPECT_FALSE(test_generated_dual_conditions());
  // GF(5): columns (1, 2) and (2, 4) are multiples.
  ASSERT_TRUE(set_field(5));
  set_candidate(5, 4, 2, {{1, 2}, {2, 4}}, 1, 3);
  ASSERT_TRUE(test_generated_reversed(0));
  // Twice the first column is the second, so the dual has a word of weight 2 where 3 is required.
  EXPECT_FALSE(test_generated_dual_conditions());
}

TEST_F(search_restrictions, divisor_is_enforced_where_the_rows_do_not_imply_it) {
  // Ternary N 6, K 2, D 2, W div 2: point multiplicities (2, 2, 1, 1) give
  // weights 4, 4, 5, 5; (2, 2, 2) gives 4, 4, 6, 4.
  ASSERT_TRUE(set_field(3));
  gen_settings.Q = 3, gen_settings.N = 6, gen_settings.K = 2, gen_settings.D = 2;
  gen_settings.W_div = 2;
  for (int w : {2, 4, 6}) gen_settings.WEIGHT[w] = 1;
  set_weight_restriction_flag();
  EXPECT_EQ(gen_settings.weight_restricted, 1);
  // The rows 011110 and 101201 both have weight 4, but their sum 112011 has weight 5, which is not
  // on the list.
  set_candidate(3, 6, 2, {{0, 1, 1, 1}, {1, 0, 1, 2}}, 2, 2);
  EXPECT_FALSE(test_generated_reversed(0));
  // Now the rows are 011110 and 101101. Their sum 112211 has weight 6 and the first plus twice the
  // second, 210012, has weight 4.
  set_candidate(3, 6, 2, {{0, 1, 1, 1}, {1, 0, 1, 1}}, 2, 2);
  EXPECT_TRUE(test_generated_reversed(0));

  // Binary W div 3: weights 3, 6 allowed; a [6,2] code with rows of weight 3
  // passes when their sum has weight 6 and fails when it has weight 4.
  ASSERT_TRUE(set_field(2));
  // Drops the weights 2 and 4 of the ternary run, which would otherwise stay allowed.
  gen_settings = gen_settings_record{};
  gen_settings.Q = 2, gen_settings.N = 6, gen_settings.K = 2, gen_settings.D = 3;
  gen_settings.W_div = 3;
  gen_settings.WEIGHT[3] = gen_settings.WEIGHT[6] = 1;
  doubly_even = 0;
  set_weight_restriction_flag();
  EXPECT_EQ(gen_settings.weight_restricted, 1);
  set_candidate(2, 6, 2, {{0, 0, 1, 1}, {1, 1, 0, 0}}, 3, 0);  // 001110, 110001: sum 111111
  EXPECT_TRUE(test_generated_reversed(0));
  set_candidate(2, 6, 2, {{0, 0, 1, 1}, {0, 1, 0, 1}}, 3, 0);  // 001110, 010101: sum 011011
  EXPECT_FALSE(test_generated_reversed(0));
}

// Brute force over all q^k codewords: one non-zero word orthogonal to every row.
bool brute_meets_its_dual(const small_field& f, const int_rows& rows) {
  const int k = static_cast<int>(rows.size()), n = static_cast<int>(rows[0].size());
  std::vector<int> coef(static_cast<std::size_t>(k), 0);
  while (true) {
    // The coefficients count up in base q with carry. The first step comes before the first use,
    // so the zero message is never tried, and a carry out of the last place ends the search. For q
    // = 2 and k = 2 the order is 10, 01, 11.
    int r = 0;
    while (r < k && ++coef[r] == f.q) coef[r++] = 0;
    if (r == k) return false;
    std::vector<int> word(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < k; ++i)
      for (int c = 0; c < n; ++c) word[c] = f.add(word[c], f.mul(coef[i], rows[i][c]));
    bool orthogonal = true;
    for (const auto& row : rows) {
      int s = 0;
      for (int c = 0; c < n; ++c) s = f.add(s, f.mul(word[c], row[c]));
      orthogonal = orthogonal && s == 0;
    }
    // The word lies in the code and in its dual. It is non-zero only if the rows are independent,
    // which the unit columns of a candidate ensure.
    if (orthogonal) return true;
  }
}

TEST_F(search_restrictions, lcd_and_partial_candidate_tests) {
  std::mt19937 rng(14);
  for (int q : {2, 3, 5}) {
    SCOPED_TRACE(q);
    ASSERT_TRUE(set_field(q));
    const small_field f{q};
    int lcd = 0, not_lcd = 0;
    for (int trial = 0; trial < 100; ++trial) {
      random_candidate(rng, q, 2 + trial % 3, 1 + trial % 6, trial % 4 == 0 ? 1 : 0, 4);
      int_rows rows = candidate_rows();
      // Leaving out zero columns changes no inner product, so the answer is the same for the
      // shortened rows.
      int_rows nonzero(rows.size());
      for (std::size_t c = 0; c < rows[0].size(); ++c) {
        bool zero = true;
        for (const auto& r : rows) zero = zero && r[c] == 0;
        if (!zero)
          for (std::size_t i = 0; i < rows.size(); ++i) nonzero[i].push_back(rows[i][c]);
      }
      const bool expected = !brute_meets_its_dual(f, nonzero);
      ASSERT_EQ(test_generated_with_dual_rank(), expected) << trial;
      (expected ? lcd : not_lcd)++;

      // Columns are numbered from 1 in this selection, so entry 0 is unused and the rows are read
      // at c - 1.
      std::vector<uint8_t> selected(static_cast<std::size_t>(gen_code.n) + 1, 0);
      int_rows part(rows.size());
      for (int c = 1; c <= gen_code.n; ++c)
        if (rng() % 2) {
          selected[c] = 1;
          for (std::size_t i = 0; i < rows.size(); ++i) part[i].push_back(rows[i][c - 1]);
        }
      // The draw may select no column at all, and then there is no word to weigh.
      if (part[0].empty()) continue;
      // Dependent rows on the selected columns: a non-zero message gives the
      // zero word, so no distance of 1 or more holds.
      const std::vector<uint64_t> spec = kodra_test::brute_class_spectrum(part, q);
      const int d = spec[0] > 0 ? 0 : min_nonzero_weight(spec);
      if (d > 0) {
        gen_code.dreq = d;
        EXPECT_TRUE(test_generated_selected_columns(selected)) << trial;
      }
      // One more than the true distance has to fail. With dependent rows d is 0, so the
      // requirement becomes 1 and the zero word breaks it.
      gen_code.dreq = d + 1;
      EXPECT_FALSE(test_generated_selected_columns(selected)) << trial;
    }
    EXPECT_GT(lcd, 5);
    EXPECT_GT(not_lcd, 5);
  }
}

TEST_F(search_restrictions, unreversed_distance_test_by_divisor) {
  ASSERT_TRUE(set_field(2));
  // 0011 10 / 0001 01: weights 3, 2 and 3 (the sum 0010 11).
  set_candidate(2, 6, 2, {{0, 0, 1, 1}, {0, 0, 0, 1}}, 2, 0);
  gen_settings.W_div = 1;
  // The smallest weight is 2, which meets the distance 2 given to set_candidate. This test goes by
  // gen_code.d, as raising it to 3 below shows.
  EXPECT_TRUE(test_generated_distance());
  EXPECT_EQ(gen_matrix.n, 4);
  gen_code.d = 3;
  EXPECT_FALSE(test_generated_distance());
  // With a divisor above 1 the weight list decides: the code passes with 2 and 3 allowed although
  // d is still 3, and fails once 3 is switched off.
  gen_settings.W_div = 2;
  gen_settings.WEIGHT[2] = gen_settings.WEIGHT[3] = 1;
  EXPECT_TRUE(test_generated_distance());
  gen_settings.WEIGHT[3] = 0;
  EXPECT_FALSE(test_generated_distance());
}

}  // namespace
}  // namespace kodra
