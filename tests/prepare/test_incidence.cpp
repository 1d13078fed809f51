// Closing steps of the incidence builders: main value, cells, colours, the
// closing rule, and the column marks of the stored codewords.
#include <gtest/gtest.h>

#include <vector>

#include "core/infset.h"
#include "core/records.h"
#include "core/shared_state.h"
#include "prepare/incidence.h"
#include "support/scratch_dir.h"

using namespace kodra;

namespace {

// Gives `mat` a single row of ones and as many columns as there are values. invt_on gets 7, which
// is neither answer of the closing rule, so a later 0 or 1 must have been written by the code
// under test.
void prepare(const std::vector<int>& values, int addinp = 0) {
  invt_allocate();
  const int n = static_cast<int>(values.size());
  qmat_init(mat, 1, n, 2);
  for (int c = 1; c <= n; ++c) {
    mat.a[1][c] = 1;
    invt.invcolval[c] = values[c - 1];
    invt.INPinvcolval[c] = 0;
  }
  invt.addinp = addinp;
  invt_on = 7;
}

// a[1..] := values.
void set_from_one(int32_t* a, const std::vector<int>& values) {
  for (std::size_t c = 1; c <= values.size(); ++c) a[c] = values[c - 1];
}

std::vector<int> range(const int32_t* a, int n) { return std::vector<int>(a + 1, a + 1 + n); }

}  // namespace

