// Word arithmetic over GF(3) and GF(4) and the echelon bases on bit-sliced
// rows, checked against the byte-row basis on the same vectors.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/bits.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "linalg/rank.h"
#include "support/gf_linear.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using kodra_test::Rows;

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

// The tests share process-wide state: init_globals runs once for the suite, set_field then selects
// the current field, and set_mask writes mata(1). Each test therefore selects its own field first,
// and the basis tests also set their mask before adding a vector.
class WordBasis : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_globals(); }
};

// One vector as a packed row (planes a, b; words 1..w) through the packers.
struct packed {
  // Both vectors keep an unused slot 0, so data() can be passed wherever a row pointer with words
  // 1..w is expected.
  std::vector<uint64_t> a, b;
};

packed pack(const std::vector<int>& v, int q) {
  const int n = static_cast<int>(v.size());
  // Rounds up to whole 64-bit words: n = 64 gives 1 word, n = 65 gives 2.
  const int w = (n - 1) / 64 + 1;
  qmat c;
  qmat_init(c, 1, n, q);
  for (int j = 0; j < n; ++j) c.a[1][j + 1] = static_cast<uint8_t>(v[static_cast<std::size_t>(j)]);
  wmat p;
  wmat_init(p, 1, w, q);
  if (q == 2) {
    wmat_pack_row_binary_b(p, c, 1);
  } else if (q == 3) {
    wmat_pack_row_ternary(p, c, 1);
  } else {
    wmat_pack_row_quaternary(p, c, 1);
  }
  packed r;
  r.a.assign(p.a[1], p.a[1] + w + 1);  // index 0 unused: words 1..w
  r.b.assign(p.b[1], p.b[1] + w + 1);
  // Over GF(2) only plane a carries entries; b becomes w + 1 zeros so that both planes keep the
  // same length.
  if (q == 2) r.b.assign(static_cast<std::size_t>(w) + 1, 0);
  return r;
}

// Column c counts from 1, while the std::vector inputs count from 0; hence the c - 1 in the
// callers.
int entry(const uint64_t* a, const uint64_t* b, int q, int c) {
  if (q == 2) return (a[coord_word(c)] & coord_mask(c)) != 0 ? 1 : 0;
  return q == 3 ? wvec_entry_ternary(a, b, c) : wvec_entry_quaternary(a, b, c);
}

TEST_F(WordBasis, TernarySumsAndScalars) {
  // Every pair (x, y) of GF(3) in one word: column 3x + y + 1.
  std::vector<int> xs, ys;
  // Column 6, for example, holds x = 1, y = 2, whose sum is 0 mod 3.
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      xs.push_back(x);
      ys.push_back(y);
    }
  ASSERT_TRUE(set_field(3));
  packed X = pack(xs, 3);
  const packed Y = pack(ys, 3);
  wvec_add_ternary(X.a.data(), X.b.data(), Y.a.data(), Y.b.data(), 1);
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(wvec_entry_ternary(X.a.data(), X.b.data(), c), (xs[c - 1] + ys[c - 1]) % 3);
  // 2 * y is the negation; scaling in place.
  packed Z = pack(ys, 3);
  // Source and destination are the same planes, so the result is right only if both old words are
  // read before either is overwritten. Column 3 has y = 2 and becomes 4 mod 3 = 1.
  wvec_scale_ternary(Z.a.data(), Z.b.data(), Z.a.data(), Z.b.data(), 2, 1);
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(wvec_entry_ternary(Z.a.data(), Z.b.data(), c), (2 * ys[c - 1]) % 3);
  // x + x in place.
  packed W = pack(xs, 3);
  wvec_add_ternary(W.a.data(), W.b.data(), W.a.data(), W.b.data(), 1);
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(wvec_entry_ternary(W.a.data(), W.b.data(), c), (2 * xs[c - 1]) % 3);
}

