// Rows of a code table written from column counts: each count c of value j
// becomes c consecutive columns holding j, in the order of the counts.
#pragma once

#include "generation/gen_state.h"

namespace kodra {

// For each block b = 0..blocks - 1 and j = 0..q - 1: counts[b][0][j] copies
// of j into row a - 1 from column 0; n := the number written, k := a.
void columns_from_multiplicities(gen_table& table, const count_cube& counts, int q, int blocks,
                                 int a);
// The same into row a from column 1; n := a + written, k := a.
void columns_from_multiplicities_b(gen_table& table, const count_cube& counts, int q,
                                   int blocks, int a);
// As the previous one with rows of 65 counts: counts[b][j].
void columns_from_multiplicities_c(gen_table& table, const count_plane& counts, int q,
                                   int blocks, int a);
// Row a from per-type counts counts[t][v] (t = 0..types - 1, v = 0..q - 1),
// the type of each column in row 0; rows 0 and a are cleared first, the
// columns stop at N - K of the table; n := a + N - K, k := a, q := q.
void columns_from_multiplicities_d(gen_table& table, const count_plane& counts, int q,
                                   int types, int a);
// k := a, q := q, n := N - K + a; row a, columns 0..N - K := new_row; row 0
// over the same columns := 0.
void columns_from_table(gen_table& table, int q, int a);

}  // namespace kodra
