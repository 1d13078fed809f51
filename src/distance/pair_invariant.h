// The pair invariant of a batch of saved bit-sliced codewords and their
// order by it.
//
// inv(c) = sum over the other words c' of the batch of sum over the non-zero
// t of wt(c + t c'), mod 101; it does not depend on the order in which the
// words were produced, nor on the scalar representative of each word. The
// batch is sorted stably by it and each word tagged with the ordinal of its
// value among the values present. Rows of codeword_store: inv in plane a word
// -1, the class ordinal in plane b word 0; row 0 is scratch.
#pragma once

#include <cstdint>

namespace kodra {

// Per invariant value 0..101: the running start offsets and the ordinals of
// the last sort (its counts are left in class_table).
extern int class_start[102];
extern int class_ordinal[102];

// Adds the pair term of rows i and j to inv(i) and inv(j), by the q of
// mata[1] (nothing for q > 4).
void pairinv_add(int64_t i, int64_t j);
void pairinv_add_q2(int64_t i, int64_t j);
void pairinv_add_q3(int64_t i, int64_t j);
void pairinv_add_q4(int64_t i, int64_t j);

// Rows from+1..end: invariants (only for batches of at most 299 words; a
// larger batch keeps every invariant 0), a stable sort by invariant that
// moves row pointers only, and the class ordinals.
void sort_codewords_by_pairinv(int64_t from, int64_t end);

}  // namespace kodra