// The columns are ordered by value, so the branches are 0 (column 1), 3 (column 4) and 5 (columns
// 2 and 3). A column's cell is the index of its branch, and the fourth brnum entry is 0 because
// there are only three branches.
TEST(Incidence, ValuesSortedIntoBranchesMainValueAndCells) {
  prepare({0, 5, 5, 3});
  builder_closing_rule();
  EXPECT_EQ(invt_on, 1);
  EXPECT_EQ(invt.n, 4);
  EXPECT_EQ(range(invt.sortcol, 4), (std::vector<int>{1, 4, 2, 3}));
  EXPECT_EQ(invt.nbranch, 3);
  EXPECT_EQ(range(invt.brval, 3), (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(range(invt.brsize, 3), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(invt.mainval, 3);
  EXPECT_EQ(range(invt.colcell, 4), (std::vector<int>{1, 3, 3, 2}));
  EXPECT_EQ(range(invt.brnum, 4), (std::vector<int>{1, 2, 3, 0}));
  ASSERT_EQ(col_colours.n, 4);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(col_colours.a[0][j], invt.colcell[j]);
}

TEST(Incidence, ClosingRuleWithoutValues) {
  // All zero, no input invariants: values become 1, the search starts from one cell.
  prepare({0, 0, 0});
  builder_closing_rule();
  EXPECT_EQ(invt_on, 0);
  EXPECT_EQ(range(invt.invcolval, 3), (std::vector<int>{1, 1, 1}));

  // All zero with input invariants: 1 + 1 * input.
  prepare({0, 0, 0}, 1);
  // Zeros first become 1, so the factor is 1 and column 1 gets 1 + 1 * 2 = 3. The cells then rank
  // the results 3, 1, 6 as 2, 1, 3.
  set_from_one(invt.INPinvcolval, {2, 0, 5});
  builder_closing_rule();
  EXPECT_EQ(invt_on, 1);
  EXPECT_EQ(range(invt.invcolval, 3), (std::vector<int>{3, 1, 6}));
  EXPECT_EQ(range(invt.colcell, 3), (std::vector<int>{2, 1, 3}));

  // Input invariants scaled by the largest value taken before any addition.
  prepare({2, 1, 2}, 1);
  // The factor is 2 for each column: 2 + 2 * 1, 1 + 2 * 1, 2 + 2 * 0. A maximum updated on the way
  // would be 4 after column 1 and give column 2 the value 5.
  set_from_one(invt.INPinvcolval, {1, 1, 0});
  builder_closing_rule();
  EXPECT_EQ(range(invt.invcolval, 3), (std::vector<int>{4, 3, 2}));

  // No columns: nothing but invt_on.
  prepare({});
  invt.invcolval[1] = 9;
  builder_closing_rule();
  EXPECT_EQ(invt_on, 0);
  EXPECT_EQ(invt.invcolval[1], 9);
}

// A branch value of 0 cannot be the main value, but a negative one can. If 0 is the only branch,
// the result is -1, the value on which invt_choose_mainval stops.
TEST(Incidence, MainValueChoice) {
  invt_allocate();
  invt.nbranch = 3;
  invt.brval[1] = 0;
  invt.brval[2] = -4;
  invt.brval[3] = 6;
  set_invt_mainval(invt);
  EXPECT_EQ(invt.mainval, -4);
  invt.nbranch = 1;
  invt.brval[1] = 0;
  set_invt_mainval(invt);
  EXPECT_EQ(invt.mainval, -1);
}

TEST(Incidence, NumberClassesAndMarks) {
  prepare({4, 9, 4, 2}, 1);
  invt.n = 4;
  // The numbering walks the columns in this order, so equal values must be adjacent: 2, 4, 4, 9
  // gives cells 1, 2, 2, 3.
  set_from_one(invt.sortcol, {4, 1, 3, 2});
  invt_number_classes(invt);
  EXPECT_EQ(range(invt.colcell, 4), (std::vector<int>{2, 3, 2, 1}));
  ASSERT_EQ(col_colours.n, 5);
  EXPECT_EQ(col_colours.a[0][5], 4);  // end mark: largest cell + 1

  // Only column 3 is marked. Class 9 is column 2 alone, so it misses the mark and keeps its value;
  // class 4 is met, and its unmarked column 1 drops to 0 while column 3 keeps 4.
  set_from_one(invt.colmark, {0, 0, 1, 0});
  EXPECT_EQ(invt_class_meets_marks(invt, 9), 0);
  EXPECT_EQ(invt_class_meets_marks(invt, 4), 1);
  EXPECT_EQ(range(invt.invcolval, 4), (std::vector<int>{0, 9, 4, 2}));
}

TEST(Incidence, SupportMarksOfStoredWords) {
  invt_allocate();
  // Binary code of length 70 (two words per row): words with supports {1, 3}
  // and {3, 66}.
  mata_init(2, 70, 2, 3);
  wmat_init(codeword_store, 2, 2, 2);
  for (int i = 0; i <= 2; ++i)
    for (int w = -1; w <= 2; ++w) codeword_store.a[i][w] = 0;
  codeword_store.a[1][1] = 0b101;
  codeword_store.a[2][1] = 0b100;
  // Coordinate 66 is bit 1 of the second word, since the first holds 64 coordinates. Row 0 later
  // receives the union of the supports, 0b101 | 0b100 in word 1.
  codeword_store.a[2][2] = 1ull << 1;
  mark_codeword_support();
  EXPECT_EQ(codeword_store.a[0][1], 0b101u);
  for (int j = 1; j <= 70; ++j) EXPECT_EQ(invt.colmark[j], (j == 1 || j == 3 || j == 66) ? 1 : 0) << j;

  // GF(3), length 2: (1,1) is the zero entry; coordinate 2 in the support
  // marks its 4 columns 5..8.
  mata_init(2, 2, 3, 3);
  wmat_init(codeword_store, 1, 1, 3);
  codeword_store.a[1][1] = 0b11;
  codeword_store.b[1][1] = 0b01;
  mark_codeword_support();
  EXPECT_EQ(range(invt.colmark, 8), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
}

using IncidenceDeath = scratch_dir_test;

// EXPECT_EXIT runs its statement in a child process, so neither the exit nor the changed globals
// reach the next case.
TEST_F(IncidenceDeath, Reports) {
  EXPECT_EXIT(
      {
        prepare({1, 2}, 1);
        invt.INPinvcolval[2] = -1;
        finish_column_invariants();
      },
      ::testing::ExitedWithCode(1), "assertion failed: \\(\\(invcolv.INPinvcolval\\[i\\]-1\\)<\\(-1\\)\\)");
  EXPECT_EXIT(
      {
        invt_allocate();
        invt.nbranch = 2;
        invt.brval[1] = 0;
        invt.brval[2] = 0;
        invt_choose_mainval(invt);
      },
      ::testing::ExitedWithCode(1), "assertion failed: \\(-1==invt.mainval\\)");
  EXPECT_EXIT(
      {
        qmat_init(mat, 1, MAXH, 2);
        builder_closing_rule();
      },
      ::testing::ExitedWithCode(1), "assertion failed: \\(\\(MAXH-1\\)<mat.n\\)");
  // With no stored words m is 0, so 1 > m holds and the marking stops.
  EXPECT_EXIT(
      {
        mata_init(2, 5, 2, 3);
        wmat_init(codeword_store, 0, 1, 2);
        mark_codeword_support();
      },
      ::testing::ExitedWithCode(1), "assertion failed: \\(1>m\\)");
}
