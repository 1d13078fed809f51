// Fast kernel of the bit-sliced enumeration (q = 2, 3, 4). It lists the same
// words in the same order as the step routines of enum_packed.cpp, with the
// same coefficient reuse, but keeps the set's rows and the partial sums in
// contiguous arrays of its own, with the word count per row fixed at compile
// time for rows of up to 4 words. The last level of the inner enumeration,
// which lists most words, is a loop that forms each word in registers and
// compares its weight with one threshold.
//
// A count that saves nothing tallies its words by weight and adds the tally
// to the counts at the end. A full enumeration of such a count (every
// combination of the set's rows, nothing to test against earlier sets) takes
// another order: the last rows are summed in every combination into a table,
// and each combination of the other rows is weighed against the whole table
// in one loop of a few instructions per word.
#include <algorithm>
#include <vector>

#include "core/infset.h"
#include "core/init.h"
#include "distance/dist_int.h"
#include "distance/enum_fast_count.h"
#include "distance/enumerate.h"
#include "distance/kernel_target.h"

namespace kodra {
namespace {

struct packed_ctx {
  int W = 0, ks = 0, k1 = 0, lcv = 0;
  const uint64_t* ra = nullptr;  // row r of the set at ra + r * W (r = 1..k1)
  const uint64_t* rb = nullptr;
  uint64_t* pa = nullptr;  // inner partial sum of depth d at pa + d * W
  uint64_t* pb = nullptr;
  uint64_t* oa = nullptr;  // outer partial sum of outer depth d at oa + d * W
  uint64_t* ob = nullptr;
  uint64_t* ta = nullptr;  // word being weighed when W is not fixed
  uint64_t* tb = nullptr;
  // Minimum mode: a word with weight below `thresh` = max(minwt, stopw + 1)
  // changes minwt or ends the enumeration; no other word changes anything.
  int minwt = 0, stopw = 0, thresh = 0;
  bool found = false;
  uint64_t steps = 0;  // GF(2) minimum steps
  // Count mode: the earlier sets as bit masks with their depths.
  int wtarget = 0;
  bool exact = false;
  int nmask = 0;
  const uint64_t* masks = nullptr;  // set i (i = 0..nmask-1) at masks + i * W
  const int* mask_depth = nullptr;
  uint64_t* sup = nullptr;
  bool save = false;  // counted words go to the store; else to `tally`
  uint64_t* tally = nullptr;  // lane 0 of the tally of the count
  // Full count: the lanes of the tally and the table of combinations of the
  // last rows (entry j at table + j * P * W: plane a words, then plane b).
  uint64_t* lanes[weight_tally::kLanes] = {};
  const uint64_t* table = nullptr;
};

// Arrays of the kernel, each with one spare word in front so that a row
// pointer minus one (the 1-based view the store's routines take) is valid.
struct padded {
  std::vector<uint64_t> v;
  uint64_t* get(std::size_t words) {
    if (v.size() < words + 1) v.assign(words + 1, 0);
    return v.data() + 1;
  }
};
padded rows_a, rows_b, inner_a, inner_b, outer_a, outer_b, temp_a, temp_b, mask_words, sup_words, table_words;
std::vector<int> mask_depths;
weight_tally tally;

template <int Q, int WN>
KODRA_KERNEL_INLINE int weight(const uint64_t* a, const uint64_t* b, int w) {
  const int n = WN ? WN : w;
  int v = 0;
#pragma GCC unroll 4
  for (int i = 0; i < n; ++i) {
    uint64_t x;
    if constexpr (Q == 2) x = a[i];
    else if constexpr (Q == 3) x = a[i] ^ b[i];
    else x = a[i] | b[i];
    v += __builtin_popcountll(x);
  }
  return v;
}

// z := x + c y, reusing z (the sum for c - 1) for GF(3) c = 2 and GF(4) c = 3.
template <int Q, int WN>
KODRA_KERNEL_INLINE void form(int c, uint64_t* za, uint64_t* zb, const uint64_t* xa,
                              const uint64_t* xb, const uint64_t* ya, const uint64_t* yb, int w) {
  const int n = WN ? WN : w;
#pragma GCC unroll 4
  for (int i = 0; i < n; ++i) {
    if constexpr (Q == 2) {
      za[i] = xa[i] ^ ya[i];
    } else if constexpr (Q == 3) {
      const uint64_t a = c == 1 ? xa[i] : za[i];
      const uint64_t b = c == 1 ? xb[i] : zb[i];
      const uint64_t h = (a ^ ya[i]) | (b ^ yb[i]);
      zb[i] = (a & ya[i]) ^ h;
      za[i] = h ^ (b & yb[i]);
    } else {
      if (c == 1) {
        za[i] = xa[i] ^ ya[i];
        zb[i] = xb[i] ^ yb[i];
      } else if (c == 2) {
        za[i] = xa[i] ^ yb[i];
        zb[i] = xb[i] ^ ya[i] ^ yb[i];
      } else {
        za[i] ^= ya[i];
        zb[i] ^= yb[i];
      }
    }
  }
}

// A word below the threshold: true when it ends the enumeration.
KODRA_KERNEL bool note(packed_ctx& c, int v) {
  if (v < c.minwt) c.minwt = v;
  if (v <= c.stopw) {
    c.found = true;
    return true;
  }
  c.thresh = std::max(c.minwt, c.stopw + 1);
  return false;
}

// Count step after the weight: the duplicate test on the masks, then the record.
template <int Q, int WN>
KODRA_KERNEL void take(packed_ctx& c, const uint64_t* a, const uint64_t* b, int v) {
  if (v > c.wtarget || (c.exact && v != c.wtarget)) return;
  const int n = WN ? WN : c.W;
  const uint64_t* s = a;
  if constexpr (Q != 2) {
    for (int i = 0; i < n; ++i) c.sup[i] = Q == 3 ? (a[i] ^ b[i]) : (a[i] | b[i]);
    s = c.sup;
  }
  for (int m = 0; m < c.nmask; ++m) {
    const uint64_t* mask = c.masks + static_cast<std::size_t>(m) * n;
    int t = 0;
    for (int i = 0; i < n; ++i) t += __builtin_popcountll(s[i] & mask[i]);
    if (t <= c.mask_depth[m]) return;
  }
  if (c.save) record_counted_packed(a - 1, b - 1, n, Q, v);
  else ++c.tally[v];
}

// Binary minimum mode: the first r in from..to whose word x + row r weighs
// below the threshold, or to + 1. Four words at a time share one test.
template <int WN>
KODRA_KERNEL_INLINE int scan_binary(const packed_ctx& c, const uint64_t* x, int from, int to) {
  int r = from;
  for (; r + 3 <= to; r += 4) {
    const uint64_t* y = c.ra + static_cast<std::size_t>(r) * WN;
    int v0 = 0, v1 = 0, v2 = 0, v3 = 0;
#pragma GCC unroll 4
    for (int i = 0; i < WN; ++i) {
      v0 += __builtin_popcountll(x[i] ^ y[i]);
      v1 += __builtin_popcountll(x[i] ^ y[WN + i]);
      v2 += __builtin_popcountll(x[i] ^ y[2 * WN + i]);
      v3 += __builtin_popcountll(x[i] ^ y[3 * WN + i]);
    }
    if (std::min(std::min(v0, v1), std::min(v2, v3)) < c.thresh) break;
  }
  for (; r <= to; ++r) {
    const uint64_t* y = c.ra + static_cast<std::size_t>(r) * WN;
    int v = 0;
#pragma GCC unroll 4
    for (int i = 0; i < WN; ++i) v += __builtin_popcountll(x[i] ^ y[i]);
    if (v < c.thresh) return r;
  }
  return to + 1;
}

// Every word x + row r, r = from..to, in the binary minimum mode: true when
// one ends the enumeration. Adds the steps taken to `steps` (a local of the
// caller, so that no count goes through memory in the loop). One-word rows,
// whose runs are short, take the plain loop.
template <int WN>
KODRA_KERNEL_INLINE bool run_binary(packed_ctx& c, const uint64_t* x, int from, int to, uint64_t& steps) {
  if constexpr (WN == 1) {
    const uint64_t x0 = x[0];
    for (int r = from; r <= to; ++r) {
      const int v = __builtin_popcountll(x0 ^ c.ra[r]);
      if (v < c.thresh && note(c, v)) {
        steps += static_cast<uint64_t>(r - from + 1);
        return true;
      }
    }
    if (to >= from) steps += static_cast<uint64_t>(to - from + 1);
    return false;
  }
  for (int r = from;; ++r) {
    r = scan_binary<WN>(c, x, r, to);
    if (r > to) break;
    const uint64_t* y = c.ra + static_cast<std::size_t>(r) * WN;
    int v = 0;
    for (int i = 0; i < WN; ++i) v += __builtin_popcountll(x[i] ^ y[i]);
    if (note(c, v)) {
      steps += static_cast<uint64_t>(r - from + 1);
      return true;
    }
  }
  if (to >= from) steps += static_cast<uint64_t>(to - from + 1);
  return false;
}

template <int Q, int WN, bool CNT>
struct kernel {
  static int words(const packed_ctx& c) { return WN ? WN : c.W; }

