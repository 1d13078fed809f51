// Echelon basis on byte rows: rank, reduced shape, left-out columns.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/init.h"
#include "linalg/rank.h"
#include "support/gf_linear.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using kodra_test::Rows;

// The assertion report writes ERRORq.txt into the current folder.
[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

constexpr uint8_t kJunk = 0xEE;  // a byte no field element has

class ByteBasis : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_globals(); }
};

// A basis of `rows` rows over n columns whose row 0 leaves out the columns
// with left_out[c - 1] set; every row starts as junk.
void shape_basis(qmat& B, int rows, int n, int q, const std::vector<int>& left_out) {
  qmat_init(B, rows + 1, n, q);
  for (int i = 0; i <= rows + 1; ++i)
    for (int c = 1; c <= n; ++c) B.a[i][c] = kJunk;
  for (int c = 1; c <= n; ++c) B.a[0][c] = static_cast<uint8_t>(left_out[c - 1]);
  B.k = 0;
}

std::vector<uint8_t> as_bytes(const std::vector<int>& v) {
  std::vector<uint8_t> row(v.size() + 1, 0);
  for (std::size_t c = 0; c < v.size(); ++c) row[c + 1] = static_cast<uint8_t>(v[c]);
  return row;
}

// The vector on the columns that take part.
std::vector<int> projected(const std::vector<int>& v, const std::vector<int>& left_out) {
  std::vector<int> p;
  for (std::size_t c = 0; c < v.size(); ++c)
    if (left_out[c] == 0) p.push_back(v[c]);
  return p;
}

void check_basis(const qmat& B, const Rows& added, const std::vector<int>& left_out) {
  const int n = B.n;
  Rows basis;
  for (int i = 1; i <= B.k; ++i) {
    std::vector<int> row;
    for (int c = 1; c <= n; ++c) {
      if (left_out[c - 1] == 0) {
        row.push_back(B.a[i][c]);
      } else {
        EXPECT_EQ(B.a[i][c], kJunk) << "left-out column " << c << " touched in row " << i;
      }
    }
    basis.push_back(row);
    for (int j = 1; j <= B.k; ++j) EXPECT_EQ(B.a[i][B.piv[j]], i == j ? 1 : 0);
  }
  Rows projections;
  for (const auto& v : added) projections.push_back(projected(v, left_out));
  const int rank = kodra_test::gf_rank(projections);
  ASSERT_EQ(B.k, rank);
  EXPECT_EQ(kodra_test::gf_rank(kodra_test::stacked(projections, basis)), rank);
}

TEST_F(ByteBasis, BothAddersBuildTheSameReducedBasis) {
  std::mt19937 rng(7);
  for (int q : {2, 5, 7, 16, 64}) {
    ASSERT_TRUE(set_field(q));
    SCOPED_TRACE("q " + std::to_string(q));
    const int n = 12 + static_cast<int>(rng() % 20);
    std::vector<int> left_out(static_cast<std::size_t>(n));
    for (int& f : left_out) f = rng() % 3 == 0 ? 1 : 0;
    const int dim = n / 3;
    // Vectors from a subspace of dimension dim, so that many are dependent.
    const Rows space = kodra_test::random_rows(2 * n, n, q, dim, {}, rng());
    qmat A, B;
    shape_basis(A, n, n, q, left_out);
    shape_basis(B, n, n, q, left_out);
    Rows added;
    for (const auto& v : space) {
      const std::vector<uint8_t> bytes = as_bytes(v);
      added.push_back(v);
      const int ka = qmat_add_vector(A, bytes.data());
      const int kb = qmat_add_vector_b(B, bytes.data());
      ASSERT_EQ(ka, kb);
      ASSERT_EQ(ka, A.k);
      check_basis(A, added, left_out);
      for (int i = 1; i <= A.k; ++i) {
        EXPECT_EQ(A.piv[i], B.piv[i]);
        for (int c = 1; c <= n; ++c) EXPECT_EQ(A.a[i][c], B.a[i][c]);
      }
    }
  }
}

TEST_F(ByteBasis, DependentAndLeftOutVectorsLeaveTheRankAlone) {
  ASSERT_TRUE(set_field(5));
  const std::vector<int> left_out = {0, 1, 0, 0, 1};
  qmat B;
  shape_basis(B, 4, 5, 5, left_out);
  const auto v = as_bytes({2, 3, 0, 4, 1});
  EXPECT_EQ(qmat_add_vector(B, v.data()), 1);
  EXPECT_EQ(qmat_add_vector(B, v.data()), 1);  // the same vector again
  // The new row keeps the reduced vector: zero on the columns that take part.
  EXPECT_EQ(B.a[2][1], 0);
  EXPECT_EQ(B.a[2][3], 0);
  EXPECT_EQ(B.a[2][4], 0);
  const auto outside = as_bytes({0, 4, 0, 0, 2});  // non-zero only where left out
  EXPECT_EQ(qmat_add_vector(B, outside.data()), 1);
  EXPECT_EQ(qmat_add_vector_b(B, outside.data()), 1);
  qmat E;
  shape_basis(E, 2, 5, 5, left_out);
  EXPECT_EQ(qmat_add_vector_b(E, outside.data()), 0);
  EXPECT_EQ(qmat_take_pivot(E), 6);  // n + 1: no pivot
  E.n = 0;
  EXPECT_EQ(qmat_take_pivot(E), 0);
}

TEST_F(ByteBasis, PivotsBeyondColumn255) {
  ASSERT_TRUE(set_field(7));
  const int n = 300;
  std::vector<int> left_out(n, 0);
  for (int c = 0; c < 260; ++c) left_out[static_cast<std::size_t>(c)] = 1;
  qmat B;
  shape_basis(B, 45, n, 7, left_out);
  const Rows vectors = kodra_test::random_rows(45, n, 7, 45, {}, 5);
  Rows added;
  for (const auto& v : vectors) {
    added.push_back(v);
    const auto bytes = as_bytes(v);
    qmat_add_vector(B, bytes.data());
  }
  EXPECT_EQ(B.k, 40);  // the 40 columns that take part
  for (int i = 1; i <= B.k; ++i) EXPECT_GT(B.piv[i], 260);
  check_basis(B, added, left_out);
}

TEST_F(ByteBasis, NewRowPastTheCapacityIsABrokenInvariant) {
  ASSERT_TRUE(set_field(3));
  qmat B;
  qmat_init(B, 1, 2, 3);
  B.a[0][1] = B.a[0][2] = 0;
  B.k = 0;
  const auto v = as_bytes({1, 2});
  EXPECT_EQ(qmat_add_vector(B, v.data()), 1);
  EXPECT_EXIT(qmat_add_vector(B, v.data()), ::testing::ExitedWithCode(1),
              "assertion failed: \\(B.k \\+ 1 > B.mcap\\)");
}

}  // namespace
}  // namespace kodra
