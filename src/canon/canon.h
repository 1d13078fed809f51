// Canonical labelling of the 0/1 matrix `mat` under row and column
// permutations, with the automorphism group found on the way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canon/canonmem.h"

namespace kodra {

// Results of the last search (valid after mat_canonize returns).
extern opart canon_cols;   // elements[k]: the column of `mat` at canonical position k
extern opart canon_rows;   // elements[i]: the row of `mat` at canonical position i
extern uint64_t aut_order;  // group order, formed in 64-bit arithmetic (wraps at 2^64)
extern std::vector<uint32_t> aut_factors;  // orbit lengths 1..aut_nfactors, deepest level first
extern int32_t aut_nfactors;
extern uint32_t canon_cert;  // certificate of the canonical leaf, below 1111111
extern int32_t search_status;  // 0 complete, 3 level capacity reached, 1 generator store full

// Automorphisms stored by the last search.
extern int32_t ngens;
extern perm_store col_gens;                    // perm_image(col_gens, j, c): image of column c under generator j
extern perm_store row_gens;                    // perm_image(row_gens, j, r): image of row r under generator j
extern std::vector<int32_t> row_orbit_labels;  // by row: the labels of the last row_orbits
extern opart col_orbits;             // orbits of the columns, cells by increasing smallest column
extern ilist num;                    // row map of the last leaf comparison

// Labels `mat` (mode 1: initial column colours from row 0 of `col_colours`;
// any other mode: one cell). Returns 0.
int mat_canonize(int mode);

// The exact decimal order of the group of the last search: the product of
// aut_factors in arbitrary precision (equal to aut_order below 2^64).
std::string aut_order_text();

}  // namespace kodra
