// Global initialisation and the numeric helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// The tests run in a fresh folder: the assertion report writes ERRORq.txt
// into the current folder.
[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

// This test has to run before anything else in the process calls init_globals, which the first
// assertion checks.
TEST(InitGlobals, FirstCallSetsStartValuesLaterCallsOnlyClearGeometryCheck) {
  ASSERT_EQ(globals_ready, 0);
  // Each variable gets a value other than its start value, so the expectations below fail for one
  // that init_globals leaves alone.
  real_aut_mode = 0;
  keep_labels = point_labels = 1;
  tr_flag = 1;
  NUMEQU = 7;
  word_packing = pair_invariant_option = class_mode = partial_candidate = 1;
  print_flags[0] = 0;
  infsettv.geometry_count = 9;
  geometry_check = 1;
  init_globals();
  EXPECT_EQ(globals_ready, 1);
  EXPECT_EQ(geometry_check, 0);
  EXPECT_EQ(real_aut_mode, 1);
  EXPECT_EQ(keep_labels, 0);
  EXPECT_EQ(point_labels, 0);
  EXPECT_EQ(tr_flag, 0);
  EXPECT_EQ(NUMEQU, 0);
  EXPECT_EQ(word_packing, 0);
  EXPECT_EQ(pair_invariant_option, 0);
  EXPECT_EQ(class_mode, 0);
  EXPECT_EQ(partial_candidate, 0);
  EXPECT_EQ(print_flags[0], 1);
  EXPECT_EQ(infsettv.geometry_count, 0);
  EXPECT_EQ(invt.storage.size(), 10u * MAXH);
  EXPECT_NE(invt.pointrank, nullptr);

  // The same kind of disturbance after the first call has to survive. EA64[3] is set to 0 to show
  // whether the tables are built again.
  real_aut_mode = 0;
  NUMEQU = 5;
  EA64[3] = 0;
  geometry_check = 1;
  init_globals();
  EXPECT_EQ(geometry_check, 0);
  EXPECT_EQ(real_aut_mode, 0);
  EXPECT_EQ(NUMEQU, 5);
  EXPECT_EQ(EA64[3], 0u);
  // Put back by hand, because a later init_globals does not rebuild the table and the next test
  // reads this entry: four low bits, 2^4 - 1 = 15.
  EA64[3] = 15;
}

TEST(InitGlobals, Tables) {
  init_globals();
  // Index -1 is a valid position and holds no bit, so code may ask for the bit before the first
  // one.
  EXPECT_EQ(bitmask[-1], 0u);
  EXPECT_EQ(bitmask[0], 1u);
  EXPECT_EQ(bitmask[63], 1ull << 63);
  for (int t = 0; t < 64; ++t) EXPECT_EQ(bitmask[t], 1ull << t);
  EXPECT_EQ(EA64[0], 1u);
  EXPECT_EQ(EA64[56], (1ull << 57) - 1);
  EXPECT_EQ(EA64[63], ~0ull);
  // EA64[k] has the low k + 1 bits set. The loop stops at 62 because k = 63 would shift by 64,
  // which is undefined for a 64-bit value; that entry is checked above.
  for (int k = 0; k < 63; ++k) EXPECT_EQ(EA64[k], (1ull << (k + 1)) - 1);
  EXPECT_EQ(ones_word, ~0ull);
  // A prime power gives its prime, as 49 gives 7 and 64 gives 2; 6 and 0 are no prime powers and
  // give 1.
  EXPECT_EQ(charq[6], 1);
  EXPECT_EQ(charq[49], 7);
  EXPECT_EQ(charq[61], 61);
  EXPECT_EQ(charq[64], 2);
  EXPECT_EQ(charq[27], 3);
  EXPECT_EQ(charq[0], 1);
  // The powers of 6 run through all non-zero residues modulo 41. The entry for 4, which is not a
  // prime, is 0.
  EXPECT_EQ(primroot[41], 6);
  EXPECT_EQ(primroot[2], 1);
  EXPECT_EQ(primroot[23], 5);
  EXPECT_EQ(primroot[4], 0);
}

// C(n, a) from Pascal's triangle in 128-bit arithmetic.
unsigned __int128 pascal(int n, int a) {
  // Built on the first call and kept. Valid arguments are 0 <= a <= n < 70; C(69, 34) is about 5.6
  // * 10^19 and would not fit in 64 bits.
  static unsigned __int128 table[70][70];
  static bool built = false;
  if (!built) {
    for (int i = 0; i < 70; ++i) {
      table[i][0] = 1;
      // At j = i the row above has no entry j, so 0 is added and the edge stays 1. For i = 4, j =
      // 2 the sum is 3 + 3 = 6.
      for (int j = 1; j <= i; ++j) table[i][j] = table[i - 1][j - 1] + (j <= i - 1 ? table[i - 1][j] : 0);
    }
    built = true;
  }
  return table[n][a];
}

TEST(Binomial, MatchesPascalsTriangle) {
  EXPECT_EQ(binomial(4, 2), 6u);
  EXPECT_EQ(binomial(2, 1), 2u);
  EXPECT_EQ(binomial(5, 2), 10u);
  EXPECT_EQ(binomial(8, 3), 56u);
  EXPECT_EQ(binomial(10, 5), 252u);
  EXPECT_EQ(binomial(7, 0), 1u);
  EXPECT_EQ(binomial(5, 5), 1u);
  // An `a` outside 0..n gives 1 here but 0 in binomial_saturating, so the two are not
  // interchangeable for such arguments.
  EXPECT_EQ(binomial(3, 4), 1u);
  EXPECT_EQ(binomial(3, -1), 1u);
  // Wherever a * C(n, a) stays below 2^57 no running product can pass the limit.
  for (int n = 1; n < 70; ++n)
    for (int a = 1; a <= n; ++a) {
      const unsigned __int128 c = pascal(n, a);
      // Multiplying by n instead of a is the stricter test, as a <= n. Values that get past it are
      // below 2^57, so the cast in the next line loses nothing.
      if (c * static_cast<unsigned>(n) >= (static_cast<unsigned __int128>(1) << 57)) continue;
      ASSERT_EQ(binomial(n, a), static_cast<uint64_t>(c)) << n << " " << a;
    }
}

// The saturating forms against Pascal's triangle built with saturating
// sums: a sum saturates exactly when the true value passes 64 bits.
TEST(Binomial, SaturatingFormStopsAtTheLargestU64) {
  constexpr int kTop = 400;
  std::vector<std::vector<uint64_t>> row(kTop + 1);
  for (int n = 0; n <= kTop; ++n) {
    row[n].assign(static_cast<std::size_t>(n) + 1, 1);
    for (int a = 1; a < n; ++a) {
      const uint64_t x = row[n - 1][a - 1], y = row[n - 1][a];
      // The comparison is made before the addition, since x + y could wrap while UINT64_MAX - y
      // cannot. A saturated entry stays saturated, because its neighbour is at least 1.
      row[n][a] = x > UINT64_MAX - y ? UINT64_MAX : x + y;
    }
  }
  for (int n = 0; n <= kTop; ++n)
    for (int a = 0; a <= n; ++a) ASSERT_EQ(binomial_saturating(n, a), row[n][a]) << n << " " << a;
  EXPECT_EQ(binomial_saturating(67, 33), 14226520737620288370u);  // the largest central value in 64 bits
  EXPECT_EQ(binomial_saturating(68, 34), UINT64_MAX);
  EXPECT_EQ(binomial_saturating(5, 6), 0u);
  EXPECT_EQ(binomial_saturating(5, -1), 0u);
  // A sum of exactly UINT64_MAX is a true value; the next line passes it by one and gives the same
  // result.
  EXPECT_EQ(add_saturating(UINT64_MAX - 1, 1), UINT64_MAX);
  EXPECT_EQ(add_saturating(UINT64_MAX, 1), UINT64_MAX);
  EXPECT_EQ(mul_saturating(uint64_t{1} << 32, uint64_t{1} << 31), uint64_t{1} << 63);
  EXPECT_EQ(mul_saturating(uint64_t{1} << 32, uint64_t{1} << 32), UINT64_MAX);
  EXPECT_EQ(mul_saturating(0, UINT64_MAX), 0u);
}

TEST(BinomialDeathTest, OverflowEndsTheRunWithTheReport) {
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
  // doubled backslashes make the brackets literal in the pattern.
  EXPECT_EXIT(binomial(100, 50), ::testing::ExitedWithCode(1), "assertion failed: \\(a > EA64\\[56\\]\\)");
  EXPECT_EXIT(binomial(2000000000, 3), ::testing::ExitedWithCode(1), "a > EA64\\[56\\]");
}

TEST(NumericHelpers, Values) {
  // Room for the longest int: a sign, ten digits and the closing NUL.
  char buffer[12];
  EXPECT_STREQ(int_to_str(-305, buffer), "-305");
  EXPECT_STREQ(int_to_str(0, buffer), "0");
  EXPECT_STREQ(int_to_str(INT_MAX, buffer), "2147483647");
  EXPECT_EQ(int_to_str(-2147483647), "-2147483647");
  EXPECT_EQ(ipow64(3, 4), 81);
  EXPECT_EQ(ipow64(7, 0), 1);
  EXPECT_EQ(ipow64(7, -2), 1);
  EXPECT_DOUBLE_EQ(dpow(2.0, 10), 1024.0);
  int out = 0;
  int_power(5, 3, &out);
  EXPECT_EQ(out, 125);
  int_power(5, -1, &out);
  EXPECT_EQ(out, 1);
  // The count is (q^d - 1) / (q - 1) for arguments q and d: (2, 3) gives 7, (3, 3) gives 26 / 2 =
  // 13 and (4, 2) gives 15 / 3 = 5.
  EXPECT_EQ(proj_points(2, 3), 7u);
  EXPECT_EQ(proj_points(3, 3), 13u);
  EXPECT_EQ(proj_points_wrapper(4, 2), 5u);
  EXPECT_EQ(proj_points(2, 1), 1u);
  for (uint64_t w : {0ull, 1ull, 0x8000000000000001ull, ~0ull, 0x0123456789abcdefull}) {
    int expected = 0;
    for (int t = 0; t < 64; ++t) expected += (w >> t) & 1;
    EXPECT_EQ(popcount64(&w), expected);
  }
  EXPECT_EQ(return_one(), 1);
  EXPECT_TRUE(make_dir("made"));
  EXPECT_TRUE(make_dir("made"));  // an existing folder is fine
  EXPECT_TRUE(std::filesystem::is_directory("made"));
}

TEST(NumericHelpers, NoColumnLikeFirst) {
  EXPECT_EQ(no_column_like_first(0), 1);
  EXPECT_EQ(no_column_like_first(2), 1);  // no table yet: nothing to compare
  imat_init(frame_table, 2, 2, 3);
  // k = 2: column 0 = (1, 2); columns 1 = (2, 1), 2 = (1, 2).
  frame_table.a[1][0] = 1;
  frame_table.a[2][0] = 2;
  frame_table.a[1][1] = 2;
  frame_table.a[2][1] = 1;
  frame_table.a[1][2] = 1;
  frame_table.a[2][2] = 2;
  // Column 2 agrees with column 0 in both rows, which makes the answer 0; changing one of its
  // entries below turns it back to 1.
  EXPECT_EQ(no_column_like_first(2), 0);
  frame_table.a[2][2] = 0;
  EXPECT_EQ(no_column_like_first(2), 1);
  // Columns 1 and 2 now both share the 1 in row 1 with column 0 and differ in row 2, so a
  // comparison of the first row alone would give the wrong answer.
  frame_table.a[1][1] = 1;  // column 1 equals column 0 in row 1 only
  EXPECT_EQ(no_column_like_first(2), 1);
}

}  // namespace
}  // namespace kodra
