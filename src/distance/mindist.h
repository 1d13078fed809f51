// The minimum-distance driver and the planned enumerations over the disjoint
// information sets of a code.
//
// Every operation recomputes the information sets of the code it is given
// (disjoint_infsets) and resets the flags and counters it uses. Afterwards
// `infsettv` holds the sets, the final depths, minwt, found, nwords and
// Aspec; the saving operations leave the words in `codeword_store` (while
// `word_packing` is set) or `dmatq`.
//
// A code of rank 0 has no information set and no non-zero word: every
// operation returns at once (mindist gives 0, the tests for absent words
// give 1, nothing is counted or saved).
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

// When allocated (mem 1), byte w of row 0 is 1 for every weight w from which
// generatingset_fromweights may take words.
extern qmat weight_list;

// The minimum distance of the code (rows: its dimension, m == k), left in
// infsettv.minwt too. The lower bound L (the sum of lcv + 1 over the full
// sets and the partial sets of non-zero depth) rises one set at a time until
// it reaches the least weight met.
int mindist(const qmat& genmat);

// Plans the depths that meet every codeword of weight <= wtarget, sets
// stopw to the last planned bound when the caller left it 0, and enumerates
// sets 1..b once, in order. Works on infsettv as the caller prepared it.
void enumerate_to_weight();

// Aspec[v] := codewords of weight v (one per scalar class) for v <= w
// (v == w when exact != 0); nwords := their total.
void count_codewords_weight(const qmat& genmat, int w, int exact);
// The same, and the words saved in rows start+1, start+2, ... of the store;
// nwords := start + their number.
void save_codewords_weight(const qmat& genmat, int w, int exact, int start);

// 1 when the code has no non-zero codeword of weight <= a, else 0.
int mindist_greater_than(const qmat& genmat, int a);
// 1 when the code has no non-zero codeword of weight <= code.extra - 1.
int mindist_atleast_required(const qmat& code);

// Generating sets of low-weight codewords. Codewords are saved weight by
// weight (exact weights) and each new batch is added to the basis of
// generatingset_fromlist until its rank is the dimension; the store's row
// count is then nwords. Both stop after weight n with the rank reached so
// far. Return the rank reached.
// From weight 1 on, the weights that `list` admits (every weight when the
// list is not allocated or class_mode is set). `unused` is not read.
int generatingset_fromweights(qmat& byte_basis, wmat& packed_basis, const qmat& genmat,
                              int unused, const qmat& list);
// From weight d0 on, every weight; with word_packing and pair_invariant_option
// set each batch is first ordered by its pair invariant.
int generatingset_fromweight_inv(qmat& byte_basis, wmat& packed_basis, const qmat& genmat,
                                 int d0);

// ---- Forms no operation of the programs takes ----
// Recounts Aspec[0..wtarget] by listing every codeword and compares with the
// counts the caller left there: "ERRORSpec %d " (and the code with its sets
// appended to "RES") per difference, then "SpecOK ".
void spectrum_selfcheck(const qmat& genmat);
// mindist by targets step, 2 step, ... (infsettv.step > 0, which nothing sets).
int mindist_stepwise(const qmat& genmat);
// The plan of enumerate_to_weight for wtarget, then stopw := wtarget and every
// set enumerated (none once found is set).
void mindist_plan_to_target();
// Saves every codeword of weight <= w under the integer form of the plan.
void enumerate_to_weight_intcost(const qmat& genmat, int w);

}  // namespace kodra
