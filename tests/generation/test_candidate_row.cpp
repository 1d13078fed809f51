// The new row of a candidate written out from a split, the split's total
// checks, and the rows written from column counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "generation/tamsa.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// Checks how count tables become the new row of a candidate. The tests fill global tables by hand:
// rest_counts holds the size of a parent cell, split_counts[type][new value][parent value] divides
// that cell, and sibling_counts[type][new value] sums the split over parent values.
// expand_column_counts turns a split into new_row, while the columns_from_* functions write rows
// of a gen_table. N and K must be set before a row is read back, since N - K is its length. A
// failed total check exits the process, so those cases run as death tests.
[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

class candidate_row_test : public ::testing::Test {
 protected:
  // The tables are globals that outlive a test, so leftover counts would enter the next test's
  // sums. new_row and split_caps are not reset here.
  void SetUp() override {
    clear_table(gen_code);
    clear_table(rest_counts);
    clear_table(split_counts);
    clear_table(sibling_counts);
  }
};

// Positions count from 1; new_row[0] lies outside the row and is left out.
std::vector<int> row_of_A() {
  std::vector<int> out;
  for (int c = 1; c <= gen_code.N - gen_code.K; ++c) out.push_back(new_row[c]);
  return out;
}

TEST_F(candidate_row_test, worked_binary_split_gives_the_two_new_rows_in_order) {
  gen_code.N = 5, gen_code.K = 2;  // N - K = 3; parent row (0, 0, 1)
  rest_counts[0][0][0] = 2, rest_counts[0][0][1] = 1;
  int placed = 0;
  // Parent cell 0 has two columns, split into one 0 and one 1; cell 1 has one column, which gets
  // 1. Hence 0, 1, 1.
  split_counts[0][0][0] = 1, split_counts[0][1][0] = 1, split_counts[0][1][1] = 1;
  expand_column_counts(0, 2, 1, placed);
  EXPECT_EQ(row_of_A(), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(placed, 3);
  split_counts[0][0][0] = 0, split_counts[0][1][0] = 2, split_counts[0][0][1] = 1,
  split_counts[0][1][1] = 0;
  expand_column_counts(0, 2, 1, placed);
  EXPECT_EQ(row_of_A(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(new_row[0], -3);
}

TEST_F(candidate_row_test, blocks_follow_the_parent_cells_and_unfilled_positions_stay_marked) {
  // Two types over GF(3): cells (0,0) x2, (0,2) x1, (1,1) x3; cell (1,0) empty.
  gen_code.N = 8, gen_code.K = 2;
  rest_counts[0][0][0] = 2, rest_counts[0][0][2] = 1, rest_counts[1][0][1] = 3;
  split_counts[0][1][0] = 1, split_counts[0][2][0] = 1, split_counts[0][0][2] = 1;
  split_counts[1][0][1] = 1, split_counts[1][1][1] = 1, split_counts[1][2][1] = 1;
  int placed = 0;
  expand_column_counts(1, 3, 2, placed);
  EXPECT_EQ(row_of_A(), (std::vector<int>{1, 2, 0, 0, 1, 2}));
  EXPECT_EQ(placed, 6);
  // Type 1 filled only up to value 1: its last position stays -3.
  expand_column_counts(1, 3, 1, placed);
  // placed drops from 6 to 5, so a call counts afresh instead of adding to the value passed in.
  EXPECT_EQ(row_of_A(), (std::vector<int>{1, 2, 0, 0, 1, -3}));
  EXPECT_EQ(placed, 5);
}

using candidate_row_death_test = candidate_row_test;

// A check that returns lets the run go on (status 0 here); one that fails
// ends it with status 1.
TEST_F(candidate_row_death_test, totals_checks_accept_the_totals_of_a_split_and_no_others) {
  // These agree with the split below: value 0 occurs once, value 1 occurs 1 + 1 = 2 times.
  sibling_counts[0][0] = 1, sibling_counts[0][1] = 2;
  split_counts[0][0][0] = 1, split_counts[0][1][0] = 1, split_counts[0][1][1] = 1;
  EXPECT_EXIT((check_table_totals(0, 2), std::exit(0)), testing::ExitedWithCode(0), "");
  // The running totals of type 0 over the value v and the positions 0..j.
  struct put_total {
    int j, v, total;
  };
  for (const put_total& c : {put_total{0, 0, 1}, put_total{1, 0, 1}, put_total{0, 1, 2},
                             put_total{1, 1, 3}}) {
    SCOPED_TRACE("j " + std::to_string(c.j) + ", v " + std::to_string(c.v));
    // The inner parentheses make the check and the exit one comma expression, hence one macro
    // argument.
    EXPECT_EXIT((check_put_total(c.j, 2, c.v, 0, c.total), std::exit(0)),
                testing::ExitedWithCode(0), "");
    // No exit follows here: if the check accepted a total one too high, the statement would return
    // and the test would fail.
    EXPECT_EXIT(check_put_total(c.j, 2, c.v, 0, c.total + 1), testing::ExitedWithCode(1),
                "PUTN1!=putnh");
  }
}

TEST_F(candidate_row_death_test, inconsistent_splits_end_the_run) {
  gen_code.N = 5, gen_code.K = 2;
  rest_counts[0][0][0] = 1, rest_counts[0][0][1] = 2;
  split_counts[0][1][0] = 2;  // the cell holds one column
  int placed = 0;
  EXPECT_EXIT(expand_column_counts(0, 2, 1, placed), testing::ExitedWithCode(1), "tt!=tn");
  // The split puts 2 columns in total, so 3 is refused.
  EXPECT_EXIT(check_put_total(0, 2, 1, 0, 3), testing::ExitedWithCode(1), "PUTN1!=putnh");
  // The split gives value 1 two columns, against the 1 claimed here.
  sibling_counts[0][1] = 1;
  EXPECT_EXIT(check_table_totals(0, 2), testing::ExitedWithCode(1), "split_total");
}

TEST(int_power_squaring, powers_and_wrap) {
  EXPECT_EQ(int_power_squaring(3, 0), 1);
  EXPECT_EQ(int_power_squaring(3, 5), 243);
  EXPECT_EQ(int_power_squaring(-2, 3), -8);
  EXPECT_EQ(int_power_squaring(2, 30), 1 << 30);
  // 2^32 does not fit in 32 bits and wraps to 0.
  EXPECT_EQ(int_power_squaring(2, 32), 0);
  EXPECT_EQ(int_power_squaring(7, 11), 1977326743);
}

TEST_F(candidate_row_test, rows_from_column_counts) {
  static gen_table t;
  t.N = 7, t.K = 2;
  count_cube& cube = split_caps;  // any cube-shaped scratch
  clear_table(cube);
  // Types run outermost and values innermost: 0, 0, 2 from type 0, then 1, 1 from type 1.
  cube[0][0][0] = 2, cube[0][0][2] = 1, cube[1][0][1] = 2;
  columns_from_multiplicities(t, cube, 3, 2, 2);  // row 1 from column 0
  EXPECT_EQ(t.n, 5);
  EXPECT_EQ(t.k, 2);
  EXPECT_EQ((std::vector<int>(t[1].begin(), t[1].begin() + 5)), (std::vector<int>{0, 0, 2, 1, 1}));
  columns_from_multiplicities_b(t, cube, 3, 2, 2);  // row 2 from column 1
  EXPECT_EQ(t.n, 7);
  EXPECT_EQ((std::vector<int>(t[2].begin() + 1, t[2].begin() + 6)),
            (std::vector<int>{0, 0, 2, 1, 1}));

  sibling_counts[0][1] = 1, sibling_counts[1][0] = 2, sibling_counts[1][2] = 3;
  columns_from_multiplicities_c(t, sibling_counts, 3, 2, 1);
  EXPECT_EQ(t.n, 7);
  EXPECT_EQ((std::vector<int>(t[1].begin() + 1, t[1].begin() + 7)),
            (std::vector<int>{1, 0, 0, 2, 2, 2}));

  // Stale entries that the next call must overwrite.
  t[0][3] = t[2][6] = 9;
  columns_from_multiplicities_d(t, sibling_counts, 3, 2, 2);  // stops at N - K = 5
  EXPECT_EQ(t.n, 7);
  EXPECT_EQ(t.q, 3);
  // The counts describe 1 + 2 + 3 = 6 columns, so the cut at 5 drops the last 2, and column 6 is
  // zeroed.
  EXPECT_EQ((std::vector<int>(t[2].begin(), t[2].begin() + 7)),
            (std::vector<int>{0, 1, 0, 0, 2, 2, 0}));
  // Row 0 receives the type of the column: column 1 is of type 0, columns 2 to 5 of type 1.
  EXPECT_EQ((std::vector<int>(t[0].begin(), t[0].begin() + 7)),
            (std::vector<int>{0, 0, 1, 1, 1, 1, 0}));

  for (int c = 0; c <= 5; ++c) new_row[c] = c % 3;
  columns_from_table(t, 3, 2);
  EXPECT_EQ(t.n, 7);
  EXPECT_EQ(t.k, 2);
  EXPECT_EQ((std::vector<int>(t[2].begin(), t[2].begin() + 6)),
            (std::vector<int>{0, 1, 2, 0, 1, 2}));
  // Row 0 still held those type numbers, so zeros here show that columns_from_table clears them.
  for (int c = 0; c <= 5; ++c) EXPECT_EQ(t[0][c], 0);
}

}  // namespace
}  // namespace kodra
