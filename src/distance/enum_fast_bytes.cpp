// Fast kernel of the byte-row enumeration (any q). Same words, same order as
// the step routines of enum_bytes.cpp. The multiples c * row r of the set's
// rows are formed once per enumeration, so a step is one addition per entry:
// a byte XOR in characteristic 2, an addition with one conditional
// subtraction for a prime field, and for GF(9), GF(25), GF(49) and GF(27) the
// same digit by digit on the base-p digits of the element, which the kernel
// holds in bit fields of their own (the addition table only for a field whose
// tables follow none of these). Rows are held in 16-byte blocks (zero past
// the last entry) and weighed a block at a time.
//
// A count that saves nothing tallies its words by weight; its full
// enumeration weighs each combination of the upper rows against a table of
// every combination of the last rows, as the bit-sliced kernel does.
#include <algorithm>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "distance/dist_int.h"
#include "distance/enum_fast_count.h"
#include "distance/enumerate.h"
#include "distance/kernel_target.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kodra {
namespace {

typedef uint8_t v16 __attribute__((vector_size(16)));

// add_digits2: q = p^2 (p = 3, 5, 7), digit 0 in the low nibble and digit 1
// in the high one; a digit sum (at most 12) stays within its nibble.
// add_digits3: q = 27, digits 0, 1, 2 at bits 0-1, 3-4, 6-7; the sums of the
// two low digits stay within bits 0-2 and 3-5, the top digit's sum (up to 4,
// past the byte) is read from the byte average.
enum add_kind { add_xor, add_mod, add_digits2, add_digits3, add_table };

struct byte_ctx {
  int q = 0, n = 0, nb = 0, ks = 0, k1 = 0, lcv = 0;
  const v16* mult = nullptr;  // c * row r at mult + (r * q + c) * nb
  v16* inner = nullptr;       // inner partial sum of depth d at inner + d * nb
  v16* outer = nullptr;
  v16 p{};                    // the prime, in every lane (add_mod, add_digits2)
  v16 p_high{};               // 16 p in every lane (add_digits2)
  const uint8_t* table = nullptr;  // addition table, 64 x 64 (add_table)
  const uint8_t* negative = nullptr;  // -e for e < 64 (add_table)
  int minwt = 0, stopw = 0, thresh = 0;
  bool found = false;
  int wtarget = 0;
  bool exact = false;
  int nmask = 0;
  const v16* masks = nullptr;  // 0xff on the positions of earlier set i
  const int* mask_depth = nullptr;
  uint8_t* word = nullptr;     // 1-based copy of a counted word, in field numbering
  const uint8_t* decode = nullptr;  // kernel byte -> field element (digit kinds)
  bool save = false;           // counted words go to the store; else to `tally`
  uint64_t* tally = nullptr;   // lane 0 of the tally of the count
  uint64_t* lanes[weight_tally::kLanes] = {};
  const v16* combos = nullptr;  // full count: entry j at combos + j * nb
  v16* minus = nullptr;         // full count: -(the word swept over the table)
};

std::vector<v16> mult_rows, inner_rows, outer_rows, mask_rows, table_rows, minus_row;
weight_tally tally;
std::vector<int> mask_depths;
std::vector<uint8_t> word_bytes;
uint8_t add_table_bytes[64 * 64];
uint8_t negative_bytes[64];
// The kernel's bytes of the digit kinds: field element e <-> encode[e].
uint8_t encode_bytes[64];
uint8_t decode_bytes[256];

inline v16 splat(uint8_t b) { return v16{} + b; }

KODRA_KERNEL_INLINE v16 min_bytes(v16 a, v16 b) {
#if defined(__SSE2__)
  return reinterpret_cast<v16>(_mm_min_epu8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
#else
  return a < b ? a : b;
#endif
}

// (a + b + 1) / 2 without losing the carry out of the byte.
KODRA_KERNEL_INLINE v16 average_bytes(v16 a, v16 b) {
#if defined(__SSE2__)
  return reinterpret_cast<v16>(_mm_avg_epu8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
#else
  return (a >> 1) + (b >> 1) + ((a | b) & 1);
#endif
}

// t mod m for t < 2m with m < 256: below m, t - m wraps past t, so the
// smaller of the two is the remainder.
KODRA_KERNEL_INLINE v16 reduce_once(v16 t, v16 m) { return min_bytes(t, t - m); }

template <int K>
KODRA_KERNEL_INLINE v16 add(const byte_ctx& c, v16 x, v16 y) {
  if constexpr (K == add_xor) {
    return x ^ y;
  } else if constexpr (K == add_mod) {
    return reduce_once(x + y, c.p);
  } else if constexpr (K == add_digits2) {
    const v16 t = x + y;
    return reduce_once(t & 0x0f, c.p) | reduce_once(t & 0xf0, c.p_high);
  } else if constexpr (K == add_digits3) {
    const v16 t = x + y;
    // Bits 5-7 of the average are bits 6-8 of x + y + 1: the top digits' sum
    // (the + 1 stays in the lowest field); reduced there, then doubled into
    // bits 6-7.
    const v16 top = reduce_once(average_bytes(x, y) & 0xe0, splat(0x60));
    return reduce_once(t & 0x07, splat(3)) | reduce_once(t & 0x38, splat(0x18)) | (top + top);
  } else {
    v16 r;
    for (int i = 0; i < 16; ++i) r[i] = c.table[x[i] * 64 + y[i]];
    return r;
  }
}

// -x: the digit kinds negate each digit field (m - f, 0 for f = 0); the
// table kind looks each entry up.
template <int K>
KODRA_KERNEL_INLINE v16 negate(const byte_ctx& c, v16 x) {
  if constexpr (K == add_xor) {
    return x;
  } else if constexpr (K == add_mod) {
    return reduce_once(c.p - x, c.p);
  } else if constexpr (K == add_digits2) {
    return reduce_once(c.p - (x & 0x0f), c.p) | reduce_once(c.p_high - (x & 0xf0), c.p_high);
  } else if constexpr (K == add_digits3) {
    const v16 three = splat(3), low = splat(0x18), top = splat(0xc0);
    return reduce_once(three - (x & 0x07), three) | reduce_once(low - (x & 0x18), low) |
           reduce_once(top - (x & 0xc0), top);
  } else {
    v16 r;
    for (int i = 0; i < 16; ++i) r[i] = c.negative[x[i]];
    return r;
  }
}

// The number of lanes in which a and b differ.
KODRA_KERNEL_INLINE int block_differences(v16 a, v16 b) {
#if defined(__SSE2__)
  const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b))));
  return 16 - __builtin_popcount(same);
