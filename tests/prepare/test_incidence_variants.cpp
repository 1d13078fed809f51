// The builder and block variants that no run calls: their blocks, rows and
// reference-row matches.
#include <gtest/gtest.h>

#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "prepare/code_incidence.h"
#include "prepare/incidence_variants.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

// `mat` cleared to rows x columns over q.
void cleared_mat(int rows, int columns, int q) {
  init_globals();
  set_field(q);
  invt_allocate();
  qmat_init(mat, rows, columns, q);
  for (int i = 0; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) mat.a[i][j] = 0;
}

// Reads a block row by row from its top left corner, so each run of `size` entries in an expected
// vector is one row.
std::vector<int> square(int row, int col, int size) {
  std::vector<int> b;
  for (int t = 0; t < size; ++t)
    for (int s = 0; s < size; ++s) b.push_back(mat.a[row + t][col + s]);
  return b;
}

// Over GF(4) a block has q - 1 = 3 rows and columns, so block column 2 starts at matrix column 4
// and block column 3 at 7. Elements 1, 2, 3 give cyclic shifts by 0, 1, 2.
TEST(IncidenceVariants, Blocks) {
  cleared_mat(3, 9, 4);
  mat_put_block_quaternary_b(1, 1, 1, 0);
  mat_put_block_quaternary_b(1, 2, 2, 0);
  mat_put_block_quaternary_b(1, 3, 3, 0);
  EXPECT_EQ(square(1, 1, 3), (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(square(1, 4, 3), (std::vector<int>{0, 1, 0, 0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(square(1, 7, 3), (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 1, 0}));

  // GF(5): circulant of e = 2 shifts by one; table_b of 2 sends row t to 2t;
  // mult of 1 puts the one of row t at t^-1.
  cleared_mat(4, 12, 5);
  mat_put_block_circulant(1, 1, 2, 5);
  // Row 3 has its one in column 1, since 2 * 3 = 6 = 1 mod 5. In the next block row 2 has it in
  // column 3, the inverse of 2.
  mat_put_block_table_b(1, 2, 2, 5);
  mat_put_block_mult(1, 3, 1, 5);
  EXPECT_EQ(square(1, 1, 4), (std::vector<int>{0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(square(1, 5, 4), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(square(1, 9, 4), (std::vector<int>{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  // Written over the circulant block above: the expected zeros show that a block replaces its
  // whole square. The same holds for the two diagonals below, whose last row wraps to columns 4
  // and 1.
  mat_put_block_shift(1, 1, 4, 5);  // shift 3
  EXPECT_EQ(square(1, 1, 4), (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  mat_put_block_shift2(1, 1, 3, 5);  // shift 0, two diagonals
  EXPECT_EQ(square(1, 1, 4), (std::vector<int>{1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1}));
}

TEST(IncidenceVariants, BlockRowsAndColours) {
  cleared_mat(2, 8, 3);
  mat.m = 0;
  // A block here is 2(q - 1) = 4 columns wide, so block 2 covers columns 5 to 8. The row goes
  // after the current last one, hence m set to 0 first.
  mat_append_block_row(2, 3);
  EXPECT_EQ(mat.m, 1);
  EXPECT_EQ(std::vector<int>(mat.a[1] + 1, mat.a[1] + 9), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
  for (int c = 1; c <= 8; ++c) invt.invcolval[c] = 0;
  // This call accumulates, so the values are zeroed beforehand: 5 is added for each of the two
  // rows, giving 10.
  invt_add_block_colour(1, 2, 1, 3, 5);
  EXPECT_EQ(invt.invcolval[4], 0);
  EXPECT_EQ(invt.invcolval[5], 10);  // once per row of the block: q - 1 = 2 rows
  invt.pointnum[1] = 3;
  invt.pointnum[2] = 8;
  invt_set_block_colours(3);
  EXPECT_EQ(invt.invcolval[1], 3);
  EXPECT_EQ(invt.invcolval[8], 8);
}

TEST(IncidenceVariants, ReferenceRows) {
  init_globals();
  set_field(5);
  refrow.ref = {0, 1, 2, 0, 4};
  refrow.hit = 0;
  const uint8_t scaled[] = {0, 3, 1, 0, 2};  // 3 * ref
  const uint8_t same[] = {0, 1, 2, 0, 4};
  // Entry 1 is 0 where the reference has 1, and no non-zero scalar turns one into the other.
  const uint8_t lead_zero[] = {0, 0, 2, 0, 4};
  EXPECT_TRUE(refrow_match(scaled, 4, 7));
  EXPECT_EQ(refrow.hit, 7);
  EXPECT_TRUE(refrow_match_scaled(scaled, 4, 8));
  EXPECT_FALSE(refrow_match_exact(scaled, 4, 9));
  EXPECT_TRUE(refrow_match_exact(same, 4, 10));
  EXPECT_FALSE(refrow_match_nonzero(lead_zero, 4, 11));
  EXPECT_FALSE(refrow_match_scaled(lead_zero, 4, 12));
  EXPECT_EQ(refrow.hit, 10);
}

TEST(IncidenceVariants, OldBuilderTakesEveryStoredWordWithoutTheOption) {
  init_globals();
  set_field(2);
  invt_allocate();
  mata_init(1, 4, 2, 2);
  mata(1).q = 2;
  mata(1).n = 4;
  wmat_init(codeword_store, 2, 1, 2);
  codeword_store.a[1][1] = 0b0011;
  codeword_store.a[2][1] = 0b1100;
  // Column -1 of b carries the mark of a stored word. With the option at 0 both words become rows;
  // with it at 1 only word 1 does.
  codeword_store.b[1][-1] = 1;
  codeword_store.b[2][-1] = 0;
  word_packing = 1;
  pair_invariant_option = 0;
  build_code_incidence_old();
  EXPECT_EQ(tr_flag, 0);
  EXPECT_EQ(mat.m, 2);
  EXPECT_EQ(std::vector<int>(mat.a[2] + 1, mat.a[2] + 5), (std::vector<int>{0, 0, 1, 1}));
  pair_invariant_option = 1;
  build_code_incidence_old();
  EXPECT_EQ(mat.m, 1);  // the marked word only
  // These globals outlive the test, so they are put back for whichever test runs next.
  word_packing = pair_invariant_option = 0;
}

}  // namespace
}  // namespace kodra
