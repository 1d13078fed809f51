// Whether a permutation of a code's distinct points is induced by a linear
// map: monomial automorphisms pass, Frobenius and other non-linear
// permutations fail, and the verdict agrees with a search over all of
// GL(k, q) in small spaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "canon/canon.h"
#include "canon/projective.h"
#include "core/field.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "linalg/rank.h"
#include "prepare/word_sources.h"
#include "support/code_classes.h"
#include "support/code_families.h"
#include "support/gf_linear.h"
#include "prepare/linear_map.h"
#include "support/equivalent_codes.h"

namespace kodra {
namespace {

using Vec = std::vector<int>;       // entries 0..k-1
using Mat = std::vector<Vec>;       // rows
using Perm = std::vector<int>;      // perm[v] for v = 1..d (perm[0] unused)

class LinearMap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_globals(); }
};

Vec normalise(Vec v) {
  auto lead = std::find_if(v.begin(), v.end(), [](int e) { return e != 0; });
  if (lead == v.end()) return v;
  const int inv = gf_inv[*lead];
  for (int& e : v) e = gf_mul[inv][e];
  return v;
}

Vec mat_vec(const Mat& A, const Vec& x) {
  Vec y(x.size(), 0);
  for (std::size_t r = 0; r < x.size(); ++r)
    for (std::size_t c = 0; c < x.size(); ++c) y[r] = gf_add[y[r]][gf_mul[A[r][c]][x[c]]];
  return y;
}

Vec unit(int k, int c) {
  Vec e(static_cast<std::size_t>(k), 0);
  e[static_cast<std::size_t>(c)] = 1;
  return e;
}

int index_of(const std::vector<Vec>& pts, const Vec& v) {
  auto it = std::find(pts.begin(), pts.end(), v);
  return it == pts.end() ? 0 : static_cast<int>(it - pts.begin()) + 1;
}

Vec random_point(int k, int q, std::mt19937& rng) {
  Vec v(static_cast<std::size_t>(k), 0);
  while (std::all_of(v.begin(), v.end(), [](int e) { return e == 0; }))
    for (int& e : v) e = static_cast<int>(rng() % static_cast<unsigned>(q));
  return normalise(v);
}

// A permutation matrix with random non-zero scalars: it keeps the weight of
// every vector.
Mat random_monomial(int k, int q, std::mt19937& rng) {
  Vec order(static_cast<std::size_t>(k));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  Mat A(static_cast<std::size_t>(k), Vec(static_cast<std::size_t>(k), 0));
  for (int c = 0; c < k; ++c)
    A[static_cast<std::size_t>(order[static_cast<std::size_t>(c)])][static_cast<std::size_t>(c)] =
        1 + static_cast<int>(rng() % static_cast<unsigned>(q - 1));
  return A;
}

// A normalised point with exactly two non-zero entries.
Vec random_weight_two(int k, int q, std::mt19937& rng) {
  Vec v(static_cast<std::size_t>(k), 0);
  const int a = static_cast<int>(rng() % static_cast<unsigned>(k));
  int b = a;
  while (b == a) b = static_cast<int>(rng() % static_cast<unsigned>(k));
  v[static_cast<std::size_t>(a)] = 1 + static_cast<int>(rng() % static_cast<unsigned>(q - 1));
  v[static_cast<std::size_t>(b)] = 1 + static_cast<int>(rng() % static_cast<unsigned>(q - 1));
  return normalise(v);
}

// e_1..e_k, the given points, and everything their images under `map` reach.
std::vector<Vec> closed_under_map(int k, std::vector<Vec> extra, const auto& map) {
  std::vector<Vec> pts;
  for (int c = 0; c < k; ++c) pts.push_back(unit(k, c));
  for (auto& x : extra)
    if (!index_of(pts, x)) pts.push_back(x);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Vec y = normalise(map(pts[i]));
    if (!index_of(pts, y)) pts.push_back(y);
  }
  return pts;
}

