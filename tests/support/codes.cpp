/*
 * Builds test codes as rows of field elements, reads back words kept in the global stores and
 * computes weight distributions independently of them. Generators are drawn at random with
 * degenerate columns and rows mixed in, and spectra are counted per message or per scalar class. A
 * dual comes from row reduction, its distribution from a transform. Field arithmetic goes through
 * the global kodra::gf_* tables: awkward_random_rows, rank_of and dual_rows set the field
 * themselves, while brute_class_spectrum needs the caller to have set q.
 */
#include "support/codes.h"

#include <gtest/gtest.h>

#include "core/field.h"
#include "core/shared_state.h"

namespace kodra_test {

const std::vector<int>& sample_fields() {
  static const std::vector<int> fields = {2, 3, 4, 5, 7, 8, 9, 11, 13, 16, 25, 27, 32, 49, 64};
  return fields;
}

kodra::qmat code_from_rows(const Rows& G, int q) {
  kodra::qmat c;
  load_rows(c, G, q);
  return c;
}

Rows uniform_rows(int m, int n, int q, std::mt19937& rng) {
  std::uniform_int_distribution<int> d(0, q - 1);
  Rows G(static_cast<std::size_t>(m), std::vector<int>(static_cast<std::size_t>(n)));
  for (auto& row : G)
    for (int& x : row) x = d(rng);
  return G;
}

// lengths must not be empty, since size() - 1 would wrap. coin runs over 0..5, so the zero column
// and the repeated row each come up one time in six, the proportional column one time in three
// when n >= 3.
Rows awkward_random_rows(int q, const std::vector<int>& lengths, std::mt19937& rng) {
  EXPECT_TRUE(kodra::set_field(q));
  std::uniform_int_distribution<int> kd(1, q <= 3 ? 7 : (q <= 5 ? 5 : 4)), coin(0, 5), e(1, q - 1);
  std::uniform_int_distribution<std::size_t> nd(0, lengths.size() - 1);
  const int k = kd(rng), n = lengths[nd(rng)];
  Rows G = uniform_rows(k, n, q, rng);
  if (coin(rng) == 0)
    for (auto& row : G) row[0] = 0;
  if (n >= 3 && coin(rng) <= 1) {
    const int s = e(rng);
    for (auto& row : G) row[1] = kodra::gf_mul[s][row[0]];
  }
  if (k >= 2 && coin(rng) == 0) G[static_cast<std::size_t>(k - 1)] = G[0];
  return G;
}

// With q = 4, 5 classes of some weight become 15 words. Entry 0 is overwritten, not scaled: it may
// count messages that a dependent generator sends to zero, while the code has one zero word.
std::vector<uint64_t> true_counts(std::vector<uint64_t> per_class, int q) {
  for (std::size_t w = 1; w < per_class.size(); ++w) per_class[w] *= static_cast<uint64_t>(q - 1);
  per_class[0] = 1;
  return per_class;
}

std::vector<int> stored_word(int64_t r, int n, int q) {
  std::vector<int> x(static_cast<std::size_t>(n), 0);
  const int row = static_cast<int>(r);
  for (int j = 1; j <= n; ++j) {
    int& e = x[static_cast<std::size_t>(j - 1)];
    if (!kodra::word_packing) {
      e = kodra::dmatq.a[row][j];
      continue;
    }
    // Bits are packed 64 to a word from word 1 on, as word 0 holds the weight: j = 65 is bit 0 of
    // word 2.
    const uint64_t bit = uint64_t{1} << ((j - 1) % 64);
    const int w = 1 + (j - 1) / 64;
    const bool a = (kodra::codeword_store.a[row][w] & bit) != 0;
    const bool b = q != 2 && (kodra::codeword_store.b[row][w] & bit) != 0;
    if (q == 2) e = a;
    else if (q == 3) e = a && b ? 0 : (a ? 1 : 2);  // (1,1) = 0, (1,0) = 1, (0,1) = 2
    else e = a + 2 * b;
  }
  return x;
}

uint64_t stored_weight(int64_t r) {
  const int row = static_cast<int>(r);
  if (kodra::word_packing) return kodra::codeword_store.a[row][0];
  // The weight is split in base 256 over the two entries before coordinate 1: 300 is read from 1
  // and 44.
  return static_cast<uint64_t>(kodra::dmatq.a[row][-1]) * 256 + kodra::dmatq.a[row][0];
}

std::vector<uint64_t> brute_class_spectrum(const Rows& G, int q) {
  std::vector<uint64_t> count = brute_spectrum(G, q);
  count[0] -= 1;  // the zero message
  for (auto& x : count) {
    EXPECT_EQ(x % static_cast<uint64_t>(q - 1), 0u);
    x /= static_cast<uint64_t>(q - 1);
  }
  return count;
}

namespace {

// Reduced row echelon form in place; returns the pivot columns.
std::vector<int> rref(Rows& R, int q) {
  EXPECT_TRUE(kodra::set_field(q));
  std::vector<int> pivots;
  const int m = static_cast<int>(R.size());
  const int n = m == 0 ? 0 : static_cast<int>(R[0].size());
  int r = 0;
  for (int c = 0; c < n && r < m; ++c) {
    int p = r;
    while (p < m && R[p][c] == 0) ++p;
    if (p == m) continue;
    std::swap(R[p], R[r]);
    const int inv = kodra::gf_inv[R[r][c]];
    for (int& x : R[r]) x = kodra::gf_mul[inv][x];
    for (int i = 0; i < m; ++i) {
      if (i == r || R[i][c] == 0) continue;
      // f is taken before the loop because R[i][c] itself becomes 0 on the way. Rows above r are
      // cleared too, which lets dual_rows read its solutions straight off R.
      const int f = kodra::gf_neg[R[i][c]];
      for (int j = 0; j < n; ++j) R[i][j] = kodra::gf_add[R[i][j]][kodra::gf_mul[f][R[r][j]]];
    }
    pivots.push_back(c);
    ++r;
  }
  return pivots;
}

}  // namespace

int rank_of(const Rows& G, int q) {
  EXPECT_TRUE(kodra::set_field(q));
  return gf_rank(G);
}

Rows dual_rows(const Rows& G, int q) {
  Rows R = G;
  const std::vector<int> pivots = rref(R, q);
  const int n = G.empty() ? 0 : static_cast<int>(G[0].size());
  std::vector<bool> is_pivot(static_cast<std::size_t>(n), false);
  for (int p : pivots) is_pivot[static_cast<std::size_t>(p)] = true;
  Rows H;
  for (int f = 0; f < n; ++f) {
    if (is_pivot[static_cast<std::size_t>(f)]) continue;
    std::vector<int> h(static_cast<std::size_t>(n), 0);
    h[static_cast<std::size_t>(f)] = 1;
    // With f the one free coordinate set to 1, row i forces the value -R[i][f] at its pivot. For
    // the tetracode and f = 2 this gives (2, 2, 1, 0).
    for (std::size_t i = 0; i < pivots.size(); ++i) h[static_cast<std::size_t>(pivots[i])] = kodra::gf_neg[R[i][f]];
    H.push_back(h);
  }
  return H;
}

// k must be the rank, not the number of rows of a dependent generator, or the division by q^k is
// wrong.
std::vector<uint64_t> macwilliams_dual(const std::vector<uint64_t>& A, int n, int q, int k) {
  using i128 = __int128;
  auto binom = [](int a, int b) -> i128 {
    if (b < 0 || b > a) return 0;
    i128 r = 1;
    for (int i = 1; i <= b; ++i) r = r * (a - b + i) / i;
    return r;
  };
  i128 size = 1;
  for (int i = 0; i < k; ++i) size *= q;
  std::vector<uint64_t> B(static_cast<std::size_t>(n) + 1, 0);
  for (int j = 0; j <= n; ++j) {
    i128 sum = 0;
    for (int i = 0; i <= n; ++i) {
      if (A[static_cast<std::size_t>(i)] == 0) continue;
      // kraw becomes K_j(i). For the binary code {000, 111} and j = 2 it is 3 at i = 0 and at i =
      // 3, so B_2 = (3 + 3) / 2 = 3.
      i128 kraw = 0;
      for (int s = 0; s <= j; ++s) {
        i128 t = binom(i, s) * binom(n - i, j - s);
        for (int e = 0; e < j - s; ++e) t *= q - 1;
        kraw += (s % 2 ? -t : t);
      }
      sum += static_cast<i128>(A[static_cast<std::size_t>(i)]) * kraw;
    }
    EXPECT_TRUE(sum % size == 0 && sum >= 0) << "MacWilliams sum at weight " << j << " is not a count";
    B[static_cast<std::size_t>(j)] = static_cast<uint64_t>(sum / size);
  }
  return B;
}

}  // namespace kodra_test
