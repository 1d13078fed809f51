// Records of the canonical search (ordered partitions, integer lists) and the
// work memory the search and its refinement run in.
//
// The work memory is sized by four capacities (levels, generators, columns,
// rows of `mat`); every array has one entry more than its capacity so that
// indices 0..capacity are valid. It is allocated by the first search, grows
// when a search needs more, never shrinks, and nothing in it is allocated
// while a search runs.
#pragma once

#include <cstdint>
#include <vector>

namespace kodra {

// An ordered partition of the elements 1..nelem into cells 1..ncells: cell i
// occupies positions start[i] .. start[i] + size[i] - 1 of `elements`, cells
// follow each other without gaps, start[1] = 1. Discrete when ncells = nelem.
struct opart {
  std::vector<int32_t> elements;  // index 1..nelem
  std::vector<int32_t> start;     // index 1..ncells
  std::vector<int32_t> size;      // index 1..ncells
  int32_t target = 0;             // cell chosen for individualisation
  int32_t nelem = 0;
  int32_t ncells = 0;
};

// A list of ints a[1..n]; a[0] is scratch where a user says so. As a stored
// automorphism, a[x] is the image of x and n is not used.
struct ilist {
  std::vector<int32_t> a;
  int32_t n = 0;
};

// Permutations of the points 1..N held by the points they move, so that the
// memory of a store follows the supports of its permutations rather than N:
// permutation j (1..count()) sends point[k] to image[k] for k in
// start[j] .. start[j + 1] - 1 (points increasing) and fixes every other
// point.
struct perm_store {
  std::vector<int64_t> start{0, 0};  // start[0] is unused
  std::vector<int32_t> point, image;
  int32_t count() const { return static_cast<int32_t>(start.size()) - 2; }
};

// Empties the store (its memory is kept for the next permutations).
void perm_store_clear(perm_store& s);
// Appends the map x -> map[x] of the points 1..n as permutation count() + 1
// (entries equal to x are fixed points); false when memory is short, the
// store then unchanged.
bool perm_store_add(perm_store& s, const int32_t* map, int32_t n);
// Image of x under permutation j (x itself when j moves it not).
int32_t perm_image(const perm_store& s, int32_t j, int32_t x);
// The points permutation j moves, increasing, with their images:
// moved[0 .. size - 1] and images[0 .. size - 1].
struct perm_support {
  const int32_t* moved;
  const int32_t* images;
  int32_t size;
};
perm_support perm_moved(const perm_store& s, int32_t j);
// map[0..n] := permutation j on the points 1..n (map[0] = 0); a moved point
// above n is left out.
void perm_expand(const perm_store& s, int32_t j, std::vector<int32_t>& map, int32_t n);

// ---- Capacities ----
extern int32_t cap_levels, cap_gens, cap_cols, cap_rows;
extern int32_t canonmem_ready;  // 1 while the memory is allocated

// ---- Per level (index 0..cap_levels) ----
extern std::vector<opart> colpart;  // column partition of the node at each level of the path
extern std::vector<opart> rowpart;  // row partition of the node at each level
extern std::vector<ilist> cand;     // candidate columns of each level
extern std::vector<int32_t> node_inv, node_hash, best_inv, best_hash, first_inv, first_hash;
extern ilist path, best_path, first_leaf_path;
extern std::vector<int32_t> tried, cmp_best, eq_first, eq_best;

// ---- Per column (index 0..cap_cols) ----
extern ilist col_splitters;  // column cells by which the rows are refined next
extern std::vector<int32_t> col_largest, keep_list, col_autmap, orbit_index, stab_free,
    stab_queue, stab_min, orbit_min, col_cellmap, start_colours, colour_count;

// ---- Per row (index 0..cap_rows); `num` (canon.h) is per row too ----
extern ilist row_splitters;  // row cells by which the columns are refined next
extern std::vector<int32_t> row_largest, row_cellmap;

// ---- Partitions of the search (canon_cols, canon_rows, col_orbits: canon.h) ----
extern opart first_leaf_cols, col_work, col_new, col_orbits_work;
extern opart first_leaf_rows, row_work, row_new;

// ---- Refinement scratch (index 0..cap_cols + cap_rows) ----
extern std::vector<int32_t> split_count, split_hist, split_pos, piece_start, piece_size,
    piece_elems;
// Cells of the partition being split that hold other than one element (the
// only cells a split pass has to look at).
extern std::vector<int32_t> open_cells;

// Makes the memory fit a search of the current `mat` with the requested level
// and generator counts (growth rule: a capacity that is reached grows, columns
// and rows to the current size + 3, levels and generators by 3 over the old
// capacity). Any failure ends the run with the assertion report.
void canonmem_ensure(int32_t levels, int32_t gens);

// Raise the level or generator capacity of the running search to L or G
// (smaller requests change nothing), keeping everything stored: levels past
// the first capacity carry no partition arrays; the generator capacity is a
// count only, since the stores (canon.h) hold the generators by their
// supports. Failure ends the run with the assertion report.
void canonmem_grow_levels(int32_t L);
void canonmem_grow_gens(int32_t G);

// Sets the capacities and allocates everything (the per-level partitions of
// the first 31 levels; the records past them have no arrays; the generator
// stores are emptied); false at the first failure (what was allocated before
// stays allocated).
bool canonmem_alloc(int32_t L, int32_t G, int32_t C, int32_t R);

// Releases what canonmem_alloc allocated; true at once when nothing is
// allocated, false as soon as an expected array is missing.
bool canonmem_free(int32_t L, int32_t G, int32_t C, int32_t R);

// End-of-run release of the global records, the code arrays and this memory;
// closes the results file. No command calls it.
void release_all_globals();

}  // namespace kodra