// e_1..e_k, then the given points, then everything their images under A
// reach: a point set that A maps onto itself.
std::vector<Vec> closed_under(const Mat& A, int k, std::vector<Vec> extra) {
  return closed_under_map(k, std::move(extra), [&](const Vec& x) { return mat_vec(A, x); });
}

// x -> x^(p^e) on every entry, p the characteristic of GF(q).
Vec conjugated(const Vec& x, int q, int e) { return kodra_test::frobenius_image({x}, q, e)[0]; }

Perm induced(const std::vector<Vec>& pts, const auto& map) {
  Perm perm(pts.size() + 1, 0);
  for (std::size_t v = 0; v < pts.size(); ++v) {
    perm[v + 1] = index_of(pts, normalise(map(pts[v])));
    EXPECT_NE(perm[v + 1], 0) << "the map leaves the point set";
  }
  return perm;
}

// The points as the columns of a code, loaded as distinct points of invt in
// the given order (each once).
void load_points(const std::vector<Vec>& pts, int k, int q) {
  qmat code;
  qmat_init(code, k, static_cast<int>(pts.size()), q);
  for (std::size_t j = 0; j < pts.size(); ++j)
    for (int r = 0; r < k; ++r) code.a[r + 1][static_cast<int>(j) + 1] = static_cast<uint8_t>(pts[j][static_cast<std::size_t>(r)]);
  const int d = columns_to_points(code);
  ASSERT_EQ(d, static_cast<int>(pts.size()));
  invt.n = d;
  for (int v = 1; v <= d; ++v) {
    Vec x(static_cast<std::size_t>(k) + 1);
    pg_point_vector(q, k, invt.pointnum[v], x.data());
    ASSERT_EQ(Vec(x.begin() + 1, x.end()), pts[static_cast<std::size_t>(v - 1)]);
  }
}

// verify_generator_linear on perm as generator 1 of a search.
int verify(const std::vector<Vec>& pts, const Perm& perm, int k, int q) {
  load_points(pts, k, q);
  perm_store_clear(col_gens);
  std::vector<int32_t> map(perm.begin(), perm.end());
  EXPECT_TRUE(perm_store_add(col_gens, map.data(), static_cast<int32_t>(map.size()) - 1));
  ngens = 1;
  linear_map_tables_fit(k, q);
  for (int v = 1; v <= k; ++v) point_to_vector(v, k, invt.pointnum[perm[static_cast<std::size_t>(v)]]);
  return verify_generator_linear(k, q, 1);
}

// verify_stored_linear on the correspondence that sends point v to point
// perm[v]; the correspondence itself is left as it was.
int verify_stored(const std::vector<Vec>& pts, const Perm& perm, int k, int q) {
  load_points(pts, k, q);
  stored_point_image.assign(pts.size() + 1, 0);
  for (std::size_t v = 1; v <= pts.size(); ++v) stored_point_image[v] = invt.pointnum[perm[v]];
  const std::vector<int32_t> before = stored_point_image;
  const int verdict = verify_stored_linear(k, q);
  EXPECT_EQ(stored_point_image, before);
  return verdict;
}

// Some A in GL(k, q) sends every sources[v] onto a multiple of pts[perm[v+1]-1].
bool induced_by_some_matrix(const std::vector<Vec>& sources, const std::vector<Vec>& pts,
                            const Perm& perm, int k, int q) {
  const int cells = k * k;
  Vec A(static_cast<std::size_t>(cells), 0);  // row-major; counts through all q^(k k) matrices
  Vec y(static_cast<std::size_t>(k));
  for (;;) {
    bool ok = true;
    for (std::size_t v = 0; v < pts.size() && ok; ++v) {
      const Vec& x = sources[v];
      int lead = 0;  // first non-zero entry of A x
      for (int r = 0; r < k; ++r) {
        int sum = 0;
        for (int c = 0; c < k; ++c) sum = gf_add[sum][gf_mul[A[static_cast<std::size_t>(r * k + c)]][x[static_cast<std::size_t>(c)]]];
        y[static_cast<std::size_t>(r)] = sum;
        if (lead == 0 && sum != 0) lead = sum;
      }
      if (lead == 0) {
        ok = false;
        break;
      }
      const Vec& target = pts[static_cast<std::size_t>(perm[v + 1] - 1)];
      for (int r = 0; r < k && ok; ++r) ok = gf_mul[gf_inv[lead]][y[static_cast<std::size_t>(r)]] == target[static_cast<std::size_t>(r)];
    }
    if (ok) return true;
    int i = 0;
    while (i < cells && ++A[static_cast<std::size_t>(i)] == q) A[static_cast<std::size_t>(i++)] = 0;
    if (i == cells) return false;
  }
}

