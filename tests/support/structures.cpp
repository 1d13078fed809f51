/*
 * Builds 0/1 matrices of known structure, loads them into the program's global matrix, and works
 * out group orders to compare with. The geometric builders start from field tables made here, and
 * the builders of triple systems end in one check that every pair is covered once. Randomised
 * builders take a seed and use raw generator output, so equal seeds give equal matrices. A field
 * or triple system that does not exist is recorded as a test failure and gives an empty matrix.
 * Group orders are decimal strings, since they can outgrow machine integers; they come from
 * running dreadnaut on the row-column graph and parsing its text.
 */
#include "support/structures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "core/records.h"
#include "core/shared_state.h"

namespace kodra_test {

// ---------------------------------------------------------------- fields ---

namespace {

// GF(q) for q = p^k: elements 0..q-1 are the coefficient vectors (base-p
// digits, constant term lowest) of polynomials of degree < k, reduced modulo a
// monic irreducible polynomial of degree k found by trial division.
struct small_field {
  // q stays 0 when no field of the wanted order exists, and the builders test that before they use
  // the tables. Table entries are element numbers again.
  int p = 0, k = 0, q = 0;
  std::vector<std::vector<int>> add, mul;
};

// Takes the smallest divisor p of q, which is prime, and divides it out: 9 gives p = 3, k = 2 and
// r = 1, while 12 gives p = 2, k = 2 and leaves r = 3, so it is refused. p and k have been written
// even then.
bool prime_power(int q, int& p, int& k) {
  if (q < 2) return false;
  for (p = 2; p <= q; ++p)
    if (q % p == 0) break;
  k = 0;
  int r = q;
  while (r % p == 0) {
    r /= p;
    ++k;
  }
  return r == 1;
}

using poly = std::vector<int>;  // coefficients, lowest first, over GF(p)

// Long division that keeps only the remainder. Each round clears the top coefficient with a
// shifted multiple of b, which needs no inverse because b is monic. Over GF(2), x^2 modulo x^2 + x
// + 1 goes in as {0, 0, 1} and comes out as {1, 1}, that is x + 1. Zero coefficients are kept in
// the result.
poly poly_mod(poly a, const poly& b, int p) {  // b monic
  while (a.size() >= b.size()) {
    int lead = a.back() % p;
    std::size_t shift = a.size() - b.size();
    if (lead != 0)
      for (std::size_t i = 0; i < b.size(); ++i)
        a[shift + i] = ((a[shift + i] - lead * b[i]) % p + p) % p;
    a.pop_back();
  }
  return a;
}

// The lower coefficients are the base-p digits of idx, so idx from 0 to p^deg - 1 runs through the
// monic polynomials of that degree once each: idx 3 with p = 2 and deg 2 gives {1, 1, 1}.
poly poly_from_index(int idx, int p, int deg) {  // monic of degree deg
  poly f(static_cast<std::size_t>(deg) + 1, 0);
  for (int i = 0; i < deg; ++i) {
    f[static_cast<std::size_t>(i)] = idx % p;
    idx /= p;
  }
  f[static_cast<std::size_t>(deg)] = 1;
  return f;
}

bool irreducible(const poly& f, int p) {
  int deg = static_cast<int>(f.size()) - 1;
  // A reducible polynomial has a monic factor of at most half its degree, so larger d need no
  // trial. Degree 1 never enters the loop and passes.
  for (int d = 1; 2 * d <= deg; ++d) {
    int count = 1;
    for (int i = 0; i < d; ++i) count *= p;
    for (int idx = 0; idx < count; ++idx) {
      poly r = poly_mod(f, poly_from_index(idx, p, d), p);
      if (std::all_of(r.begin(), r.end(), [](int c) { return c == 0; })) return false;
    }
  }
  return true;
}

small_field make_field(int q) {
  small_field F;
  if (!prime_power(q, F.p, F.k)) {
    ADD_FAILURE() << "GF(" << q << ") does not exist";
    return F;
  }
  F.q = q;
  const int p = F.p, k = F.k;
  poly modulus;
  int count = 1;
  for (int i = 0; i < k; ++i) count *= p;
  // Irreducible polynomials exist in every degree over GF(p), so the search ends by the break. For
  // q = 4 the indices 0 to 2 are x^2, x^2 + 1 and x^2 + x, all reducible, and index 3 is taken.
  // For a prime q the modulus is x itself, and reducing keeps just the constant term.
  for (int idx = 0; idx < count; ++idx) {
    modulus = poly_from_index(idx, p, k);
    if (irreducible(modulus, p)) break;
  }
  auto digits = [&](int x) {
    poly v(static_cast<std::size_t>(k), 0);
    for (int i = 0; i < k; ++i) {
      v[static_cast<std::size_t>(i)] = x % p;
      x /= p;
    }
    return v;
  };
  // The inverse of digits, by Horner's rule from the highest coefficient: {1, 1} over GF(2) is 3.
  auto number = [&](const poly& v) {
    int x = 0;
    for (int i = static_cast<int>(v.size()) - 1; i >= 0; --i) x = x * p + v[static_cast<std::size_t>(i)];
    return x;
  };
  F.add.assign(static_cast<std::size_t>(q), std::vector<int>(static_cast<std::size_t>(q)));
  F.mul = F.add;
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b) {
      poly x = digits(a), y = digits(b), s(static_cast<std::size_t>(k));
      for (int i = 0; i < k; ++i) s[static_cast<std::size_t>(i)] = (x[static_cast<std::size_t>(i)] + y[static_cast<std::size_t>(i)]) % p;
      F.add[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = number(s);
      // The product has degree at most 2k - 2, so it fits. In GF(4), 2 * 2 is x * x = x^2, which
      // reduces to x + 1, element 3.
      poly prod(static_cast<std::size_t>(2 * k), 0);
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
          prod[static_cast<std::size_t>(i + j)] = (prod[static_cast<std::size_t>(i + j)] + x[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(j)]) % p;
      poly r = poly_mod(prod, modulus, p);
      r.resize(static_cast<std::size_t>(k), 0);
      F.mul[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = number(r);
    }
  // A field: every non-zero element has an inverse.
  for (int a = 1; a < q; ++a) {
    bool found = false;
    for (int b = 1; b < q; ++b) found = found || F.mul[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] == 1;
    if (!found) ADD_FAILURE() << "GF(" << q << ") built without an inverse of " << a;
  }
  return F;
}

Matrix zero_matrix(int m, int n) {
  return Matrix(static_cast<std::size_t>(m), std::vector<uint8_t>(static_cast<std::size_t>(n), 0));
}

}  // namespace

// -------------------------------------------------------------- builders ---

Matrix identity_matrix(int n) {
  Matrix M = zero_matrix(n, n);
  for (int i = 0; i < n; ++i) M[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
  return M;
}

Matrix all_ones(int m, int n) {
  return Matrix(static_cast<std::size_t>(m), std::vector<uint8_t>(static_cast<std::size_t>(n), 1));
}

Matrix pg2_incidence(int q) {
  small_field F = make_field(q);
  if (F.q == 0) return {};
  // Points of PG(2,q): vectors whose first non-zero coordinate is 1.
  std::vector<std::array<int, 3>> pts;
  // Scaling a vector does not change its point, so there is one representative for each: q^2 of
  // the form (1, a, b), q of the form (0, 1, b), and (0, 0, 1). That makes 7 for q = 2.
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b) pts.push_back({1, a, b});
  for (int b = 0; b < q; ++b) pts.push_back({0, 1, b});
  pts.push_back({0, 0, 1});
  const int N = static_cast<int>(pts.size());
  Matrix M = zero_matrix(N, N);
  // The same list serves for the lines, a line being given by its coefficients: point i lies on
  // line j when their dot product over GF(q) is 0. The matrix is therefore symmetric.
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      int s = 0;
      for (int t = 0; t < 3; ++t)
        s = F.add[static_cast<std::size_t>(s)][static_cast<std::size_t>(
            F.mul[static_cast<std::size_t>(pts[static_cast<std::size_t>(i)][static_cast<std::size_t>(t)])]
                 [static_cast<std::size_t>(pts[static_cast<std::size_t>(j)][static_cast<std::size_t>(t)])])];
      M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = s == 0 ? 1 : 0;
    }
  return M;
}

Matrix fano_plane() { return pg2_incidence(2); }

// Rows are the points (x, y) at x * q + y. Columns are the lines, first y = s x + b at s * q + b,
// then the q vertical ones. For q = 3 that is 9 by 12 with three ones in each column.
Matrix ag2_incidence(int q) {
  small_field F = make_field(q);
  if (F.q == 0) return {};
  Matrix M = zero_matrix(q * q, q * q + q);
  auto point = [q](int x, int y) { return static_cast<std::size_t>(x * q + y); };
  int line = 0;
  for (int s = 0; s < q; ++s)      // y = s x + b
    for (int b = 0; b < q; ++b, ++line)
      for (int x = 0; x < q; ++x)
        M[point(x, F.add[static_cast<std::size_t>(F.mul[static_cast<std::size_t>(s)][static_cast<std::size_t>(x)])][static_cast<std::size_t>(b)])]
         [static_cast<std::size_t>(line)] = 1;
  for (int c = 0; c < q; ++c, ++line)  // x = c
    for (int y = 0; y < q; ++y) M[point(c, y)][static_cast<std::size_t>(line)] = 1;
  return M;
}

Matrix petersen_vertex_edge() {
  // Vertices: the 2-subsets of {0..4}; edges join disjoint subsets.
  std::vector<std::pair<int, int>> v;
  for (int a = 0; a < 5; ++a)
    for (int b = a + 1; b < 5; ++b) v.push_back({a, b});
  Matrix M = zero_matrix(10, 15);
  int e = 0;
  // Two subsets that share no element give the next column, with its ones in their two rows. Each
  // subset is disjoint from three others, hence 10 * 3 / 2 = 15 edges.
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j) {
      auto [a, b] = v[static_cast<std::size_t>(i)];
      auto [c, d] = v[static_cast<std::size_t>(j)];
      if (a == c || a == d || b == c || b == d) continue;
      M[static_cast<std::size_t>(i)][static_cast<std::size_t>(e)] = 1;
      M[static_cast<std::size_t>(j)][static_cast<std::size_t>(e)] = 1;
      ++e;
    }
  EXPECT_EQ(e, 15);
  return M;
}