TEST_F(WordBasis, QuaternaryProductsFollowTheFieldTables) {
  ASSERT_TRUE(set_field(4));
  // With 2 standing for x, x * x = x + 1, which is 3. Addition is the XOR of the two-bit values,
  // as in the sums below: 1 + 3 = 2 and 3 + 3 = 0.
  EXPECT_EQ(gf_mul[2][2], 3);
  const std::vector<int> all = {0, 1, 2, 3};
  for (int e = 0; e < 4; ++e) {
    packed P = pack(all, 4);
    wvec_scale_quaternary(P.a.data(), P.b.data(), P.a.data(), P.b.data(), e, 1);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(wvec_entry_quaternary(P.a.data(), P.b.data(), c), gf_mul[e][all[c - 1]]);
  }
  packed X = pack({0, 1, 2, 3, 3, 2}, 4);
  const packed Y = pack({3, 3, 3, 3, 1, 2}, 4);
  wvec_add_quaternary(X.a.data(), X.b.data(), Y.a.data(), Y.b.data(), 1);
  const std::vector<int> sum = {3, 2, 1, 0, 2, 0};
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(wvec_entry_quaternary(X.a.data(), X.b.data(), c), sum[c - 1]);
}

// Column mask of the bit-sliced bases: row 0 of mata(1).
void set_mask(const std::vector<int>& left_out, int q) {
  const int n = static_cast<int>(left_out.size());
  mata_init(1, n, q, 3);
  // A 1 bars column c from carrying a pivot; a 0 admits it.
  for (int c = 1; c <= n; ++c) mata(1).a[0][c] = static_cast<uint8_t>(left_out[c - 1]);
}

// Returns the rank after the attempt, which stays the same when the vector adds no new pivot. The
// column mask is not a parameter: it comes from mata(1), so set_mask has to run first.
int add_packed(wmat& W, const packed& p, int q) {
  if (q == 2) return wbasis_add_word_gf2(W, p.a.data());
  if (q == 3) return wmat_add_vector_ternary(W, p.a.data(), p.b.data());
  return wmat_add_vector_quaternary(W, p.a.data(), p.b.data());
}

TEST_F(WordBasis, AgreesWithTheByteBasis) {
  std::mt19937 rng(31);
  for (int q : {2, 3, 4}) {
    // The lengths sit around the word boundary: 64 fills one word exactly, 65 spills a single
    // column into a second, and 130 and 200 need three and four words.
    for (int n : {5, 64, 65, 130, 200}) {
      ASSERT_TRUE(set_field(q));
      SCOPED_TRACE("q " + std::to_string(q) + " n " + std::to_string(n));
      std::vector<int> left_out(static_cast<std::size_t>(n));
      for (int& f : left_out) f = rng() % 2 == 0 ? 1 : 0;
      left_out[static_cast<std::size_t>(n) - 1] = 0;  // the last column may carry a pivot
      set_mask(left_out, q);
      const int w = (n - 1) / 64 + 1;
      const int dim = 2 + n / 8;
      const Rows vectors = kodra_test::random_rows(dim + 8, n, q, dim, {}, rng());
      wmat W;
      // There are dim + 8 vectors, so dim + 9 rows leave room for the candidate row k + 1 even if
      // every vector were independent.
      wmat_init(W, dim + 9, w, q);
      W.k = 0;
      qmat B;
      qmat_init(B, dim + 9, n, q);
      // The byte basis reads the mask from its own row 0, not from mata(1), so both must receive
      // the same left_out for the comparison to mean anything.
      for (int c = 1; c <= n; ++c) B.a[0][c] = static_cast<uint8_t>(left_out[c - 1]);
      B.k = 0;
      Rows added;
      for (const auto& v : vectors) {
        added.push_back(v);
        const packed p = pack(v, q);
        std::vector<uint8_t> bytes(v.size() + 1, 0);
        for (std::size_t c = 0; c < v.size(); ++c) bytes[c + 1] = static_cast<uint8_t>(v[c]);
        const int kb = qmat_add_vector(B, bytes.data());
        ASSERT_EQ(add_packed(W, p, q), kb);
        ASSERT_EQ(W.k, kb);
      }
      // Same pivots, same rows on the masked-in columns; every full row is 1
      // at its own pivot, 0 at the others, and lies in the span of the input.
      Rows full;
      for (int i = 1; i <= W.k; ++i) {
        EXPECT_EQ(static_cast<int>(W.a[i][0]), B.piv[i]);
        std::vector<int> row;
        for (int c = 1; c <= n; ++c) {
          const int e = entry(W.a[i], W.b[i], q, c);
          row.push_back(e);
          // Left-out columns are not compared with B; the span check below covers the full rows
          // there.
          if (left_out[c - 1] == 0) {
            EXPECT_EQ(e, B.a[i][c]) << "row " << i << " column " << c;
          }
        }
        for (int j = 1; j <= W.k; ++j) EXPECT_EQ(row[B.piv[j] - 1], i == j ? 1 : 0);
        full.push_back(row);
      }
      const int span = kodra_test::gf_rank(added);
      // Stacking the basis rows under the input must not raise the rank, which proves they lie in
      // its span. W.k itself may be smaller than span, because a vector that is nonzero only on
      // left-out columns is not added.
      EXPECT_EQ(kodra_test::gf_rank(kodra_test::stacked(added, full)), span);
      EXPECT_EQ(kodra_test::gf_rank(full), W.k);
    }
  }
}

