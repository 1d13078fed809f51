// The geometry structure of a code: coarse structure kept when its group is
// linear, the finer one otherwise (and always for q = 4), group orders from
// projective geometry, invariance under equivalence, and the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "canon/print.h"
#include "canon/projective.h"
#include "core/field.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "prepare/distw.h"
#include "support/equivalent_codes.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

using kodra_test::Rows;

class Geometry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_globals(); }
};

Rows digits(const std::vector<std::string>& rows) {
  Rows out;
  for (const auto& r : rows) {
    out.emplace_back();
    for (char c : r) out.back().push_back(c - '0');
  }
  return out;
}

// What a store would compare: the canonical matrix, the column values in
// canonical order, and the group order.
struct form {
  int result = 0;
  std::string order;
  int m = 0, n = 0;
  Rows canonical;
  std::vector<int> values;
  bool operator==(const form&) const = default;
};

form geometry_form(const Rows& G, int q) {
  EXPECT_TRUE(set_field(q));
  qmat code;
  kodra_test::load_rows(code, G, q);
  form f;
  f.result = build_geometry_structure(code);
  f.order = aut_order_text();
  f.m = mat.m;
  f.n = mat.n;
  qmat target;
  qmat_init(target, mat.m, mat.n, 2);
  canonical_matrix(target, mat);
  f.canonical = kodra_test::rows_of(target, mat.m, mat.n);
  for (int j = 1; j <= mat.n; ++j) f.values.push_back(invt.invcolval[canon_cols.elements[j]]);
  return f;
}

// The columns repeated: column j appears times[j] times.
Rows with_multiplicities(const Rows& G, const std::vector<int>& times) {
  Rows out(G.size());
  for (std::size_t j = 0; j < times.size(); ++j)
    for (int t = 0; t < times[j]; ++t)
      for (std::size_t r = 0; r < G.size(); ++r) out[r].push_back(G[r][j]);
  return out;
}

// A code with the group order its structure must have and the growth of
// WRONg it must cause.
struct known {
  const char* name;
  Rows G;
  int q;
  const char* order;
  int wrong = 0;
};

TEST_F(Geometry, CoarseStructureKeptWhenTheGroupIsLinear) {
  // Orders: the stabiliser of the point set in PGL(k, q).
  const std::vector<known> cases = {
      {"simplex [7,3] GF(2): GL(3,2)", digits({"0001111", "0110011", "1010101"}), 2, "168"},
      {"Hamming [7,4] GF(2)", kodra_test::hamming7_generator(), 2, "168"},
      {"tetracode GF(3): PGL(2,3)", digits({"1011", "0112"}), 3, "24"},
      {"extended Golay GF(2): M24", kodra_test::golay24_generator(), 2, "244823040"},
  };
  for (const known& c : cases) {
    SCOPED_TRACE(c.name);
    const int allaut_before = allaut, wrong_before = WRONg, finer_before = alllpg;
    const form f = geometry_form(c.G, c.q);
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.order, c.order);
    const int k = static_cast<int>(c.G.size());
    EXPECT_EQ(pgn, pg_point_count(c.q, k));
    EXPECT_EQ(f.m, pgn);
    EXPECT_EQ(f.n, static_cast<int>(c.G[0].size()));  // every column a distinct point
    EXPECT_EQ(allaut, allaut_before + 1);
    EXPECT_EQ(WRONg, wrong_before);
    EXPECT_EQ(alllpg, finer_before);
  }
}

TEST_F(Geometry, FinerStructureForNonLinearGroupsAndForGF4) {
  // Orders: the stabiliser of the point multiset in PGammaL(k, q).
  const std::vector<known> cases = {
      // The coarse group is S6, the conic's stabiliser PGL(2,5).
      {"conic [6,3,4] GF(5)", digits({"111110", "012340", "014411"}), 5, "120", 1},
      // A hyperoval of PG(2,4): S6 inside PGammaL(3,4), A6 inside PGL(3,4).
      {"hexacode GF(4)", kodra_test::hexacode_generator(), 4, "720", 1},
      // Each unit vector twice: every coarse generator permutes e_1..e_3 and
      // passes; the triangle's stabiliser in PGammaL(3,4) has 9 * 6 * 2 elements.
      {"unit vectors twice GF(4)", digits({"110000", "001100", "000011"}), 4, "108", 0},
  };
  for (const known& c : cases) {
    SCOPED_TRACE(c.name);
    const int wrong_before = WRONg, finer_before = alllpg;
    const form f = geometry_form(c.G, c.q);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.order, c.order);
    EXPECT_EQ(f.m, pgn);
    EXPECT_EQ(f.n, pgn);
    EXPECT_EQ(WRONg, wrong_before + c.wrong);
    EXPECT_EQ(alllpg, finer_before + 1);
  }
}

TEST_F(Geometry, TrivialGroupLeavesTheCountersAlone) {
  // e_1, e_2, e_3 with multiplicities 1, 2, 3: no two points look alike.
  const Rows G = digits({"100000", "011000", "000111"});
  int allaut_before = allaut, finer_before = alllpg;
  form f = geometry_form(G, 3);
  EXPECT_EQ(ngens, 0);
  EXPECT_EQ(allaut, allaut_before);
  EXPECT_EQ(f.order, "1");
  EXPECT_EQ(f.result, 1);
  EXPECT_EQ(alllpg, finer_before);
  // q = 4 takes the finer structure all the same; there the diagonal maps and
  // the Frobenius map fix every e_i (9 * 2).
  allaut_before = allaut;
  f = geometry_form(G, 4);
  EXPECT_EQ(allaut, allaut_before);
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.order, "18");
  EXPECT_EQ(alllpg, finer_before + 1);
}