#else
  int v = 0;
  for (int i = 0; i < 16; ++i) v += a[i] != b[i];
  return v;
#endif
}

KODRA_KERNEL_INLINE int block_weight(v16 x) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(reinterpret_cast<__m128i>(x), zero)));
  return 16 - __builtin_popcount(zeros);
#else
  int v = 0;
  for (int i = 0; i < 16; ++i) v += x[i] != 0;
  return v;
#endif
}

template <int NB>
KODRA_KERNEL_INLINE int weight(const v16* x, int nb) {
  const int n = NB ? NB : nb;
  int v = 0;
#pragma GCC unroll 4
  for (int j = 0; j < n; ++j) v += block_weight(x[j]);
  return v;
}

KODRA_KERNEL bool note(byte_ctx& c, int v) {
  if (v < c.minwt) c.minwt = v;
  if (v <= c.stopw) {
    c.found = true;
    return true;
  }
  c.thresh = std::max(c.minwt, c.stopw + 1);
  return false;
}

KODRA_KERNEL void take(byte_ctx& c, const v16* x, int v) {
  if (v > c.wtarget || (c.exact && v != c.wtarget)) return;
  for (int m = 0; m < c.nmask; ++m) {
    const v16* mask = c.masks + static_cast<std::size_t>(m) * c.nb;
    int t = 0;
    for (int j = 0; j < c.nb; ++j) t += block_weight(x[j] & mask[j]);
    if (t <= c.mask_depth[m]) return;
  }
  if (!c.save) {
    ++c.tally[v];
    return;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(x);
  if (c.decode != nullptr) {
    for (int i = 0; i < c.n; ++i) c.word[i + 1] = c.decode[bytes[i]];
  } else {
    for (int i = 0; i < c.n; ++i) c.word[i + 1] = bytes[i];
  }
  record_counted_bytes(c.word, c.n, v);
}

template <int K, int NB, bool CNT>
struct kernel {
  static int blocks(const byte_ctx& c) { return NB ? NB : c.nb; }

  static KODRA_KERNEL_INLINE void form(const byte_ctx& c, v16* z, const v16* x, const v16* y) {
    const int n = blocks(c);
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) z[j] = add<K>(c, x[j], y[j]);
  }

  static KODRA_KERNEL_INLINE bool visit(byte_ctx& c, const v16* z) {
    const int v = weight<NB>(z, c.nb);
    if constexpr (CNT) {
      take(c, z, v);
      return false;
    } else {
      return v < c.thresh && note(c, v);
    }
  }


  static KODRA_KERNEL void level(byte_ctx& c, int d, int r0) {
    const std::size_t nb = static_cast<std::size_t>(blocks(c));
    const v16* x = c.inner + (d - 1) * nb;
    v16* z = c.inner + d * nb;
    const int cmax = d == 1 ? 1 : c.q - 1;
    if constexpr (!CNT && NB != 0) {
      if (d >= c.lcv) {
        // Last level of the minimum mode: weigh x + cc * row r in registers.
        v16 base[NB];
#pragma GCC unroll 4
        for (int j = 0; j < NB; ++j) base[j] = x[j];
        for (int r = r0; r <= c.ks; ++r) {
          for (int cc = 1; cc <= cmax; ++cc) {
            const v16* y = c.mult + (static_cast<std::size_t>(r) * c.q + cc) * NB;
            int v = 0;
#pragma GCC unroll 4
            for (int j = 0; j < NB; ++j) v += block_weight(add<K>(c, base[j], y[j]));
            if (v < c.thresh && note(c, v)) return;
          }
        }
        return;
      }
    }
    for (int r = r0; r <= c.ks; ++r) {
      for (int cc = 1; cc <= cmax; ++cc) {
        form(c, z, x, c.mult + (static_cast<std::size_t>(r) * c.q + cc) * nb);
        if (visit(c, z)) return;
        if (d < c.lcv) {
          level(c, d + 1, r + 1);
          if (c.found) return;
        }
      }
    }
  }

  static KODRA_KERNEL void outer(byte_ctx& c, int d, int r0, int f) {
    const std::size_t nb = static_cast<std::size_t>(blocks(c));
    const v16* x = c.outer + (d - 1) * nb;
    v16* z = c.outer + d * nb;
    for (int r = r0; r <= c.k1; ++r) {
      for (int cc = 1; cc <= c.q - 1; ++cc) {
        if (d == 1) f = cc;
        form(c, z, x, c.mult + (static_cast<std::size_t>(r) * c.q + cc) * nb);
        for (std::size_t j = 0; j < nb; ++j) c.inner[j] = z[j];
        if (CNT && f != 1) {
        } else if (visit(c, c.inner)) {
          return;
        }
        level(c, 1, 1);
        if (d < c.k1 - c.ks && !c.found) outer(c, d + 1, r + 1, f);
        if (c.found) return;
      }
    }
  }
};

