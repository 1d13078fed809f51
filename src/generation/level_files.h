// Level files: the records of the candidates of one parent that passed the
// restrictions, kept in work_dir as sol.L and its byte copy real_sol.L.
//
// A record of level L + 1 belongs to one parent P of level L. Its row t is
// one non-zero cell (type, value in row L) of P's record, in order; entry v
// counts the columns of that cell whose entry in the new row is v. So the
// rows sum to the cell sizes and the record to N - K. A level-1 record is one
// row: entry v counts the columns of A whose first-row entry is v.
//
// Record text: "\n" (" \n" before an accepted level-1 record), the header
// "? cols rows serial flag\n" (level 1: "? %d 1  %d  1\n" or "? %d 1  %d  0\n"
// with q and the serial), then the body, rows x cols numbers, each followed
// by one blank, on one line with no line break after it. Flag 1: an
// accepted code (a parent of the next level); flag 0: a row pattern only.
// Serials start at 1 in every file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "generation/gen_state.h"

namespace kodra {

// Composition of the non-zero first-row entries while level 1 is seeded:
// spread[v] = entries equal to v (v = 1..q - 1).
extern std::array<int32_t, GEN_VALUES + 1> spread;

// Appends the record of the candidate just judged and counts it in
// level_counts[level]. Kind 1 (from a split): one row per non-zero cell
// rest_counts[i][0][j], i = 0..t, j = 0..q - 1, holding split_counts[i][w][j]
// for w = 0..q - 1. Kind 3 (direct construction): t rows of sibling_counts.
// `v` is not used. record_serial is advanced first. A failed write ends the
// program (check_level_output).
void write_candidate_record(std::FILE* file, int flag, int level, int v, int t, int q,
                            int kind);

// Prepares a run from gen_code's fields and gen_settings.WEIGHT: field tables
// for q, counters and gen_code cleared, the unit columns set, the store file
// gen_store_path emptied and reopened, and sol.1 written and copied to
// real_sol.1: for every allowed weight w = d..N - K + 1 of the first row the
// accepted 0/1 row, then (q > 2) every other split of its non-zero entries as
// flag-0 records. A level file that cannot be opened or written ends the
// program with a message naming it (checked_write.h).
void seed_level1();

// The largest level-1 file a run writes (sol.1, and real_sol.1 beside it):
// past it the run is refused before anything is written, rather than
// filling the disk.
constexpr uint64_t kLevelFileMaxBytes = uint64_t{1} << 30;

// What seed_level1 writes for gen_code's q, N, K, d and gen_settings.WEIGHT:
// the number of level-1 records (for every allowed weight w the accepted row
// and, q > 2, every other composition of its w - 1 non-zero entries into
// the q - 1 non-zero values: C(w + q - 3, q - 2) records in all) and the
// bytes of sol.1, both counted exactly, or the largest u64 when they do not
// fit into 64 bits.
struct level1_size {
  uint64_t records = 0;
  uint64_t bytes = 0;
};
level1_size level1_file_size();

// true when sol.1 stays within kLevelFileMaxBytes; otherwise the console
// gets "\n The first level of this run has %s%llu records: %s would take
// %s%llu MiB, more than the %llu MiB allowed; the run is refused\n" (the
// count, the path of sol.1, its MiB rounded up, each number preceded by
// "at least " when it does not fit into 64 bits) and the caller writes
// nothing.
bool level1_fits();

// The flag-0 level-1 records of one weight: every composition
// (s_1, ..., s_count) of b with s_2 + ... + s_count > 0, in the order of the
// recursion (q = 3: (b-1, 1), (b-2, 2), ..., (0, b)). `serial` is advanced
// once per record.
void enumerate_level1_splits(int zeros, std::FILE* file, int b, int depth, int count,
                             int32_t& serial);

// One flag-0 level-1 record with the counts spread[1..b] (spread[b+1..count]
// cleared first) after `zeros`.
void write_generated_vector(int zeros, std::FILE* file, int b, int count, int32_t& serial);

// write_generated_vector when b >= 2 and spread[2..b] holds a non-zero entry.
void write_split_if_nonunit(int zeros, std::FILE* file, int b, int count, int32_t& serial);

// Read one record after its '?': the header into cols, rows, serial and flag.
// read_table_4225 stops after the header of a flag-0 record; otherwise it
// reads the body into table[t][0][j]. read_table_65 reads every body into
// table[t][v] and sets single_column_types to 0 when some row sums to more
// than 1 (else 1). A number missing from a body (the file ends, or holds
// something else) reads as -1, which no record fit accepts. A header with rows outside 0..320 or cols outside 0..65
// ends the run with the assertion report.
void read_table_4225(std::FILE* file, count_cube& table, int32_t& cols, int32_t& rows,
                     int32_t& serial, int32_t& flag);
void read_table_65(std::FILE* file, count_plane& table, int32_t& cols, int32_t& rows,
                   int32_t& serial, int32_t& flag);

// Whether a record read from a level file of the current run (over q, with
// `columns` columns of A to distribute) can be what the run wrote: q
// numbers per row and no negative count; a parent (read by read_table_4225)
// counts the `columns` columns in all, a sibling pattern (read by
// read_table_65) has the parent's rows, each summing to the parent's row.
// Level files are written by the run itself, so a record that fails was
// changed or cut outside it: level_record_broken then names the file and
// the record on the console and ends the run with the assertion report,
// before the record's counts can size a row of the code.
bool parent_record_fits(const count_cube& parent, int32_t cols, int32_t rows, int q, int columns);
bool pattern_record_fits(const count_plane& pattern, int32_t cols, int32_t rows,
                         const count_cube& parent, int32_t parent_rows, int q);
[[noreturn]] void level_record_broken(const std::string& file, int32_t serial);

// Copies every byte of `from` to `to`. A run whose level files cannot be
// read or written is incomplete: any failure ends the program with a message
// naming the file (status 1).
void copy_level_file(const std::string& from, const std::string& to);

// The level files of a run. open_level_output opens a level file for writing
// (checked_write.h: open_checked_output), which check_level_output checks
// after every record (write_candidate_record, write_generated_vector and the
// level-1 seed call it); open_level_input opens one for reading and ends the
// program, naming it, when it is not a regular readable file.
std::FILE* open_level_output(const std::string& name);
void check_level_output(std::FILE* file);
std::FILE* open_level_input(const std::string& name);

}  // namespace kodra