// Colours are multiplicity * 113 + (sum of weights mod 113). With every
// multiplicity a multiple of 113 every sum is too, so the colours are
// 113 * multiplicity and still tell the multiplicities apart.
TEST_F(Geometry, CodesDifferingOnlyInMultiplicitiesDiffer) {
  const Rows units = digits({"100", "010", "001"});
  const form a = geometry_form(with_multiplicities(units, {113, 226, 339}), 2);
  EXPECT_EQ(a.n, 3);  // one column per distinct point
  std::vector<int> sorted = a.values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{113 * 113, 113 * 226, 113 * 339}));
  const form b = geometry_form(with_multiplicities(units, {226, 226, 226}), 2);
  EXPECT_EQ(b.values, (std::vector<int>{113 * 226, 113 * 226, 113 * 226}));
  EXPECT_NE(a, b);

  // Small multiplicities on a frame of PG(2,3), same length.
  const Rows G = digits({"1001", "0101", "0011"});
  EXPECT_NE(geometry_form(with_multiplicities(G, {2, 2, 1, 1}), 3),
            geometry_form(with_multiplicities(G, {3, 1, 1, 1}), 3));
}

TEST_F(Geometry, EquivalentCopiesGetTheSameForm) {
  struct code {
    const char* name;
    Rows G;
    int q;
  };
  std::mt19937 rng(21);
  const std::vector<code> codes = {
      {"random [8,3] GF(3), zero column", kodra_test::random_rows(3, 8, 3, 3, {5}, 1), 3},
      {"random [7,3] GF(5) with repeats",
       with_multiplicities(kodra_test::random_rows(3, 5, 5, 3, {}, 2), {1, 2, 1, 3, 1}), 5},
      {"random [8,3] GF(7)", kodra_test::random_rows(3, 8, 7, 3, {}, 3), 7},
      {"random [10,4] GF(2) with repeats",
       with_multiplicities(kodra_test::random_rows(4, 7, 2, 4, {}, 4), {1, 1, 2, 1, 1, 3, 1}), 2},
      {"random [7,3] GF(4)", kodra_test::random_rows(3, 7, 4, 3, {}, 5), 4},
      {"random [7,3] GF(8)", kodra_test::random_rows(3, 7, 8, 3, {}, 6), 8},
      {"random [6,2] GF(9)", kodra_test::random_rows(2, 6, 9, 2, {}, 7), 9},
      {"conic GF(5)", digits({"111110", "012340", "014411"}), 5},
      {"simplex [13,3] GF(3)", digits({"1111111110000", "0001112221110", "1201201201201"}), 3},
  };
  for (const code& c : codes) {
    SCOPED_TRACE(c.name);
    const form original = geometry_form(c.G, c.q);
    ASSERT_NE(original.result, -1);
    for (int copy = 0; copy < 3; ++copy) EXPECT_EQ(geometry_form(kodra_test::equivalent_copy(c.G, c.q, rng), c.q), original);
  }
}

// Dimension 2 (a known limit): inequivalent [4,2,3] codes over GF(7) get
// isomorphic finer structures, since every colour-preserving permutation of
// PG(1, 7) is an automorphism (4! * 4!). No A in GL(2, 7) maps the points of
// one onto those of the other.
TEST_F(Geometry, DimensionTwoStructuresAreNotCompleteInvariants) {
  const Rows G1 = digits({"1011", "0112"});
  const Rows G2 = digits({"1011", "0113"});
  const form f1 = geometry_form(G1, 7);
  const form f2 = geometry_form(G2, 7);
  EXPECT_EQ(f1.result, 0);
  EXPECT_EQ(f1.order, "576");
  EXPECT_EQ(f1, f2);

  auto normalised = [](int a, int b) {  // the point (a, b) as a number key
    const int inv = gf_inv[a != 0 ? a : b];
    return 7 * gf_mul[inv][a] + gf_mul[inv][b];
  };
  auto points = [&](const Rows& G) {
    std::vector<int> p;
    for (int j = 0; j < 4; ++j) p.push_back(normalised(G[0][static_cast<std::size_t>(j)], G[1][static_cast<std::size_t>(j)]));
    std::sort(p.begin(), p.end());
    return p;
  };
  ASSERT_TRUE(set_field(7));
  const std::vector<int> target = points(G2);
  int maps = 0;
  for (int a = 0; a < 7; ++a)
    for (int b = 0; b < 7; ++b)
      for (int c = 0; c < 7; ++c)
        for (int d = 0; d < 7; ++d) {
          if (gf_add[gf_mul[a][d]][gf_neg[gf_mul[b][c]]] == 0) continue;
          Rows image = {{}, {}};
          for (int j = 0; j < 4; ++j) {
            const int x = G1[0][static_cast<std::size_t>(j)], y = G1[1][static_cast<std::size_t>(j)];
            image[0].push_back(gf_add[gf_mul[a][x]][gf_mul[b][y]]);
            image[1].push_back(gf_add[gf_mul[c][x]][gf_mul[d][y]]);
          }
          maps += points(image) == target;
        }
  EXPECT_EQ(maps, 0);
}

TEST_F(Geometry, RefusedCodes) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(geometry_form(digits({"000", "000"}), 3).result, -1);
  Rows identity(15, std::vector<int>(15, 0));
  for (int i = 0; i < 15; ++i) identity[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
  EXPECT_EQ(geometry_form(identity, 2).result, -1);  // PG(14,2): 32767 points
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("rank 0"), std::string::npos);
  EXPECT_NE(out.find("PG(14,2) has 32767 points, more than 16384"), std::string::npos);
}

}  // namespace
}  // namespace kodra