  // One word of an upper level (or an outer word): true when it ends the run.
  static KODRA_KERNEL_INLINE bool visit(packed_ctx& c, const uint64_t* a, const uint64_t* b) {
    const int v = weight<Q, WN>(a, b, c.W);
    if constexpr (CNT) {
      take<Q, WN>(c, a, b, v);
      return false;
    } else {
      if constexpr (Q == 2) ++c.steps;
      return v < c.thresh && note(c, v);
    }
  }

  // The words x + cc * row r for r = r0..ks and cc = 1..cmax, with no level
  // below them.
  static KODRA_KERNEL_INLINE bool last(packed_ctx& c, const uint64_t* xa, const uint64_t* xb,
                                       int r0, int cmax) {
    const int w = words(c);
    constexpr int L = WN ? WN : 1;
    uint64_t la[L + 1], lb[L + 1];  // word 0 spare, as in the kernel's arrays
    uint64_t* za = WN ? la + 1 : c.ta;
    uint64_t* zb = WN ? lb + 1 : c.tb;
    if constexpr (Q == 2 && !CNT && WN != 0) {
      uint64_t x[WN];
#pragma GCC unroll 4
      for (int i = 0; i < WN; ++i) x[i] = xa[i];
      uint64_t steps = 0;
      const bool stop = run_binary<WN>(c, x, r0, c.ks, steps);
      c.steps += steps;
      return stop;
    }
    if constexpr (Q != 2 && !CNT && WN != 0) {
      // Minimum mode over GF(3), GF(4): only the weights of x + cc * row r
      // are needed, and each has a short formula in the planes of x and the
      // row. GF(3): the non-zero entries of x + y are (xa & ya) ^ (xb & yb),
      // and 2y is y with its planes exchanged. GF(4): omega (a, b) = (b, a ^ b),
      // omega^2 (a, b) = (a ^ b, a).
      uint64_t x0[WN], x1[WN];
#pragma GCC unroll 4
      for (int i = 0; i < WN; ++i) {
        x0[i] = xa[i];
        x1[i] = xb[i];
      }
      for (int r = r0; r <= c.ks; ++r) {
        const uint64_t* ya = c.ra + static_cast<std::size_t>(r) * WN;
        const uint64_t* yb = c.rb + static_cast<std::size_t>(r) * WN;
        for (int cc = 1; cc <= cmax; ++cc) {
          int v = 0;
#pragma GCC unroll 4
          for (int i = 0; i < WN; ++i) {
            uint64_t nz;
            if constexpr (Q == 3) {
              nz = cc == 1 ? (x0[i] & ya[i]) ^ (x1[i] & yb[i]) : (x0[i] & yb[i]) ^ (x1[i] & ya[i]);
            } else {
              const uint64_t s = ya[i] ^ yb[i];
              nz = cc == 1 ? (x0[i] ^ ya[i]) | (x1[i] ^ yb[i])
                   : cc == 2 ? (x0[i] ^ yb[i]) | (x1[i] ^ s)
                             : (x0[i] ^ s) | (x1[i] ^ ya[i]);
            }
            v += __builtin_popcountll(nz);
          }
          if (v < c.thresh && note(c, v)) return true;
        }
      }
      return false;
    }
    for (int r = r0; r <= c.ks; ++r) {
      const uint64_t* ya = c.ra + static_cast<std::size_t>(r) * w;
      const uint64_t* yb = c.rb + static_cast<std::size_t>(r) * w;
      for (int cc = 1; cc <= cmax; ++cc) {
        form<Q, WN>(cc, za, zb, xa, xb, ya, yb, w);
        const int v = weight<Q, WN>(za, zb, w);
        if constexpr (CNT) {
          take<Q, WN>(c, za, zb, v);
        } else if (v < c.thresh && note(c, v)) {
          if constexpr (Q == 2) c.steps += static_cast<uint64_t>(r - r0 + 1);
          return true;
        }
      }
    }
    if constexpr (!CNT && Q == 2)
      if (c.ks >= r0) c.steps += static_cast<uint64_t>(c.ks - r0 + 1);
    return false;
  }