namespace {

// Points 0..v-1 against the given triples, after checking that every pair of
// points lies in exactly one triple.
Matrix triple_incidence(int v, const std::vector<std::array<int, 3>>& triples) {
  std::map<std::pair<int, int>, int> cover;
  for (const auto& t : triples)
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j)
        ++cover[{std::min(t[static_cast<std::size_t>(i)], t[static_cast<std::size_t>(j)]),
                 std::max(t[static_cast<std::size_t>(i)], t[static_cast<std::size_t>(j)])}];
  // Counting both the triples and the distinct pairs rules out gaps: v = 7 needs 7 triples and 21
  // pairs. The loop after it refuses a pair covered twice and a triple that repeats a point.
  bool ok = static_cast<int>(triples.size()) * 6 == v * (v - 1) &&
            static_cast<int>(cover.size()) * 2 == v * (v - 1);
  for (const auto& [pair, count] : cover) ok = ok && count == 1 && pair.first != pair.second;
  if (!ok) {
    ADD_FAILURE() << "triples on " << v << " points are not a Steiner triple system";
    return {};
  }
  Matrix M = zero_matrix(v, static_cast<int>(triples.size()));
  for (std::size_t b = 0; b < triples.size(); ++b)
    for (int x : triples[b]) M[static_cast<std::size_t>(x)][b] = 1;
  return M;
}

}  // namespace

