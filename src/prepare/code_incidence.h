// The incidence matrix of a code: the selected codewords turned into the 0/1
// matrix `mat` that the canonical search labels, with a class value on every
// column.
//
// Row and column permutations of `mat` stand for permuting the words and the
// coordinates; permutations inside the block of columns of a coordinate stand
// for scalars (every non-zero entry becomes a permutation block), and the tie
// rows (pair and triple rows, or the structure rows of the field blocks) bind
// the columns of one coordinate or word together.
//
// Selected words: for q <= 4 the rows 1..codeword_store.m of `codeword_store`
// whose mark (plane b word -1) is not 0, in row order; for q >= 5 every row
// of `dmatq`. Class value of a selected packed word w:
//   cv(w) = (pair invariant + 10 * weight) mod 1111
// from its row header (plane a words -1 and 0). q and n are those of the
// current generator matrix mata[1].
//
// Layouts (S selected words, n coordinates):
//   normal, q = 2:  S >= n: S x n, words on the rows (tr_flag 0); else the
//                   transpose n x S (tr_flag 1). Every normal layout keeps
//                   the words on the rows when S = 0 (normal_words_on_rows).
//   normal, q = 3, 4: blocks of (q-1) x (q-1) per (word, coordinate) and one
//                   tie row per coordinate (S >= n, and always for q = 4;
//                   tr_flag 0) or per word (q = 3, S < n, tr_flag 1); then one
//                   marker column (see `marker_cols`) with a 1 in every tie
//                   row, so that a tie row never has the shape of a word row
//                   of weight q-1 or a coordinate row met by q-1 words.
//                   Over GF(4) the orientation rows and columns below
//                   follow when the code has more than one component.
//   normal, q >= 5: the field-block layouts (prime: link and element
//                   columns; extension: element columns only), words on the
//                   rows when n < S, else coordinates (tr_flag 1); the
//                   extension layout adds the rows and columns that make
//                   all units take one field automorphism (see below and
//                   field_blocks.cpp).
//   real, q = 2:    S x n, words on the rows, whatever S and n.
//   real, q >= 3:   the prime field-block layout with words on the rows,
//                   over GF(p^m), m > 1, with its tag rows and F columns
//                   when the code has more than one component.
//
// Over GF(p^m), m > 1, the structure rows of a unit leave its columns the
// maps x -> c x^(p^i), c and i chosen unit by unit. With the words as units
// nothing ties the i of different words: the extension layout then always
// ends with marker columns that take one i for all units. With the
// coordinates as units, the columns of two codes C, C' correspond by maps
// phi(x)_(pi j) = c_j x_j^(p^(i_j)), which are additive and take the words
// with their multiples, hence C, onto C'; for x in C, phi(mu x) is the sum
// over i of mu^(p^i) times phi(x) on the coordinates J_i of exponent i, and
// the automorphisms mu -> mu^(p^i) are linearly independent over the field,
// so every restriction of phi(x) to a J_i lies in C': C' is the direct sum
// of its parts on the J_i. When the code has one component (it is no direct
// sum and has no zero coordinate, or has one coordinate), all i agree and
// the layout needs nothing more; otherwise (code_component_count > 1) it
// ends with marker columns that take one i for all units: the F columns of
// the field-block layouts (field_blocks.cpp) and, over GF(4) in the normal
// form, three orientation columns per coordinate and two F columns after
// the tie rows' marker column: coordinate c's element columns s = 0, 1, 2
// (3(c-1)+1+s) get the rows {Y_c,t, s = t+1, F_0} and {Y_c,t, s = t+2, F_1}
// (t = 0, 1, 2), so a rotation s -> a + s of its columns keeps F_0 and F_1
// and a reflection s -> a - s (the square map of GF(4), 2 = -1 mod 3)
// exchanges them, for all coordinates at once. Whether the code has one
// component is a property of its class, so equivalent codes get the same
// layout, and the column group of every form is the group of monomial maps
// with one field automorphism for the whole code.
//
// Column values (invcolval) before the closing rule: tr_flag 0 (columns are
// coordinates or their blocks): the sum of cv over the words that meet the
// coordinate; tr_flag 1: weight(w) * cv(w) on the columns of word w; real
// form for q = 3, 4: (q-1) times the coordinate sum on all 2(q-1) columns of
// the coordinate; the field-block layouts of q >= 5 carry none. Sums are
// taken modulo 2^32. Each marker column gets a kind (the tie rows' marker
// 1, the orientation columns 2, the F columns of GF(4) 3, the F columns of
// the field-block layouts 1), which the closing rule raises above every
// other column's value (incidence.h).
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

