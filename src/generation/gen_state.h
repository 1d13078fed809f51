// State of a generation run: the code being generated, the tables of the
// split of a parent's column counts, the level counters and the names of the
// run's files.
//
// The code is [A | I]: a K x N generator matrix built one row per level. At
// level L rows 1..L are in use; columns 1..N - K hold A and column
// N - K + i the unit column of row i (set when level 1 is seeded, never
// changed afterwards). The columns of A stay in lexicographic order of
// their entries read from row 1 down (0 < 1 < ... < q - 1), so the columns
// that are zero in the rows built so far always come first.
//
// A column's type at level L is its list of entries in rows 1..L - 1; types
// are numbered 0, 1, ... in lexicographic order and are exactly the rows of
// the level-L records. Indices of the split tables: t = type (< 320),
// v = value in the new row L + 1, j = value in the parent's row L (< 65).
//
// All tables are static storage (about 22 MB together), zero at start, and
// are passed by reference, never copied.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/records.h"
#include "equivalence/store.h"

namespace kodra {

constexpr int32_t GEN_ROWS = 120;    // rows 0..119 of a code table (row 0 scratch)
constexpr int32_t GEN_COLS = 320;    // columns 0..319
constexpr int32_t GEN_TYPES = 320;   // column types of a split
constexpr int32_t GEN_VALUES = 65;   // field values 0..64 of a split
constexpr int32_t GEN_LEVELS = 120;  // levels 0..119 of the counters

// A code table shaped like `gen_code`: rows 0..119 of 320 ints, then the
// run fields. Row r holds generator row r in columns 1..n; row 0 is scratch
// (the restrictions mark zero columns there).
struct gen_table {
  std::array<std::array<int32_t, GEN_COLS>, GEN_ROWS> a{};
  int32_t n = 0;     // current length N - K + k
  int32_t k = 0;     // current dimension (level of the candidate)
  int32_t d = 0;     // required minimum distance D
  int32_t q = 0;     // field size Q
  int32_t N = 0;     // target length (N + K in brute mode during the run)
  int32_t K = 0;     // target dimension
  int32_t dreq = 0;  // minimum distance the tests require (d before the tests)
  int32_t DD = 0;    // required dual distance
  int32_t dlev = 0;  // dual-distance requirement of the current level

  std::array<int32_t, GEN_COLS>& operator[](int r) { return a[static_cast<std::size_t>(r)]; }
  const std::array<int32_t, GEN_COLS>& operator[](int r) const {
    return a[static_cast<std::size_t>(r)];
  }
};

// [t][v][j] tables of the split and [t][v] tables of a sibling record.
using count_cube =
    std::array<std::array<std::array<int32_t, GEN_VALUES>, GEN_VALUES>, GEN_TYPES>;
using count_plane = std::array<std::array<int32_t, GEN_VALUES>, GEN_TYPES>;

extern gen_table gen_code;  // the code being generated
// Column classes of a candidate: column c (1..n) the representative of class
// c, column 0 of row r the classes that absorbed the unit column of row r;
// fields n (classes), k and q.
extern gen_table class_reps;

// [t][0][j]: columns of type t whose entry in row L is j (from the parent
// record); [t][v][j], v > 0: those of them not yet given a new value below v.
extern count_cube rest_counts;
// [t][v][j]: columns of type t with value j in row L and value v in row L + 1.
extern count_cube split_counts;
// min(rest_counts[t][v][j], cap), cap = PROPORTIONAL of level L + 1.
extern count_cube split_caps;
// [t][v][j] = sum of split_caps[t][v][j'] over j' > j.
extern count_cube split_room;
// [t][v]: columns of type t with value v in the sibling record's row.
extern count_plane sibling_counts;

// Per level 0..119: [0] records of the level file still to be read in the
// current pass, [1] accepted records still to be expanded, [2] records
// written to the level file.
extern std::array<std::array<int32_t, 3>, GEN_LEVELS> level_counts;
// Per dimension 1..120 (entry 1 also counts all codes): codes counted by the
// trimmed writer; stays 0 in a run.
extern std::array<int32_t, GEN_ROWS + 1> res_counts;
// [length 1..320][dimension 1..120]: codes by trimmed length; empty in a run.
extern std::array<std::array<int32_t, GEN_ROWS + 1>, GEN_COLS + 1> inf_table;

extern int32_t constructed_count;    // codes written to the output file
extern int32_t record_serial;        // serial of the last record of the current next-level file
extern int32_t seed_serial;          // serial of the last level-1 record
extern int32_t record_rows;          // rows of the last record read (last row: record_rows - 1)
extern uint8_t branch_cut;           // the test asks the distribution to abandon the branch
extern uint8_t single_column_types;  // every row of the last sibling record sums to 0 or 1
extern int32_t parallel_level;       // level of the (inactive) task split
extern int32_t task_counter;         // parents seen by the (inactive) task split

// The new row of a candidate: value in each column 1..N - K of A; -3 marks a
// position the split left empty (index 0 is not used).
extern std::array<int32_t, GEN_COLS> new_row;

// Matrices of the tests: the candidate as a byte matrix, and its dual.
extern qmat gen_matrix;
extern qmat gen_dual;

// Files of the run. The output, header and table files go to the folder
// gen_output_prefix names (empty: the current folder); it is the
// generation's own, so the equivalence program's folder is never moved.
extern std::string gen_output_prefix;
extern std::string output_base;   // output file; + "h" header, + "inf" table
extern std::string header_name;   // output_base + "h"
extern std::string tree_name;     // tree file of the task split (named, never written)
extern std::string gen_store_path;  // work_dir + "comp_file"
extern store_files gen_store_file;  // the one store file of the generation
extern std::FILE* gen_output;       // output file of the run while it is open
extern std::FILE* gen_header;       // header file of the run while it is open

// Processor time (seconds) at the start of the run and at the last progress
// line, and the processor time the canonical searches of the run took so far.
extern double run_start_time;
extern double last_progress_time;
extern double canon_search_seconds;

// The shape of the store of canonical forms: a generation run and the
// isoduality check work with one file of kGenerationSlots slots (the table
// the launcher prepares for them) and give the shape they found back at
// their end, so the other programs keep theirs.
constexpr uint32_t kGenerationSlots = 555;
struct store_shape {
  int32_t files = 11;
  uint32_t slots = 555555;
};
store_shape use_generation_store();
void restore_store(const store_shape& saved);

// Zero every entry (and every field of a code table) in place: the tables
// are too large for a temporary.
void clear_table(count_cube& table);
void clear_table(count_plane& table);
void clear_table(gen_table& table);

// Name of a level file: work_dir + stem + "." + level ("sol.3", "real_sol.3").
std::string level_file_name(const char* stem, int level);

}  // namespace kodra
