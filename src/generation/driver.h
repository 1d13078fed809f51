// One generation run: level 1 seeded from the allowed first rows, then every
// accepted code of level L expanded, depth first, into its children of level
// L + 1, until level K.
//
// A child of a parent P of level L takes its new row L + 1 from a sibling
// pattern: a record of P's own level file (a candidate of P's parent that
// passed the restrictions, P itself among them). The pattern fixes, for
// every column type (the columns agreeing in rows 1..L - 1), how many of its
// columns get each new value; the split distributes those counts over the
// parent's values in row L. Every split that respects PROPORTIONAL of level
// L + 1 (at most that many columns of A equal in rows 1..L + 1) becomes a
// candidate, in lexicographically decreasing order of the split vectors.
//
// The store of canonical forms is emptied for every parent, so it only ever
// compares the children of one parent.
#pragma once

#include <cstdint>
#include <cstdio>

#include "generation/gen_state.h"

namespace kodra {

// The last row index of the sibling record being split (record_rows - 1 of
// that record).
extern int32_t sibling_last_row;

// One run with the parameters in gen_settings and gen_code: names and opens
// the output, header and table files (output_base from N, K, D, Q; brute
// mode also sets DD := 1 and every PROPORTIONAL := 320), seeds level 1,
// expands the levels, writes the table file and the trailers. Clears
// invt.addinp at the end, so no later labelling is coloured by the last
// candidate. True after a complete run. False, with a console message and
// nothing written, when the run is refused (its first level would pass
// kLevelFileMaxBytes, or the incidence matrices of its candidates would
// pass their memory bound before any codeword: level1_fits,
// candidates_fit_memory) or when one of the three files cannot be created
// (one that is not a regular file, the store file or another of them under
// a second name among them). Once the run has begun, every failure to open,
// write, copy or close one of its files ends the program with a message
// naming the file (status 1), and so does a candidate whose incidence
// matrix would pass the bound with the words it selects
// (candidate_memory_fits_or_end), before any trailer is written.
bool start_generation();

// Expands every accepted record of real_sol.L, depth first; returns at once
// when L = K.
void generate_level(int L, count_cube& rest, count_plane& siblings);

// Enumerates the splits of the cells (t, v), t = 0..sibling_last_row, v =
// 0..q - 1 (in that order) for the current parent and sibling pattern, from
// position j of cell (t, v) with b columns still to place there; PUTN1
// columns are placed so far. Calls test_candidate at every completion of a
// cell (the last one tests the complete candidate).
void distribute_counts(int cap, int b, int j, int q, int v, int t, std::FILE* file, int level,
                       int depth, int PUTN1);

// The same enumeration that also abandons a branch (branch_cut) once more
// than N - D (of gen_settings) of the placed columns have the same value in
// the new row as in row L, counted over the cells done so far.
void distribute_counts_weighted(int cap, int b, int j, int q, int v, int t, std::FILE* file,
                                int level, int depth, int PUTN1);

// The same enumeration that calls clear_levels(j, q, v, t, sibling_last_row)
// before every test_candidate.
void distribute_counts_first(int cap, int b, int j, int q, int v, int t, std::FILE* file,
                             int level, int depth, int PUTN1);

// split_counts[t][v][j'] := 0 for j' > j, split_counts[t][v'][*] := 0 for
// v' > v, and split_counts[t'][v'][*] := 0 for every later type t' up to
// `last` and v' > v.
void clear_levels(int j, int q, int v, int t, int last);

// Prepares cell (t, v): clears split_counts[t][v][*], sets
// rest_counts[t][v][*] (v > 0: the columns not given a value below v),
// split_caps[t][v][*] = min(rest, cap) and split_room[t][v][j] = the sum of
// the caps after j.
void level_bounds(int cap, int v, int q, int t);

// The brute cut: in brute mode a candidate of `level` with fewer than
// max(level, LevBF) columns of A that are zero in its rows is rejected.
bool brute_cut_rejects(int level);

// The progress line, when more than 3 s of processor time have passed since
// the last one.
void print_progress(int level);

// The tree-file line of the (inactive) task split.
void log_task(int L);

}  // namespace kodra