// Points are the non-zero bit vectors of length d + 1, and the line through a and b has a ^ b as
// its third point. Keeping only a < b < a ^ b adds each line once: 1, 2, 3 goes in at a = 1, b = 2
// and is skipped at a = 1, b = 3. The stored points are shifted to start at 0.
Matrix pg2_lines_of_pgd(int d) {
  const int v = (1 << (d + 1)) - 1;
  std::vector<std::array<int, 3>> triples;
  for (int a = 1; a <= v; ++a)
    for (int b = a + 1; b <= v; ++b)
      if ((a ^ b) > b) triples.push_back({a - 1, b - 1, (a ^ b) - 1});
  return triple_incidence(v, triples);
}

Matrix steiner_triple_system(int v) {
  std::vector<std::array<int, 3>> triples;
  if (v >= 9 && v % 6 == 3) {
    // Bose: points (x, i), x in Z_n (n = 2t + 1), i in Z_3; the idempotent
    // commutative quasigroup x o y = (t + 1)(x + y) mod n.
    const int n = v / 3, t = (n - 1) / 2;
    auto pt = [n](int x, int i) { return x + n * (i % 3); };
    // t + 1 is the inverse of 2 modulo n, so x o x = x. The mixed triples below therefore never
    // join (x, i) to (x, i + 1), and these triples cover such pairs.
    for (int x = 0; x < n; ++x) triples.push_back({pt(x, 0), pt(x, 1), pt(x, 2)});
    // For v = 15 (n = 5, t = 2), x = 1 and y = 2 in layer 0 give 3 * 3 mod 5 = 4 in layer 1, the
    // triple 1, 2, 9. After layer 2 the modulus in pt wraps to layer 0.
    for (int i = 0; i < 3; ++i)
      for (int x = 0; x < n; ++x)
        for (int y = x + 1; y < n; ++y) triples.push_back({pt(x, i), pt(y, i), pt((t + 1) * (x + y) % n, i + 1)});
  } else if (v >= 7 && v % 6 == 1) {
    // Skolem: points infinity and (x, i), x in Z_2t, i in Z_3; the
    // half-idempotent commutative quasigroup L(x, y) = h((x + y) mod 2t) with
    // h(2j) = j, h(2j + 1) = j + t.
    const int t = (v - 1) / 6, n = 2 * t;
    const int inf = v - 1;
    auto pt = [n](int x, int i) { return x + n * (i % 3); };
    // With t = 2, L(1, 1) = 1 but L(2, 2) = 0: only x < t has L(x, x) = x. That is why the
    // vertical triples stop at t and the upper half is joined through infinity instead. For v = 13
    // the three kinds add up to 2 + 6 + 18 = 26 triples.
    auto L = [t, n](int x, int y) {
      int s = (x + y) % n;
      return s % 2 == 0 ? s / 2 : s / 2 + t;
    };
    for (int x = 0; x < t; ++x) triples.push_back({pt(x, 0), pt(x, 1), pt(x, 2)});
    for (int i = 0; i < 3; ++i)
      for (int x = 0; x < t; ++x) triples.push_back({inf, pt(x + t, i), pt(x, i + 1)});
    for (int i = 0; i < 3; ++i)
      for (int x = 0; x < n; ++x)
        for (int y = x + 1; y < n; ++y) triples.push_back({pt(x, i), pt(y, i), pt(L(x, y), i + 1)});
  } else {
    ADD_FAILURE() << "no Steiner triple system on " << v << " points";
    return {};
  }
  return triple_incidence(v, triples);
}