// Some A in GL(k, q) induces perm: every point maps onto a multiple of its
// image (the points span, so such an A is invertible). With `automorphisms`
// m: x -> A x^(p^e) for some e < m does (a semilinear map).
bool linear_by_search(const std::vector<Vec>& pts, const Perm& perm, int k, int q,
                      int automorphisms = 1) {
  for (int e = 0; e < automorphisms; ++e) {
    std::vector<Vec> sources;
    for (const Vec& x : pts) sources.push_back(conjugated(x, q, e));
    if (induced_by_some_matrix(sources, pts, perm, k, q)) return true;
  }
  return false;
}

Perm identity(std::size_t d) {
  Perm p(d + 1);
  std::iota(p.begin(), p.end(), 0);
  return p;
}

// The code spanned by the points has the monomial automorphism x -> A x of
// its columns (coordinate permutation perm with scalars), which must pass.
TEST_F(LinearMap, MonomialAutomorphismsPass) {
  const std::vector<std::pair<int, int>> spaces = {{3, 3}, {4, 3}, {3, 5}, {2, 5}, {3, 7}, {2, 7},
                                                   {3, 4}, {4, 4}, {3, 8}, {2, 8}, {3, 9}, {4, 2},
                                                   {5, 2}, {2, 16}, {3, 16}, {2, 64}};
  std::mt19937 rng(11);
  for (const auto& [k, q] : spaces) {
    SCOPED_TRACE(testing::Message() << "k=" << k << " q=" << q);
    ASSERT_TRUE(set_field(q));
    for (int trial = 0; trial < 4; ++trial) {
      const Mat A = kodra_test::random_invertible(k, q, rng);
      const auto pts = closed_under(A, k, {random_point(k, q, rng), random_point(k, q, rng)});
      const Perm perm = induced(pts, [&](const Vec& x) { return mat_vec(A, x); });
      EXPECT_EQ(verify(pts, perm, k, q), 1);
      const Perm square = induced(pts, [&](const Vec& x) { return mat_vec(A, mat_vec(A, x)); });
      EXPECT_EQ(verify(pts, square, k, q), 1);
      EXPECT_EQ(verify(pts, identity(pts.size()), k, q), 1);
    }
  }
}

// The conic {(1, t, t^2)} + (0, 0, 1) of PG(2, q): an [q+1, 3, q-1] code.
Mat conic_generator(int q) {
  Mat G(3, Vec(static_cast<std::size_t>(q) + 1, 0));
  for (int t = 0; t < q; ++t) {
    G[0][static_cast<std::size_t>(t)] = 1;
    G[1][static_cast<std::size_t>(t)] = t;
    G[2][static_cast<std::size_t>(t)] = gf_mul[t][t];
  }
  G[2][static_cast<std::size_t>(q)] = 1;
  return G;
}

