/*
 * Moves a candidate matrix into the global gen_code and back, translating between 0-based rows and
 * the 1-based table, and finds a dual distance by exhaustive search. set_candidate must run before
 * candidate_rows, which takes its sizes from gen_code. small_field supplies the search with sums
 * and products.
 */
#include "support/gen_candidates.h"

#include <algorithm>
#include <functional>

#include "generation/tamsa.h"

namespace kodra {

int small_field::add(int a, int b) const { return q == 4 ? (a ^ b) : (a + b) % q; }

int small_field::mul(int a, int b) const {
  if (q != 4) return a * b % q;
  // Carry-less product of c0 + c1 x, reduced by x^2 = x + 1.
  int p = 0;
  // Both factors are at most 3, so p has degree at most 2 and one reduction is enough: 2 * 3 gives
  // 2 ^ 4 = 6, then 6 ^ 7 = 1.
  for (int i = 0; i < 2; ++i)
    if (b >> i & 1) p ^= a << i;
  if (p & 4) p ^= 4 | 3;
  return p;
}

int small_field::conj(int a) const { return q == 4 ? mul(a, a) : a; }

void set_candidate(int q, int N, int K, const int_rows& a, int d, int DD) {
  clear_table(gen_code);
  const int k = static_cast<int>(a.size());
  gen_code.q = q, gen_code.N = N, gen_code.K = K, gen_code.k = k;
  // Only k of the K identity columns exist at level k: N = 7, K = 4, k = 2 gives n = 5.
  gen_code.n = N - K + k;
  gen_code.d = gen_code.dreq = d;
  gen_code.DD = DD;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= N - K; ++c) gen_code[r][c] = a[r - 1][c - 1];
    gen_code[r][N - K + r] = 1;
  }
}

int_rows candidate_rows() {
  int_rows out(static_cast<std::size_t>(gen_code.k));
  for (int r = 1; r <= gen_code.k; ++r)
    out[r - 1].assign(gen_code[r].begin() + 1, gen_code[r].begin() + gen_code.n + 1);
  return out;
}

int brute_dual_distance(const small_field& f, const int_rows& rows, int cap) {
  const int n = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  std::vector<int> support, value;
  // Syndrome of the chosen coordinates and values: zero means a dual word.
  std::function<bool(int, int)> search = [&](int start, int left) -> bool {
    if (left == 0) {
      for (const auto& row : rows) {
        int s = 0;
        for (std::size_t i = 0; i < support.size(); ++i)
          s = f.add(s, f.mul(value[i], row[support[i]]));
        if (s != 0) return false;
      }
      return true;
    }
    // Scaling a word changes neither its weight nor its being dual, so the first value is fixed to
    // 1. Coordinates only increase, so no support is tried twice.
    for (int c = start; c < n; ++c)
      for (int x = 1; x < (support.empty() ? 2 : f.q); ++x) {  // one per scalar class
        support.push_back(c);
        value.push_back(x);
        const bool hit = search(c + 1, left - 1);
        support.pop_back();
        value.pop_back();
        if (hit) return true;
      }
    return false;
  };
  // Rising weights make the first hit the minimum. Without rows n is 0 and the result is cap + 1.
  for (int w = 1; w <= cap && w <= n; ++w)
    if (search(0, w)) return w;
  return cap + 1;
}

int_rows random_sorted_columns(std::mt19937& rng, int q, int k, int width) {
  std::uniform_int_distribution<int> entry(0, q - 1);
  std::vector<std::vector<int>> cols(static_cast<std::size_t>(width),
                                     std::vector<int>(static_cast<std::size_t>(k)));
  for (auto& col : cols)
    for (int& x : col) x = entry(rng);
  // Vectors compare from row 1 down, hence the build by columns and the transposition afterwards.
  std::sort(cols.begin(), cols.end());
  int_rows rows(static_cast<std::size_t>(k), std::vector<int>(static_cast<std::size_t>(width)));
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < k; ++r) rows[r][c] = cols[c][r];
  return rows;
}

}  // namespace kodra
