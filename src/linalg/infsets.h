// Disjoint information sets of a code, with the generator matrix that is
// systematic on each, in infsettv, mata and mataw.
//
// After disjoint_infsets(genmat) with k = rank(genmat) > 0 and n columns:
//  - infsettv.b sets; set i holds the columns a[i][1..k[i]], increasing, and
//    k[i] is also the rank of the code on them; the sets are pairwise
//    disjoint and k[1] = k >= k[2] >= ... >= k[b]; sets 1..nfull are the
//    full ones; stamp = k[1] + ... + k[b]; vecrank[c] is 0 exactly on the
//    columns in no set;
//  - mata(i), i = 1..b: a k x n generator of the code (m = k, k field =
//    k[i]) whose rows 1..k[i] are systematic on set i (row t is 1 at
//    a[i][t], 0 at the other columns of set i) and whose further rows vanish
//    on set i; as the sets are first made, mata(1) is the reduced generator
//    with increasing pivots (set 1 the first information set in column
//    order), and an exchange may later trade one of its columns;
//  - mataw(i): its bit-sliced copy, when word_packing is on.
// A code of rank 0 has no information set: b = nfull = stamp = 0.
// While `exchange_trace` is set, exchanges between sets append trace blocks
// to "RES" in the current folder.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

// Rebuilt by every exchange pass: row 0 holds each column's position within
// its set (0 for a column in no set); row j (1..b) is 1 on the columns of set
// j with k[j] in column 0; row b + 1 is 1 on the columns in no set with their
// count in column 0. Ints, so no position or count wraps.
extern imat infset_membership;

// The exchange trace (two blocks per recomputed set) is a debugging aid: off
// by default, since it grows with every code of a run (megabytes per thousand
// small codes) and would take most of the time of a run on many codes.
extern bool exchange_trace;

// Gauss-Jordan elimination of src rows 1..src.k into target (which holds
// src.k rows of src.n columns; its row 0 is scratch) with pivots taken only
// in open columns (infsettv.vecrank == 0). Rows without a pivot fill the
// target from row src.k upwards. The pivot columns become set b + 1
// (a[b + 1][1..r], increasing, target rows sorted to match) and get their
// vecrank marks; target.k := r. b, k[], stamp and nfull are not changed.
// Returns the rank r on the open columns (0: no set is written).
int systematic_form_next(qmat& target, const qmat& src);
// The same, the pivot columns becoming set bk (bk <= b), range-checked.
int systematic_form_at(qmat& target, const qmat& src, int bk);

// Builds the sets of genmat (whose m and k fields must agree), runs the
// exchange passes and packs the matrices.
void disjoint_infsets(const qmat& genmat);
// One set, set 1 (written while b stays 0), for the enumeration of every
// codeword of G: lcv[1] = k[1] = its rank, mata(1) systematic on it.
void rank_and_first_infset(const qmat& G);
// mataw(i) := bit-sliced copy of mata(i), by the q of mata(1) (2, 3, 4;
// other q leave mataw alone).
void pack_infset_matrix(int i);

// The stop test, else one exchange pass: 0 = stop, non-zero = go on.
int improve_infsets_step();
// One exchange pass: 1 when an exchange was made, else 0.
int improve_infsets();
// The exchange candidate for column `off` of the last set: a column i of a
// full set J (returned in J) such that the first partial set can gain i and
// set J can trade i for off; 0 when there is none.
int find_infset_exchange(int off, int& J);

// dst := src on rows 1..src.m, columns 1..src.n; dst.n, dst.q from src,
// dst.m = dst.k = src.m (dst is shaped when its capacity is short).
void qmat_copy_as_full(qmat& dst, const qmat& src);

}  // namespace kodra