// The group the canonical search finds on the real form of a projective code
// consists of monomial automorphisms; each generator, read as a permutation
// of the coordinates (the 2(q-1) columns of a coordinate move as one block),
// permutes the code's points by a linear map.
TEST_F(LinearMap, GeneratorsOfTheRealFormPass) {
  struct named {
    const char* name;
    int q;
    Mat G;
  };
  ASSERT_TRUE(set_field(5));
  const Mat conic5 = conic_generator(5);
  ASSERT_TRUE(set_field(7));
  const Mat conic7 = conic_generator(7);
  const std::vector<named> codes = {{"tetracode", 3, kodra_test::tetracode_generator()},
                                    {"ternary Golay 11", 3, kodra_test::ternary_golay11_generator()},
                                    {"conic over GF(5)", 5, conic5},
                                    {"conic over GF(7)", 7, conic7}};
  for (const named& c : codes) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(set_field(c.q));
    qmat G, S, byte_basis;
    wmat packed_basis;
    kodra_test::load_rows(G, c.G, c.q);
    const int k = qmat_systematic(S, G);
    S.m = k;
    const int n = S.n;
    const uint8_t packed = c.q <= 4 ? 1 : 0;
    real_aut_mode = 1;
    word_packing = packed;
    pair_invariant_option = packed;
    invt_on = packed;
    prepare_by_infoset_words(S, byte_basis, packed_basis);
    mat_canonize(invt_on);
    invt_on = 0;
    word_packing = 0;
    pair_invariant_option = 0;
    ASSERT_GT(ngens, 0);
    const int w = 2 * (c.q - 1);
    ASSERT_EQ(mat.n, w * n);
    std::vector<Perm> perms;
    for (int u = 1; u <= ngens; ++u) {
      Perm perm(static_cast<std::size_t>(n) + 1, 0);
      for (int j = 1; j <= n; ++j)
        perm[static_cast<std::size_t>(j)] = (perm_image(col_gens, u, (j - 1) * w + 1) - 1) / w + 1;
      Perm sorted(perm.begin() + 1, perm.end());
      std::sort(sorted.begin(), sorted.end());
      const Perm id = identity(static_cast<std::size_t>(n));
      ASSERT_EQ(sorted, Perm(id.begin() + 1, id.end()));
      perms.push_back(perm);
    }
    // The points of the code: the columns of its systematic form, so that the
    // first k are the unit vectors.
    std::vector<Vec> pts;
    for (int j = 1; j <= n; ++j) {
      Vec x(static_cast<std::size_t>(k));
      for (int r = 1; r <= k; ++r) x[static_cast<std::size_t>(r - 1)] = S.a[r][j];
      pts.push_back(normalise(x));
    }
    int moved = 0;
    for (const Perm& perm : perms) {
      EXPECT_EQ(verify(pts, perm, k, c.q), 1);
      if (perm != identity(static_cast<std::size_t>(n))) ++moved;
    }
    EXPECT_GT(moved, 0);
  }
}

// Monomial maps on codes whose points have two non-zero entries: no point
// covers every coordinate, so the frame takes several levels, each with its
// own scalar.
TEST_F(LinearMap, MonomialMapsOnSparsePointsPass) {
  const std::vector<std::pair<int, int>> spaces = {{4, 3}, {5, 3}, {4, 5}, {6, 7}, {4, 4},
                                                   {5, 8}, {4, 9}, {6, 2}};
  std::mt19937 rng(13);
  for (const auto& [k, q] : spaces) {
    SCOPED_TRACE(testing::Message() << "k=" << k << " q=" << q);
    ASSERT_TRUE(set_field(q));
    for (int trial = 0; trial < 4; ++trial) {
      const Mat A = random_monomial(k, q, rng);
      const auto pts = closed_under(A, k, {random_weight_two(k, q, rng), random_weight_two(k, q, rng)});
      EXPECT_EQ(verify(pts, induced(pts, [&](const Vec& x) { return mat_vec(A, x); }), k, q), 1);
    }
  }
}

