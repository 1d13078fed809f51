// Generating sets of a code from a list of its saved codewords.
//
// The list is rows 1..infsettv.nwords of codeword_store (bit-sliced, while
// word_packing is set) or of dmatq. Its words are added in order to an
// echelon basis restricted to the columns of information set 1 until the
// basis reaches the dimension k[1]: because set 1 is an information set, the
// words taken so far then generate the code.
//
// With pair_invariant_option set (bit-sliced lists), class_table[c] records
// the rank that the last word of class c which raised the rank reached (-1:
// none did), and every listed word of such a class is marked with its class
// (plane b word -1 of its row; 0 for the other words). The class of a row is
// plane b word 0 (the pair-invariant ordinal); class values outside 0..101
// take no part in the bookkeeping.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

// Indexed by pair-invariant value or class ordinal: the counts of the last
// batch sort, then the per-class ranks of the routines below.
extern int class_table[102];

// Adds rows a, a+1, ... of the list to the basis (a = 1 starts a new basis,
// a > 1 goes on with the one the last call left) and returns the rank reached.
// The byte basis serves byte lists, the bit-sliced one bit-sliced lists.
int generatingset_fromlist(qmat& byte_basis, wmat& packed_basis, int64_t a);
// The bit-sliced form with the class bookkeeping always on.
int generatingset_fromlist_w(wmat& packed_basis, int64_t a);
// The bit-sliced form of generatingset_fromlist whatever word_packing says.
int generating_set_v0(qmat& byte_basis, wmat& packed_basis, int64_t a);

// A list sorted by weight is cut after the weight W of the word that
// completed the rank: list.m := list.k := Aspec[1] + ... + Aspec[W] when that
// is below list.m. Both return the rank reached (k[1] when the list reaches
// it); an empty list is left alone.
int generatingset_trim_w(wmat& basis, wmat& list);
int generatingset_trim(qmat& basis, qmat& list);

}  // namespace kodra
