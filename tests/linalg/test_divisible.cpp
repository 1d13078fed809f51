// Divisibility tests of generator matrices: known codes and degenerate rows
// as one table, then random codes over GF(2), GF(3) and GF(4) (self-
// orthogonal, nearly so, and arbitrary) against the weights of all their
// codewords, enumerated here with the test's own field arithmetic.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/init.h"
#include "linalg/divisible.h"
#include "support/gf_linear.h"
#include "support/structures.h"

namespace kodra {
namespace {

using Rows = std::vector<std::vector<int>>;

// GF(2), GF(3), GF(4) on the elements 0..q-1; GF(4) = GF(2)[x]/(x^2+x+1)
// with 2 = x and 3 = x + 1, the numbering of the system's tables.
int f_add(int q, int a, int b) { return q == 3 ? (a + b) % 3 : a ^ b; }
// For the prime fields the product is reduced mod q; GF(4) needs the table, as its products are
// not integer products: 2 * 2 gives 3, because x^2 = x + 1. The GF(5) case below has its
// expectation written out by hand and does not come through here.
int f_mul(int q, int a, int b) {
  if (q != 4) return (a * b) % q;
  static const int t[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}};
  return t[a][b];
}
// Squaring is the conjugation of GF(4): it fixes 0 and 1 and swaps 2 and 3. The Hermitian product
// in orthogonal_row applies it to the second vector.
int conj4(int a) { return f_mul(4, a, a); }

// Which divisors every codeword weight has, from all q^k codewords.
struct weights_divisible {
  // The flags start true and are only ever cleared, so a code with no word besides zero keeps all
  // three.
  bool by2 = true, by3 = true, by4 = true;
};
// Builds each word from scratch as a combination of the rows, so the cost is q^k * k * n; the
// random test keeps k small for this reason. Dependent rows just make some words appear more than
// once, which changes no flag.
weights_divisible all_codeword_weights(int q, int n, const Rows& rows) {
  weights_divisible d;
  const std::size_t k = rows.size();
  std::vector<int> coef(k, 0), word(static_cast<std::size_t>(n));
  for (;;) {
    std::fill(word.begin(), word.end(), 0);
    for (std::size_t i = 0; i < k; ++i)
      for (int j = 0; j < n; ++j)
        word[static_cast<std::size_t>(j)] =
            f_add(q, word[static_cast<std::size_t>(j)], f_mul(q, coef[i], rows[i][static_cast<std::size_t>(j)]));
    int w = 0;
    for (int x : word) w += x != 0;
    d.by2 = d.by2 && w % 2 == 0;
    d.by3 = d.by3 && w % 3 == 0;
    d.by4 = d.by4 && w % 4 == 0;
    // coef counts in base q with the first digit fastest: for q = 3, (2, 0) becomes (0, 1). A
    // carry past the last digit means all q^k combinations were seen. With k = 0 that holds at
    // once, after the zero word was counted.
    std::size_t i = 0;
    while (i < k && ++coef[i] == q) coef[i++] = 0;
    if (i == k) break;
  }
  return d;
}

struct expected {
  int divisible;
  int doubly;  // -1: not looked at
  int type;
};

// The type is the largest divisor found for its field, but the fallback differs: a code without
// the divisor is type 1 over GF(2) and GF(3) and type 0 over GF(4). Binary weights 4 and 6 give
// {1, 0, 2}. Doubly-evenness is compared only for even binary codes.
expected from_weights(int q, const weights_divisible& d) {
  switch (q) {
    case 2: return {d.by2 ? 1 : 0, d.by2 ? (d.by4 ? 1 : 0) : -1, d.by4 ? 4 : (d.by2 ? 2 : 1)};
    case 3: return {d.by3 ? 1 : 0, -1, d.by3 ? 3 : 1};
    default: return {d.by2 ? 1 : 0, -1, d.by2 ? 2 : 0};
  }
}

void check(int q, const Rows& rows, const expected& e, int k = -1) {
  ASSERT_TRUE(set_field(q));
  qmat c;
  kodra_test::load_rows(c, rows, q);
  // Lowers the row count after loading, so the matrix still holds further rows that the tests must
  // ignore.
  if (k >= 0) c.k = k;
  // 7 is neither of the expected answers, so a value left by an earlier code, or a call that does
  // not set the global, cannot pass for a result.
  doubly_even = 7;
  EXPECT_EQ(is_divisible_code(c), e.divisible);
  if (e.doubly >= 0) {
    EXPECT_EQ(doubly_even, e.doubly);
  }
  // Called after doubly_even was compared, so that comparison sees what is_divisible_code left and
  // nothing later.
  EXPECT_EQ(code_type(c), e.type);
}

Rows golay_octad_rows() {
  Rows rows;
  for (const auto& r : kodra_test::golay_octads()) rows.emplace_back(r.begin(), r.end());
  return rows;
}

TEST(Divisible, KnownCodesAndEdgeCases) {
  init_globals();
  ::testing::internal::CaptureStdout();  // the GF(4) tables print their listing
  struct row {
    const char* what;
    int q;
    Rows rows;
    expected e;
    int k = -1;  // rows the tests read, when not all
  };
  // Some rows pass singly while a combination fails. 11110000 + 11101000 = 00011000 has weight 2,
  // so the code is even but not doubly even. Over GF(3), 111000 + 100110 = 211110 has weight 5.
  // Over GF(4), 2 * (1, 2) + (1, 3) = (3, 0) has weight 1. Empty generators have just the zero
  // word, hence the highest type of each field.
  const std::vector<row> rows = {
      {"binary repetition code of length 4", 2, {{1, 1, 1, 1}}, {1, 1, 4}},
      {"two binary rows of weight 2", 2, {{1, 1, 0, 0}, {0, 0, 1, 1}}, {1, 0, 2}},
      {"a binary row of weight 3", 2, {{1, 1, 1}}, {0, -1, 1}},
      {"doubly-even rows whose sum is not: [8,2]", 2, {{1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 0, 1, 0, 0, 0}},
       {1, 0, 2}},
      {"even rows that are not orthogonal", 2, {{1, 1, 0, 0}, {1, 0, 1, 0}}, {1, 0, 2}},
      {"Hamming [7,4,3]", 2, kodra_test::hamming7_generator(), {0, -1, 1}},
      {"simplex [7,3,4]", 2, {{0, 0, 0, 1, 1, 1, 1}, {0, 1, 1, 0, 0, 1, 1}, {1, 0, 1, 0, 1, 0, 1}}, {1, 1, 4}},
      {"extended Hamming [8,4,4]", 2,
       {{1, 1, 1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}},
       {1, 1, 4}},
      {"extended Golay [24,12,8]", 2, kodra_test::golay24_generator(), {1, 1, 4}},
      {"extended Golay [24,12,8] from its 759 octads", 2, golay_octad_rows(), {1, 1, 4}},
      {"GF(3) row 111", 3, {{1, 1, 1}}, {1, -1, 3}},
      {"GF(3) weights 3 with product 1", 3, {{1, 1, 1, 0, 0, 0}, {1, 0, 0, 1, 1, 0}}, {0, -1, 1}},
      {"GF(3) row 120 of weight 2", 3, {{1, 2, 0}}, {0, -1, 1}},
      {"tetracode", 3, {{1, 0, 1, 1}, {0, 1, 1, 2}}, {1, -1, 3}},
      {"extended ternary Golay [12,6,6]", 3, kodra_test::ternary_golay12_generator(), {1, -1, 3}},
      {"GF(4) row 123 of weight 3", 4, {{1, 2, 3}}, {0, -1, 0}},
      {"GF(4) rows 1100 and 0011", 4, {{1, 1, 0, 0}, {0, 0, 1, 1}}, {1, -1, 2}},
      {"hexacode", 4, kodra_test::hexacode_generator(), {1, -1, 2}},
      {"GF(4) even rows, Euclidean but not Hermitian orthogonal", 4, {{1, 2}, {1, 3}}, {0, -1, 0}},
      {"GF(4) rows 12 and 12: Hermitian product 1 + x x^2 = 0", 4, {{1, 2}, {1, 2}}, {1, -1, 2}},
      {"GF(5): every test passes", 5, {{1, 2, 3}}, {1, -1, 1}},
      {"no rows over GF(2)", 2, {}, {1, 1, 4}},
      {"no rows over GF(3)", 3, {}, {1, -1, 3}},
      {"no rows over GF(4)", 4, {}, {1, -1, 2}},
      {"only rows 1..k are read", 2, {{1, 1, 0}, {1, 1, 1}}, {1, 0, 2}, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    check(r.q, r.rows, r.e, r.k);
  }
  ::testing::internal::GetCapturedStdout();
}

// A random vector orthogonal (Hermitian over GF(4)) to itself and to every
// row so far; for q = 2 with `doubly` also of weight divisible by 4.
std::vector<int> orthogonal_row(int q, int n, const Rows& rows, bool doubly, std::mt19937& rng) {
  std::uniform_int_distribution<int> entry(0, q - 1);
  const auto product = [q](const std::vector<int>& u, const std::vector<int>& v) {
    int s = 0;
    // A non-zero entry adds 1 to the product of a vector with itself: x^2 = 1 over GF(2) and
    // GF(3), x * x^2 = 1 over GF(4). So a zero product means weight divisible by 2, 3 and 2
    // respectively.
    for (std::size_t j = 0; j < u.size(); ++j) s = f_add(q, s, f_mul(q, u[j], q == 4 ? conj4(v[j]) : v[j]));
    return s;
  };
  // Draws until a vector fits. The zero vector meets every condition, so a fitting one exists even
  // for n = 1.
  for (;;) {
    std::vector<int> v(static_cast<std::size_t>(n));
    int w = 0;
    for (int& x : v) w += (x = entry(rng)) != 0;
    // Orthogonal binary rows overlap in an even number of places, and w(u + v) = w(u) + w(v) - 2 *
    // overlap. Rows of weight divisible by 4 therefore keep that divisor in all their sums.
    if (doubly && w % 4 != 0) continue;
    bool ok = product(v, v) == 0;
    for (const auto& u : rows) ok = ok && product(u, v) == 0;
    if (ok) return v;
  }
}

TEST(Divisible, RandomCodesAgainstAllCodewordWeights) {
  init_globals();
  ::testing::internal::CaptureStdout();
  // One generator runs through all three fields, so changing the draws for one q changes the codes
  // of the later ones.
  std::mt19937 rng(20240517);
  for (const int q : {2, 3, 4}) {
    SCOPED_TRACE("q = " + std::to_string(q));
    int divisible = 0, not_divisible = 0, doubly = 0;
    for (int trial = 0; trial < 400; ++trial) {
      const int n = std::uniform_int_distribution<int>(1, 14)(rng);
      // At most 4^5 = 1024 or 3^6 = 729 words are enumerated per code. k may be 0 or exceed n.
      const int k = std::uniform_int_distribution<int>(0, q == 4 ? 5 : 6)(rng);
      const int kind = trial % 4;  // 0 arbitrary, 1 self-orthogonal, 2 doubly even, 3 one entry changed
      Rows rows;
      std::uniform_int_distribution<int> entry(0, q - 1);
      for (int i = 0; i < k; ++i) {
        if (kind == 0) {
          std::vector<int> v(static_cast<std::size_t>(n));
          for (int& x : v) x = entry(rng);
          rows.push_back(v);
        } else {
          rows.push_back(orthogonal_row(q, n, rows, kind == 2 && q == 2, rng));
        }
      }
      if (kind == 3 && k > 0) {
        auto& x = rows[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
        // This always yields a different element, though over GF(4) it is a step in the numbering
        // and not field addition. For q = 2 it flips the parity of the last row; otherwise the
        // code may stay divisible or not, so the expectation is computed after the change.
        x = (x + 1) % q;
      }
      const expected e = from_weights(q, all_codeword_weights(q, n, rows));
      SCOPED_TRACE("trial " + std::to_string(trial));
      check(q, rows, e);
      (e.divisible == 1 ? divisible : not_divisible) += 1;
      doubly += e.doubly == 1;
    }
    // The sample holds both outcomes in number (and doubly-even binary codes).
    EXPECT_GT(divisible, 80);
    // Kinds 1 and 2 are divisible by construction, 200 of the 400 trials, so this count has to
    // come from kinds 0 and 3.
    EXPECT_GT(not_divisible, 80);
    if (q == 2) {
      // The 100 trials of kind 2 are doubly even by construction when q = 2.
      EXPECT_GT(doubly, 40);
    }
  }
  ::testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace kodra
