// Weight spectra by enumerating every non-zero codeword once per class of
// scalar multiples (first non-zero coefficient 1), the full-enumeration
// distance test, and all codewords sorted by weight.
//
// Every operation sets up information set 1 as the whole code (systematic
// form at depth = rank) and runs the enumeration engine from its first row.
// Afterwards `Aspec`[w] (w >= 1) is A_w / (q - 1) and `Aspec`[0] is 0; the
// saving operations leave one word per class in `codeword_store` (while
// `word_packing` is set) or `dmatq`, with its weight in the row header.
//
// The store needs (q^k - 1)/(q - 1) rows. The saving operations check that
// count in 64 bits against the store's 32-bit row index and a memory bound
// before anything is shaped; a code beyond them is refused with a message
// (false), nothing is enumerated, and the caller goes on with its next code.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

// Estimated bytes the all-codewords store may take.
constexpr uint64_t kAllCodewordsMaxBytes = uint64_t{8} << 30;

// (q^k - 1)/(q - 1) in 64 bits, saturating at the largest u64; 0 for k <= 0.
uint64_t scalar_classes(int k, int q);

// true when the store (and `copies` - 1 further arrays of the same height,
// such as the trim basis of a generating set) for every codeword of `code`
// fits the row index and kAllCodewordsMaxBytes; otherwise prints why the code
// is skipped and returns false.
bool all_codewords_fit(const qmat& code, int copies);

// Aspec := the spectrum; nwords := the number of scalar classes. Nothing saved.
void spectrum_count(const qmat& code);
// The same, and every codeword saved with its weight (nwords rows).
bool spectrum_save(const qmat& code);
// 1 when the code has no non-zero word of weight <= code.extra - 1; 0 when it
// has one or its rows are dependent (rank below code.k).
int mindist_atleast_required_full(const qmat& code);
// spectrum_save, then the stable counting sort of the store by weight: rows
// 1..nwords ascending, the store's m = nwords, Bspec[w] = the row of the last
// word of weight w (0 for weights that do not occur). Only row pointers move.
bool all_codewords_sorted_by_weight(const qmat& code);
// The common core under the mode flags the caller set in infsettv.
bool spectrum_all_codewords(const qmat& code);

// The code's columns := its distinct non-zero columns in normal form (first
// non-zero entry 1), in order of first appearance; infsettv.prop[1..c] their
// multiplicities, prop[0] the zero columns.
void projective_columns(qmat& code);
// The earlier sort: in byte mode dmatq's row count is left as it was.
bool all_codewords_sorted_old(const qmat& code);
// Per coordinate, the number of minimum-weight codewords (one per class) that
// are non-zero there, appended to "RES" as a one-row integer block.
bool minweight_support_counts(const qmat& code);

}  // namespace kodra