  // Inner enumeration from depth d, rows r0..ks; the base is sum d - 1.
  static KODRA_KERNEL void level(packed_ctx& c, int d, int r0) {
    const int w = words(c);
    const uint64_t* xa = c.pa + static_cast<std::size_t>(d - 1) * w;
    const uint64_t* xb = c.pb + static_cast<std::size_t>(d - 1) * w;
    const int cmax = d == 1 ? 1 : Q - 1;
    if (d >= c.lcv) {
      last(c, xa, xb, r0, cmax);
      return;
    }
    if constexpr (Q == 2 && !CNT && WN != 0) {
      if (d + 1 == c.lcv) {
        // The last two levels of the binary minimum mode in registers: each
        // word x + row r1, then the words x + row r1 + row r2, r2 > r1.
        uint64_t x[WN];
#pragma GCC unroll 4
        for (int i = 0; i < WN; ++i) x[i] = xa[i];
        uint64_t steps = 0;
        bool stop = false;
        for (int r1 = r0; r1 <= c.ks && !stop; ++r1) {
          const uint64_t* y1 = c.ra + static_cast<std::size_t>(r1) * WN;
          uint64_t z[WN];
          int v = 0;
#pragma GCC unroll 4
          for (int i = 0; i < WN; ++i) {
            z[i] = x[i] ^ y1[i];
            v += __builtin_popcountll(z[i]);
          }
          steps += 1;
          stop = (v < c.thresh && note(c, v)) || run_binary<WN>(c, z, r1 + 1, c.ks, steps);
        }
        c.steps += steps;
        return;
      }
    }
    uint64_t* za = c.pa + static_cast<std::size_t>(d) * w;
    uint64_t* zb = c.pb + static_cast<std::size_t>(d) * w;
    for (int r = r0; r <= c.ks; ++r) {
      const uint64_t* ya = c.ra + static_cast<std::size_t>(r) * w;
      const uint64_t* yb = c.rb + static_cast<std::size_t>(r) * w;
      for (int cc = 1; cc <= cmax; ++cc) {
        form<Q, WN>(cc, za, zb, xa, xb, ya, yb, w);
        if (visit(c, za, zb)) return;
        if (d + 1 >= c.lcv) {
          if (last(c, za, zb, r + 1, Q - 1)) return;
        } else {
          level(c, d + 1, r + 1);
          if (c.found) return;
        }
      }
    }
  }