// ---- Size of the matrix before it is built ----

// Columns of `mat` for a code of length n over q with S selected words, in
// the normal (real == 0) or the real-automorphism form. With `tied` the
// marker columns that a code of more than one component gets over GF(p^m)
// are included (the most it can have); without, those of a code of one.
int64_t incidence_columns(int q, int n, int64_t S, int real, bool tied = true);
// The orientation of the normal form for S selected words and n
// coordinates: the words on the rows (tr_flag 0) when S >= n for q <= 4, when
// S > n for q >= 5, always over GF(4), and always when no word is selected
// (the zero code): the coordinates as rows of a matrix without columns would
// keep only a number of rows, which the zero codes of other lengths over
// other fields share.
bool normal_words_on_rows(int q, int64_t S, int64_t n);
// The largest of these over every S. A code for which it is below MAXH never
// overruns the per-column arrays of `invt`, whatever words are selected.
int64_t incidence_columns_bound(int q, int n, int real);

// The check of one code block of a run before its words are selected: true
// when its incidence matrix stays below MAXH columns in the form `real`.
// Otherwise the console gets " Code %d needs %lld columns in its incidence
// matrix (limit %d) and is skipped\n" with the code's number field and the
// caller skips the block without counting it.
bool code_incidence_fits(const qmat& code, int real);

// ---- Memory of the matrix before it is built ----

// The most that incidence_memory_bytes may give for one code: a code above
// it is skipped; a generation candidate above it ends its run incomplete,
// and a request whose candidates pass it before any codeword is refused. A fixed bound, so that what a run classifies does not depend on
// the machine it runs on.
constexpr uint64_t kIncidenceMaxBytes = uint64_t{4} << 30;

// Bytes that building, labelling and storing the incidence matrix of one
// code take: length n over GF(q), S selected words of `weight_sum` non-zero
// entries in all, in the normal (real == 0) or the real-automorphism form;
// the largest u64 when the sum does not fit. What it counts, each as its
// owner allocates it: `mat` (the layout's rows x columns, in rows of 16-byte
// multiples), the selected words (bit-sliced for q <= 4, and as the byte
// rows dmatq that the layouts over q >= 3 read), the store's rows of packed
// canonical rows and its
// labels, the work memory of the canonical search (canonmem.h: per level
// and generator slot of its first sizing, per column, per row), the search's
// own partitions, trails and leaf arrays, and the refinement's incidence
// lists and bit matrices. Not counted: generators stored past the first
// slots, and the tables of fixed size (invt, the field tables). A change of
// any of these allocations belongs here too.
// `tied`: whether the layout carries the rows and columns that tie the
// field automorphisms of coordinate units over GF(p^m), m > 1 (the builders
// add them for a code of more than one component); true gives the bound for
// any code of these sizes.
uint64_t incidence_memory_bytes(int q, int n, int64_t S, int64_t weight_sum, int real, bool tied = true);

// incidence_memory_bytes with the sizes it was given and the rows and
// columns of the layout it counted.
struct incidence_estimate {
  int64_t words = 0;       // S, the selected words
  int64_t weight_sum = 0;  // their non-zero entries in all
  uint64_t rows = 0;
  uint64_t columns = 0;
  uint64_t bytes = 0;
};
incidence_estimate estimate_incidence(int q, int n, int64_t S, int64_t weight_sum, int real,
                                      bool tied = true);
// The estimate for the words selected now (codeword_store for q <= 4, dmatq
// otherwise) of the current generator matrix mata[1], in the form
// real_aut_mode gives, tied when the builders will tie the field
// automorphisms of its coordinates (over GF(p^m), m > 1, a code of more than
// one component).
incidence_estimate selected_incidence_estimate();

// The check of a code whose words are selected, before
// build_code_incidence: true when selected_incidence_estimate stays within
// kIncidenceMaxBytes.
// Otherwise the console gets " Code %d needs %llu MiB for its incidence
// matrix of %llu x %llu (limit %llu MiB) and is skipped\n" with the code's
// number field, and the caller skips the code without counting it.
bool code_incidence_memory_fits(const qmat& code);

// ---- Builders ----

