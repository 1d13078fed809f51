// Automorphisms found by the canonical search: the stored generators, the
// column orbits of the group they generate, the orbit-minimum marks that prune
// candidates, and the orbits of the generators that fix a path prefix.
//
// An automorphism is a column map g with a row map h such that
// entry (h(r), g(c)) = entry (r, c) of `mat`; leaf_compare leaves the pair of
// its last equal comparison in col_autmap and num.a.
#pragma once

#include <cstdint>
#include <vector>

#include "canon/canonmem.h"

namespace kodra {

extern uint8_t search_running;  // 1 while a search runs

// col_orbits := the discrete partition {1}, ..., {n}; orbit_min[c] := 1.
void orbits_init_discrete();
// orbit_index[c] := index of the col_orbits cell holding c.
void orbits_cell_map();
// Joins col_orbits with the cycles of col_autmap (whole old orbits absorbed,
// cells in increasing order of their smallest column, smallest first);
// rebuilds orbit_min and orbit_index. Returns 1 when orbits merged, else 0.
// orbit_index must describe col_orbits (as orbits_cell_map and every join
// leave it).
int orbits_join_automorphism();
// Stores (col_autmap, num.a) as generator ngens + 1; when the store is full,
// stops the search with search_status 1 and stores nothing. Returns 1 when
// stored, 0 when the search was stopped.
int generator_store();
// stab_min[c] := 1 iff c is the smallest of its orbit under the stored
// generators that fix p.a[1..p.n].
void stabilizer_orbits(const ilist& p);
// Keeps in `list` (in order) only the columns that are stabiliser orbit
// minima for the prefix p.a[1..level] (level = p.n).
void candidates_orbit_minima(ilist& list, const ilist& p, int32_t level);
// First level i in 1..L where p and best differ; none: "ERROT GCD" and the
// assertion report.
int32_t best_path_divergence(const ilist& p, const ilist& best, int32_t L);

// 1 iff map[x] = x for every x of the list.
int perm_fixes_list(const std::vector<int32_t>& map, const ilist& list);

}  // namespace kodra
