// Bit-sliced rows for GF(2), GF(3), GF(4).
//
// Coordinate p (p = 1, 2, ...) lives in word coord_word(p) = 1 + (p - 1) / 64
// of a row, at bit (p - 1) mod 64 (bit 0 least significant), mask
// coord_mask(p). Words -1 and 0 of a row are headers owned by the users.
// Plane encodings (plane a, plane b):
//   q = 2: entry = a (plane b unused);
//   q = 3: 0 = (1, 1), 1 = (1, 0), 2 = (0, 1); (0, 0) encodes no entry, so
//          the zero vector is a row of ones_word in both planes;
//   q = 4: entry = a + 2 b.
// In every word a packer clears, the bits past the last coordinate are 0.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

inline int coord_word(int p) { return 1 + (p - 1) / 64; }
inline uint64_t coord_mask(int p) { return 1ull << ((p - 1) % 64); }

// Row 0: word index of each position 1..n; row 1: bit number 1..64.
extern imat bitpos;
void bitpos_init();

// Single bits of a word row (row points at word 0's successor, i.e. row[1] is
// the first coordinate word).
uint64_t* set_bit_in_words(int p, uint64_t* row);
uint64_t* wrow_set_bit_if_one(int entry, int p, uint64_t* row);
int wrow_test_bit(int p, const uint64_t* row);

// Packers: row i of qmat c into row i of wmat w.
void wmat_pack_row_binary(wmat& w, const qmat& c, int i);
void wmat_pack_row_binary_b(wmat& w, const qmat& c, int i);
void wmat_load_binary(wmat& w, const qmat& c);
void wmat_pack_row_ternary(wmat& w, const qmat& c, int i);
void wmat_pack_ternary(wmat& w, const qmat& c);
void wmat_pack_row_quaternary(wmat& w, const qmat& c, int i);
void wmat_pack_quaternary(wmat& w, const qmat& c);

// Debug dumps, appended to "RES" in the current folder.
void dump_word_bits_res(const uint64_t& word);
void dump_row_bits_res(const uint64_t* row, int count);
void wmat_dump_binary_res_b(const wmat& w, int count);

}  // namespace kodra
