// Word arithmetic, weights, the duplicate tests, the record of counted words
// and the planning estimate shared by every form of the enumeration.
#include <bit>
#include <vector>

#include "core/bits.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/dist_int.h"
#include "distance/enumerate.h"

namespace kodra {

// Counts the words weighed over GF(2) in minimum mode: the step routine adds one per word, the
// fast kernel adds its own total once at the end.
uint64_t minstep_count = 0;
bool enum_fast_kernel = true;

void gf3_add_words(const uint64_t* xa, const uint64_t* xb, const uint64_t* ya,
                   const uint64_t* yb, uint64_t* za, uint64_t* zb, int w) {
  for (int i = 1; i <= w; ++i) {
    // All four inputs are read before either output is written, because the GF(3) coefficient 2
    // step passes the sum itself as both x and z.
    const uint64_t a = xa[i], b = xb[i], c = ya[i], d = yb[i];
    const uint64_t h = (a ^ c) | (b ^ d);
    zb[i] = (a & c) ^ h;
    za[i] = h ^ (b & d);
  }
}

void gf4_add_omega_words(const uint64_t* xa, const uint64_t* xb, const uint64_t* ya,
                         const uint64_t* yb, uint64_t* za, uint64_t* zb, int w) {
  for (int i = 1; i <= w; ++i) {
    // Omega times (a, b) is (b, a ^ b), so plane a of the row enters only plane b of the sum.
    const uint64_t a = xa[i] ^ yb[i];
    zb[i] = xb[i] ^ ya[i] ^ yb[i];
    za[i] = a;
  }
}

int packed_weight(const uint64_t* a, const uint64_t* b, int w, int q) {
  int v = 0;
  if (q == 2) {
    for (int i = 1; i <= w; ++i) v += std::popcount(a[i]);
  } else if (q == 3) {
    // A GF(3) zero has equal planes, so differing bits mark the non-zero entries.
    for (int i = 1; i <= w; ++i) v += std::popcount(a[i] ^ b[i]);
  } else {
    for (int i = 1; i <= w; ++i) v += std::popcount(a[i] | b[i]);
  }
  return v;
}

int byte_weight(const uint8_t* row, int n) {
  int v = 0;
  for (int i = 1; i <= n; ++i) v += row[i] != 0;
  return v;
}

// Returns 0 when some earlier set i meets the support in at most lcv[i] positions, since that
// set's enumeration already covers the word. With lcv[i] = 2, two hits reject it and three let it
// pass to the next set.
int word_new_for_infsets(int s, const uint64_t* support) {
  if (s <= 1) return 1;
  for (int i = 1; i < s; ++i) {
    int t = 0;
    const int32_t* set = infsettv.a[i];
    for (int j = 1; j <= infsettv.k[i]; ++j) {
      const int p = set[j];
      if (support[coord_word(p)] & coord_mask(p)) ++t;
    }
    if (t <= infsettv.lcv[i]) return 0;
  }
  return 1;
}

int row_new_for_infsets(int s, const uint8_t* row) {
  if (s <= 1) return 1;
  for (int i = 1; i < s; ++i) {
    int t = 0;
    const int32_t* set = infsettv.a[i];
    for (int j = 1; j <= infsettv.k[i]; ++j) t += row[set[j]] != 0;
    if (t <= infsettv.lcv[i]) return 0;
  }
  return 1;
}

namespace {
std::vector<uint64_t> support_block;
}

// One buffer serves every call, so a result holds only until the next call. The two extra words
// leave room for indices 0..w behind the shifted pointer.
uint64_t* support_scratch(int w) {
  if (support_block.size() < static_cast<std::size_t>(w) + 2) support_block.assign(w + 2, 0);
  return support_block.data() + 1;
}

void record_counted_packed(const uint64_t* a, const uint64_t* b, int w, int q, int v) {
  infset& st = infsettv;
  st.nwords += 1;
  st.Aspec[v] += 1;
  if (st.savewords == 0) return;
  wmat& store = codeword_store;
  while (st.nwords > store.mcap) wmat_grow(store);
  // nwords was raised first, so it is the 1-based row of this word, and the store must have grown
  // to hold it.
  uint64_t* ra = store.a[static_cast<int>(st.nwords)];
  for (int i = 1; i <= w; ++i) ra[i] = a[i];
  if (q != 2) {
    uint64_t* rb = store.b[static_cast<int>(st.nwords)];
    for (int i = 1; i <= w; ++i) rb[i] = b[i];
  }
  // Slot 0 lies before the word's data and keeps its weight.
  ra[0] = static_cast<uint64_t>(v);
}

void record_counted_bytes(const uint8_t* row, int n, int v) {
  infset& st = infsettv;
  st.nwords += 1;
  st.Aspec[v] += 1;
  if (st.savewords == 0) return;
  qmat& store = dmatq;
  while (st.nwords > store.mcap) qmat_grow(store);
  uint8_t* out = store.a[static_cast<int>(st.nwords)];
  for (int i = 1; i <= n; ++i) out[i] = row[i];
  // The weight is split over the two bytes before the entries, high byte first: 300 is stored as
  // 1, 44.
  out[-1] = static_cast<uint8_t>((v >> 8) & 0xff);
  out[0] = static_cast<uint8_t>(v & 0xff);
}

void clear_packed_base_rows(int q) {
  // The zero word of GF(3) has both planes set; cleared planes would give wrong sums.
  const uint64_t zero = q == 3 ? ones_word : 0;
  const int w = mataw(1).n;
  for (int e : {0, -1}) {
    uint64_t* a = mataw(e).a[0];
    uint64_t* b = mataw(e).b[0];
    for (int i = 1; i <= w; ++i) {
      a[i] = zero;
      b[i] = zero;
    }
  }
}

void clear_byte_base_rows() {
  const int n = mata(1).n;
  for (int e : {0, -1}) {
    uint8_t* row = mata(e).a[0];
    for (int i = 1; i <= n; ++i) row[i] = 0;
  }
}

double enum_cost(int a, int m, int q) {
  if (m <= 0) return 0.0;
  double t = static_cast<double>(a) / m;
  double sum = 0.0;
  for (int i = 1; i <= m; ++i) {
    sum = sum + t;
    // Term i is C(a,i) / C(m,i), built from the one before; the test avoids dividing by zero at i
    // = m. For a = 6, m = 2 the terms are 3 and 15.
    if (i < m) t = (static_cast<double>(a - i) * t) / static_cast<double>(m - i);
  }
  double power = 1.0;
  for (int i = 0; i < m; ++i) power = power * q;
  return (power / (q - 1)) * sum;
}

uint64_t enum_cost_int(int a, int m) {
  if (m <= 0) return 0;
  // Each division truncates and the error carries on: a = 7, m = 2 gives 3 + 18 = 21, where the
  // exact sum is 24.5. No factor for q is applied.
  uint64_t t = static_cast<uint64_t>(a) / static_cast<uint64_t>(m);
  uint64_t sum = 0;
  for (int i = 1; i <= m; ++i) {
    sum += t;
    if (i < m) t = (t * static_cast<uint64_t>(a - i)) / static_cast<uint64_t>(m - i);
  }
  return sum;
}

}  // namespace kodra
