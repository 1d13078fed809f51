// Store of canonical forms: a hash set on disk.
//
// The canonical rows of `mat` (under `canon_rows` and `canon_cols`) are packed
// into bits, hashed to one of `hash_file_count` binary files and to one of
// `hash_table_size` slots, and the slot's chain of records is walked and
// compared. A form not found is appended to its file and linked into the
// chain; a form found gives the number and labels of the equal record.
//
// Record layout (little-endian, no file header, records in the order written;
// k = rows and n = columns of `mat`, B = (n - 1) / 8 + 1):
//   u64 link        1 = last record of its chain, else position of the next one
//   i32 rows        k
//   i32 columns     n
//   i32 number      NUMEQU after its increment for this record (1, 2, ...)
//   i32 transposed  tr_flag when the record was written
//   i32 x (k + n)   values: invcolval of the column at canonical position
//                   1..n (0 when invt_on was not 1), then k zeros
//   i32 x (k + n)   labels (mode 2 only): input column at canonical position
//                   1..n (pointnum with point_labels), then input row at 1..k
//   k x B bytes     canonical rows 1..k, coordinate j at bit (j - 1) mod 8 of
//                   byte (j - 1) / 8, unused high bits 0
// The mode is not stored: one run writes and compares under one mode.
// File positions are 64-bit; every file operation is checked, every write
// flushed at once (a failed write ends the program with a message naming the
// file, checked_write.h), and every buffer and the slot table are sized
// through the memory layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/shared_state.h"

namespace kodra {

// A set of store files: one name and one handle (null while closed) per file.
struct store_files {
  std::vector<std::string> name;
  std::vector<std::FILE*> handle;
};

// Form labels: row 0 the values, row 1 the labels (index 0..k+n-1), and the
// mode word (1: records carry the values; 2: values and labels).
struct form_label_record {
  imat rows;
  int32_t mode = 2;
};

// The equivalence program's working folder "RES_DIR0/" (RES_DIR<task_number>/),
// built by form_store_init; work_dir (core/shared_state.h) is set to it there
// and at every start of the equivalence menu.
extern std::string output_prefix;
extern int32_t hash_file_count;    // 11 at start; valid 1..11
// The field of the object being stored: the code's q, or 0 for a 0/1 matrix
// of the matrix runs. Codes over different fields are never equivalent, yet
// their incidence matrices could be: a record equals only a form of its own
// field. The field of each record is kept in memory beside the files (by
// record number), so the record layout is unchanged.
extern int32_t form_field;
extern uint32_t hash_table_size;   // 555555 at start; valid 1 and more

extern store_files form_files;  // the program's store files, opened by form_store_init
// slot_table[file][slot]: 1 = empty slot, else the position of the chain's
// first record. Shaped to hash_file_count x hash_table_size.
extern std::vector<std::vector<uint64_t>> slot_table;
extern std::vector<int64_t> file_end;  // per file: where the next record goes
extern int32_t current_file;           // file and slot of the last hashing
extern uint32_t current_slot;
extern form_label_record form_labels;
extern qmat canon_row_bytes;  // row i (1..m): bytes of packed canonical row i at 1..8W
// The canonical rows by the positions of their ones: row i (1..m) has them
// at canon_row_pos[canon_row_start[i] .. canon_row_start[i + 1] - 1],
// increasing. Built by store_canonical_form for a matrix held by its
// incidences or one whose records go by positions (rows_by_positions).
extern std::vector<int32_t> canon_row_start, canon_row_pos;

// Name of the menu's first input file in work_dir.
inline constexpr char default_input_name[] = "EXAM";

// Guarded one-time set-up: sizes, the folder "RES_DIR<task_number>/",
// the store files, output_path, the slot table, and a reset. A store file
// that is the same file as work_dir + default_input_name is refused before
// any store file is opened: a console message and the end of the program
// (status 1), since the reset would empty the input.
void form_store_init(int count, uint32_t size);

// True, after a console message naming both, when one of the
// hash_file_count store files is the same file as `input`: the reset would
// empty it. Every run asks before its reset.
bool store_clashes_with_input(const std::string& input);

// True, after the console message
// " The file %s is the store file %s; nothing is written\n", when `output`
// is one of the store files (the same file, or the same name before the file
// exists): the run's text and the store's records would overwrite each
// other, and the next reset would empty the output. Every run that writes
// an output of its own asks before it opens it.
bool store_clashes_with_output(const std::string& output);

// The reset every run calls first: every file emptied and reopened for
// reading and update, then form_store_clear. The overload without files works
// on form_files (named for every one of the hash_file_count files). A file
// that cannot be opened, is no regular file or is a link (symbolic, or a
// second name of another file, which the reset would empty) ends the run
// with a console message naming it (status 1).
void form_store_reopen();
void form_store_reopen(store_files& files);
void form_store_reopen_wrapper(store_files& files);

// NUMEQU := 0; every file_end := 0; every slot := 1 (the table reshaped first
// when its shape is not hash_file_count x hash_table_size).
void form_store_clear();

// NONEQU := 0 and the reset of form_files.
void form_store_restart();

// Names of hash_file_count store files in work_dir: "comp_file0", ...
void form_store_names(store_files& files);

// Closes every open handle of the set.
void form_store_close(store_files& files);

// 1 when the canonical form of `mat` is new (it has been stored), 0 when an
// equal form is stored (stored_number and stored_labels row 0 describe it).
// Mode 1: file chosen by the hash; any other mode: file 0 (slot by the hash).
int store_canonical_form(int mode);
int store_canonical_form(store_files& files, int mode);

// Walks the chain of the current slot of file `file_index`: 1 when an equal
// record is found, 0 after appending the new record.
int lookup_or_insert_form(store_files& files, const qmat& rows, int k, int n,
                          const form_label_record& labels, int file_index);

// Compares the record whose link has just been read (the file stands after
// it): 1 equal, -1 different.
int compare_stored_form(std::FILE* f, const qmat& rows, int k, int n,
                        const form_label_record& labels);

// Writes one record at `position` in file current_file and moves its file_end
// past it.
void form_store_write_record(std::FILE* f, int64_t position, uint64_t link, const qmat& rows,
                             int k, int n, const form_label_record& labels);

// Overwrites the 8-byte link at `position`.
void form_store_write_link(std::FILE* f, int64_t position, uint64_t link);

// The extra test of the geometry run on an equal record: 1 passes.
int verify_stored_if_geometry(int k, int q);

// Menu items 11 and 12: reshape slot_table to hash_file_count x
// hash_table_size (contents are set by the next reset).
void slot_table_reshape();

// Record size in bytes for k rows, n columns under `mode`, for records whose
// rows are packed bytes.
int64_t form_record_size(int k, int n, int mode);

}  // namespace kodra