namespace {
std::vector<int> random_permutation(int n, std::mt19937& gen) {
  std::vector<int> p(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) p[static_cast<std::size_t>(i)] = i;
  // A Fisher-Yates shuffle written out, because std::shuffle may order the same generator's output
  // differently on another platform.
  for (int i = n - 1; i > 0; --i) std::swap(p[static_cast<std::size_t>(i)], p[gen() % static_cast<uint32_t>(i + 1)]);
  return p;
}
}  // namespace

Matrix random_steiner_triple_system(int v, uint32_t seed) {
  if (v < 3 || (v % 6 != 1 && v % 6 != 3)) {
    ADD_FAILURE() << "no Steiner triple system on " << v << " points";
    return {};
  }
  // Stinson's hill-climbing: third[x][y] is the third point of the triple on
  // {x, y} (-1 while the pair is uncovered). A point of fewer than (v-1)/2
  // triples picks two points it is not yet with; their triple is added, after
  // removing the triple that covered the pair of those two points, if any.
  std::mt19937 gen(seed);
  auto below = [&gen](int k) { return static_cast<int>(gen() % static_cast<uint32_t>(k)); };
  std::vector<std::vector<int>> third(static_cast<std::size_t>(v), std::vector<int>(static_cast<std::size_t>(v), -1));
  std::vector<int> degree(static_cast<std::size_t>(v), 0);  // triples on each point
  // In a finished system each point meets the v - 1 others two at a time: v = 7 means 3 triples on
  // each point and 7 in all.
  const int full = (v - 1) / 2, want = v * (v - 1) / 6;
  int blocks = 0;
  // Records or clears a triple under all six ordered pairs. Only the sign of value counts, and the
  // caller must keep degree and blocks in step.
  auto set = [&](int x, int y, int z, int value) {
    third[x][y] = third[y][x] = value < 0 ? -1 : z;
    third[x][z] = third[z][x] = value < 0 ? -1 : y;
    third[y][z] = third[z][y] = value < 0 ? -1 : x;
  };
  std::vector<int> live, free_with;
  while (blocks < want) {
    // While blocks < want, the degrees sum to less than v * full, so live is not empty. A live
    // point has v - 1 - 2 * degree free partners, an even number above 0, so two can always be
    // drawn.
    live.clear();
    for (int x = 0; x < v; ++x)
      if (degree[static_cast<std::size_t>(x)] < full) live.push_back(x);
    const int x = live[static_cast<std::size_t>(below(static_cast<int>(live.size())))];
    free_with.clear();
    for (int y = 0; y < v; ++y)
      if (y != x && third[x][y] < 0) free_with.push_back(y);
    const int a = below(static_cast<int>(free_with.size()));
    // Drawn from one fewer and moved past a, so that the two differ: with 4 partners and a = 1,
    // the draws 0, 1, 2 stand for 0, 2, 3.
    int b = below(static_cast<int>(free_with.size()) - 1);
    if (b >= a) ++b;
    const int y = free_with[static_cast<std::size_t>(a)], z = free_with[static_cast<std::size_t>(b)];
    // w cannot be x, which is still free with y. Exchanging w's triple for the new one leaves
    // blocks as it was, and otherwise blocks grows by one, so it never falls from one round to the
    // next.
    const int w = third[y][z];
    if (w >= 0) {
      set(w, y, z, -1);
      --degree[static_cast<std::size_t>(w)];
      --degree[static_cast<std::size_t>(y)];
      --degree[static_cast<std::size_t>(z)];
      --blocks;
    }
    set(x, y, z, 1);
    ++degree[static_cast<std::size_t>(x)];
    ++degree[static_cast<std::size_t>(y)];
    ++degree[static_cast<std::size_t>(z)];
    ++blocks;
  }
  std::vector<std::array<int, 3>> triples;
  // Requiring x < y < third[x][y] takes each triple once, from its two smallest points.
  for (int x = 0; x < v; ++x)
    for (int y = x + 1; y < v; ++y)
      if (third[x][y] > y) triples.push_back({x, y, third[x][y]});
  return triple_incidence(v, triples);
}

