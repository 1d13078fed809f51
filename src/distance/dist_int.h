// Internals of the enumeration engine: the step-by-step routines of each
// field, the record keeping every step shares, and the fast kernels.
//
// Scratch rows of the step routines: mataw[0] (mata[0] for bytes) row 0 is
// the base of the inner enumeration and row d its partial sum at depth d;
// mataw[-1] (mata[-1]) row d is the outer partial sum at outer depth d, row 0
// the zero word. A step forms row d from row d-1 and one multiple of one row
// of the set's matrix, so every listed word costs one row operation.
#pragma once

#include <cstdint>
#include <vector>

#include "core/infset.h"

namespace kodra {

// ---- Step routines on bit-sliced rows (q = 2, 3, 4) ----
// Inner and outer enumerations; the guards return at once while `found` is set.
void gf2_enum_inner(int d, int r, int s);
void gf3_enum_inner(int d, int r, int s);
void gf4_enum_inner(int d, int r, int s);
void gf2_enum_inner_guard(int d, int r, int s);
void gf3_enum_inner_guard(int d, int r, int s);
void gf4_enum_inner_guard(int d, int r, int s);
void gf2_enum_outer(int d, int r, int s);
void gf3_enum_outer(int d, int r, int s, int f);
void gf4_enum_outer(int d, int r, int s, int f);
void gf2_enum_outer_guard(int d, int r, int s);
void gf3_enum_outer_guard(int d, int r, int s, int f);
void gf4_enum_outer_guard(int d, int r, int s, int f);
// Steps: row d := row d-1 + c * row r of set s (inner on mataw[0]; outer on
// mataw[-1], then copied into the inner base row), then the word is weighed.
void gf2_step_min(int d, int r, int c, int s);
void gf3_step_min(int d, int r, int c, int s);
void gf4_step_min(int d, int r, int c, int s);
void gf2_step_count(int d, int r, int c, int s);
void gf3_step_count(int d, int r, int c, int s);
void gf4_step_count(int d, int r, int c, int s);
void gf2_step_min_outer(int d, int r, int c, int s);
void gf3_step_min_outer(int d, int r, int c, int s);
void gf4_step_min_outer(int d, int r, int c, int s);
void gf2_step_count_outer(int d, int r, int c, int s);
void gf3_step_count_outer(int d, int r, int c, int s, int f);
void gf4_step_count_outer(int d, int r, int c, int s, int f);

// ---- Step routines on byte rows (any q) ----
void gfq_enum_inner(int d, int r, int s);  // returns at once while `found` is set
void gfq_enum_outer(int d, int r, int s, int f);
void gfq_enum_outer_guard(int d, int r, int s, int f);
void gfq_step_min(int d, int r, int c, int s);
// Inner count step on row `next` := `prev` + c * `row` (rows of mata[0]).
void gfq_step_count(const uint8_t* prev, uint8_t* next, const uint8_t* row, int c, int s);
void gfq_step_min_outer(int d, int r, int c, int s);
void gfq_step_count_outer(int d, int r, int c, int s, int f);
void gfq_step_count_v0(int d, int r, int c, int s);  // gfq_step_count by indices

// ---- What every step shares ----
// Minimum step on a word of weight v: minwt := min(minwt, v); found := 1
// when v <= stopw.
inline void note_min_weight(int v) {
  if (v < infsettv.minwt) infsettv.minwt = v;
  if (v <= infsettv.stopw) infsettv.found = 1;
}
// The weight condition of a count step.
inline bool weight_is_counted(int v) {
  return v <= infsettv.wtarget && (infsettv.exact == 0 || v == infsettv.wtarget);
}
// A counted word: nwords += 1, Aspec[v] += 1 and, while savewords is set,
// the word saved in the next row of the store (which grows as needed).
// Bit-sliced: words 1..w of planes a and b (b ignored for q = 2).
void record_counted_packed(const uint64_t* a, const uint64_t* b, int w, int q, int v);
// Byte rows: entries 1..n.
void record_counted_bytes(const uint8_t* row, int n, int v);

// The engine's support row for the duplicate test of GF(3) and GF(4) count
// steps: words 1..w valid (index 0 and -1 are spare).
uint64_t* support_scratch(int w);

// Weight of words 1..w of a bit-sliced word over GF(q).
int packed_weight(const uint64_t* a, const uint64_t* b, int w, int q);
// Non-zero entries 1..n of a byte row.
int byte_weight(const uint8_t* row, int n);

// Zero word of the field in row 0 of mataw[0] and mataw[-1] (bit-sliced),
// or in bytes 1..n of row 0 of mata[0] and mata[-1].
void clear_packed_base_rows(int q);
void clear_byte_base_rows();

// ---- Fast kernels ----
// What the kernel enumerates from set s: the inner enumeration from depth d,
// row r (base: row d-1 of the inner scratch), the outer enumeration from
// outer depth d, row r (base: row d-1 of the outer scratch, first
// coefficient 1), or a partial set (inner from (1, 1), then outer from
// (1, k[s] + 1)).
enum class enum_kind { inner, outer, partial };
// false when the processor lacks what the kernel was built for; the callers
// then take the step routines.
bool fast_kernel_available();
void fast_packed_enumerate(int q, enum_kind kind, int d, int r, int s);
void fast_bytes_enumerate(enum_kind kind, int d, int r, int s);

}  // namespace kodra

