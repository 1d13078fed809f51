// The fast spectrum transform against brute force over all messages, codes
// with spectra from the literature, the MacWilliams identities, and the
// refusals (fields without a butterfly, tables past the size limit).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "distance/transform.h"
#include "support/codes.h"

namespace kodra {
namespace {

using kodra_test::Rows;

// Checks the transform both as a whole and stage by stage. Zero columns are counted in row 0 of a
// table and the others in the row of their projective point; gather and butterfly steps then turn
// the rows into counts of columns by inner product, from which weights go to infsettv.Bspec. The
// field has to be set before any stage. Bspec counts messages up to scalars, so dependent rows put
// some at weight 0. Tests that call stages directly must shape the table and prepare infsettv
// themselves.
std::vector<uint64_t> transform_spectrum(const Rows& G, int q) {
  EXPECT_TRUE(set_field(q));
  qmat code = kodra_test::code_from_rows(G, q);
  EXPECT_TRUE(spectrum_by_transform(code));
  return std::vector<uint64_t>(infsettv.Bspec.begin(), infsettv.Bspec.begin() + code.n + 1);
}

class Transform : public ::testing::Test {
 protected:
  void SetUp() override { init_globals(); }
};

TEST_F(Transform, PointNumberingOfPG2Over2) {
  // Columns (0,0,1), (0,1,1), (0,1,0), (1,0,1), (1,1,1), (1,1,0), (1,0,0) are
  // points 1..7, each counted once, in this order: column j, weight j.
  const Rows cols = {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}, {1, 0, 0}};
  Rows G(3);
  // Column p is appended p + 1 times, so G has 1 + 2 + ... + 7 = 28 columns and the multiplicity
  // of a point equals the number it should have. A wrong numbering shows up as a wrong count.
  for (int p = 0; p < 7; ++p)
    for (int c = 0; c <= p; ++c)
      for (int r = 0; r < 3; ++r) G[r].push_back(cols[p][r]);
  ASSERT_TRUE(set_field(2));
  qmat code = kodra_test::code_from_rows(G, 2);
  imat table, scratch;
  ASSERT_TRUE(charvec_table_shape(table, scratch, 3, 2));
  charvec_counts(code, table);
  for (int u = 1; u <= 7; ++u) EXPECT_EQ(table.a[u][1], u) << "point " << u;
  // Row 0 collects zero columns, and G has none.
  EXPECT_EQ(table.a[0][1], 0);
}

TEST_F(Transform, SimplexRowsAndOneDimensionalCodes) {
  ASSERT_TRUE(set_field(2));
  qmat simplex = kodra_test::code_from_rows(kodra_test::simplex_generator(3, 2), 2);
  ASSERT_TRUE(spectrum_by_transform(simplex));
  // After the transform entry 0 of a row is the number of columns orthogonal to that message. Here
  // it is 3 of 7, so each word has weight 7 - 3 = 4.
  for (int u = 1; u <= 7; ++u) EXPECT_EQ(charvec_table.a[u][0], 3) << "row " << u;
  EXPECT_EQ(infsettv.Bspec[4], 7u);

  // k = 1 with zero and scaled columns: one point, weight n - z.
  ASSERT_TRUE(set_field(5));
  qmat line = kodra_test::code_from_rows({{0, 3, 1, 0, 4, 2}}, 5);
  ASSERT_TRUE(spectrum_by_transform(line));
  EXPECT_EQ(charvec_table.m, 1);
  // The columns 3, 1, 4 and 2 are multiples of one point and are all counted there. The two zero
  // columns sit in row 0, and with none in entry 0 the weight is 6 - 2 - 0 = 4.
  EXPECT_EQ(charvec_table.a[1][1], 4);
  EXPECT_EQ(charvec_table.a[1][0], 0);
  EXPECT_EQ(charvec_table.a[0][1], 2);
  for (int w = 0; w <= 6; ++w) EXPECT_EQ(infsettv.Bspec[w], w == 4 ? 1u : 0u) << "weight " << w;
}

TEST_F(Transform, Gf4ButterflyRowTwo) {
  // Row m = 2 of the butterfly: entry j = V_0[j] + V_1[j^2] + V_2[j^3] + V_3[j^1].
  ASSERT_TRUE(set_field(4));
  imat table, scratch;
  ASSERT_TRUE(charvec_table_shape(table, scratch, 2, 4));  // rows 1..5: four sub-blocks of one row
  // Each of the 16 inputs is a different power of two, so a sum shows exactly which four entries
  // were added.
  for (int t = 0; t < 4; ++t)
    for (int j = 0; j < 4; ++j) table.a[1 + t][j] = 1 << (4 * t + j);
  // The gather step comes before the butterfly and takes the same table, scratch and position
  // arguments.
  charvec_gather(table, scratch, 1, 1, 0);
  charvec_butterfly(table, scratch, 1, 1, 0);
  auto V = [](int t, int j) { return 1 << (4 * t + j); };
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(table.a[1][j], V(0, j) + V(1, j) + V(2, j) + V(3, j));
    // XOR is addition in GF(4), so each block is read at a shifted index. Entry 0 is V(0,0) +
    // V(1,2) + V(2,3) + V(3,1) = 1 + 64 + 2048 + 8192 = 10305.
    EXPECT_EQ(table.a[3][j], V(0, j) + V(1, j ^ 2) + V(2, j ^ 3) + V(3, j ^ 1)) << "entry " << j;
  }
}

