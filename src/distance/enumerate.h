// Codeword enumeration over the disjoint information sets of the current
// code (the sets, depths and flags in `infsettv`, the systematic matrices in
// `mata` / `mataw`).
//
// Set s at depth t = lcv[s] lists, once per class of non-zero scalar
// multiples, every codeword with 1..t non-zero coefficients on its own rows
// (the first of them 1) and any coefficients on its outer rows; a partial set
// also lists every non-zero combination of its outer rows alone. These are the
// non-zero codewords with at most t non-zero entries on the positions of set
// s. The order is depth-first over strictly ascending rows, coefficient 1 at
// depth 1 and 1..q-1 below it; the saved words and their order depend on it.
//
// Minimum mode (countmode 0): every word lowers `minwt`; a word of weight
// <= `stopw` sets `found`, which ends every enumeration at once and stays set
// until a caller clears it. Count mode: a word of weight <= `wtarget` (== it
// while `exact` is set) that no earlier set lists at its depth is counted in
// `nwords` and `Aspec` and, while `savewords` is set, appended to
// `codeword_store` (bit-sliced, while `word_packing` is set) or `dmatq`.
#pragma once

#include <cstdint>

namespace kodra {

// Incremented by every minimum-mode step over bit-sliced GF(2) words.
extern uint64_t minstep_count;

// Entry routines. Each clears the base rows (the zero word of the field)
// before it enumerates; none works while `found` is set.
void enum_infset(int s);          // nothing at depth 0; else the full or partial form
void enum_full_infset(int s);
void enum_partial_infset(int s);  // the inner rows, then every outer combination
void enum_inner_by_field(int d, int r, int s);
void enum_outer_by_field(int d, int r, int s);

// 1 when no earlier set i < s lists the word with this support: the support
// has more than lcv[i] positions of every set i = 1..s-1. support[1..W] are
// the words of the bit row (support[coord_word(p)]).
int word_new_for_infsets(int s, const uint64_t* support);
// The same for a byte row (entries 1..n; non-zero = in the support).
int row_new_for_infsets(int s, const uint8_t* row);

// Bit-sliced arithmetic on words 1..w of rows (row[1] the first word).
// z := x + y over GF(3); z may be x or y.
void gf3_add_words(const uint64_t* xa, const uint64_t* xb, const uint64_t* ya,
                   const uint64_t* yb, uint64_t* za, uint64_t* zb, int w);
// z := x + omega y over GF(4) (omega (a, b) = (b, a XOR b)); z may not be y.
void gf4_add_omega_words(const uint64_t* xa, const uint64_t* xb, const uint64_t* ya,
                         const uint64_t* yb, uint64_t* za, uint64_t* zb, int w);

// Planning estimate: q^m / (q - 1) times the sum over i = 1..m of
// C(a, i) / C(m, i), in double precision and in a fixed order of operations
// (the plans of the distance driver compare these values strictly). 0 for
// m <= 0.
double enum_cost(int a, int m, int q);
// The sum alone in unsigned 64-bit integers with truncating division.
uint64_t enum_cost_int(int a, int m);

// The bit-sliced and byte enumerations run on a fast kernel with its own
// contiguous scratch while this is set (the default); clear, they run the
// plain step-by-step routines on the scratch rows of mataw[0], mataw[-1]
// (mata[0], mata[-1]). Both list the same words in the same order.
extern bool enum_fast_kernel;

}  // namespace kodra
