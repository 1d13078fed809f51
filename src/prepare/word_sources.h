// Word sources: the generating set of low-weight codewords from which the
// incidence matrix of a code is built, and the matrix itself.
//
// Both sources leave in the store (codeword_store for q <= 4 with the word
// modes set, dmatq otherwise) the codewords, one per scalar class, of every
// weight up to the least weight W at which they span the code, in ascending
// weight; in packing mode with the pair-invariant option the words of each
// weight stand in pair-invariant order and the words of every invariant
// class that raised the rank are marked. Both select the same words for the
// same code; they differ in cost only. Then build_code_incidence, and
// mat.k := mat.m (the store of canonical forms records it as the row count).
//
// The caller has read the code, switched the field and set word_packing,
// pair_invariant_option and real_aut_mode.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

// Every codeword listed, the lightest that span kept
// (generatingset_fromall_inv with pair_invariant_option, else
// generatingset_fromall). Returns mat.m, or -1 when the code has too many
// codewords to list or its incidence matrix would pass its memory bound
// (code_incidence_memory_fits; a message says so, nothing is built).
int32_t prepare_by_generating_set(const qmat& code);
int32_t prepare_by_generating_set_call(const qmat& code);

// The minimum distance by information sets, then codewords saved weight by
// weight from it (generatingset_fromweight_inv in packing mode, else
// generatingset_fromweights over the weights weight_list admits, after
// which dmatq.q := q and dmatq.k := dmatq.m). The two records are the work
// bases of the generating set (byte rows and bit-sliced rows). false, with
// the message, when the incidence matrix would pass its memory bound
// (nothing is built).
bool prepare_by_infoset_words(const qmat& code, qmat& byte_basis, wmat& packed_basis);

// The two steps of each source, for a caller that decides itself what a
// matrix past its memory bound means: the words selected (false when the
// code has too many codewords to list), then the matrix built from them.
bool select_by_generating_set(const qmat& code);
void select_by_infoset_words(const qmat& code, qmat& byte_basis, wmat& packed_basis);
// code_incidence_memory_fits, then build_code_incidence and mat.k :=
// mat.m; false, with its message and nothing built, past the bound.
bool build_selected_incidence(const qmat& code);

}  // namespace kodra