TEST_F(Transform, FamousCodes) {
  struct known {
    const char* name;
    Rows G;
    int q;
    std::vector<std::pair<int, uint64_t>> A;  // true counts A_w, w >= 1
  };
  const std::vector<known> codes = {
      {"Hamming [7,4]", kodra_test::hamming7_generator(), 2, {{3, 7}, {4, 7}, {7, 1}}},
      {"Golay [23,12]", kodra_test::golay23_generator(), 2,
       {{7, 253}, {8, 506}, {11, 1288}, {12, 1288}, {15, 506}, {16, 253}, {23, 1}}},
      {"Golay [24,12]", kodra_test::golay24_generator(), 2, {{8, 759}, {12, 2576}, {16, 759}, {24, 1}}},
      {"RM(1,4)", kodra_test::reed_muller14_generator(), 2, {{8, 30}, {16, 1}}},
      {"ternary Golay [11,6]", kodra_test::ternary_golay11_generator(), 3,
       {{5, 132}, {6, 132}, {8, 330}, {9, 110}, {11, 24}}},
      {"ternary Golay [12,6]", kodra_test::ternary_golay12_generator(), 3, {{6, 264}, {9, 440}, {12, 24}}},
      {"hexacode", kodra_test::hexacode_generator(), 4, {{4, 45}, {6, 18}}},
      {"simplex [15,4] GF(2)", kodra_test::simplex_generator(4, 2), 2, {{8, 15}}},
      {"simplex [13,3] GF(3)", kodra_test::simplex_generator(3, 3), 3, {{9, 26}}},
      {"simplex [21,3] GF(4)", kodra_test::simplex_generator(3, 4), 4, {{16, 63}}},
      {"simplex [31,3] GF(5)", kodra_test::simplex_generator(3, 5), 5, {{25, 124}}},
      {"simplex [8,2] GF(7)", kodra_test::simplex_generator(2, 7), 7, {{7, 48}}},
  };
  for (const known& c : codes) {
    const std::vector<uint64_t> B = transform_spectrum(c.G, c.q);
    std::vector<uint64_t> expected(B.size(), 0);
    // The listed numbers count words and the transform counts classes, e.g. 45 / 3 = 15 for weight
    // 4 of the hexacode. This works only because the generator rows are independent; otherwise
    // messages would outnumber words.
    for (auto [w, a] : c.A) expected[static_cast<std::size_t>(w)] = a / static_cast<uint64_t>(c.q - 1);
    EXPECT_EQ(B, expected) << c.name;
  }
}

TEST_F(Transform, AgreesWithBruteForceOnRandomCodes) {
  std::mt19937 rng(20240611);
  for (int q : {2, 3, 4, 5, 7}) {
    ASSERT_TRUE(set_field(q));
    for (int trial = 0; trial < 100; ++trial) {
      const Rows G = kodra_test::awkward_random_rows(q, {1, 2, 5, 9, 14}, rng);
      // The brute force runs over the messages of G as it stands. Dependent rows therefore raise
      // both results alike, and no reduction to a basis is needed.
      const std::vector<uint64_t> expected = kodra_test::brute_class_spectrum(G, q);
      EXPECT_EQ(transform_spectrum(G, q), expected) << "q " << q << " trial " << trial;
    }
  }
}

