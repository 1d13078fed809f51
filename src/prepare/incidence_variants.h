// Earlier and alternative forms of the incidence builders and their block
// writers. No run of the programs calls them; they are kept for comparison
// with the builders of code_incidence.h, and write into the same globals.
#pragma once

#include <cstdint>
#include <vector>

namespace kodra {

// ---- Builders ----

// q > 2: incidence_general_q. q = 2, words on the rows (tr_flag 0): the byte
// rows of dmatq when word_packing is clear; in packing mode the marked words
// with their class values when pair_invariant_option is set, else every
// stored word without values. Then the closing rule.
void build_code_incidence_old();

// q = 2 in packing mode with the pair-invariant option: the marked words and
// the unmarked words of weight `key`, as columns (coordinates on the rows,
// tr_flag 1); while invt_on is 0 each word column gets the value
// (7 * weight + pair invariant) mod 1111. q > 2: the words of dmatq as units
// of 2(q-1) columns laid with mat_put_block_table (coordinates as row blocks,
// tr_flag 1), then a pair row and a block row per word. Then the closing rule.
void build_code_incidence_keyed(int32_t key);

// Builds `mat` in the older ways (q = 2: the transpose of dmatq, or in
// packing mode the marked words and the words of weight w as columns with
// the weights of the stored words in row 0; q > 2 as the keyed builder) and
// appends it with the information sets to the file "RES" of the current
// folder.
void mat_build_and_write(int32_t w);

// ---- Block and row writers ----

// Twin of mat_put_block_quaternary with the blocks 1 = 100/010/001,
// 2 = 010/001/100, 3 = 001/100/010.
void mat_put_block_quaternary_b(int32_t a, int32_t b, int8_t e, int32_t cv);
// A cleared row appended, with ones in the 2(q-1) columns of coordinate a.
void mat_append_block_row(int32_t a, int32_t q);
// mat_append_block_row's form with units of w columns and the row counter
// `count` (incremented; the row it then names is written).
void mat_append_block_row_ext(int32_t a, int32_t w, int32_t& count);

// Prime-layout block from the element-block tables of GF(3), GF(5), GF(7):
// row t (0..q-2) of row block a copies, over the 2(q-1) columns of unit b,
// the pattern row that gf_block_row names for e and t.
void mat_put_block_table(int32_t a, int32_t b, int32_t e, int32_t q);
// (q-1)-column units, every entry of the block written:
//   circulant: for e > 0 row t (0..q-2) has its one in unit column
//              1 + ((t + e - 1) mod (q-1));
//   table_b:   row t (1..q-1) has its one in unit column e * t (field product);
//   mult:      entry (t, s) (1..q-1) is 1 when e * s * t = 1;
//   shift:     the fixed shifts 1, 2, 0, 3 of e = 1..4: row t (0..q-2) has its
//              one in unit column 1 + ((shift + t) mod (q-1));
//   shift2:    the same shifts, with ones on two neighbouring cyclic diagonals.
void mat_put_block_circulant(int32_t a, int32_t b, int32_t e, int32_t q);
void mat_put_block_table_b(int32_t a, int32_t b, int32_t e, int32_t q);
void mat_put_block_mult(int32_t a, int32_t b, int32_t e, int32_t q);
void mat_put_block_shift(int32_t a, int32_t b, int32_t e, int32_t q);
void mat_put_block_shift2(int32_t a, int32_t b, int32_t e, int32_t q);
// Earlier structure rows of units 1..C after R(q-1) block rows, q-1 rows per
// unit: row r copies the corner gf_struct[r][1..q-1] of the pattern into the
// unit's columns and adds a pair of ones in the unit's columns r and
// r mod (q-1) + 1 (tail_table) or in its columns r and q - r (tail_table_b).
void mat_put_tail_table(int32_t C, int32_t R, int32_t q);
void mat_put_tail_table_b(int32_t C, int32_t R, int32_t q);

// ---- Column values ----

// d added to the 2(q-1) columns of unit b once for each of the q-1 rows of
// row block a (a and e name the block only).
void invt_add_block_colour(int32_t a, int32_t b, int32_t e, int32_t q, int32_t d);
// Every column of unit u (2(q-1) columns each, u = 1..mat.n / (2(q-1)))
// gets the value pointnum[u].
void invt_set_block_colours(int32_t q);

// ---- Comparison with a reference row ----

// The reference vector (entries 1..n) and the number of the last row that
// matched it (0 while none did).
struct refrow_record {
  std::vector<uint8_t> ref;
  int32_t hit = 0;
};
extern refrow_record refrow;

// Compare entries 1..n of `row` (the row numbered `number` being laid) with
// the reference; when every entry passes, refrow.hit := number and true.
//   match:          row[j] = row[1] * ref[j];
//   match_scaled:   row[j] = c * ref[j] for one common non-zero c;
//   match_nonzero:  row[1] != 0 and row[j] = row[1] * ref[j];
//   match_exact:    row[j] = ref[j].
bool refrow_match(const uint8_t* row, int32_t n, int32_t number);
bool refrow_match_scaled(const uint8_t* row, int32_t n, int32_t number);
bool refrow_match_nonzero(const uint8_t* row, int32_t n, int32_t number);
bool refrow_match_exact(const uint8_t* row, int32_t n, int32_t number);

}  // namespace kodra
