// The frame of the file-to-file runs (hidden items 333, 111, 33, 34 and the
// matrices run without a caller): each object of the input file is written
// to a second file, the run's output, instead of the results file.
//
// A run prints "== Start: <local time>" first and "== End: <local time>"
// after it has closed its files; its first progress line comes 3 s after its
// start. Before anything is opened for writing it refuses an output or a
// store file that is the same file as the input, an output that is a store
// file, and an output that exists and is not a regular file (a message, no
// run), and a
// missing input gets "File with name %s do not exist" and the pause word of
// the main runs; then nothing has been created or emptied. The output is
// created anew; one that cannot be created gets a message and no run.
// `results_file`, `output_path` and `NONEQU` are left alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/records.h"
#include "core/text_format.h"
#include "equivalence/store.h"

namespace kodra {

// Which store files a run works on: its own handles on the store's file
// names (kept apart from the program's handles), the program's files, or
// none at all.
enum class run_store { own, program, none };

struct file_run {
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  std::string output_name;
  run_store store = run_store::none;
  store_files own_files;  // the run's handles when store is run_store::own
  block_reader blocks;    // blocks.blocks: the ordinal of the block just read
  int32_t ne = 0;         // objects written to the output so far
  double start = 0.0;     // processor time at the start
};

// "== Start: ..." and every step before the first block; false when the run
// does not take place (its message printed, nothing left open). The store is
// emptied (own or program files) when the run uses one.
bool file_run_begin(file_run& run, const std::string& input, const std::string& output,
                    run_store store);

// Reads the next block into `record` (a block over a field without tables
// leaves `record` as it was; see code_block_readable) and prints the
// progress line with the block's ordinal and `ne`; false at the end of the
// input.
bool file_run_next(file_run& run, qmat& record);

// False, after a console line naming the block, when the block just read
// by `blocks` is over a field without tables (the record then still holds
// the block before).
bool block_field_known(const block_reader& blocks);

// The checks of a code block just read by `blocks`, each with its console
// message: a field without tables (the record then still holds the block
// before) and an entry outside 0..q-1. True when the block may be
// processed; a refused block is counted in no number. The runs that build an
// incidence matrix check its size as well (code_incidence_fits, and
// code_incidence_memory_fits in the word sources).
bool code_block_readable(const block_reader& blocks, const qmat& code);

// After each written object: what was written reaches the file (a failed
// write ends the program with a message naming the file).
void file_run_flush(const file_run& run);

// Closes the run's store handles, its output and its input, prints
// "== End: ..." and returns the processor time since the start in seconds.
double file_run_end(file_run& run);

// The local calendar time in `format` (strftime, at most 100 characters),
// printed with "%s\n".
void print_time_stamp(const char* format);

// q^k for k >= 0 (1 for k <= 0), or UINT64_MAX when it does not fit into 64
// bits: the word sources are chosen by comparing it, and a wrapped power
// would pick the listing of all codewords for a code far too large for it.
uint64_t saturating_power(int q, int k);

}  // namespace kodra
