// Numbering of the points of PG(k-1, q), distinct points of a matrix, and
// the simplex codewords built by the Gray code.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "canon/projective.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

using Vec = std::vector<int>;

class Projective : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_globals(); }
};

// Column j of M, rows 1..M.m.
Vec column(const qmat& M, int j) {
  Vec v;
  for (int r = 1; r <= M.m; ++r) v.push_back(M.a[r][j]);
  return v;
}

// (q^k - 1)/(q - 1) by repeated addition.
int64_t points_of(int q, int k) {
  int64_t count = 0, power = 1;
  for (int t = 0; t < k; ++t, power *= q) count += power;
  return count;
}

// The number of a normalised vector, straight from the definition: the
// leading 1 in row k - t puts it into block t, which starts after
// 1 + q + ... + q^(t-1) points; the entries below it give the offset - 1.
int64_t number_by_definition(const Vec& v, int q) {
  const int k = static_cast<int>(v.size());
  int lead = 0;
  while (v[static_cast<std::size_t>(lead)] == 0) ++lead;
  const int t = k - 1 - lead;
  int64_t value = 0;
  for (int r = lead + 1; r < k; ++r) value = value * q + v[static_cast<std::size_t>(r)];
  return points_of(q, t) + 1 + value;
}

TEST_F(Projective, WorkedPointsAndBlockBoundaries) {
  ASSERT_TRUE(set_field(2));
  qmat M;
  qmat_init(M, 3, 7, 2);
  pg_points_matrix(M, 2);
  const std::vector<Vec> binary = {{0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0},
                                   {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(column(M, p), binary[static_cast<std::size_t>(p - 1)]) << p;

  // GF(3), k = 3: block 0 = point 1, block 1 = points 2..4, block 2 = 5..13.
  ASSERT_TRUE(set_field(3));
  qmat_init(M, 3, 13, 3);
  pg_points_matrix(M, 3);
  EXPECT_EQ(column(M, 1), (Vec{0, 0, 1}));
  EXPECT_EQ(column(M, 2), (Vec{0, 1, 0}));
  EXPECT_EQ(column(M, 4), (Vec{0, 1, 2}));
  EXPECT_EQ(column(M, 5), (Vec{1, 0, 0}));
  EXPECT_EQ(column(M, 13), (Vec{1, 2, 2}));

  // (0, 2, 1) is scaled to (0, 1, 2), point 4.
  qmat C;
  qmat_init(C, 3, 1, 3);
  C.a[1][1] = 0;
  C.a[2][1] = 2;
  C.a[3][1] = 1;
  EXPECT_EQ(pg_column_to_point(C, 1), 4);
  EXPECT_EQ(column(C, 1), (Vec{0, 1, 2}));
  C.a[1][1] = C.a[2][1] = C.a[3][1] = 0;
  EXPECT_EQ(pg_column_to_point(C, 1), 0);

  EXPECT_EQ(pg_point_count(2, 14), 16383);
  EXPECT_EQ(pg_point_count(64, 3), 4161);
  EXPECT_EQ(pg_point_count(3, 0), 0);
  EXPECT_EQ(pg_point_count(64, 51), INT64_MAX);  // far past any table
}

// Every point of PG(k-1, q) is a distinct normalised vector numbered by the
// definition, and numbering any non-zero multiple of it gives it back.
TEST_F(Projective, NumberingIsInverseOnEveryPoint) {
  const std::vector<std::pair<int, int>> spaces = {
      {1, 2}, {3, 2}, {6, 2}, {4, 3}, {3, 4}, {3, 5}, {3, 7}, {2, 8}, {3, 8}, {3, 9},
      {2, 11}, {2, 16}, {2, 25}, {2, 27}, {2, 32}, {2, 49}, {2, 61}, {2, 64}, {3, 64}};
  std::mt19937 rng(7);
  for (const auto& [k, q] : spaces) {
    SCOPED_TRACE(testing::Message() << "k=" << k << " q=" << q);
    ASSERT_TRUE(set_field(q));
    const int64_t P = points_of(q, k);
    ASSERT_EQ(pg_point_count(q, k), P);
    qmat M, S;
    qmat_init(M, k, static_cast<int>(P), q);
    qmat_init(S, k, static_cast<int>(P), q);
    pg_points_matrix(M, q);
    std::set<Vec> seen;
    for (int p = 1; p <= P; ++p) {
      const Vec v = column(M, p);
      ASSERT_EQ(number_by_definition(v, q), p);
      seen.insert(v);
      const int scale = 1 + static_cast<int>(rng() % static_cast<unsigned>(q - 1));
      for (int r = 1; r <= k; ++r) S.a[r][p] = static_cast<uint8_t>(gf_mul[scale][v[static_cast<std::size_t>(r - 1)]]);
      ASSERT_EQ(pg_column_to_point(S, p), p);
      ASSERT_EQ(column(S, p), v);  // scaled back to the normalised vector
      ASSERT_EQ(pg_column_to_point(M, p), p);
    }
    EXPECT_EQ(static_cast<int64_t>(seen.size()), P);
  }
}

TEST_F(Projective, DistinctPointsOfColumns) {
  ASSERT_TRUE(set_field(3));
  // Columns (1,0), (0,0), (2,0), (0,1), (1,0): points 2 and 1.
  qmat M;
  qmat_init(M, 2, 5, 3);
  const int cols[5][2] = {{1, 0}, {0, 0}, {2, 0}, {0, 1}, {1, 0}};
  for (int j = 1; j <= 5; ++j)
    for (int r = 1; r <= 2; ++r) M.a[r][j] = static_cast<uint8_t>(cols[j - 1][r - 1]);
  infset_init(infsettv, 2, 5, 3);
  for (int j = 0; j <= 5; ++j) infsettv.vecrank[static_cast<std::size_t>(j)] = 0;
  infsettv.vecrank[3] = 4;  // only the first column of a point is looked at
  infsettv.vecrank[4] = 2;
  EXPECT_EQ(columns_to_points(M), 2);
  EXPECT_EQ(invt.pointnum[1], 2);
  EXPECT_EQ(invt.pointnum[2], 1);
  EXPECT_EQ(invt.INPinvcolval[1], 3);
  EXPECT_EQ(invt.INPinvcolval[2], 1);
  EXPECT_EQ(invt.pointnum[0], 3);
  EXPECT_EQ(invt.pointrank[1], 0);
  EXPECT_EQ(invt.pointrank[2], 2);
  EXPECT_EQ(column(M, 3), (Vec{1, 0}));  // normalised in place

  // Two columns on one point and one on another: (1,0), (2,0), (0,1).
  qmat_init(M, 2, 3, 3);
  const int small[3][2] = {{1, 0}, {2, 0}, {0, 1}};
  for (int j = 1; j <= 3; ++j)
    for (int r = 1; r <= 2; ++r) M.a[r][j] = static_cast<uint8_t>(small[j - 1][r - 1]);
  EXPECT_EQ(columns_to_points(M), 2);
  EXPECT_EQ(invt.INPinvcolval[1], 2);
  EXPECT_EQ(invt.pointnum[0], 2);
  EXPECT_EQ(column(M, 2), (Vec{1, 0}));
}

// Row i of pcwords as the message whose codeword it should be: entry at the
// unit point with its 1 in row j is the message digit j.
Vec message_of(int row, int q, int k) {
  Vec m(static_cast<std::size_t>(k) + 1, 0);
  for (int j = 1; j <= k; ++j) m[static_cast<std::size_t>(j)] = pcwords.a[row][points_of(q, k - j) + 1];
  return m;
}

TEST_F(Projective, SimplexCodewordsAreOnePerHyperplane) {
  const std::vector<std::pair<int, int>> spaces = {{1, 5}, {2, 2}, {2, 3}, {3, 2}, {4, 2}, {3, 3},
                                                   {3, 4}, {2, 7}, {3, 5}, {3, 8}, {2, 9}, {2, 16},
                                                   {2, 64}, {3, 16}};
  for (const auto& [k, q] : spaces) {
    SCOPED_TRACE(testing::Message() << "k=" << k << " q=" << q);
    ASSERT_TRUE(set_field(q));
    simplex_codewords(q, k);
    const int P = static_cast<int>(points_of(q, k));
    ASSERT_EQ(pcwords.valid, 1);
    ASSERT_EQ(pcwords.m, P);
    ASSERT_EQ(pcwords.n, P);
    qmat points;
    qmat_init(points, k, P, q);
    pg_points_matrix(points, q);
    int64_t weight_expected = 1;
    for (int t = 1; t < k; ++t) weight_expected *= q;
    std::set<Vec> normalised;
    for (int j = 1; j <= P; ++j) EXPECT_EQ(pcwords.a[0][j], 0);
    for (int i = 1; i <= P; ++i) {
      Vec row(pcwords.a[i] + 1, pcwords.a[i] + 1 + P);
      int weight = 0;
      for (int e : row) weight += e != 0;
      ASSERT_EQ(weight, weight_expected) << "row " << i;
      // Highest non-zero message digit 1, and the row is that message's codeword.
      const Vec m = message_of(i, q, k);
      int top = k;
      while (m[static_cast<std::size_t>(top)] == 0) --top;
      ASSERT_GE(top, 1);
      EXPECT_EQ(m[static_cast<std::size_t>(top)], 1);
      for (int c = 1; c <= P; ++c) {
        int sum = 0;
        for (int j = 1; j <= k; ++j) sum = gf_add[sum][gf_mul[m[static_cast<std::size_t>(j)]][points.a[j][c]]];
        ASSERT_EQ(row[static_cast<std::size_t>(c - 1)], sum) << "row " << i << " column " << c;
      }
      // Scaled by its first non-zero entry; proportional rows would collide.
      int lead = 0;
      while (row[static_cast<std::size_t>(lead)] == 0) ++lead;
      const int inv = gf_inv[row[static_cast<std::size_t>(lead)]];
      for (int& e : row) e = gf_mul[inv][e];
      normalised.insert(row);
    }
    EXPECT_EQ(static_cast<int>(normalised.size()), P);
  }
}

TEST_F(Projective, GrayCodeOrderOfMessages) {
  ASSERT_TRUE(set_field(3));
  simplex_codewords(3, 2);
  const std::vector<Vec> expected = {{0, 1, 0}, {0, 1, 1}, {0, 2, 1}, {0, 0, 1}};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(message_of(i, 3, 2), expected[static_cast<std::size_t>(i - 1)]);

  // q = 2, k = 2: the three non-zero words of the [3,2] simplex code, messages
  // (1,0), (1,1), (0,1) against the points (0,1), (1,0), (1,1).
  ASSERT_TRUE(set_field(2));
  simplex_codewords(2, 2);
  EXPECT_EQ(Vec(pcwords.a[1] + 1, pcwords.a[1] + 4), (Vec{0, 1, 1}));
  EXPECT_EQ(Vec(pcwords.a[2] + 1, pcwords.a[2] + 4), (Vec{1, 1, 0}));
  EXPECT_EQ(Vec(pcwords.a[3] + 1, pcwords.a[3] + 4), (Vec{1, 0, 1}));

  ASSERT_TRUE(set_field(3));
  qmat M;
  testing::internal::CaptureStdout();
  gray_points_print(M, 3, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "10\n11\n21\n01\n");
  EXPECT_EQ(column(M, 3), (Vec{1, 2}));  // digit k in row 1
}

TEST_F(Projective, BuiltOncePerFieldAndDimension) {
  std::filesystem::remove("RRR");
  ASSERT_TRUE(set_field(5));
  simplex_codewords(5, 2);
  const auto first = std::filesystem::file_size("RRR");
  EXPECT_GT(first, 0u);
  simplex_codewords(5, 2);
  EXPECT_EQ(std::filesystem::file_size("RRR"), first);
  EXPECT_EQ(point_matrix.mem, 0);  // released after the build
  ASSERT_TRUE(set_field(7));
  simplex_codewords(7, 2);
  EXPECT_GT(std::filesystem::file_size("RRR"), first);
  EXPECT_EQ(pcwords_q, 7);
  EXPECT_EQ(pcwords_k, 2);
}

TEST_F(Projective, TablesPastTheLimitsEndTheRun) {
  ASSERT_TRUE(set_field(2));
  EXPECT_EXIT(simplex_codewords(2, 52), ::testing::ExitedWithCode(1), "k-1>MDPG");
  EXPECT_EXIT(simplex_codewords(2, 15), ::testing::ExitedWithCode(1), "PG_MAX_POINTS");
  EXPECT_EXIT(simplex_codewords(3, 2), ::testing::ExitedWithCode(1), "q!=field_q");
  qmat M;
  qmat_init(M, 2, 3, 2);
  EXPECT_EXIT(pg_point_to_column(M, 4), ::testing::ExitedWithCode(1), "p<1");
}

TEST_F(Projective, InnerProductTables) {
  ASSERT_TRUE(set_field(3));
  qmat points, T;
  pg_inner_product_matrix(points, T, 3, 2);
  // Points (0,1), (1,0), (1,1), (1,2): inner products over GF(3).
  EXPECT_EQ(Vec(T.a[3] + 1, T.a[3] + 5), (Vec{1, 1, 2, 0}));
  pg_orthogonality_binary(points, T, 3, 2);
  EXPECT_EQ(Vec(T.a[3] + 1, T.a[3] + 5), (Vec{0, 0, 0, 1}));  // integer sums 1, 1, 2, 3
  for (int j = 0; j <= 4; ++j) invt.pointnum[j] = j == 4 ? 9 : 0;
  pg_orthogonality_marked(T, 3, 2);
  EXPECT_EQ(Vec(T.a[3] + 1, T.a[3] + 5), (Vec{0, 0, 0, 1}));
  EXPECT_EQ(Vec(T.a[1] + 1, T.a[1] + 5), (Vec{0, 0, 0, 0}));
}

}  // namespace
}  // namespace kodra