TEST_F(WordBasis, VectorsThatVanishOnTheMaskLeaveTheRankAlone) {
  for (int q : {2, 3, 4}) {
    ASSERT_TRUE(set_field(q));
    // Only columns 2 and 4 can carry a pivot.
    const std::vector<int> left_out = {1, 0, 1, 0, 1, 1};
    set_mask(left_out, q);
    wmat W;
    wmat_init(W, 4, 1, q);
    W.k = 0;
    EXPECT_EQ(add_packed(W, pack({0, 0, 0, 0, 0, 0}, q), q), 0);
    EXPECT_EQ(add_packed(W, pack({1, 0, 1, 0, 1, 1}, q), q), 0);  // only left-out columns
    EXPECT_EQ(add_packed(W, pack({1, 1, 0, 0, 0, 1}, q), q), 1);
    EXPECT_EQ(static_cast<int>(W.a[1][0]), 2);
    // Subtracting row 1 leaves nonzero entries in columns 1, 3 and 6 only, all left out, so no
    // pivot remains and the rank stays 1.
    EXPECT_EQ(add_packed(W, pack({0, 1, 1, 0, 0, 0}, q), q), 1);  // same on columns 2, 4
  }
}

// The row operations compose to the add operation (GF(3) and GF(4)).
template <int Q>
int add_by_row_operations(wmat& W, const packed& p) {
  constexpr bool three = Q == 3;
  // The candidate goes into row k + 1 while W.k still counts only the accepted rows; the "next"
  // operations below work on that row.
  wmat_put_next_row(W, p.a.data(), p.b.data());
  const int k = W.k;
  for (int i = 1; i <= k; ++i) {
    // e is the negated entry, so adding e times row i clears pivot column i: over GF(3) an entry 2
    // gives e = 1, and 2 + 1 = 0. Row i is 0 at the other pivots, so columns already cleared stay
    // cleared.
    const int e = three ? wmat_neg_entry_next_at_pivot_ternary(W, i) : wmat_neg_entry_next_at_pivot_quaternary(W, i);
    if (e == 0) continue;
    if (three) {
      wmat_addmul_into_next_ternary(W, i, e);
    } else {
      wmat_addmul_into_next_quaternary(W, i, e);
    }
  }
  const int c = three ? wmat_take_pivot_ternary(W) : wmat_take_pivot_quaternary(W);
  // No admissible column is left, so the vector is dependent. W.k is unchanged and the next
  // candidate overwrites the row.
  if (c == 0) return k;
  // An inverse of 1 means the pivot entry is already 1, so the elimination below needs no scaling
  // first.
  EXPECT_EQ(three ? wmat_pivot_inverse_ternary(W) : wmat_pivot_inverse_quaternary(W), 1);
  // Clears the new pivot column from the older rows, which keeps the basis fully reduced. It needs
  // the pivot just taken, and W.k must rise only afterwards, since the new row is still addressed
  // as k + 1.
  for (int j = 1; j <= k; ++j) {
    const int e = three ? wmat_neg_entry_at_next_pivot_ternary(W, j) : wmat_neg_entry_at_next_pivot_quaternary(W, j);
    if (e == 0) continue;
    if (three) {
      wmat_addmul_from_next_ternary(W, j, e);
    } else {
      wmat_addmul_from_next_quaternary(W, j, e);
    }
  }
  return ++W.k;
}