// Entry-wise Frobenius x -> x^p fixes the frame e_1..e_k, (1,..,1) but moves
// a point with an entry outside GF(p); a linear map fixing a frame is scalar
// and fixes every point, so the permutation is not linear.
TEST_F(LinearMap, FrobeniusFails) {
  const std::vector<std::pair<int, int>> fields = {{4, 2}, {8, 2}, {9, 3}, {16, 2}, {25, 5}};
  for (const auto& [q, p] : fields) {
    for (int k = 3; k <= 4; ++k) {
      SCOPED_TRACE(testing::Message() << "k=" << k << " q=" << q);
      ASSERT_TRUE(set_field(q));
      auto frobenius = [&](const Vec& x) {
        Vec y = x;
        for (int& e : y) {
          int power = 1;
          for (int t = 0; t < p; ++t) power = gf_mul[power][e];
          e = power;
        }
        return y;
      };
      std::vector<Vec> pts;
      for (int c = 0; c < k; ++c) pts.push_back(unit(k, c));
      pts.push_back(Vec(static_cast<std::size_t>(k), 1));
      Vec x = unit(k, 0);
      x[1] = p;  // the class of the field's generator, not in GF(p)
      for (Vec y = x; !index_of(pts, y); y = frobenius(y)) pts.push_back(y);
      const Perm sigma = induced(pts, frobenius);
      ASSERT_NE(sigma, identity(pts.size()));
      EXPECT_EQ(verify(pts, sigma, k, q), 0);
      EXPECT_EQ(verify(pts, identity(pts.size()), k, q), 1);
      // A stored form may correspond by one field automorphism.
      EXPECT_EQ(verify_stored(pts, sigma, k, q), 1);
    }
  }
}

// A correspondence with a stored form that a semilinear map x -> A x^(p^e)
// induces passes on every extension field. Monomial A keep the point sets
// small where the space is large.
TEST_F(LinearMap, StoredCorrespondenceTakesOneFieldAutomorphism) {
  std::mt19937 rng(23);
  for (int q : {4, 8, 9, 16, 25, 27, 32, 49, 64})
    for (int k = 2; k <= 4; ++k) {
      SCOPED_TRACE(testing::Message() << "k=" << k << " q=" << q);
      ASSERT_TRUE(set_field(q));
      const int m = kodra_test::field_degree(q);
      for (int trial = 0; trial < 2; ++trial) {
        const Mat A = k == 2 || (k == 3 && q <= 16) ? kodra_test::random_invertible(k, q, rng)
                                                    : random_monomial(k, q, rng);
        const int e = 1 + static_cast<int>(rng() % static_cast<unsigned>(m - 1));
        auto map = [&](const Vec& x) { return mat_vec(A, conjugated(x, q, e)); };
        const auto pts = closed_under_map(k, {random_point(k, q, rng), random_point(k, q, rng)}, map);
        EXPECT_EQ(verify_stored(pts, induced(pts, map), k, q), 1);
      }
    }
}

// The stored-form verdict against every pair of a matrix of GL(k, q) and a
// field automorphism: permutations a semilinear map induces, the same
// followed by a swap of two points, and random ones.
TEST_F(LinearMap, StoredVerdictAgreesWithSearchOverAllSemilinearMaps) {
  const std::vector<std::pair<int, int>> spaces = {{2, 4}, {3, 4}, {2, 8}, {2, 9}, {2, 16}};
  std::mt19937 rng(29);
  int semilinear_only = 0, neither = 0;
  for (const auto& [k, q] : spaces) {
    SCOPED_TRACE(testing::Message() << "k=" << k << " q=" << q);
    ASSERT_TRUE(set_field(q));
    const int m = kodra_test::field_degree(q);
    for (int trial = 0; trial < 3; ++trial) {
      const Mat A = kodra_test::random_invertible(k, q, rng);
      const int e = 1 + static_cast<int>(rng() % static_cast<unsigned>(m - 1));
      auto map = [&](const Vec& x) { return mat_vec(A, conjugated(x, q, e)); };
      const auto pts = closed_under_map(k, {random_point(k, q, rng)}, map);
      const std::size_t d = pts.size();
      std::vector<Perm> perms = {induced(pts, map)};
      Perm swapped = perms[0];
      std::swap(swapped[1 + rng() % d], swapped[1 + rng() % d]);
      perms.push_back(swapped);
      Perm shuffled = identity(d);
      std::shuffle(shuffled.begin() + 1, shuffled.end(), rng);
      perms.push_back(shuffled);
      for (const Perm& perm : perms) {
        const bool expected = linear_by_search(pts, perm, k, q, m);
        EXPECT_EQ(verify_stored(pts, perm, k, q), expected ? 1 : 0);
        if (!expected) ++neither;
        else if (!linear_by_search(pts, perm, k, q)) ++semilinear_only;
      }
    }
  }
  EXPECT_GT(semilinear_only, 0);
  EXPECT_GT(neither, 0);
}

