// The selected words of the bit-sliced store `codeword_store` (q <= 4), as
// the incidence builders read them: rows with a non-zero mark (plane b word
// -1), their class values and their entries.
#pragma once

#include <cstdint>
#include <vector>

namespace kodra {

// Rows 1..codeword_store.m whose mark is not 0, in row order (none when the
// store holds nothing).
std::vector<int32_t> selected_packed_rows();

// (pair invariant + 10 * weight) mod 1111 of row r, on the unsigned 64-bit
// header words (plane a words -1 and 0).
int32_t packed_class_value(int32_t r);

// out[j] := the entry of row r at coordinate j = 1..n over GF(q), q = 2, 3, 4.
void decode_packed_word(int32_t r, int32_t q, int32_t n, uint8_t* out);

}  // namespace kodra