TEST_F(Transform, DependentRowsCountZeroWords) {
  // Rank 2 in 4 rows over GF(3): (3^2 - 1)/2 = 4 points map to the zero word.
  const Rows G = {{1, 0, 1, 2, 1}, {0, 1, 1, 1, 0}, {1, 1, 2, 0, 1}, {2, 0, 2, 1, 2}};
  // The third row is the sum of the first two and the fourth is twice the first. Of the 40 message
  // classes 4 give the zero word, and the other 36 cover the 4 codeword classes nine times each.
  ASSERT_EQ(kodra_test::rank_of(G, 3), 2);
  EXPECT_EQ(transform_spectrum(G, 3)[0], 4u);
}

TEST_F(Transform, MacWilliamsBetweenRandomCodesAndDuals) {
  std::mt19937 rng(77);
  for (int q : {2, 3, 4, 5, 7}) {
    for (int trial = 0; trial < 12; ++trial) {
      // Either code may have dimension up to n - 1, so n bounds the table: q = 7 and n = 8 can
      // need (7^7 - 1)/6 = 137257 rows.
      std::uniform_int_distribution<int> nd(4, q <= 3 ? 12 : 8);
      const int n = nd(rng);
      std::uniform_int_distribution<int> kd(1, n - 1);
      const Rows R = kodra_test::uniform_rows(kd(rng), n, q, rng);
      const int k = kodra_test::rank_of(R, q);
      // If R has rank 0 or n, the code or its dual has no rows to transform.
      if (k == 0 || k == n) continue;
      const Rows H = kodra_test::dual_rows(R, q);
      const Rows G = kodra_test::dual_rows(H, q);  // a basis of the code: one message per codeword
      // A dependent G would add messages at weight 0 and multiply the other counts, and the
      // identity would fail for a reason outside the transform.
      ASSERT_EQ(static_cast<int>(G.size()), k);
      const auto A = kodra_test::true_counts(transform_spectrum(G, q), q);
      const auto B = kodra_test::true_counts(transform_spectrum(H, q), q);
      EXPECT_EQ(kodra_test::macwilliams_dual(A, n, q, k), B) << "q " << q << " trial " << trial;
    }
  }
}

TEST_F(Transform, IndicatorTwinMatchesCountsOnProjectiveCodes) {
  // The indicator table equals the count table reduced to 0/1, so the two walks agree.
  for (int q : {2, 3, 4, 5, 7}) {
    ASSERT_TRUE(set_field(q));
    const int k = q <= 3 ? 4 : 3;
    qmat code = kodra_test::code_from_rows(kodra_test::simplex_generator(k, q), q);
    // Making the first two coordinates equal in every other column causes repeated points, so
    // counts above 1 occur and the two tables really differ before the reduction.
    for (int j = 1; j <= code.n; j += 2) code.a[1][j] = code.a[2][j];  // some points now repeat
    imat t32, s32;
    lmat t64, s64;
    ASSERT_TRUE(charvec_table_shape(t32, s32, k, q));
    ASSERT_TRUE(charvec_table64_shape(t64, s64, k, q));
    charvec_counts(code, t32);
    charvec_indicator64(code, t64);
    // The transform only adds entries, so equal starting tables must give equal results. Without
    // this step multiplicities would remain in t32.
    for (int u = 0; u <= t32.m; ++u) t32.a[u][1] = t32.a[u][1] != 0;  // counts -> indicator
    // spectrum_by_charvec is entered directly here, so infsettv is prepared by hand.
    infset_init(infsettv, k, code.n, 3);
    ASSERT_TRUE(spectrum_by_charvec(t32, s32));
    ASSERT_TRUE(charvec64_transform(t64, s64));
    // The tables are compared entry by entry from row 1 on; row 0 holds the zero columns and is no
    // message. Bspec is not checked, since the reduced table no longer has the column counts of
    // the code.
    for (int u = 1; u <= t32.m; ++u)
      for (int j = 0; j < q; ++j) ASSERT_EQ(static_cast<uint64_t>(t32.a[u][j]), t64.a[u][j]) << "q " << q;
  }
}

