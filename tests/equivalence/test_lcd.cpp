// The LCD test against the hull dimension computed here from the Gram matrix
// of a basis: for a basis B of C, the hull C meet C^perp has dimension
// rank(B) - rank(B B^T).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/field.h"
#include "core/records.h"
#include "equivalence/canon_int.h"
#include "support/gf_linear.h"

namespace kodra {
namespace {

using kodra_test::Rows;

// Rows of G that raise the rank one at a time: a basis of the row space.
Rows basis_of(const Rows& G) {
  Rows B;
  for (const auto& row : G) {
    Rows with = B;
    with.push_back(row);
    if (kodra_test::gf_rank(with) > static_cast<int>(B.size())) B = with;
  }
  return B;
}

int hull_dimension(const Rows& G) {
  const Rows B = basis_of(G);
  if (B.empty()) return 0;
  return static_cast<int>(B.size()) - kodra_test::gf_rank(kodra_test::gf_product_transpose(B, B));
}

int lcd_of(const Rows& G, int q) {
  qmat code;
  kodra_test::load_rows(code, G, q);
  return is_lcd_code(code);
}

TEST(LcdCode, AgreesWithTheHullDimensionOnRandomCodes) {
  std::mt19937 rng(20240519);
  int lcd = 0, not_lcd = 0;
  for (int q : {2, 3, 4, 5}) {
    ASSERT_TRUE(set_field(q));
    for (int t = 0; t < 50; ++t) {
      const int n = 2 + static_cast<int>(rng() % 11);
      const int m = 1 + static_cast<int>(rng() % n);
      // Dependent rows and zero columns on some of the codes.
      const int independent = t % 3 == 0 ? std::max(1, m - 1) : m;
      std::vector<int> zero_cols;
      if (t % 4 == 1) zero_cols.push_back(static_cast<int>(rng() % n));
      const Rows G = kodra_test::random_rows(m, n, q, independent, zero_cols, rng());
      const int expected = hull_dimension(G) == 0 ? 1 : 0;
      EXPECT_EQ(lcd_of(G, q), expected) << "q " << q << " code " << t;
      (expected == 1 ? lcd : not_lcd) += 1;
    }
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(lcd, 40);
  EXPECT_GT(not_lcd, 40);
}

TEST(LcdCode, KnownHulls) {
  struct Case {
    const char* name;
    int q;
    Rows G;
    int lcd;
  };
  const Case cases[] = {
      // G G^T = (1): the hull is {0}.
      {"binary 111", 2, {{1, 1, 1}}, 1},
      // Self-orthogonal: the hull is the whole code.
      {"binary 11", 2, {{1, 1}}, 0},
      // Its non-zero columns are 11.
      {"binary 110", 2, {{1, 1, 0}}, 0},
      {"extended Hamming [8,4,4], self-dual",
       2,
       {{1, 1, 1, 1, 0, 0, 0, 0},
        {0, 0, 1, 1, 1, 1, 0, 0},
        {0, 0, 0, 0, 1, 1, 1, 1},
        {0, 1, 0, 1, 0, 1, 0, 1}},
       0},
      {"tetracode, self-dual over GF(3)", 3, {{1, 0, 1, 1}, {0, 1, 1, 2}}, 0},
      // Over GF(5) 1 + 2^2 = 0: the word 12 is isotropic.
      {"GF(5) 12", 5, {{1, 2}}, 0},
      {"GF(5) 11", 5, {{1, 1}}, 1},
      // Over GF(4) the hull is the Euclidean one: 1*1 + 2*2 = 1 + 3 = 2 != 0.
      {"GF(4) 12", 4, {{1, 2}}, 1},
      {"GF(4) 11", 4, {{1, 1}}, 0},
      {"only zero columns", 3, {{0, 0, 0}, {0, 0, 0}}, 1},
      {"the whole space", 3, {{1, 0}, {0, 1}}, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set_field(c.q));
    EXPECT_EQ(lcd_of(c.G, c.q), c.lcd) << c.name;
    EXPECT_EQ(hull_dimension(c.G) == 0 ? 1 : 0, c.lcd) << c.name << " (hull here)";
  }
}

}  // namespace
}  // namespace kodra