namespace kodra {

// ---- Early GF(2) forms, which no operation calls ----
// Fixed tables of 33 rows (row 0 the base) of up to 471 words: generator
// rows, inner and outer partial sums, and the rows and coefficients chosen at
// each depth. Nothing sets their sizes; a caller fills them.
struct early_gf2_tables {
  static constexpr int kRows = 33;
  static constexpr int kWords = 471;
  int rows = 0;   // generator rows 1..rows in use (at most 32)
  int words = 0;  // words per row in use
  int set = 0;    // the information set whose depth and duplicate test apply
  std::vector<uint64_t> gen, inner, outer;  // row i, word w (1..kWords) at i * (kWords + 1) + w
  int row_of[kRows] = {};
  int coef_of[kRows] = {};
  uint64_t* gen_row(int i) { return gen.data() + static_cast<std::size_t>(i) * (kWords + 1); }
  uint64_t* inner_row(int i) { return inner.data() + static_cast<std::size_t>(i) * (kWords + 1); }
  uint64_t* outer_row(int i) { return outer.data() + static_cast<std::size_t>(i) * (kWords + 1); }
};
early_gf2_tables& early_tables();  // allocated (zero) on first use

int word_new_for_infsets_alias3(int s, const uint64_t* support);
int word_new_for_infsets_alias4(int s, const uint64_t* support);
// Over words 1..w: c := a XOR b and f := e XOR d.
void words_xor2_to(const uint64_t* a, const uint64_t* b, uint64_t* c, const uint64_t* d,
                   const uint64_t* e, uint64_t* f, int w);
// Over words 1..w: a := a XOR b and c := c XOR d.
void words_xor2(uint64_t* a, const uint64_t* b, uint64_t* c, const uint64_t* d, int w);
// The duplicate test for the set the early tables hold.
int word_new_for_infsets_v0(const uint64_t* word);
// Outer row d := outer row d-1 XOR generator row r, copied into the inner base
// row; minimum update with its weight.
void xor_row_step_v0(int d, int r);
// Inner enumeration from depth d, rows r..k[set], depth up to lcv[set]; count
// mode adds every word to Aspec by weight (no bound, no duplicate test).
void enum_combinations_rec_v0(int d, int r);
// Every combination of at most t generator rows, each added to Aspec by weight.
void enum_combinations_iter_v0(int t);
// The same walk, one step per number read from the console after
// "j=%d %d\n " (depth, row) and the chosen rows and coefficients.
void enum_combinations_debug(int t);

}  // namespace kodra
