// Generating sets drawn from the list of all codewords, for codes small
// enough to list every codeword (one per scalar class).
//
// Both operations leave in the store (`codeword_store` while `word_packing`
// is set, else `dmatq`) every codeword of weight at most W, sorted by weight,
// where W is the least weight at which the codewords of weight <= W span the
// code; the store's row count is cut to them.
#pragma once

#include "core/records.h"

namespace kodra {

// The cut after the weight that completes the rank, in either store. false
// when the code was refused (too many codewords to store; message printed).
bool generatingset_fromall(const qmat& code);

// Weight by weight: each batch of equal weight is ordered by the pair
// invariant (while `pair_invariant_option` is set; otherwise every word of
// the batch gets class 1 and keeps its order) and added to the basis, which
// marks the classes that raised the rank. Bit-sliced store only: with
// `word_packing` clear it prints " ERROR in func generatingset_fromall_inv",
// sets the row count of `codeword_store` to `nwords` (at most its capacity)
// and returns false without enumerating. false also for a refused code.
bool generatingset_fromall_inv(const qmat& code);

}  // namespace kodra