  // Outer enumeration from outer depth d, rows r0..k1, first coefficient f;
  // each outer word becomes the base of a whole inner enumeration.
  static KODRA_KERNEL void outer(packed_ctx& c, int d, int r0, int f) {
    const int w = words(c);
    const uint64_t* xa = c.oa + static_cast<std::size_t>(d - 1) * w;
    const uint64_t* xb = c.ob + static_cast<std::size_t>(d - 1) * w;
    uint64_t* za = c.oa + static_cast<std::size_t>(d) * w;
    uint64_t* zb = c.ob + static_cast<std::size_t>(d) * w;
    for (int r = r0; r <= c.k1; ++r) {
      const uint64_t* ya = c.ra + static_cast<std::size_t>(r) * w;
      const uint64_t* yb = c.rb + static_cast<std::size_t>(r) * w;
      for (int cc = 1; cc <= Q - 1; ++cc) {
        if (d == 1) f = cc;
        form<Q, WN>(cc, za, zb, xa, xb, ya, yb, w);
        for (int i = 0; i < w; ++i) {
          c.pa[i] = za[i];
          c.pb[i] = zb[i];
        }
        if (CNT && Q != 2 && f != 1) {
        } else if (visit(c, c.pa, c.pb)) {
          return;
        }
        level(c, 1, 1);
        if (d < c.k1 - c.ks && !c.found) outer(c, d + 1, r + 1, f);
        if (c.found) return;
      }
    }
  }
};

// ---- Full count: every combination of rows r0..ks on the base, tallied ----

template <int Q>
constexpr int kPlanes = Q == 2 ? 1 : 2;

// z := x + cc * y, cc = 1..q-1, formed from x alone (z may not be x or y).
// GF(3): 2y is y with its planes exchanged. GF(4): omega (a, b) = (b, a ^ b),
// omega^2 (a, b) = (a ^ b, a).
template <int Q, int WN>
KODRA_KERNEL_INLINE void add_scaled(int cc, uint64_t* za, uint64_t* zb, const uint64_t* xa,
                                    const uint64_t* xb, const uint64_t* ya, const uint64_t* yb, int w) {
  const int n = WN ? WN : w;
  for (int i = 0; i < n; ++i) {
    if constexpr (Q == 2) {
      za[i] = xa[i] ^ ya[i];
    } else if constexpr (Q == 3) {
      const uint64_t a = cc == 1 ? ya[i] : yb[i];
      const uint64_t b = cc == 1 ? yb[i] : ya[i];
      const uint64_t h = (xa[i] ^ a) | (xb[i] ^ b);
      zb[i] = (xa[i] & a) ^ h;
      za[i] = h ^ (xb[i] & b);
    } else {
      const uint64_t a = cc == 1 ? ya[i] : cc == 2 ? yb[i] : ya[i] ^ yb[i];
      const uint64_t b = cc == 1 ? yb[i] : cc == 2 ? ya[i] ^ yb[i] : ya[i];
      za[i] = xa[i] ^ a;
      zb[i] = xb[i] ^ b;
    }
  }
}

// The support of x + y for words x, y of the field (GF(3): both sums from
// the zero word, so that positions past n are (1, 1) in both).
template <int Q>
KODRA_KERNEL_INLINE uint64_t sum_support(uint64_t xa, uint64_t xb, uint64_t ya, uint64_t yb) {
  if constexpr (Q == 2) return xa ^ ya;
  else if constexpr (Q == 3) return (xa & ya) ^ (xb & yb);
  else return (xa ^ ya) | (xb ^ yb);
}

template <int Q, int WN>
struct full_count {
  static constexpr int P = kPlanes<Q>;