template <int Q>
void compare_row_operations() {
  ASSERT_TRUE(set_field(Q));
  const int n = 140;
  std::vector<int> left_out(n, 0);
  for (int c = 0; c < n; c += 3) left_out[static_cast<std::size_t>(c)] = 1;
  set_mask(left_out, Q);
  wmat A, B;
  wmat_init(A, 30, 3, Q);
  wmat_init(B, 30, 3, Q);
  A.k = B.k = 0;
  for (const auto& v : kodra_test::random_rows(25, n, Q, 20, {}, 77)) {
    const packed p = pack(v, Q);
    const int ka = Q == 3 ? wmat_add_vector_ternary(A, p.a.data(), p.b.data())
                          : wmat_add_vector_quaternary(A, p.a.data(), p.b.data());
    ASSERT_EQ(add_by_row_operations<Q>(B, p), ka);
  }
  // Rank 20 from 25 vectors means that five of them took the early return for dependent vectors.
  ASSERT_EQ(A.k, 20);
  for (int i = 1; i <= A.k; ++i) {
    EXPECT_EQ(A.a[i][0], B.a[i][0]);
    for (int c = 1; c <= n; ++c) EXPECT_EQ(entry(A.a[i], A.b[i], Q, c), entry(B.a[i], B.b[i], Q, c));
  }
  // Scaling the new row by the inverse of its pivot entry makes it 1 there.
  const packed p = pack(std::vector<int>(n, 2), Q);
  wmat_put_next_row_call(B, p.a.data(), p.b.data());
  // Sets the pivot column by hand, without taking a pivot, so that the entry there is still 2.
  // Column 2 is not left out by the mask.
  B.a[B.k + 1][0] = 2;
  wmat_scale_next_ternary(B, 1);
  const int inv = Q == 3 ? wmat_pivot_inverse_ternary(B) : wmat_pivot_inverse_quaternary(B);
  // The inverse of 2 is 2 over GF(3), since 4 mod 3 = 1, and 3 over GF(4), since x * (x + 1) = 1.
  EXPECT_EQ(gf_mul[inv][2], 1);
  if (Q == 3) {
    wmat_scale_next_ternary(B, inv);
  } else {
    wmat_scale_next_quaternary(B, inv);
  }
  EXPECT_EQ(entry(B.a[B.k + 1], B.b[B.k + 1], Q, 2), 1);
  EXPECT_EQ(B.b[B.k + 1][0], 0u);
}

TEST_F(WordBasis, RowOperationsComposeToTheTernaryAdd) { compare_row_operations<3>(); }
TEST_F(WordBasis, RowOperationsComposeToTheQuaternaryAdd) { compare_row_operations<4>(); }

TEST_F(WordBasis, BinaryHelpers) {
  ASSERT_TRUE(set_field(2));
  set_mask(std::vector<int>(70, 0), 2);
  wmat W;
  wmat_init(W, 3, 2, 2);
  W.k = 0;
  const packed p = pack(std::vector<int>(70, 1), 2);
  EXPECT_EQ(wbasis_add_word_gf2_alias(W, p.a.data()), 1);
  // Index 68 is column 69, which lies in the second word, so the XOR helpers must process both
  // words.
  const packed u = pack([] { std::vector<int> v(70, 0); v[68] = 1; return v; }(), 2);
  wmat_put_next_row_binary(W, u.a.data());
  wmat_xor_into_next(W, 1);  // new row = all ones except column 69
  EXPECT_EQ(wmat_take_pivot_binary(W), 1);
  // Row 1 is all ones and the new row lacks only column 69, so their XOR leaves that one bit.
  wmat_xor_from_next(W, 1);  // row 1 = column 69 alone
  EXPECT_EQ(wrow_test_bit(69, W.a[1]), 1);
  EXPECT_EQ(wrow_test_bit(1, W.a[1]), 0);
  EXPECT_EQ(stub_one() + stub_one_b() + stub_one_c(), 3);
  stub_empty();
  stub_empty_b();
}

}  // namespace
}  // namespace kodra
