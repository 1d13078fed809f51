// Echelon bases on bit-sliced rows for GF(2), GF(3) and GF(4): the same
// steps as the byte-row basis, on whole words.
//
// The basis is a wmat B (B.n words per row, B.k basis rows):
//  - rows 1..B.k: the basis vectors; row i is 1 at its pivot column and 0 at
//    the pivot column of every other basis row; all columns take part in the
//    row operations;
//  - word 0 of plane a of row i: the pivot column of row i;
//  - row B.k + 1: the new row; the put and scale operations set word 0 of
//    its plane b to 0; the caller keeps it within the row capacity (a broken
//    invariant ends the run);
//  - row 0 (both planes): scratch for scalar multiples.
// Pivots are searched only where the column mask, row 0 of mata(1), is 0
// (one byte per column 1..mata(1).n); mata(1) must be shaped first.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

// Add a vector; each returns the new k (unchanged when the vector reduces to
// 0 on the masked-in columns).
int wbasis_add_word_gf2(wmat& B, const uint64_t* a);
int wbasis_add_word_gf2_alias(wmat& B, const uint64_t* a);  // calls wbasis_add_word_gf2
int wmat_add_vector_ternary(wmat& B, const uint64_t* a, const uint64_t* b);
int wmat_add_vector_quaternary(wmat& B, const uint64_t* a, const uint64_t* b);

// New row := the vector, words 1..B.n (word 0 of plane b := 0).
void wmat_put_next_row(wmat& B, const uint64_t* a, const uint64_t* b);
void wmat_put_next_row_call(wmat& B, const uint64_t* a, const uint64_t* b);  // calls the above
void wmat_put_next_row_binary(wmat& B, const uint64_t* a);  // plane a only

// Pivot of the new row: the first masked-in column where it is non-zero
// becomes its pivot (word 0 of plane a) and the row is scaled to 1 there.
// Returns that column, 0 when there is none; k is not changed.
int wmat_take_pivot_binary(wmat& B);
int wmat_take_pivot_ternary(wmat& B);
int wmat_take_pivot_quaternary(wmat& B);

// gf_inv of the new row's entry at its own pivot column.
int wmat_pivot_inverse_ternary(const wmat& B);
int wmat_pivot_inverse_quaternary(const wmat& B);
// New row := e * new row, through row 0.
void wmat_scale_next_ternary(wmat& B, int e);
void wmat_scale_next_quaternary(wmat& B, int e);
// gf_neg of the new row's entry at the pivot column of row i.
int wmat_neg_entry_next_at_pivot_ternary(const wmat& B, int i);
int wmat_neg_entry_next_at_pivot_quaternary(const wmat& B, int i);
// gf_neg of row i's entry at the pivot column of the new row.
int wmat_neg_entry_at_next_pivot_ternary(const wmat& B, int i);
int wmat_neg_entry_at_next_pivot_quaternary(const wmat& B, int i);
// New row := new row + e * row i (row 0 := e * row i first); GF(2): XOR.
void wmat_xor_into_next(wmat& B, int i);
void wmat_addmul_into_next_ternary(wmat& B, int i, int e);
void wmat_addmul_into_next_quaternary(wmat& B, int i, int e);
// Row i := row i + e * new row (row 0 := e * new row first); GF(2): XOR.
void wmat_xor_from_next(wmat& B, int i);
void wmat_addmul_from_next_ternary(wmat& B, int i, int e);
void wmat_addmul_from_next_quaternary(wmat& B, int i, int e);

// Operations that do nothing: the first three return 1.
int stub_one();
int stub_one_b();
int stub_one_c();
void stub_empty();

}  // namespace kodra