  // Weight of x + table entry j.
  static KODRA_KERNEL_INLINE int entry_weight(const uint64_t* xa, const uint64_t* xb, std::size_t j,
                                              std::size_t es, const packed_ctx& c, int w) {
    const uint64_t* t = c.table + j * es;
    const int n = WN ? WN : w;
    int v = 0;
#pragma GCC unroll 4
    for (int i = 0; i < n; ++i) {
      const uint64_t b = P == 2 ? xb[i] : 0, tb = P == 2 ? t[n + i] : 0;
      v += __builtin_popcountll(sum_support<Q>(xa[i], b, t[i], tb));
    }
    return v;
  }

  // Tallies x + table entry j for j = from..to-1: per word one sum, one
  // population count per row word and one increment, four lanes in turn.
  static KODRA_KERNEL_INLINE void sweep(const packed_ctx& c, const uint64_t* xa, const uint64_t* xb,
                                        std::size_t from, std::size_t to) {
    const int w = WN ? WN : c.W;
    const std::size_t es = static_cast<std::size_t>(P * w);
    // The word in registers when its size is fixed.
    constexpr int L = WN ? WN : 1;
    uint64_t x0[L], x1[L];
    const uint64_t* a = xa;
    const uint64_t* b = xb;
    if constexpr (WN != 0) {
      for (int i = 0; i < WN; ++i) {
        x0[i] = xa[i];
        x1[i] = P == 2 ? xb[i] : 0;
      }
      a = x0;
      b = x1;
    }
    uint64_t* h0 = c.lanes[0];
    uint64_t* h1 = c.lanes[1];
    uint64_t* h2 = c.lanes[2];
    uint64_t* h3 = c.lanes[3];
    std::size_t j = from;
    for (; j + 4 <= to; j += 4) {
      const int v0 = entry_weight(a, b, j, es, c, w), v1 = entry_weight(a, b, j + 1, es, c, w);
      const int v2 = entry_weight(a, b, j + 2, es, c, w), v3 = entry_weight(a, b, j + 3, es, c, w);
      ++h0[v0];
      ++h1[v1];
      ++h2[v2];
      ++h3[v3];
    }
    for (; j < to; ++j) ++h0[entry_weight(a, b, j, es, c, w)];
  }