// Full count: every combination of rows r0..ks on the base, tallied. The
// word x + t is zero exactly where t equals -x, so each word is weighed by
// comparing a table entry with -x, which is formed once per sweep.
template <int K, int NB>
struct full_count {
  static KODRA_KERNEL_INLINE int entry_weight(const byte_ctx& c, const v16* mx, std::size_t j, int nb) {
    const int n = NB ? NB : nb;
    const v16* t = c.combos + j * static_cast<std::size_t>(n);
    int v = 0;
#pragma GCC unroll 4
    for (int i = 0; i < n; ++i) v += block_differences(mx[i], t[i]);
    return v;
  }

  // c.minus := -x.
  static KODRA_KERNEL_INLINE void negate_word(byte_ctx& c, const v16* x) {
    const int n = NB ? NB : c.nb;
    for (int i = 0; i < n; ++i) c.minus[i] = negate<K>(c, x[i]);
  }

  // Tallies x + table entry j for j = from..to-1, four lanes in turn, given
  // xm = -x.
  static KODRA_KERNEL_INLINE void sweep(const byte_ctx& c, const v16* xm, std::size_t from, std::size_t to) {
    constexpr int L = NB ? NB : 1;
    v16 held[L];
    const v16* x = xm;
    if constexpr (NB != 0) {
      for (int i = 0; i < NB; ++i) held[i] = xm[i];
      x = held;
    }
    uint64_t* h0 = c.lanes[0];
    uint64_t* h1 = c.lanes[1];
    uint64_t* h2 = c.lanes[2];
    uint64_t* h3 = c.lanes[3];
    std::size_t j = from;
    for (; j + 4 <= to; j += 4) {
      const int v0 = entry_weight(c, x, j, c.nb), v1 = entry_weight(c, x, j + 1, c.nb);
      const int v2 = entry_weight(c, x, j + 2, c.nb), v3 = entry_weight(c, x, j + 3, c.nb);
      ++h0[v0];
      ++h1[v1];
      ++h2[v2];
      ++h3[v3];
    }
    for (; j < to; ++j) ++h0[entry_weight(c, x, j, c.nb)];
  }

