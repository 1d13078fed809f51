// The operations of the canonical labelling search (callers outside this
// subsystem use only mat_canonize and the results in canon.h).
#pragma once

#include <cstdint>
#include <vector>

#include "canon/canonmem.h"

namespace kodra {

// Depths of the best leaf, the first leaf and the node tested last, and the
// comparison state of that node against the best and the first leaf.
extern int32_t best_depth, first_depth, cur_depth;
extern int32_t cur_cmp, cur_eq_best, cur_eq_first;

// What the last search did, for measurements: refinements on the first
// path (the root included) and below it, leaves other than the first,
// candidates dropped by the node invariant before refinement, refined nodes
// dropped by their hash, candidates skipped as non-minima of their orbit at
// the exploring level; `runs`: searches of the last mat_canonize (retries on a
// capacity included; the other counts are those of the last one).
struct search_counts {
  int64_t first_path = 0, nodes = 0, leaves = 0, pruned_invariant = 0, pruned_hash = 0,
          orbit_skipped = 0, runs = 0;
};
extern search_counts search_stats;

// The node invariant of a large matrix (rows x columns + 11111 >= 2^31) is
// summed term by term; that of a smaller one follows from its parent's. 1
// sums every matrix term by term (tests; the values are the same).
extern int32_t node_sums_by_terms;

// One complete search (mode 1: initial column colours from start_colours),
// on the live partitions of cells.h. The level and generator capacities grow
// while it runs, so it ends with search_status 0 (a status 1 or 3 would come
// only from a generator_store called without room).
void canon_search(int mode);
// Root refinement and first descent to a leaf, on the live partitions (called
// by canon_search after its set-up); true. The leaf is at level `level`
// (depth level - 1).
bool first_path(int32_t& level);

// Target := the first cell of greatest size.
void target_cell_first_largest(opart& p);
// Target := the first cell of smallest size among cells with 1 < size < nelem.
void target_cell_smallest(opart& p);
// list := the elements of the target cell, in cell order.
void target_cell_list(ilist& list, const opart& p);
// New := old with the first element of the target cell split off as a
// singleton cell in the target's place; col_splitters := {target}. Returns it.
int32_t individualize_first(const opart& old_part, opart& new_part);
// The same with column x moved to the front of the target cell (the element
// there takes x's old position).
void individualize_element(const opart& old_part, opart& new_part, int32_t x);
// Smallest element of the list greater than `current` (0 when there is none).
int32_t next_candidate(const ilist& list, int32_t current);

// Invariant of the node at level L (computed on colpart[L], rowpart[L]).
int32_t node_invariant(const ilist& p, int32_t L);
int32_t node_invariant_rowseq(const ilist& p, int32_t L);
int32_t node_invariant_pairs(const ilist& p, int32_t L);
int32_t node_invariant_triples(const ilist& p, int32_t L);
int32_t node_invariant_quads(const ilist& p, int32_t L);
// 1 keep, 0 prune.
int node_test_invariant(const ilist& p, int32_t L);
// The same test with the invariant of level L given.
int node_test_value(int32_t L, int32_t value);
int node_test_hash();
void node_flags_after_new_best();
void node_flags_after_new_best_inverted();
void node_flags_reset();

// Compares the leaf (C, R) with the other leaf (C2, R2) by their permuted
// incidence matrices read row by row: 1 greater, 2 smaller, 0 equal (then
// col_autmap and num.a carry the leaf onto the other one).
int leaf_compare(const opart& C, const opart& R, const opart& C2, const opart& R2);

// A record of two int arrays with a count.
struct node_values {
  std::vector<int32_t> inv;
  std::vector<int32_t> hash;
  int32_t n = 0;
};
void list_copy(ilist& destination, const ilist& source);
void node_values_copy(node_values& destination, const node_values& source);

}  // namespace kodra
