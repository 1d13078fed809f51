// Early forms of the GF(2) enumeration on fixed tables, and small aliases;
// no operation calls them.
#include <cstdio>

#include "core/console.h"
#include "core/infset.h"
#include "distance/dist_int.h"
#include "distance/enumerate.h"

namespace kodra {

// Holds one shared set of GF(2) tables, zeroed on first use, and walks the XOR combinations of its
// generator rows either by recursion or with an explicit stack. Inner row d is inner row d - 1 XOR
// one generator row, so inner row 0 is the base of every word, and xor_row_step_v0 replaces that
// base with an outer sum. The row count, word count, set and generator rows must be in place
// before a walk.
early_gf2_tables& early_tables() {
  static early_gf2_tables t = [] {
    early_gf2_tables e;
    // The extra word per row makes room for 1-based indexing: the loops use words 1 to w and leave
    // word 0 alone.
    const std::size_t size = static_cast<std::size_t>(early_gf2_tables::kRows) * (early_gf2_tables::kWords + 1);
    e.gen.assign(size, 0);
    e.inner.assign(size, 0);
    e.outer.assign(size, 0);
    return e;
  }();
  return t;
}

int word_new_for_infsets_alias3(int s, const uint64_t* support) { return word_new_for_infsets(s, support); }
int word_new_for_infsets_alias4(int s, const uint64_t* support) { return word_new_for_infsets(s, support); }

void words_xor2_to(const uint64_t* a, const uint64_t* b, uint64_t* c, const uint64_t* d,
                   const uint64_t* e, uint64_t* f, int w) {
  // c[i] is written before d[i] and e[i] are read, so if c is the same row as d or e, the second
  // sum sees the new value.
  for (int i = 1; i <= w; ++i) {
    c[i] = a[i] ^ b[i];
    f[i] = e[i] ^ d[i];
  }
}

void words_xor2(uint64_t* a, const uint64_t* b, uint64_t* c, const uint64_t* d, int w) {
  for (int i = 1; i <= w; ++i) {
    a[i] ^= b[i];
    c[i] ^= d[i];
  }
}

int word_new_for_infsets_v0(const uint64_t* word) {
  return word_new_for_infsets(early_tables().set, word);
}

namespace {

int early_weight(const uint64_t* row) {
  const early_gf2_tables& t = early_tables();
  return packed_weight(row, row, t.words, 2);
}

void xor_into(uint64_t* dst, const uint64_t* x, const uint64_t* y) {
  const int w = early_tables().words;
  for (int i = 1; i <= w; ++i) dst[i] = x[i] ^ y[i];
}

// One listed word: count mode by weight alone, else the minimum update.
void early_take(const uint64_t* row) {
  const int v = early_weight(row);
  // The weight is used directly as an index, so Aspec must already reach the largest possible
  // weight.
  if (infsettv.countmode) infsettv.Aspec[static_cast<std::size_t>(v)] += 1;
  else note_min_weight(v);
}

int early_last_row() {
  const early_gf2_tables& t = early_tables();
  const int k = infsettv.k[t.set];
  return k < t.rows ? k : t.rows;
}

// The walk of enum_combinations_iter_v0; `pause` runs before each step.
template <class F>
void early_walk(int t, F pause) {
  early_gf2_tables& e = early_tables();
  // Depth indexes the inner rows and row_of, and row 0 is taken by the base, so kRows - 1 is the
  // deepest level.
  if (t > early_gf2_tables::kRows - 1) t = early_gf2_tables::kRows - 1;
  int depth = 0, next = 1;
  for (;;) {
    // Extend the current word while depth and rows allow, otherwise back up. With t = 2 and 3 rows
    // the order is 1, 1+2, 1+3, 2, 2+3, 3.
    if (depth < t && next <= e.rows) {
      if (!pause(depth + 1, next)) return;
      depth += 1;
      e.row_of[depth] = next;
      e.coef_of[depth] = 1;
      xor_into(e.inner_row(depth), e.inner_row(depth - 1), e.gen_row(next));
      early_take(e.inner_row(depth));
      next += 1;
    } else {
      if (depth == 0) return;
      // Resume with the row after the one being dropped, so rows stay in increasing order and no
      // combination repeats.
      next = e.row_of[depth] + 1;
      depth -= 1;
    }
  }
}

}  // namespace

void xor_row_step_v0(int d, int r) {
  early_gf2_tables& e = early_tables();
  xor_into(e.outer_row(d), e.outer_row(d - 1), e.gen_row(r));
  uint64_t* base = e.inner_row(0);
  const uint64_t* word = e.outer_row(d);
  for (int i = 1; i <= e.words; ++i) base[i] = word[i];
  note_min_weight(early_weight(base));
}

void enum_combinations_rec_v0(int d, int r0) {
  early_gf2_tables& e = early_tables();
  const int last = early_last_row();
  for (int r = r0; r <= last && d < early_gf2_tables::kRows; ++r) {
    e.row_of[d] = r;
    e.coef_of[d] = 1;
    xor_into(e.inner_row(d), e.inner_row(d - 1), e.gen_row(r));
    early_take(e.inner_row(d));
    // A word of d rows has been taken by now; lcv of the set decides only whether a further row is
    // added.
    if (d < infsettv.lcv[e.set] && infsettv.found == 0) enum_combinations_rec_v0(d + 1, r + 1);
    if (infsettv.found) return;
  }
}

void enum_combinations_iter_v0(int t) {
  early_walk(t, [](int, int) { return true; });
}

void enum_combinations_debug(int t) {
  early_walk(t, [](int depth, int row) {
    const early_gf2_tables& e = early_tables();
    std::printf("j=%d %d\n ", depth, row);
    // The pause runs before row_of[depth] is written, so only the entries below depth belong to
    // the current word.
    for (int i = 1; i < depth; ++i) std::printf(" %d", e.row_of[i]);
    std::printf("\n ");
    for (int i = 1; i < depth; ++i) std::printf(" %d", e.coef_of[i]);
    std::printf("\n");
    int answer = 0;
    // The answer is discarded; reading it just holds the walk until the console read returns.
    console_read_int(answer);
    return true;
  });
}

}  // namespace kodra
