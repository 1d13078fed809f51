// Restrictions that look at rows and columns only: self-orthogonality of the
// newest rows, zero and proportional columns, and the choice between the
// weight test and the distance test.
//
// Inner products, conjugates and proportionality are computed here in the
// fields' own arithmetic, not through the field tables.
#include <gtest/gtest.h>

#include <random>

#include "core/field.h"
#include "generation/restrictions.h"
#include "generation/tamsa.h"
#include "linalg/divisible.h"
#include "support/gen_candidates.h"

namespace kodra {
namespace {

// Rows k - 1 and k of the candidate are orthogonal in the form of the field
// (Hermitian for q = 4; for q = 2 with doubly_even their sum has a weight
// divisible by 4).
bool direct_last_rows_orthogonal(int q, bool doubly) {
  const small_field f{q};
  const int_rows rows = candidate_rows();
  // The candidate needs at least two rows, since the index is unsigned and would wrap below zero.
  const auto& x = rows[rows.size() - 2];
  const auto& y = rows[rows.size() - 1];
  if (q == 2 && doubly) {
    int differ = 0;
    // Over GF(2) the sum of two rows has a 1 exactly where they differ, so this count is the
    // weight of the sum.
    for (std::size_t c = 0; c < x.size(); ++c) differ += x[c] != y[c];
    return differ % 4 == 0;
  }
  int s = 0;
  // For q = 4 the conjugate swaps 2 and 3, so a column with 2 in both rows adds 2 * 3 = 1.
  for (std::size_t c = 0; c < x.size(); ++c) s = f.add(s, f.mul(x[c], f.conj(y[c])));
  return s == 0;
}

TEST(self_orthogonality, random_pairs_agree_with_the_direct_inner_product) {
  std::mt19937 rng(20);
  struct variant {
    int q;
    bool doubly;
  };
  for (const variant v : {variant{2, false}, variant{2, true}, variant{3, false},
                          variant{4, false}}) {
    SCOPED_TRACE(testing::Message() << "q=" << v.q << " doubly_even=" << v.doubly);
    ASSERT_TRUE(set_field(v.q));
    doubly_even = v.doubly ? 1 : 0;
    int passed = 0, failed = 0;
    for (int trial = 0; trial < 400; ++trial) {
      // Starting k at 2 ensures that there is a pair of rows to compare in each trial.
      const int k = 2 + trial % 3, width = 1 + trial % 9;
      // The unit columns of the two rows add nothing to the inner product, but they add 2 to the
      // number of differing columns in the doubly even case.
      set_candidate(v.q, width + 5, 5, random_sorted_columns(rng, v.q, k, width));
      const bool expected = direct_last_rows_orthogonal(v.q, v.doubly);
      ASSERT_EQ(test_last_row_sum(), expected) << "trial " << trial;
      (expected ? passed : failed)++;
    }
    // Both answers must turn up often, or a test that returned a constant could agree by luck of
    // the draw.
    EXPECT_GT(passed, 20);
    EXPECT_GT(failed, 20);
  }
}

TEST(self_orthogonality, stated_cases) {
  ASSERT_TRUE(set_field(2));
  doubly_even = 1;
  // Unit columns included: rows differing in 4 and 8 columns pass; in 2 and
  // 6 they fail (a sum of weight 6 is not doubly even).
  set_candidate(2, 6, 2, {{1, 1, 0, 0}, {0, 0, 0, 0}});  // 1100 10 / 0000 01
  EXPECT_TRUE(test_last_row_sum());
  set_candidate(2, 8, 2, {{1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}});
  EXPECT_TRUE(test_last_row_sum());
  set_candidate(2, 8, 2, {{1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}});
  EXPECT_FALSE(test_last_row_sum());
  set_candidate(2, 6, 2, {{0, 0, 0, 0}, {0, 0, 0, 0}});
  EXPECT_FALSE(test_last_row_sum());
  // From here the pair is judged by the parity of its common ones instead of by the number of
  // differing columns.
  doubly_even = 0;
  set_candidate(2, 6, 2, {{0, 1, 1, 1}, {1, 0, 1, 1}});  // two common ones
  EXPECT_TRUE(test_last_row_sum());
  set_candidate(2, 6, 2, {{1, 1, 1, 1}, {0, 1, 1, 1}});  // three common ones
  EXPECT_FALSE(test_last_row_sum());

  ASSERT_TRUE(set_field(4));
  set_candidate(4, 4, 2, {{1, 2}, {1, 3}});  // 1 + 2 * conj(3) = 1 + 2 * 2 = 1 + 3 = 2
  EXPECT_FALSE(test_last_row_sum());
  set_candidate(4, 4, 2, {{1, 2}, {1, 2}});  // 1 + 2 * conj(2) = 1 + 2 * 3 = 1 + 1 = 0
  EXPECT_TRUE(test_last_row_sum());

  ASSERT_TRUE(set_field(5));
  // The inner product is 1 + 1 = 2, which is not 0 in GF(5), and the pair still passes.
  set_candidate(5, 4, 2, {{1, 1}, {1, 1}});
  EXPECT_TRUE(test_last_row_sum());  // no test over GF(5)
  set_candidate(5, 3, 1, {{1, 1}});
  EXPECT_TRUE(test_last_row_sum());  // one row: nothing to compare
}

// Zero columns and proportional pairs of the candidate, by definition.
bool direct_zero_column(const int_rows& rows) {
  for (std::size_t c = 0; c < rows[0].size(); ++c) {
    bool zero = true;
    for (const auto& r : rows) zero = zero && r[c] == 0;
    if (zero) return true;
  }
  return false;
}

bool direct_proportional_pair(int q, const int_rows& rows) {
  const small_field f{q};
  const std::size_t n = rows[0].size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      for (int lambda = 1; lambda < q; ++lambda) {
        // A zero column i is no partner for any other column, so two zero columns are not reported
        // as proportional. With lambda and column i both non-zero, column j is non-zero too. For q
        // = 2 the only lambda is 1, which leaves equal columns.
        bool equal = true, nonzero = false;
        for (const auto& r : rows) {
          equal = equal && r[j] == f.mul(lambda, r[i]);
          nonzero = nonzero || r[i] != 0;
        }
        if (equal && nonzero) return true;
      }
  return false;
}

TEST(column_tests, zero_and_proportional_columns_agree_with_the_definitions) {
  std::mt19937 rng(7);
  for (int q : {2, 3, 4, 5, 7}) {
    SCOPED_TRACE(q);
    ASSERT_TRUE(set_field(q));
    int seen_pairs = 0, seen_zero = 0;
    for (int trial = 0; trial < 300; ++trial) {
      const int k = 1 + trial % 3, width = 1 + trial % 6;
      set_candidate(q, width + 4, 4, random_sorted_columns(rng, q, k, width));
      // These rows include the unit columns of the k levels built so far. A free column with a
      // single non-zero entry is therefore already proportional to a unit column, and at k = 1
      // this holds for each non-zero column.
      const int_rows rows = candidate_rows();
      ASSERT_EQ(has_zero_column(), direct_zero_column(rows)) << trial;
      ASSERT_EQ(has_proportional_columns(), direct_proportional_pair(q, rows)) << trial;
      seen_pairs += has_proportional_columns();
      seen_zero += has_zero_column();
    }
    // The random columns must produce enough cases of both kinds for the comparison to mean
    // anything.
    EXPECT_GT(seen_pairs, 10);
    EXPECT_GT(seen_zero, 10);
  }
  ASSERT_TRUE(set_field(5));
  set_candidate(5, 4, 2, {{1, 2}, {2, 4}});  // columns (1,2) and (2,4) are multiples
  EXPECT_TRUE(has_proportional_columns());
}

TEST(column_tests, zero_columns_are_marked_in_row_zero_from_level_two) {
  ASSERT_TRUE(set_field(3));
  set_candidate(3, 6, 3, {{0, 0, 1}, {0, 0, 2}});
  // An old mark on a column that is not zero, which the call has to clear.
  gen_code[0][5] = 7;
  EXPECT_EQ(mark_zero_columns(), 2);
  // Row 0 carries marks and no code symbols: 1 over the zero columns 1 and 2, and 0 elsewhere.
  for (int c = 0; c <= 6; ++c) EXPECT_EQ(gen_code[0][c], c == 1 || c == 2 ? 1 : 0) << c;
  set_candidate(3, 5, 3, {{0, 1}});
  gen_code[0][1] = 4;
  // The candidate has a zero in column 1, yet nothing is counted at level 1. The old mark 4 is
  // still removed.
  EXPECT_EQ(mark_zero_columns(), 0);  // level 1: nothing is marked
  EXPECT_EQ(gen_code[0][1], 0);
}

// One set of run settings with the flag before and after the call. Where the call has to decide,
// before is the opposite of expected, so a call that did nothing would fail. In the rows named
// "keeps the flag" the two are equal.
struct flag_case {
  const char* what;
  int q, ort, wdiv, d, n;
  int doubly;
  std::vector<int> on;  // allowed weights
  int before;           // weight_restricted before the call
  int expected;
};

// A flag of 1 selects the test of every weight against the allowed list, and 0 leaves the plain
// distance test. The flag may be 0 only where the distance and the conditions on the rows already
// imply the list. Binary self-orthogonal rows give even weights, so 2, 4, 6, 8 needs no weight
// test, while 2, 4, 8 does, because a word of weight 6 would get past the distance test.
TEST(weight_restriction_flag, chooses_the_weight_test_exactly_when_needed) {
  auto range = [](int from, int to, int step) {
    std::vector<int> w;
    for (int x = from; x <= to; x += step) w.push_back(x);
    return w;
  };
  const flag_case cases[] = {
      {"binary, even weights, W div 2: evenness follows", 2, 0, 2, 4, 10, 0, range(4, 10, 2), 1, 0},
      {"binary, all weights from D", 2, 0, 1, 3, 9, 0, range(3, 9, 1), 1, 0},
      {"binary, weight 5 off", 2, 0, 1, 3, 9, 0, {3, 4, 6, 7, 8, 9}, 0, 1},
      {"binary, weight above the progression off only", 2, 0, 3, 3, 9, 0, {3, 6, 9}, 0, 1},
      {"binary self-orthogonal, step 2", 2, 1, 1, 2, 8, 0, range(2, 8, 2), 1, 0},
      {"binary self-orthogonal, weight 6 off", 2, 1, 1, 2, 8, 0, {2, 4, 8}, 0, 1},
      {"binary doubly even, step 4", 2, 1, 4, 4, 12, 1, {4, 8, 12}, 1, 0},
      {"binary W div 4 without doubly-even rows", 2, 1, 4, 4, 12, 0, {4, 8, 12}, 0, 1},
      {"binary W div 3: not implied", 2, 0, 3, 3, 9, 0, {3, 6, 9}, 0, 1},
      {"binary W div 8: not implied", 2, 1, 8, 8, 16, 1, {8, 16}, 0, 1},
      {"ternary W div 2: not implied", 3, 0, 2, 2, 6, 0, {2, 4, 6}, 0, 1},
      {"ternary self-orthogonal, W div 3", 3, 1, 3, 3, 9, 0, {3, 6, 9}, 1, 0},
      {"ternary W div 3 without self-orthogonality", 3, 0, 3, 3, 9, 0, {3, 6, 9}, 0, 1},
      {"quaternary self-orthogonal, W div 2", 4, 1, 2, 2, 8, 0, range(2, 8, 2), 1, 0},
      {"quaternary W div 3: not implied", 4, 1, 3, 3, 9, 0, {3, 6, 9}, 0, 1},
      {"GF(5) W div 2: not implied", 5, 0, 2, 2, 8, 0, range(2, 8, 2), 0, 1},
      {"GF(5) ORT 1 keeps the flag (clear)", 5, 1, 1, 2, 6, 0, {2}, 0, 0},
      {"GF(5) ORT 1 keeps the flag (set)", 5, 1, 1, 2, 6, 0, range(2, 6, 1), 1, 1},
      {"ORT 2 keeps the flag", 2, 2, 1, 2, 6, 0, {2}, 0, 0},
  };
  for (const flag_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record switches off the weights allowed by the case before.
    gen_settings = gen_settings_record{};
    gen_settings.Q = c.q, gen_settings.ORT = c.ort, gen_settings.W_div = c.wdiv;
    gen_settings.D = c.d, gen_settings.N = c.n;
    for (int w : c.on) gen_settings.WEIGHT[w] = 1;
    gen_settings.weight_restricted = c.before;
    // This flag lives outside gen_settings, so the reset above does not touch it and each case has
    // to set it.
    doubly_even = c.doubly;
    set_weight_restriction_flag();
    EXPECT_EQ(gen_settings.weight_restricted, c.expected);
  }
}

}  // namespace
}  // namespace kodra
