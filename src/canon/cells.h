// The partitions of the running search, kept once and refined in place: the
// search moves down by individualising a column and refining, and back up by
// undoing a trail with one entry per cell split, so no level stores a
// partition of its own and a node costs what its refinement touches.
//
// The elements of a side sit in an array by position (lab, with pos its
// inverse); a cell occupies the positions start .. start + size - 1 and the
// cells tile 1..N in cell order, so the index of a cell (its place in the
// order) is the number of cell starts up to its start. A cell has an id,
// stable while it exists: a split leaves the id on its first piece and gives
// the other pieces new ids. Inside a cell the elements stand in no particular
// order: only the sets of the cells enter the refinement, the node values and
// the leaves (the pieces of a split are ordered by count alone, and the
// candidates of a cell are taken in increasing order by whoever needs them).
//
// The refinement is the equitable refinement of refine.h, step for step and
// splitter for splitter, with the same cells in the same order and the same
// trace hash; a split counts only the incidences of the splitter cell (or,
// for a dense matrix and a large splitter, counts by word operations on the
// bit matrices of refine.h) and moves only the elements they reach, and its
// undo restores what it moved. Going back to a node over many splits takes a
// copy of the node's cells instead, made the first time.
#pragma once

#include <cstdint>
#include <vector>

#include "canon/canonmem.h"

namespace kodra {

struct live_side {
  int32_t N = 0;
  std::vector<int32_t> lab;          // by position: the element there
  std::vector<int32_t> pos;          // by element: its position
  std::vector<int32_t> cell_of;      // by element: id of its cell
  std::vector<int32_t> start, size;  // by cell id
  // The cell starts (brought up to date when read): a bit per position, and
  // a Fenwick tree over the words of the bits (entry w + 1 for word w) with
  // the number of starts in each; the words' tree is small enough to stay in
  // the first-level cache where a tree over positions would not.
  std::vector<uint64_t> start_bits;
  std::vector<int32_t> word_tree;
  int32_t nwords = 0;
  // The starts before each word of start_bits (live_start_prefix), made at
  // trail length prefix_mark; prefix_low is the least trail length since.
  std::vector<int32_t> prefix;
  std::size_t prefix_mark = 0, prefix_low = 0;
  bool prefix_made = false;
  bool word_tree_kept = true;  // false: word_tree is stale, cell indices come through prefix
  int32_t ncells = 0;
  int32_t nonsingle = 0;  // elements in cells of two or more
  int32_t free_id = 0;    // ids 1..free_id - 1 are in use
  int64_t version = 0;    // changes with every split and undo
};

extern live_side live_cols, live_rows;

// Id of the cell covering position p.
inline int32_t live_cell_at(const live_side& s, int32_t p) { return s.cell_of[s.lab[p]]; }

// Loads the live sides from the partitions C (columns) and R (rows), which
// must cover all elements of `mat` (empty cells are dropped: they remain only
// when no refinement ran), and empties the trail. The refinement counts on the
// incidence lists of `mat` (incidence_lists_build(true), refine.h).
void live_load(const opart& C, const opart& R);

// Refines the live pair just loaded from C (the initial column cells, empty
// ones included, and one row cell) as refine_equitable in mode 0; sets
// trace_hash.
void live_refine_root(const opart& C);

// Index of the cell holding element e (1 for the first cell).
int32_t live_cell_index(live_side& s, int32_t e);
// The sum of the cell indices of the elements e[0 .. k - 1].
int64_t live_cell_index_sum(live_side& s, const int32_t* e, int32_t k);

// Marks a function whose population counts (live_popcount, whose pattern
// the compiler knows, or __builtin_popcountll) should use the processor's
// instruction where it has one: a second copy of the function is built for
// it and chosen when the program is loaded.
#if defined(__GNUC__) && defined(__x86_64__)
#define KODRA_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define KODRA_POPCOUNT_CLONES
#endif

// Bits set in x, branch-free (no processor instruction is assumed).
inline int32_t live_popcount(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<int32_t>((x * 0x0101010101010101ull) >> 56);
}

// Brings s.prefix up to date (s.nwords entries: the cell starts before each
// word of s.start_bits), for many cell indices while s does not change. The
// prefix stands while the trail has not gone below the length it was made at
// and is back at that length (the cells are then those it was made from).
void live_start_prefix(live_side& s);
// From now until the next live_load the splits leave the words' tree of s
// alone and its cell indices come through its prefix: for a side whose
// indices are read many at a time.
void live_drop_word_tree(live_side& s);
// Index of the cell holding element e, through s.prefix (up to date).
inline int32_t live_cell_index_in(const live_side& s, int32_t e) {
  const int32_t p = s.pos[static_cast<std::size_t>(e)], w = p >> 6;
  return s.prefix[static_cast<std::size_t>(w)] +
         live_popcount(s.start_bits[static_cast<std::size_t>(w)] & (~uint64_t{0} >> (63 - (p & 63))));
}

// The first column cell of greatest size (its id).
int32_t live_target_cell();

// The touch token of the refinement passes: each pass takes the next one,
// and after 2^32 - 2 of them they start again from 1. Setting it stands for
// the passes in between (a long search), so the wrap-round can be run.
uint32_t live_pass_token();
void live_set_pass_token(uint32_t t);

// Trail length, and undo of every split made after that length.
int64_t live_trail_mark();
void live_undo(int64_t mark);
// The position ranges of the column cells split since the trail had length
// mark: their start and size, in pairs, into out; false (out unfinished) when
// they are more than `most`.
bool live_col_ranges_since(int64_t mark, std::size_t most, std::vector<int32_t>& out);

// Splits column x off the front of its cell (x's cell: the singleton, the rest
// the next cell) and refines to an equitable pair, as refine_equitable in mode
// 1 with the new singleton as the only splitter; sets trace_hash.
void live_individualize_and_refine(int32_t x);

// After live_individualize_and_refine: the start positions of the column
// cells it made into live_new_col_starts, the row cells it made into
// live_new_row_cells (in the order made), each with the cell it was split
// from in live_new_row_parents.
void live_collect_new_cells();
extern std::vector<int32_t> live_new_col_starts, live_new_row_cells, live_new_row_parents;

// The elements of cell id in increasing order, into out[0 .. size - 1].
void live_cell_sorted(const live_side& s, int32_t id, int32_t* out);

// The elements of the side in cell order, each cell increasing, into
// p.elements, with the cells in p.start, p.size.
void live_to_opart(const live_side& s, opart& p);

}  // namespace kodra