// Both verdicts against every matrix of GL(k, q): permutations induced by a
// linear map, the same followed by a swap of two points, and random ones.
TEST_F(LinearMap, AgreesWithSearchOverAllMatrices) {
  const std::vector<std::pair<int, int>> spaces = {{2, 5}, {2, 7}, {2, 8}, {2, 9}, {3, 2},
                                                   {3, 3}, {4, 2}, {3, 4}};
  std::mt19937 rng(5);
  int linear = 0, nonlinear = 0;
  for (const auto& [k, q] : spaces) {
    SCOPED_TRACE(testing::Message() << "k=" << k << " q=" << q);
    ASSERT_TRUE(set_field(q));
    for (int trial = 0; trial < 3; ++trial) {
      const Mat A = kodra_test::random_invertible(k, q, rng);
      const auto pts = closed_under(A, k, {random_point(k, q, rng)});
      const std::size_t d = pts.size();
      std::vector<Perm> perms = {induced(pts, [&](const Vec& x) { return mat_vec(A, x); })};
      Perm swapped = perms[0];
      if (d >= 2) std::swap(swapped[1 + rng() % d], swapped[1 + rng() % d]);
      perms.push_back(swapped);
      Perm shuffled = identity(d);
      std::shuffle(shuffled.begin() + 1, shuffled.end(), rng);
      perms.push_back(shuffled);
      Perm tail = identity(d);  // the unit points kept, the rest shuffled
      std::shuffle(tail.begin() + 1 + k, tail.end(), rng);
      perms.push_back(tail);
      for (const Perm& perm : perms) {
        const bool expected = linear_by_search(pts, perm, k, q);
        EXPECT_EQ(verify(pts, perm, k, q), expected ? 1 : 0);
        (expected ? linear : nonlinear) += 1;
      }
    }
  }
  EXPECT_GT(linear, 0);
  EXPECT_GT(nonlinear, 0);
}

// A random non-identity permutation of the points off a frame, which all
// look alike: a linear map fixing the frame is scalar, so it fails.
TEST_F(LinearMap, PermutationOfEquallyColouredPointsFails) {
  std::mt19937 rng(3);
  for (int q : {3, 5, 7, 8, 11}) {
    ASSERT_TRUE(set_field(q));
    const int k = 3;
    std::vector<Vec> pts = {unit(k, 0), unit(k, 1), unit(k, 2), {1, 1, 1}};
    while (pts.size() < 9) {
      const Vec x = random_point(k, q, rng);
      if (!index_of(pts, x)) pts.push_back(x);
    }
    Perm perm = identity(pts.size());
    while (perm == identity(pts.size())) std::shuffle(perm.begin() + 5, perm.end(), rng);
    EXPECT_EQ(verify(pts, perm, k, q), 0) << "q=" << q;
  }
}

// Points exactly e_1..e_k: no point is left for a frame, and every
// permutation is induced by a permutation matrix.
TEST_F(LinearMap, CodeOfUnitVectors) {
  for (int q : {2, 5, 9}) {
    ASSERT_TRUE(set_field(q));
    const int k = 4;
    std::vector<Vec> pts;
    for (int c = 0; c < k; ++c) pts.push_back(unit(k, c));
    Perm perm = identity(k);
    do {
      EXPECT_EQ(verify(pts, perm, k, q), 1);
    } while (std::next_permutation(perm.begin() + 1, perm.end()));
  }
}