Matrix random_regular_bipartite(int n, int d, uint32_t seed) {
  // The union of d random permutation matrices, each drawn again until it
  // meets none of the earlier ones.
  std::mt19937 gen(seed);
  Matrix M = zero_matrix(n, n);
  std::vector<int> p;
  // Each round adds one to every row and column sum. d must not exceed n; up to there a fitting
  // permutation always exists, since the free cells form a regular bipartite graph, but finding it
  // tends to take more draws as the matrix fills.
  for (int k = 0; k < d; ++k) {
    bool clash = true;
    while (clash) {
      p = random_permutation(n, gen);
      clash = false;
      for (int i = 0; i < n && !clash; ++i) clash = M[static_cast<std::size_t>(i)][static_cast<std::size_t>(p[static_cast<std::size_t>(i)])] != 0;
    }
    for (int i = 0; i < n; ++i) M[static_cast<std::size_t>(i)][static_cast<std::size_t>(p[static_cast<std::size_t>(i)])] = 1;
  }
  return M;
}

Matrix golay_octads() {
  const int g[12] = {1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1};  // coefficients of x^0..x^11
  std::vector<uint32_t> basis;
  // The twelve shifts of g span the binary Golay code of length 23, and bit 23 makes each weight
  // even. Parity is linear, so sums of basis words keep the right parity bit without more work.
  for (int s = 0; s < 12; ++s) {
    uint32_t w = 0;
    for (int i = 0; i < 12; ++i)
      if (g[i]) w |= 1u << (i + s);
    if (__builtin_popcount(w) % 2) w |= 1u << 23;
    basis.push_back(w);
  }
  Matrix M;
  // Each of the 2^12 combinations is formed once, and the words of weight 8 become rows in the
  // order of c.
  for (uint32_t c = 0; c < 4096; ++c) {
    uint32_t w = 0;
    for (int i = 0; i < 12; ++i)
      if (c >> i & 1) w ^= basis[static_cast<std::size_t>(i)];
    if (__builtin_popcount(w) != 8) continue;
    std::vector<uint8_t> row(24);
    for (int j = 0; j < 24; ++j) row[static_cast<std::size_t>(j)] = static_cast<uint8_t>(w >> j & 1);
    M.push_back(row);
  }
  EXPECT_EQ(M.size(), 759u);
  return M;
}

Matrix direct_sum(const std::vector<Matrix>& parts) {
  std::size_t m = 0, n = 0;
  for (const Matrix& P : parts) {
    m += P.size();
    n += P.empty() ? 0 : P[0].size();
  }
  Matrix M(m, std::vector<uint8_t>(n, 0));
  std::size_t r0 = 0, c0 = 0;
  // Each part takes the next free rows and columns; cells outside these diagonal blocks stay 0.
  for (const Matrix& P : parts) {
    if (P.empty()) continue;
    for (std::size_t i = 0; i < P.size(); ++i)
      for (std::size_t j = 0; j < P[0].size(); ++j) M[r0 + i][c0 + j] = P[i][j];
    r0 += P.size();
    c0 += P[0].size();
  }
  return M;
}

