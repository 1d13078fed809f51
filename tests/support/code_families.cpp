#include "support/code_families.h"

#include "core/field.h"

namespace kodra_test {

Rows punctured(const Rows& G, int j) {
  Rows out = G;
  for (auto& row : out) row.erase(row.begin() + j);
  return out;
}

Rows golay23_generator() {
  const Rows g = golay24_generator();
  return punctured(g, static_cast<int>(g[0].size()) - 1);
}

Rows ternary_golay11_generator() {
  const Rows g = ternary_golay12_generator();
  return punctured(g, static_cast<int>(g[0].size()) - 1);
}

Rows reed_muller14_generator() {
  Rows g(5, std::vector<int>(16, 0));
  for (int p = 0; p < 16; ++p) {
    g[0][p] = 1;
    for (int i = 0; i < 4; ++i) g[i + 1][p] = (p >> i) & 1;
  }
  return g;
}

Rows tetracode_generator() { return {{1, 0, 1, 1}, {0, 1, 1, 2}}; }

Rows simplex_generator(int k, int q) {
  Rows g(k);
  std::vector<int> v(k, 0);
  // Every vector of GF(q)^k in odometer order; keep those whose first
  // non-zero entry is 1.
  for (;;) {
    int lead = 0;
    for (int i = 0; i < k; ++i)
      if (v[i] != 0) {
        lead = v[i];
        break;
      }
    if (lead == 1)
      for (int i = 0; i < k; ++i) g[i].push_back(v[i]);
    int i = k - 1;
    while (i >= 0 && v[i] == q - 1) v[i--] = 0;
    if (i < 0) break;
    ++v[i];
  }
  return g;
}

std::vector<uint64_t> brute_spectrum(const Rows& G, int q) {
  const int k = static_cast<int>(G.size());
  const int n = k == 0 ? 0 : static_cast<int>(G[0].size());
  std::vector<uint64_t> A(static_cast<std::size_t>(n) + 1, 0);
  A[0] = 1;  // the zero message
  // One message per class of scalar multiples: its highest non-zero digit
  // `lead` is 1, the digits below it run through every value.
  std::vector<int> word(n), digit(k);
  std::vector<int> delta(n);
  for (int lead = 0; lead < k; ++lead) {
    for (int j = 0; j < n; ++j) word[j] = G[lead][j];
    for (int i = 0; i < lead; ++i) digit[i] = 0;
    int* const w = word.data();
    for (;;) {
      int weight = 0;
      for (int j = 0; j < n; ++j) weight += w[j] != 0;
      A[static_cast<std::size_t>(weight)] += static_cast<uint64_t>(q - 1);
      int i = 0;
      while (i < lead && digit[i] == q - 1) ++i;
      if (i == lead) break;
      // Digits below i wrap from q-1 to 0, digit i rises by 1.
      for (int t = 0; t <= i; ++t) {
        const int a = digit[t], b = t < i ? 0 : a + 1;
        const int* mul = kodra::gf_mul[kodra::gf_add[b][kodra::gf_neg[a]]];
        const int* row = G[t].data();
        for (int j = 0; j < n; ++j) w[j] = kodra::gf_add[w[j]][mul[row[j]]];
        digit[t] = b;
      }
    }
  }
  return A;
}

int least_weight(const std::vector<uint64_t>& A) {
  for (std::size_t w = 1; w < A.size(); ++w)
    if (A[w] != 0) return static_cast<int>(w);
  return 0;
}

}  // namespace kodra_test