// The form chosen by real_aut_mode (0 normal, else real automorphism);
// `mat.k` is left to the word sources. A matrix of MAXH columns or more ends
// the run with the assertion report "(MAXH-1)<mat.n" (unit distw): callers
// check incidence_columns_bound first.
void build_code_incidence();
// The normal form: q < 5 to incidence_from_selected_words, else
// incidence_from_words_q_ge5.
void incidence_dispatch();
// The normal-form layouts for q = 2, 3, 4 and their closing rule.
void incidence_from_selected_words();

// Block of entry e (0..2, 0..3; others write nothing) at row block a and
// column block b, every entry written; then cv is added to the block's first
// column value and copied to its other columns.
//   q = 3: 0 = 00/00, 1 = 01/10, 2 = 10/01
//   q = 4: 0 = zeros, 1 = 001/100/010, 2 = 100/010/001, 3 = 010/001/100
void mat_put_block_ternary(int32_t a, int32_t b, int8_t e, int32_t cv);
void mat_put_block_quaternary(int32_t a, int32_t b, int8_t e, int32_t cv);
// mat.m += 1; the new row cleared over mat.n columns, with ones in columns
// 2a-1, 2a (pair) or 3a-2..3a (triple).
void mat_append_pair_row(int32_t a);
void mat_append_triple_row(int32_t a);

// ---- Field-block layouts (from the byte rows of dmatq) ----

// Normal form, q >= 5: prime q (charq[q] == q) clears invcolval[1..2(q-1)n]
// and runs mat_build_prime_b, other q run mat_build_ext; then the closing
// rule.
void incidence_from_words_q_ge5();
// Real-automorphism form, q >= 3: clears invcolval[1..2(q-1)n] when q > 4
// (for q = 3, 4 the values of the word pass stay), mat_build_prime, then the
// closing rule.
void incidence_general_q();

// Prime layout, words on the rows (tr_flag 0): ((q-1)S + 2(q-1)n) x 2(q-1)n;
// over GF(p^m), m > 1, for a code of more than one component then n d m
// tag rows (d = prime_tag_modulus(q)) and m F columns (marker columns of
// kind 1).
// invt.n := mat.n, pointnum cleared, invcolval left as the caller set it on
// the units' columns.
void mat_build_prime();
// Prime layout of the normal form: words on the rows when n < S or S = 0
// (invt.n set, invcolval and pointnum cleared), else coordinates on the rows
// with one unit per word (tr_flag 1; invt left alone).
void mat_build_prime_b();
// Extension layout of the normal form, (q-1) columns per unit, same
// orientation rule; invt.n set, invcolval and pointnum cleared. After the
// structure rows, (q-1) m rows per unit and m marker columns (kind 1) that
// tie the field automorphisms of the units (q = p^m): always with the words
// as units, with the coordinates as units for a code of more than one
// component.
void mat_build_ext();

// The number of components of the code spanned by rows 1..m of `words`
// (over the current field): the parts of the finest split of its
// coordinates into sets on which it is a direct sum, each zero coordinate a
// part of its own; 0 for no coordinates.
int32_t code_component_count(const qmat& words);

// The degree m of GF(q) over its prime field (1 for a prime q and for q
// without a field).
int32_t field_degree(int32_t q);
// The least divisor d of q-1 modulo which the characteristic p has order
// m = field_degree(q) (1 when m = 1): the tag rows of the prime layout join
// the links and the elements of a unit by their residues mod d.
//   q:  4  8  9  16  25  27  32  49  64
//   d:  3  7  4   5   3  13  31   4   9
int32_t prime_tag_modulus(int32_t q);

// Block of the non-zero entry e at row block a, unit b: row t (0..q-2) of
// the block has its one in element column (log e + t) mod (q-1) of the unit
// (prime: unit columns q..2q-2 after q-1 link columns; extension: columns
// 1..q-1). e <= 0 or q < 2 writes nothing.
void mat_put_block_prime(int32_t a, int32_t b, int32_t e, int32_t q);
void mat_put_block_ext(int32_t a, int32_t b, int32_t e, int32_t q);
// The 2(q-1) structure rows of units 1..C after R(q-1) block rows, copied
// from gf_struct (prime: all 2(q-1) columns; extension: the element columns).
void mat_put_field_rows(int32_t C, int32_t R, int32_t q);
void mat_put_field_rows_ext(int32_t C, int32_t R, int32_t q);

}  // namespace kodra