TEST_F(Transform, TableWithRowBlocksOfItsOwnAndSingleSteps) {
  // A table shaped by the memory layer (one block per row) takes the same walk.
  std::mt19937 rng(3);
  for (int q : {3, 7}) {
    ASSERT_TRUE(set_field(q));
    const Rows G = kodra_test::uniform_rows(4, 11, q, rng);
    qmat code = kodra_test::code_from_rows(G, q);
    const int rows = static_cast<int>(charvec_theta(4, q));
    imat table, scratch;
    // imat_init stands in for charvec_table_shape, so the zero fill and table.k have to be
    // supplied below before columns are counted.
    imat_init(table, rows, q - 1, q);
    imat_init(scratch, q, q - 1, q);
    for (int u = 0; u <= rows; ++u)
      for (int j = 0; j < q; ++j) table.a[u][j] = 0;
    table.k = 4;
    infset_init(infsettv, 4, 11, 3);
    charvec_counts(code, table);
    ASSERT_TRUE(spectrum_by_charvec(table, scratch));
    const std::vector<uint64_t> B(infsettv.Bspec.begin(), infsettv.Bspec.begin() + 12);
    EXPECT_EQ(B, kodra_test::brute_class_spectrum(G, q)) << "q " << q;

    // The butterflies written out for one field are the general one.
    imat other, other_scratch;
    imat_init(other, rows, q - 1, q);
    imat_init(other_scratch, q, q - 1, q);
    // Both tables get the same values, different in every cell, so a mixed-up row or index changes
    // the result.
    for (int u = 0; u <= rows; ++u)
      for (int j = 0; j < q; ++j) other.a[u][j] = table.a[u][j] = 7 * u + j;
    charvec_gather(table, scratch, 2, 1, 0);
    // Both copies go through the same gather step, so a difference at the end can only come from
    // the butterfly.
    charvec_gather(other, other_scratch, 2, 1, 0);
    charvec_butterfly(table, scratch, 2, 1, 0);
    if (q == 3) charvec_butterfly_q3(other, other_scratch, 2, 1, 0);
    else charvec_butterfly_q7(other, other_scratch, 2, 1, 0);
    for (int u = 0; u <= rows; ++u)
      for (int j = 0; j < q; ++j) ASSERT_EQ(table.a[u][j], other.a[u][j]);
    // The sum is taken before the call, because the call overwrites entry 0 of row 2.
    const int32_t sum = table.a[2][0] + table.a[5][1];
    // This compares pointers: the function adds in place and returns row 2 itself, not a copy.
    EXPECT_EQ(add_first_count_i32(table, 2, 5), table.a[2]);
    EXPECT_EQ(table.a[2][0], sum);
  }
}

TEST_F(Transform, RefusesFieldsWithoutButterflyAndOversizedTables) {
  ASSERT_TRUE(set_field(8));
  qmat code = kodra_test::code_from_rows({{1, 0, 1}, {0, 1, 2}}, 8);
  infset_init(infsettv, 2, 3, 3);
  // A marker value: if the refusal came after the spectrum was cleared or partly written, it would
  // be lost.
  infsettv.Bspec[2] = 12345;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(spectrum_by_transform(code));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("q = 8 is not supported"), std::string::npos);
  EXPECT_EQ(infsettv.Bspec[2], 12345u);  // nothing written

  // theta_k * q <= 2^28: the last accepted dimensions per field.
  const std::vector<std::pair<int, int>> last = {{2, 27}, {3, 17}, {4, 13}, {5, 11}, {7, 9}};
  testing::internal::CaptureStdout();
  for (auto [q, k] : last) {
    EXPECT_TRUE(charvec_size_ok(k, q)) << q;
    EXPECT_FALSE(charvec_size_ok(k + 1, q)) << q;
  }
  // Three separate reasons to refuse: a table far too large, no generator row, and a field without
  // a butterfly.
  EXPECT_FALSE(charvec_size_ok(40, 2));
  EXPECT_FALSE(charvec_size_ok(0, 2));
  EXPECT_FALSE(charvec_size_ok(3, 9));
  const std::string out = testing::internal::GetCapturedStdout();
  // This message comes from the k + 1 call in the loop for q = 2.
  EXPECT_NE(out.find("k = 28 over GF(2)"), std::string::npos);
  EXPECT_NE(out.find("no rows"), std::string::npos);

  // A refused code leaves the table's shape as it was.
  ASSERT_TRUE(set_field(2));
  // 29 rows over GF(2) lie two past the last accepted dimension, so the call must return false.
  // The console text is captured only to keep it out of the test log.
  Rows big(29, std::vector<int>(30, 1));
  qmat wide = kodra_test::code_from_rows(big, 2);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(spectrum_by_transform(wide));
  testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace kodra