  // Combinations of rows r0..last with first coefficient 1 (any at depth
  // d > 1) on the sum at depth d - 1, each with every table entry.
  static KODRA_KERNEL void upper(byte_ctx& c, int d, int r0, int last, std::size_t entries) {
    const std::size_t nb = static_cast<std::size_t>(NB ? NB : c.nb);
    const v16* x = c.inner + (d - 1) * nb;
    v16* z = c.inner + d * nb;
    const int cmax = d == 1 ? 1 : c.q - 1;
    for (int r = r0; r <= last; ++r) {
      for (int cc = 1; cc <= cmax; ++cc) {
        const v16* y = c.mult + (static_cast<std::size_t>(r) * c.q + cc) * nb;
        for (std::size_t j = 0; j < nb; ++j) z[j] = add<K>(c, x[j], y[j]);
        negate_word(c, z);
        sweep(c, c.minus, 0, entries);
        if (r < last) upper(c, d + 1, r + 1, last, entries);
      }
    }
  }

  // Every word base + (combination of rows r0..ks with first non-zero
  // coefficient 1), base = inner sum 0, each met once.
  static KODRA_KERNEL void run(byte_ctx& c, int r0) {
    const int m = c.ks - r0 + 1;
    if (m <= 0) return;
    const std::size_t nb = static_cast<std::size_t>(NB ? NB : c.nb);
    const std::size_t q = static_cast<std::size_t>(c.q);
    const table_split split = choose_table_split(m, c.q, nb * sizeof(v16));
    // Entry j = sum over t of digit t of j (base q) times row ks - t.
    table_rows.assign(split.entries * nb, v16{});
    v16* t = table_rows.data();
    std::size_t span = 1;
    for (int d = 0; d < split.rows; ++d) {
      const std::size_t r = static_cast<std::size_t>(c.ks - d);
      for (std::size_t cc = 1; cc < q; ++cc) {
        const v16* y = c.mult + (r * q + cc) * nb;
        for (std::size_t j = 0; j < span; ++j)
          for (std::size_t i = 0; i < nb; ++i) t[(j + cc * span) * nb + i] = add<K>(c, t[j * nb + i], y[i]);
      }
      span *= q;
    }
    c.combos = t;
    // Words whose rows all lie in the table: the first non-zero coefficient
    // 1 at row ks - d means entries q^d .. 2 q^d - 1.
    minus_row.resize(nb);
    c.minus = minus_row.data();
    negate_word(c, c.inner);
    std::size_t low = 1;
    for (int d = 0; d < split.rows; ++d) {
      sweep(c, c.minus, low, 2 * low);
      low *= q;
    }
    upper(c, 1, r0, c.ks - split.rows, split.entries);
  }
};

template <int K>
struct full_count_of {
  template <int NB>
  using type = full_count<K, NB>;
};

template <int K, bool CNT>
struct sized {
  template <int NB>
  using type = kernel<K, NB, CNT>;
};

template <int K>
void run_kind(byte_ctx& c, enum_kind kind, int d, int r) {
  if (infsettv.countmode) run_sized<sized<K, true>::template type>(c.nb, c, kind, d, r);
  else run_sized<sized<K, false>::template type>(c.nb, c, kind, d, r);
}