// The permutation of pts that stored labels describe: the current point at
// canonical position j goes to the point that label j numbers.
Perm correspondence(const std::vector<Vec>& pts, const imat& labels, const opart& cols, int k,
                    int q) {
  Perm perm(pts.size() + 1, 0);
  Vec x(static_cast<std::size_t>(k) + 1);
  for (std::size_t j = 1; j <= pts.size(); ++j) {
    pg_point_vector(q, k, labels.a[0][j], x.data());
    perm[static_cast<std::size_t>(cols.elements[j])] = index_of(pts, Vec(x.begin() + 1, x.end()));
  }
  return perm;
}

// The correspondence with a stored form: the same decision, with the frame
// written from the correspondence; labels that name no point answer 0.
TEST_F(LinearMap, StoredCorrespondence) {
  std::mt19937 rng(9);
  ASSERT_TRUE(set_field(5));
  const int k = 3, q = 5;
  const Mat A = kodra_test::random_invertible(k, q, rng);
  const auto pts = closed_under(A, k, {random_point(k, q, rng)});
  const int d = static_cast<int>(pts.size());
  load_points(pts, k, q);
  // Canonical positions: position j holds current point cols[j]; the stored
  // form's label at j is the number of A applied to that point.
  opart cols;
  cols.elements = identity(pts.size());
  std::shuffle(cols.elements.begin() + 1, cols.elements.end(), rng);
  imat labels;
  imat_init(labels, 1, d, 2);
  const Perm perm = induced(pts, [&](const Vec& x) { return mat_vec(A, x); });
  for (int j = 1; j <= d; ++j) {
    const int v = cols.elements[static_cast<std::size_t>(j)];
    labels.a[0][j] = invt.pointnum[perm[static_cast<std::size_t>(v)]];
  }
  ASSERT_EQ(correspondence(pts, labels, cols, k, q), perm);
  load_stored_correspondence(labels, cols, d);
  for (int v = 1; v <= d; ++v)
    EXPECT_EQ(stored_point_image[static_cast<std::size_t>(v)], invt.pointnum[perm[static_cast<std::size_t>(v)]]);
  EXPECT_EQ(verify_stored_linear(k, q), 1);

  // Another correspondence of the same points: the verdict of the search.
  std::swap(labels.a[0][1], labels.a[0][2]);
  load_stored_correspondence(labels, cols, d);
  EXPECT_EQ(verify_stored_linear(k, q),
            linear_by_search(pts, correspondence(pts, labels, cols, k, q), k, q) ? 1 : 0);

  labels.a[0][3] = 0;
  load_stored_correspondence(labels, cols, d);
  EXPECT_EQ(verify_stored_linear(k, q), 0);
  labels.a[0][3] = 32;  // PG(2,5) has 31 points
  load_stored_correspondence(labels, cols, d);
  EXPECT_EQ(verify_stored_linear(k, q), 0);
}

TEST_F(LinearMap, OfferedChecks) {
  ASSERT_TRUE(set_field(3));
  const int k = 2, q = 3;
  load_points({unit(k, 0), unit(k, 1), {1, 1}, {1, 2}}, k, q);
  linear_map_tables_fit(k, q);
  // frame := the swap of the two coordinates, a linear map of the four points.
  point_to_vector(1, k, invt.pointnum[2]);
  point_to_vector(2, k, invt.pointnum[1]);
  EXPECT_EQ(check_map_preserves_points(k), 1);
  invt.INPinvcolval[3] = 2;  // (1,1) is fixed by the swap
  EXPECT_EQ(check_map_preserves_points(k), 1);
  invt.INPinvcolval[1] = 2;  // e_1 -> e_2, which has multiplicity 1
  EXPECT_EQ(check_map_preserves_points(k), 0);

  point_to_vector(0, k, invt.pointnum[1]);  // column 0 = e_1 = frame column 2
  EXPECT_EQ(check_value_for_level(k, 0, 1), 0);
  EXPECT_EQ(check_value_for_level(k, 0, 2), 1);
  point_to_vector(0, k, invt.pointnum[3]);
  EXPECT_EQ(check_value_for_level(k, 0, 1), 1);
}

}  // namespace
}  // namespace kodra