  // Combinations of rows r0..last with first coefficient 1 (any at depth
  // d > 1) on the sum at depth d - 1, each with every table entry.
  static KODRA_KERNEL void upper(packed_ctx& c, int d, int r0, int last, std::size_t entries) {
    const int w = WN ? WN : c.W;
    const uint64_t* xa = c.pa + static_cast<std::size_t>(d - 1) * w;
    const uint64_t* xb = c.pb + static_cast<std::size_t>(d - 1) * w;
    uint64_t* za = c.pa + static_cast<std::size_t>(d) * w;
    uint64_t* zb = c.pb + static_cast<std::size_t>(d) * w;
    const int cmax = d == 1 ? 1 : Q - 1;
    for (int r = r0; r <= last; ++r) {
      const uint64_t* ya = c.ra + static_cast<std::size_t>(r) * w;
      const uint64_t* yb = c.rb + static_cast<std::size_t>(r) * w;
      for (int cc = 1; cc <= cmax; ++cc) {
        add_scaled<Q, WN>(cc, za, zb, xa, xb, ya, yb, w);
        sweep(c, za, zb, 0, entries);
        if (r < last) upper(c, d + 1, r + 1, last, entries);
      }
    }
  }

  // Every word base + (combination of rows r0..ks with first non-zero
  // coefficient 1), base = inner sum 0, each met once.
  static KODRA_KERNEL void run(packed_ctx& c, int r0) {
    const int m = c.ks - r0 + 1;
    if (m <= 0) return;
    const int w = WN ? WN : c.W;
    const std::size_t es = static_cast<std::size_t>(P * w);
    const table_split split = choose_table_split(m, Q, es * sizeof(uint64_t));
    // Entry j = sum over t of digit t of j (base q) times row ks - t; entry 0
    // is the zero word of the field.
    uint64_t* t = table_words.get(split.entries * es);
    const uint64_t zero = Q == 3 ? ~uint64_t{0} : 0;
    for (std::size_t i = 0; i < es; ++i) t[i] = zero;
    std::size_t span = 1;
    for (int d = 0; d < split.rows; ++d) {
      const int r = c.ks - d;
      const uint64_t* ya = c.ra + static_cast<std::size_t>(r) * w;
      const uint64_t* yb = c.rb + static_cast<std::size_t>(r) * w;
      for (int cc = 1; cc < Q; ++cc)
        for (std::size_t j = 0; j < span; ++j) {
          const uint64_t* x = t + j * es;
          uint64_t* z = t + (j + static_cast<std::size_t>(cc) * span) * es;
          add_scaled<Q, WN>(cc, z, z + (P == 2 ? w : 0), x, x + (P == 2 ? w : 0), ya, yb, w);
        }
      span *= Q;
    }
    c.table = t;
    // Words whose rows all lie in the table: the first non-zero coefficient
    // 1 at row ks - d means entries q^d .. 2 q^d - 1.
    std::size_t low = 1;
    for (int d = 0; d < split.rows; ++d) {
      sweep(c, c.pa, c.pb, low, 2 * low);
      low *= Q;
    }
    upper(c, 1, r0, c.ks - split.rows, split.entries);
  }
};

template <int Q>
struct full_count_of {
  template <int WN>
  using type = full_count<Q, WN>;
};

template <int Q>
void run_full_count(packed_ctx& c, int r0) {
  run_full_count_sized<full_count_of<Q>::template type>(c.W, c, r0);
}

template <int Q, bool CNT>
struct sized {
  template <int WN>
  using type = kernel<Q, WN, CNT>;
};

template <int Q>
void run_field(packed_ctx& c, enum_kind kind, int d, int r) {
  if (infsettv.countmode) run_sized<sized<Q, true>::template type>(c.W, c, kind, d, r);
  else run_sized<sized<Q, false>::template type>(c.W, c, kind, d, r);
}

void copy_row(uint64_t* dst, const uint64_t* row, int w) {
  for (int i = 0; i < w; ++i) dst[i] = row[i + 1];
}

}  // namespace

bool fast_kernel_available() { return kernel_processor_ok(); }

void fast_packed_enumerate(int q, enum_kind kind, int d, int r, int s) {
  const infset& st = infsettv;
  packed_ctx c;
  c.W = mataw(1).n;
  c.ks = st.k[s];
  c.k1 = st.k[1];
  c.lcv = st.lcv[s];
  const std::size_t w = static_cast<std::size_t>(c.W);
  const std::size_t rows = static_cast<std::size_t>(c.k1) + 1;
  uint64_t* ra = rows_a.get(rows * w);
  uint64_t* rb = rows_b.get(rows * w);
  const wmat& set = mataw(s);
  for (int i = 1; i <= c.k1; ++i) {
    copy_row(ra + i * w, set.a[i], c.W);
    copy_row(rb + i * w, set.b[i], c.W);
  }
  c.ra = ra;
  c.rb = rb;
  const int start = kind == enum_kind::inner ? d : 1;
  const std::size_t inner_rows = static_cast<std::size_t>(start + std::max(c.ks, 0)) + 2;
  c.pa = inner_a.get(inner_rows * w);
  c.pb = inner_b.get(inner_rows * w);
  const int ostart = kind == enum_kind::outer ? d : 1;
  const std::size_t outer_rows = static_cast<std::size_t>(ostart + std::max(c.k1 - c.ks, 0)) + 2;
  c.oa = outer_a.get(outer_rows * w);
  c.ob = outer_b.get(outer_rows * w);
  c.ta = temp_a.get(w);
  c.tb = temp_b.get(w);
  // Bases: the scratch rows the step routines would start from.
  const int ib = kind == enum_kind::inner ? d - 1 : 0;
  copy_row(c.pa + ib * w, mataw(0).a[ib], c.W);
  copy_row(c.pb + ib * w, mataw(0).b[ib], c.W);
  const int ob = kind == enum_kind::outer ? d - 1 : 0;
  copy_row(c.oa + ob * w, mataw(-1).a[ob], c.W);
  copy_row(c.ob + ob * w, mataw(-1).b[ob], c.W);

  if (st.countmode) {
    c.wtarget = st.wtarget;
    c.exact = st.exact != 0;
    c.save = st.savewords != 0;
    tally.reset(64 * c.W);
    c.tally = tally.lane(0);
    for (int l = 0; l < weight_tally::kLanes; ++l) c.lanes[l] = tally.lane(l);
    c.nmask = std::max(s - 1, 0);
    uint64_t* masks = mask_words.get(static_cast<std::size_t>(c.nmask) * w + 1);
    mask_depths.assign(static_cast<std::size_t>(c.nmask) + 1, 0);
    for (int i = 1; i < s; ++i) {
      uint64_t* m = masks + static_cast<std::size_t>(i - 1) * w;
      for (std::size_t j = 0; j < w; ++j) m[j] = 0;
      for (int j = 1; j <= st.k[i]; ++j) {
        const int p = st.a[i][j];
        m[(p - 1) / 64] |= uint64_t{1} << ((p - 1) % 64);
      }
      mask_depths[i - 1] = st.lcv[i];
    }
    c.masks = masks;
    c.mask_depth = mask_depths.data();
    c.sup = sup_words.get(w);
  } else {
    c.minwt = st.minwt;
    c.stopw = st.stopw;
    c.thresh = std::max(c.minwt, c.stopw + 1);
  }

  // Nothing saved, nothing tested against earlier sets, every combination
  // of rows r..ks listed: the full count.
  const bool full = st.countmode && !c.save && c.nmask == 0 && kind == enum_kind::inner && d == 1 &&
                    c.lcv >= c.ks - r + 1;
  if (full) {
    if (q == 2) run_full_count<2>(c, r);
    else if (q == 3) run_full_count<3>(c, r);
    else run_full_count<4>(c, r);
  } else if (q == 2) {
    run_field<2>(c, kind, d, r);
  } else if (q == 3) {
    run_field<3>(c, kind, d, r);
  } else {
    run_field<4>(c, kind, d, r);
  }

  if (st.countmode && !c.save) add_tally_to_counts(tally, mata(1).n);
  if (!st.countmode) {
    infsettv.minwt = c.minwt;
    if (c.found) infsettv.found = 1;
    if (q == 2) minstep_count += c.steps;
  }
}

}  // namespace kodra