template <int K>
void run_count_or_kind(byte_ctx& c, bool full, enum_kind kind, int d, int r) {
  if (full) run_full_count_sized<full_count_of<K>::template type>(c.nb, c, r);
  else run_kind<K>(c, kind, d, r);
}

// The base-p digits of the field's elements: for q = p^m (m = 2, 3, p odd),
// element e = c0 + c1 p + ... The digit kinds apply when the field's addition
// is digit by digit modulo p on them.
struct digit_form {
  int p = 0, m = 0;
};

digit_form odd_digits(int q) {
  switch (q) {
    case 9: return {3, 2};
    case 25: return {5, 2};
    case 49: return {7, 2};
    case 27: return {3, 3};
    default: return {};
  }
}

int digit(int e, int p, int i) {
  for (int j = 0; j < i; ++j) e /= p;
  return e % p;
}

bool adds_by_digits(int q, digit_form f) {
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b) {
      int sum = 0, place = 1;
      for (int i = 0; i < f.m; ++i, place *= f.p) sum += (digit(a, f.p, i) + digit(b, f.p, i)) % f.p * place;
      if (gf_add[a][b] != sum) return false;
    }
  return true;
}

// encode / decode between field elements and the kernel's digit bytes.
void build_digit_bytes(int q, digit_form f) {
  const int shift[3] = {0, f.m == 2 ? 4 : 3, 6};
  std::fill(decode_bytes, decode_bytes + 256, uint8_t{0});
  for (int e = 0; e < q; ++e) {
    int b = 0;
    for (int i = 0; i < f.m; ++i) b |= digit(e, f.p, i) << shift[i];
    encode_bytes[e] = static_cast<uint8_t>(b);
    decode_bytes[b] = static_cast<uint8_t>(e);
  }
}

// The addition of the current field as XOR, as a prime-field sum or digit by
// digit, when the tables say so; otherwise the table.
add_kind classify_addition(int q) {
  bool is_xor = true, is_mod = true;
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b) {
      if (gf_add[a][b] != (a ^ b)) is_xor = false;
      if (gf_add[a][b] != (a + b) % q) is_mod = false;
    }
  if (is_xor) return add_xor;
  if (is_mod) return add_mod;
  const digit_form f = odd_digits(q);
  if (f.p != 0 && adds_by_digits(q, f)) {
    build_digit_bytes(q, f);
    return f.m == 2 ? add_digits2 : add_digits3;
  }
  for (int a = 0; a < 64; ++a) {
    negative_bytes[a] = 0;
    for (int b = 0; b < 64; ++b) {
      add_table_bytes[a * 64 + b] = a < q && b < q ? static_cast<uint8_t>(gf_add[a][b]) : 0;
      if (a < q && b < q && gf_add[a][b] == 0) negative_bytes[a] = static_cast<uint8_t>(b);
    }
  }
  return add_table;
}

// set_field builds the same tables for a q every time, so the kind of a
// field (and the byte tables the kind uses) is found once per change of q.
add_kind field_addition(int q) {
  static int known_q = 0;
  static add_kind known = add_table;
  if (q != known_q) {
    known = classify_addition(q);
    known_q = q;
  }
  return known;
}

// Entries 1..n of a row of field elements into blocks of kernel bytes
// (through `encode` when given).
void load_row(v16* dst, const uint8_t* row, int n, int nb, const uint8_t* encode) {
  uint8_t* bytes = reinterpret_cast<uint8_t*>(dst);
  for (int i = 0; i < nb * 16; ++i) bytes[i] = i < n ? (encode ? encode[row[i + 1]] : row[i + 1]) : 0;
}

}  // namespace