Matrix random_matrix(int m, int n, double density, uint32_t seed) {
  // Raw generator output only: the library's distributions are not the same
  // on every platform, and the matrices must be.
  std::mt19937 gen(seed);
  // gen() runs over 0 to 2^32 - 1, so the share of values below density * 2^32 is the density:
  // 0.25 gives the threshold 1073741824. Density 0 sets no entry and 1 sets every entry.
  const double threshold = density * 4294967296.0;
  Matrix M = zero_matrix(m, n);
  for (auto& row : M)
    for (auto& x : row) x = static_cast<double>(gen()) < threshold ? 1 : 0;
  return M;
}

Matrix permute_randomly(const Matrix& M, uint32_t seed) {
  if (M.empty()) return M;
  std::mt19937 gen(seed);
  const int m = static_cast<int>(M.size()), n = static_cast<int>(M[0].size());
  // Row i of the result is row rp[i] of M, and columns likewise. The rows draw first from the
  // shared generator; the other order would change the matrix that belongs to a seed.
  std::vector<int> rp = random_permutation(m, gen), cp = random_permutation(n, gen);
  Matrix P = zero_matrix(m, n);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      P[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          M[static_cast<std::size_t>(rp[static_cast<std::size_t>(i)])][static_cast<std::size_t>(cp[static_cast<std::size_t>(j)])];
  return P;
}

Matrix transpose(const Matrix& M) {
  if (M.empty()) return M;
  Matrix T = zero_matrix(static_cast<int>(M[0].size()), static_cast<int>(M.size()));
  for (std::size_t i = 0; i < M.size(); ++i)
    for (std::size_t j = 0; j < M[0].size(); ++j) T[j][i] = M[i][j];
  return T;
}

// mat counts from 1 and M from 0. A failed ASSERT returns from this function alone, so the caller
// carries on.
void load_into_mat(const Matrix& M) {
  ASSERT_FALSE(M.empty());
  ASSERT_FALSE(M[0].empty());
  const int m = static_cast<int>(M.size()), n = static_cast<int>(M[0].size());
  kodra::qmat_init(kodra::mat, m, n, 2);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j)
      kodra::mat.a[i][j] = M[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
}

void load_into_mat_by_incidences(const Matrix& M) {
  ASSERT_FALSE(M.empty());
  ASSERT_FALSE(M[0].empty());
  std::vector<std::vector<int>> row_ones(M.size());
  for (std::size_t i = 0; i < M.size(); ++i)
    for (std::size_t j = 0; j < M[i].size(); ++j)
      if (M[i][j] == 1) row_ones[i].push_back(static_cast<int>(j));
  load_into_mat_by_incidences(static_cast<int>(M[0].size()), row_ones);
}

// Fills the sparse form of mat and writes no dense entries. The columns of row i, counted from 1,
// stand in mat_row_cols from mat_row_start[i] up to, not including, mat_row_start[i + 1]. Rows {0,
// 2} and {1} give columns 1, 3, 2 and starts 0, 0, 2, 3, where the first 0 belongs to no row.
void load_into_mat_by_incidences(int n, const std::vector<std::vector<int>>& row_ones) {
  using namespace kodra;
  const int m = static_cast<int>(row_ones.size());
  if (mat.mem == 1) qmat_free(mat);
  mat.m = m;
  mat.n = n;
  mat.q = 2;
  mat_row_start.assign(static_cast<std::size_t>(m) + 2, 0);
  mat_row_cols.clear();
  for (int i = 1; i <= m; ++i) {
    for (int c : row_ones[static_cast<std::size_t>(i - 1)]) mat_row_cols.push_back(c + 1);
    mat_row_start[static_cast<std::size_t>(i) + 1] = static_cast<int32_t>(mat_row_cols.size());
  }
  mat_sparse = 1;
}

// ------------------------------------------------------------ arithmetic ---

std::string big_mul(const std::string& a, uint64_t b) {
  // A factor below 2^64 adds at most 20 digits, so 21 more places are enough. For 25 * 4 the last
  // digit gives 20, so 0 and carry 2, then 8 + 2 = 10 gives 0 and carry 1, and the carry goes in
  // front: 100.
  std::string out(a.size() + 21, '0');
  unsigned __int128 carry = 0;
  std::size_t pos = out.size();
  for (std::size_t i = a.size(); i-- > 0;) {
    unsigned __int128 cur = static_cast<unsigned __int128>(a[i] - '0') * b + carry;
    out[--pos] = static_cast<char>('0' + static_cast<int>(cur % 10));
    carry = cur / 10;
  }
  while (carry > 0) {
    out[--pos] = static_cast<char>('0' + static_cast<int>(carry % 10));
    carry /= 10;
  }
  std::size_t first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

std::string big_div_exact(const std::string& a, uint64_t b) {
  std::string out;
  // rem stays below b between steps, so each quotient digit is at most 9: 120 / 8 yields 0, 1, 5,
  // and the leading 0 is dropped. b must not be 0. A remainder at the end is a test failure, but
  // the quotient rounded down is still returned.
  unsigned __int128 rem = 0;
  for (char c : a) {
    rem = rem * 10 + static_cast<unsigned>(c - '0');
    out.push_back(static_cast<char>('0' + static_cast<int>(rem / b)));
    rem %= b;
  }
  if (rem != 0) ADD_FAILURE() << a << " is not divisible by " << b;
  std::size_t first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

std::string factorial_text(int n) {
  std::string r = "1";
  for (int i = 2; i <= n; ++i) r = big_mul(r, static_cast<uint64_t>(i));
  return r;
}

// Counts the row permutations that leave the matrix unchanged, the product of count! over the
// classes of equal rows: classes of 3 and 2 rows give 6 * 2 = 12.
std::string identical_row_factor(const Matrix& M) {
  std::map<std::vector<uint8_t>, int> classes;
  for (const auto& row : M) ++classes[row];
  std::string r = "1";
  for (const auto& [row, count] : classes)
    for (int i = 2; i <= count; ++i) r = big_mul(r, static_cast<uint64_t>(i));
  return r;
}

// ------------------------------------------------------------- dreadnaut ---

bool dreadnaut_available() {
  // Looked up once per process, so a later change of PATH has no effect.
  static const int found = [] {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::stringstream ss(dirs);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
      if (dir.empty()) continue;
      std::string p = dir + "/dreadnaut";
      if (access(p.c_str(), X_OK) == 0) return 1;
    }
    return 0;
  }();
  return found == 1;
}

std::string dreadnaut_graph_text(const Matrix& M) {
  const int m = static_cast<int>(M.size()), n = M.empty() ? 0 : static_cast<int>(M[0].size());
  std::string text = "n=" + std::to_string(m + n) + " $=0 g\n";
  for (int i = 0; i < m; ++i) {
    std::string line;
    for (int j = 0; j < n; ++j)
      if (M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) line += " " + std::to_string(m + j);
    if (!line.empty()) text += std::to_string(i) + ":" + line + ";\n";
  }
  return text + ".\n";
}

std::string dreadnaut_run(const std::string& input) {
  std::string path = (std::filesystem::temp_directory_path() / "kodra_nauty_XXXXXX").string();
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return "";
  std::FILE* f = fdopen(fd, "w");
  std::fwrite(input.data(), 1, input.size(), f);
  // Closing flushes the text, so the input is complete before dreadnaut opens it.
  std::fclose(f);
  // Error output is merged in, so a message from the shell or dreadnaut comes back as text and
  // dreadnaut_group can quote it.
  std::string cmd = std::string("dreadnaut < '") + name.data() + "' 2>&1";
  std::FILE* out = popen(cmd.c_str(), "r");
  std::string text;
  if (out) {
    char buf[4096];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, got);
    pclose(out);
  }
  std::remove(name.data());
  return text;
}

NautyResult dreadnaut_group(const Matrix& M, bool canonical, const std::vector<int>& column_colours) {
  NautyResult res;
  if (M.empty() || M[0].empty()) {
    res.error = "empty matrix";
    return res;
  }
  const int m = static_cast<int>(M.size()), n = static_cast<int>(M[0].size());

  std::string input = dreadnaut_graph_text(M);
  if (column_colours.empty()) {
    input += "f=[0:" + std::to_string(m - 1) + "|" + std::to_string(m) + ":" + std::to_string(m + n - 1) + "]\n";
  } else {
    if (static_cast<int>(column_colours.size()) != n) {
      res.error = "one colour per column needed";
      return res;
    }
    // The map orders the cells by colour value. Columns can move only within their colour, and the
    // rows form a cell of their own, so no row is mapped to a column.
    std::map<int, std::string> cells;
    for (int j = 0; j < n; ++j) cells[column_colours[static_cast<std::size_t>(j)]] += " " + std::to_string(m + j);
    input += "f=[0:" + std::to_string(m - 1);
    for (const auto& [colour, members] : cells) input += " |" + members;
    input += "]\n";
  }
  // Automorphisms are not printed (-a) but level lines are (+m), since the indices are read from
  // them; then x runs, o prints the orbits and q quits.
  input += std::string("-a +m ") + (canonical ? "+c" : "-c") + " x o q\n";

  std::string text = dreadnaut_run(input);
  if (text.empty()) {
    res.error = "dreadnaut did not run";
    return res;
  }

  std::string order = "1";
  bool have_summary = false, after_time = false;
  std::string orbit_text;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The orbits carry no label: they are whatever follows the line with the time. Long lists run
    // over several lines, so these are joined before splitting at the semicolons.
    if (after_time) {
      orbit_text += line + " ";
    } else if (line.rfind("level ", 0) == 0) {
      std::size_t at = line.find("index ");
      if (at == std::string::npos) continue;
      uint64_t index = std::strtoull(line.c_str() + at + 6, nullptr, 10);
      // strtoull gives 0 when no number follows, and a real index is at least 1.
      if (index == 0) {
        res.error = "cannot read: " + line;
        return res;
      }
      order = big_mul(order, index);
    } else if (line.find("grpsize=") != std::string::npos) {
      have_summary = true;
      // The summary line begins with the number of orbits, and atoi stops after it.
      res.orbits = std::atoi(line.c_str());
      std::size_t at = line.find("grpsize=") + 8;
      res.grpsize_text = line.substr(at, line.find(';', at) - at);
    } else if (line.find("cpu time = ") != std::string::npos) {
      res.cpu_seconds = std::atof(line.c_str() + line.find("cpu time = ") + 11);
      after_time = true;
    }
  }
  // Orbits: "a b c:d (size); e; ..." -- ranges a:b, sizes in parentheses.
  std::stringstream cells(orbit_text);
  std::string cell;
  int covered = 0;
  // A cell such as 3 5:7 (4) becomes 3, 5, 6, 7; the size in parentheses is skipped.
  while (std::getline(cells, cell, ';')) {
    std::vector<int> members;
    std::istringstream tokens(cell);
    std::string tok;
    while (tokens >> tok) {
      if (tok[0] == '(') continue;
      std::size_t colon = tok.find(':');
      int a = std::atoi(tok.c_str()), b = colon == std::string::npos ? a : std::atoi(tok.c_str() + colon + 1);
      for (int x = a; x <= b; ++x) members.push_back(x);
    }
    if (members.empty()) continue;
    std::sort(members.begin(), members.end());
    covered += static_cast<int>(members.size());
    res.orbit_cells.push_back(members);
  }
  std::sort(res.orbit_cells.begin(), res.orbit_cells.end());
  // Each vertex has to be accounted for and the cells must agree with the summary, so output that
  // was cut short or is only an error message is refused here.
  if (covered != m + n || static_cast<int>(res.orbit_cells.size()) != res.orbits) {
    res.error = "cannot read the orbits in dreadnaut's output:\n" + text;
    return res;
  }
  if (!have_summary) {
    res.error = "no group size in dreadnaut's output:\n" + text;
    return res;
  }
  // The product of the stabiliser indices is the group order; dreadnaut's
  // summary gives it exactly when small and to 13 digits otherwise.
  if (res.grpsize_text.find_first_not_of("0123456789") == std::string::npos) {
    if (res.grpsize_text != order) {
      res.error = "indices give " + order + ", grpsize is " + res.grpsize_text;
      return res;
    }
  } else {
    long double a = std::strtold(order.c_str(), nullptr), b = std::strtold(res.grpsize_text.c_str(), nullptr);
    // Written as a negated comparison so that a NaN quotient is refused too.
    if (!(std::fabs(static_cast<double>(a / b - 1)) < 1e-10)) {
      res.error = "indices give " + order + ", grpsize is " + res.grpsize_text;
      return res;
    }
  }
  // Reached only after the indices and the printed size agree; the exact product is returned, not
  // the rounded text.
  res.group_order = order;
  res.ok = true;
  return res;
}

// The graph's group also permutes equal rows, which moves no column, and nothing else fixes all
// columns. Dividing by count! for each class leaves the order of the group acting on the columns.
// Two equal rows 1 0 give a graph group of order 2, and 2 / 2! = 1, as the two columns differ. The
// result is empty when dreadnaut failed.
std::string expected_column_group_order(const Matrix& M, const std::vector<int>& column_colours) {
  NautyResult r = dreadnaut_group(M, false, column_colours);
  if (!r.ok) {
    ADD_FAILURE() << "dreadnaut: " << r.error;
    return "";
  }
  std::map<std::vector<uint8_t>, int> classes;
  for (const auto& row : M) ++classes[row];
  std::string order = r.group_order;
  for (const auto& [row, count] : classes)
    for (int i = 2; i <= count; ++i) order = big_div_exact(order, static_cast<uint64_t>(i));
  return order;
}

}  // namespace kodra_test
