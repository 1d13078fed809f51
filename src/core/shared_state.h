// Global records and mode flags that several subsystems share.
//
// They are declared here, in the foundation, because lower subsystems read
// them: the canonical search labels `mat` with the colours of `col_colours`,
// the writers of this subsystem print `stored_labels` and `tr_flag`, the group
// printers write to `results_file` under `print_flags`, and `init_globals`
// gives the flags their start values. Each entry names the subsystem that
// writes it; nobody else does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records.h"

namespace kodra {

// ---- Incidence matrix and its column invariants (written by preparation,
//      and by the matrix run, which reads each matrix straight into `mat`) ----

// Length of every per-column array of `invt`; column indices 1..MAXH-1.
constexpr int32_t MAXH = 1310720;

// The invariant record of the incidence matrix: six header fields, then ten
// arrays of MAXH ints in one allocation made once per run (52 MB). Never
// copied: pass it by reference.
struct invt_record {
  int32_t n = 0;        // columns whose values the record holds
  int32_t nbranch = 0;  // runs of equal value along sortcol
  int32_t newcol = 0;   // column of the point a generation candidate adds
  int32_t q = 0;        // field size of the code
  int32_t mainval = 0;  // first non-zero branch value, -1 when none
  int32_t addinp = 0;   // 1: add the input invariants to the values

  int32_t* invcolval = nullptr;
  int32_t* INPinvcolval = nullptr;
  int32_t* pointnum = nullptr;
  int32_t* sortcol = nullptr;
  int32_t* brsize = nullptr;
  int32_t* brval = nullptr;
  int32_t* brnum = nullptr;
  int32_t* colcell = nullptr;
  int32_t* colmark = nullptr;
  int32_t* pointrank = nullptr;

  std::vector<int32_t> storage;  // 10 * MAXH entries behind the ten arrays

  invt_record() = default;
  invt_record(const invt_record&) = delete;
  invt_record& operator=(const invt_record&) = delete;
};

extern qmat mat;            // the 0/1 matrix the canonical search labels

// `mat` held by its incidences: a large incidence matrix with few ones per
// row (the real form of a long code has millions of entries per one) is
// built into these lists instead of byte rows. While mat_is_sparse(), `mat`
// carries only its shape (m, n, q; mem = 0, no rows) and row r has its ones
// in the columns mat_row_cols[mat_row_start[r] .. mat_row_start[r + 1] - 1],
// increasing, and 0 everywhere else. Every allocation of byte rows for
// `mat` (qmat_init) ends that state by itself, so a later builder that
// writes bytes is never read through stale lists.
extern int32_t mat_sparse;
extern std::vector<int32_t> mat_row_start;  // index 1..m + 1
extern std::vector<int32_t> mat_row_cols;
inline bool mat_is_sparse() { return mat_sparse == 1 && mat.mem == 0; }
// Entry (r, c) of `mat`, in either form.
uint8_t mat_entry(int32_t r, int32_t c);
// The builders hold `mat` by its incidences from this many entries (rows x
// columns) on; below, byte rows cost little and are read faster. Tests set
// it lower to run the sparse form on small matrices; results never depend
// on it.
extern int64_t mat_sparse_min_entries;
// Whether the store's records of k rows and n columns hold their canonical
// rows by the positions of the ones (a count, then the increasing
// positions, i32 each, row after row) instead of packed bytes: when the
// packed rows would pass packed_rows_limit bytes (1 MiB; the real form of a
// long code has hundreds of megabytes of packed rows for a few million
// ones). Records of one shape always take the same form, so a lookup
// decides the same equalities either way; tests lower the limit to store
// small forms so.
extern int64_t packed_rows_limit;
bool rows_by_positions(int64_t k, int64_t n);
extern int32_t tr_flag;     // 1: rows of `mat` stand for coordinates
// Columns at the end of `mat` that stand for no coordinate or word: the one
// column that marks the tie rows of a layout whose tie rows would otherwise
// look like word or coordinate rows (every automorphism fixes it), and over
// GF(p^m), m > 1, the columns that make all coordinates (or words) take one
// field automorphism where the code alone does not tie them (permuted among
// themselves). Each kind has a value of
// its own above every other column's, so no automorphism mixes them with the
// others and the search keeps them last; the writers of generators, orbits
// and equivalence lines leave them out. Set by every builder of `mat`; runs
// that read `mat` straight from a file clear it.
extern int32_t marker_cols;
extern int32_t invt_on;     // 1: `invt` and `col_colours` describe the columns of `mat`
extern imat col_colours;    // row 0: initial cell of every column of `mat`
extern invt_record invt;

// Allocates the ten arrays of `invt` (zeroed) on the first call; later calls
// do nothing.
void invt_allocate();

// ---- Store of canonical forms (equivalence program) ----
extern int32_t NUMEQU;         // records written since the last reset
extern int32_t stored_number;  // number of the equal record the last lookup found
extern imat stored_labels;     // row 0: its labels; row 1: the coordinate correspondence
extern uint8_t keep_labels;    // every equivalence run sets it (labels in the records)
extern uint8_t point_labels;   // geometry run: columns labelled by point numbers
extern uint8_t geometry_check; // geometry run: equal records must pass the linear-map check

// ---- Results of the equivalence runs ----
extern int32_t print_flags[44];  // entry c-1 belongs to print code c
extern double elapsed_time;      // seconds spent on the last code or matrix
extern std::FILE* results_file;  // open results file of the current run, or null
extern std::string output_path;  // its name

// ---- Working folder of the program the user is in ----
// With its '/': "RES_DIR0/" for the equivalence program (task_number 0),
// "RES_DIR/" for the weights-and-distance and the generation programs. Each
// program sets it when its menu starts; it prefixes the names they build.
extern std::string work_dir;

// ---- Mode flags of the engines and programs ----
extern uint8_t real_aut_mode;          // 0 normal incidence form, else real-automorphism form
extern uint8_t class_mode;             // generation expands a parent below level 100
extern uint8_t partial_candidate;      // generation's partial-candidate flag
extern uint8_t word_packing;           // codes over q <= 4 enumerated on bit-sliced rows
extern uint8_t pair_invariant_option;  // saved codewords carry their pair invariant

// ---- Codes being processed ----
extern qmat input_code;      // each code read by the runs
extern qmat dmatq;           // saved codewords, byte rows (weight in bytes -1, 0)
extern wmat codeword_store;  // saved codewords, bit-sliced rows (headers in words -1, 0)

}  // namespace kodra