void fast_bytes_enumerate(enum_kind kind, int d, int r, int s) {
  const infset& st = infsettv;
  byte_ctx c;
  c.q = mata(1).q;
  c.n = mata(1).n;
  c.nb = std::max((c.n + 15) / 16, 1);
  c.ks = st.k[s];
  c.k1 = st.k[1];
  c.lcv = st.lcv[s];
  const std::size_t nb = static_cast<std::size_t>(c.nb);
  const std::size_t q = static_cast<std::size_t>(c.q);

  const add_kind k = field_addition(c.q);
  const bool digits = k == add_digits2 || k == add_digits3;
  const uint8_t* encode = digits ? encode_bytes : nullptr;
  c.decode = digits ? decode_bytes : nullptr;
  const int p = odd_digits(c.q).p;  // 0 outside the digit kinds
  c.p = splat(static_cast<uint8_t>(k == add_digits2 ? p : c.q));
  c.p_high = splat(static_cast<uint8_t>(16 * p));
  c.table = add_table_bytes;
  c.negative = negative_bytes;

  mult_rows.resize((static_cast<std::size_t>(c.k1) + 1) * q * nb);
  const qmat& set = mata(s);
  std::vector<uint8_t> scaled(static_cast<std::size_t>(c.n) + 1);
  for (int i = 1; i <= c.k1; ++i) {
    const uint8_t* row = set.a[i];
    for (int cc = 1; cc < c.q; ++cc) {
      for (int j = 1; j <= c.n; ++j) scaled[j] = static_cast<uint8_t>(gf_mul[row[j]][cc]);
      load_row(mult_rows.data() + (i * q + cc) * nb, scaled.data(), c.n, c.nb, encode);
    }
  }
  c.mult = mult_rows.data();

  const int start = kind == enum_kind::inner ? d : 1;
  inner_rows.resize((static_cast<std::size_t>(start + std::max(c.ks, 0)) + 2) * nb);
  const int ostart = kind == enum_kind::outer ? d : 1;
  outer_rows.resize((static_cast<std::size_t>(ostart + std::max(c.k1 - c.ks, 0)) + 2) * nb);
  c.inner = inner_rows.data();
  c.outer = outer_rows.data();
  const int ib = kind == enum_kind::inner ? d - 1 : 0;
  load_row(c.inner + ib * nb, mata(0).a[ib], c.n, c.nb, encode);
  const int obase = kind == enum_kind::outer ? d - 1 : 0;
  load_row(c.outer + obase * nb, mata(-1).a[obase], c.n, c.nb, encode);

  if (st.countmode) {
    c.wtarget = st.wtarget;
    c.exact = st.exact != 0;
    c.nmask = std::max(s - 1, 0);
    mask_rows.assign(static_cast<std::size_t>(c.nmask) * nb + 1, v16{});
    mask_depths.assign(static_cast<std::size_t>(c.nmask) + 1, 0);
    for (int i = 1; i < s; ++i) {
      uint8_t* m = reinterpret_cast<uint8_t*>(mask_rows.data() + (i - 1) * nb);
      for (int j = 1; j <= st.k[i]; ++j) m[st.a[i][j] - 1] = 0xff;
      mask_depths[i - 1] = st.lcv[i];
    }
    c.masks = mask_rows.data();
    c.mask_depth = mask_depths.data();
    word_bytes.assign(static_cast<std::size_t>(c.n) + 1, 0);
    c.word = word_bytes.data();
    c.save = st.savewords != 0;
    tally.reset(16 * c.nb);
    c.tally = tally.lane(0);
    for (int l = 0; l < weight_tally::kLanes; ++l) c.lanes[l] = tally.lane(l);
  } else {
    c.minwt = st.minwt;
    c.stopw = st.stopw;
    c.thresh = std::max(c.minwt, c.stopw + 1);
  }

  // Nothing saved, nothing tested against earlier sets, every combination
  // of rows r..ks listed: the full count.
  const bool full = st.countmode && !c.save && c.nmask == 0 && kind == enum_kind::inner && d == 1 &&
                    c.lcv >= c.ks - r + 1;
  switch (k) {
    case add_xor: run_count_or_kind<add_xor>(c, full, kind, d, r); break;
    case add_mod: run_count_or_kind<add_mod>(c, full, kind, d, r); break;
    case add_digits2: run_count_or_kind<add_digits2>(c, full, kind, d, r); break;
    case add_digits3: run_count_or_kind<add_digits3>(c, full, kind, d, r); break;
    default: run_count_or_kind<add_table>(c, full, kind, d, r); break;
  }

  if (st.countmode && !c.save) add_tally_to_counts(tally, c.n);
  if (!st.countmode) {
    infsettv.minwt = c.minwt;
    if (c.found) infsettv.found = 1;
  }
}

}  // namespace kodra
