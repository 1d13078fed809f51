// What the handlers of the weights-and-distance program share: the walk over
// the codes of the input file, the output file, and the progress lines.
#pragma once

#include <cstdio>
#include <string>

#include "core/records.h"
#include "core/text_format.h"

namespace kodra {

// The files of one handler run.
struct weights_files {
  block_reader blocks;    // the input, walked block by block
  std::FILE* out = nullptr;
  std::string out_path;   // empty: the handler writes no output file
  std::string appended;   // the file a handler appends to by name, if any
};

// Opens `input` for reading and, when `output` is not empty, `output` for
// writing (emptied). False, with nothing open and a console message, when the
// input is not a regular readable file ("File with name %s do not exist"),
// when the output is the input under another name or exists and is not a
// regular file, or when the output cannot be created.
bool weights_open(weights_files& files, const std::string& input, const std::string& output);

// For the handlers that append each code to input + "r" (files.appended):
// weights_open without an output, refused with a message when that file is
// the input, which the walk is reading, or exists and is not a regular file.
// The appends themselves end the program when the file cannot be opened or
// written (core/writers.h).
bool weights_open_appending(weights_files& files, const std::string& input);

// The next code of the input into `code`, its ordinal in the file in
// code.number. Blocks of 0 rows, and blocks with an entry outside 0..q-1,
// are named and skipped. False at the end of the file.
bool weights_next_code(weights_files& files, qmat& code);

// The output's error test after a code (a failed write ends the program).
void weights_check_output(const weights_files& files);

// Closes both files; a failed write to the output ends the program.
void weights_close(weights_files& files);

// The progress lines after code t: "NUM %d", "\n", "  MD %d  br %lld \n"
// with minwt and nwords as the engine left them.
void print_weights_progress(int t);

// The codewords the last save operation left, written as one block with
// ordinal t: the bit-sliced store while word_packing is set, else the byte
// store (n and q those of `code`).
void write_saved_codewords(std::FILE* out, const qmat& code, int t);

// Processor seconds as the time lines print them.
void write_time_line(std::FILE* out, double seconds);

}  // namespace kodra
