// Linear algebra over GF(q) on byte matrices: one Gauss-Jordan elimination
// that gives the rank, the column-permuted systematic form and the
// parity-check (dual) matrix of a matrix. This header also brings in the
// other topics of the subsystem: echelon bases grown one vector at a time on
// byte rows and on bit-sliced rows, word arithmetic over GF(3) and GF(4),
// and the disjoint information sets of a code.
//
// All arithmetic goes through the tables of the current field (set_field);
// entries are element numbers 0..q-1, rows and columns count from 1.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"
#include "linalg/byte_basis.h"
#include "linalg/infsets.h"
#include "linalg/word_basis.h"
#include "linalg/word_vectors.h"

namespace kodra {

// Reduced form left by qmat_systematic, qmat_dual, disjoint_infsets and the
// file converters; kept until the next such call.
extern qmat rref_work;

// Reduced form of src in `work` (which must hold src.m rows of src.n
// columns), r being the rank:
//  - rows 1..r are the pivot rows in the order of the source rows that made
//    them (pivots are not sorted); row i is 1 at its pivot column piv[i] and
//    0 at the pivot column of every other pivot row;
//  - rows r+1..src.m are the dependent source rows, copied unreduced from the
//    source, in source order;
//  - work.k := r, work.q := src.q.
// Mode 1 then writes the systematic form into `out`, mode 3 the parity-check
// matrix; any other mode leaves `out` alone. Returns r.
int qmat_rref(qmat& work, const qmat& src, qmat& out, int mode);

// dst shaped src.m x src.n over src.q and reduced in place; returns the rank.
int qmat_rank(qmat& dst, const qmat& src);

// out := the systematic form [I | A] of src in permuted columns (the pivot
// columns in pivot-row order, then the other columns ascending); only rows
// 1..r are written, out.k := r. The reduced form stays in rref_work.
// Returns r.
int qmat_systematic(qmat& out, const qmat& src);

// out := a parity-check matrix of src: n - r rows [-A^T | I] in the source's
// own column positions; out.m = out.k = n - r. Returns the rank r of src
// (not the number of dual rows).
int qmat_dual(qmat& out, const qmat& src);

// True when the code spanned by rows 1..G.m of G meets its (Euclidean) dual
// only in 0: G and its parity-check matrix, left in `dual` (qmat_dual),
// together have rank n, and dim(C + C^perp) = n - dim(C meet C^perp).
bool qmat_hull_trivial(const qmat& G, qmat& dual);

// The two output builders over a reduced form (reduced.k = r) and its pivot
// list piv[1..r].
void qmat_systematic_from_rref(const std::vector<int32_t>& piv, const qmat& reduced, qmat& out);
// Shapes out to (n - r) x n over reduced.q itself, so it never depends on a
// row count guessed before the elimination.
void qmat_dual_from_rref(const std::vector<int32_t>& piv, const qmat& reduced, qmat& out);

}  // namespace kodra
