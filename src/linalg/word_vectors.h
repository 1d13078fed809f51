// Word-parallel arithmetic on bit-sliced rows over GF(3) and GF(4), in the
// plane encodings of core/bits.h: GF(3) 0 = (1, 1), 1 = (1, 0), 2 = (0, 1);
// GF(4) entry = a + 2b (2 is the generator x, 3 is x + 1, x * x = x + 1).
// Rows are word pointers whose words 1..w carry the coordinates; one word
// operation treats 64 columns. Results may be written over an argument.
#pragma once

#include <cstdint>

namespace kodra {

// Entry of a two-plane row at column c (1-based).
// GF(3): plane-b bit clear gives 1; b and a set give 0; b set, a clear 2.
int wvec_entry_ternary(const uint64_t* a, const uint64_t* b, int c);
// GF(4): a + 2b.
int wvec_entry_quaternary(const uint64_t* a, const uint64_t* b, int c);

// p := e * r on words 1..w.
// GF(3): e = 1 copies, e = 2 exchanges the planes (negation), e = 0 clears
// both planes to all bits 0 (no valid entry; the bases never scale by 0),
// any other e leaves p as it was.
void wvec_scale_ternary(uint64_t* pa, uint64_t* pb, const uint64_t* ra, const uint64_t* rb, int e,
                        int w);
// GF(4): e = 0 clears, 1 copies, 2: (b, a ^ b), 3: (a ^ b, a); other e leave p.
void wvec_scale_quaternary(uint64_t* pa, uint64_t* pb, const uint64_t* ra, const uint64_t* rb,
                           int e, int w);

// x := x + y on words 1..w.
void wvec_add_ternary(uint64_t* xa, uint64_t* xb, const uint64_t* ya, const uint64_t* yb, int w);
void wvec_add_quaternary(uint64_t* xa, uint64_t* xb, const uint64_t* ya, const uint64_t* yb, int w);

}  // namespace kodra
