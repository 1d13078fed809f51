// The weights-and-distance program: its menu and the handlers that run one
// computation over every code of an input file.
//
// The program works in the folder "RES_DIR/" (work_dir, set when its menu
// starts): input RES_DIR/EXAM, output RES_DIR/EXAM_r, which every handler
// with an output file creates anew; items 6 and the distance filter append
// to RES_DIR/EXAMr instead.
//
// Every handler that reads a file first runs init_globals, then reads the
// file block by block (text between blocks is skipped). An input that is not
// a regular readable file gets "File with name %s do not exist" and the
// handler returns at once; an output that is the input under another name
// gets a message and nothing is written. A block of 0 rows, or with an entry
// outside 0..q-1, is named by its ordinal and skipped. Each code is written
// with its ordinal in the file. A failed write to an output file ends the
// program with a message naming it.
//
// Counts printed as "w^A" are true numbers of codewords; counts printed as
// "w ^ B" are numbers of classes of scalar multiples (A / (q - 1)).
#pragma once

#include <cstdint>
#include <string>

namespace kodra {

// Runs the program; returns at its Exit item (11). End of the input at the
// menu ends the program (status 0).
void weights_menu();

// ---- Handlers of the menu items ----

// Item 1: per code the spectrum by enumeration (word_packing set for q <= 4),
// its processor time, the code and its spectrum, to `output`.
void run_spectrum_count(const std::string& input, const std::string& output);
// Item 2: every codeword, one per scalar class, in ascending weight, written
// as a block to input + "_r" (bit-sliced store while word_packing is set,
// else the byte store). A code with too many codewords to store is skipped
// with a message.
void run_spectrum_save(const std::string& input);
// Item 3: per code the minimum distance, to input + "_r", with a histogram
// of the distances 0..99 at the end and the elapsed time on the console.
void run_mindist(const std::string& input);
// Item 4: per code the numbers of codewords of weight <= w (== w with
// `exact`), to input + "_r", and the time of the whole run.
void run_count_upto_w(const std::string& input, int w, int exact);
// Item 5: per code the codewords of weight <= w (== w with `exact`), written
// as a block to input + "_r".
void run_save_upto_w(const std::string& input, int w, int exact);
// Item 6: per code the count of weight <= w (== w with `exact`), then the
// code's information sets and the code appended to input + "r".
void run_count_weight_tofile(const std::string& input, int w, int exact);
// Item 8: per code the spectrum by the fast transform (q = 2, 3, 4, 5, 7;
// other codes are skipped with a message), its time, the code and the counts
// per scalar class, to `output`.
void run_spectrum_new(const std::string& input, const std::string& output);
// Item 55: the filter on binary [63,7] codes (other codes are skipped with
// a message): a code passes when, for each of its 36 lightest codewords c_i
// and each of its 127 codewords c_j (ascending weight), c_j has 0, 16 or 20
// non-zero positions where c_i is zero. Passing codes are written to
// input + "_r" as two blocks: the 127 codewords and the code.
void run_filter_experiment(const std::string& input);
// Not offered by the menu: every code that has a non-zero codeword of weight
// <= a is appended with its information sets to input + "r".
void run_filter_by_distance(const std::string& input, int a);
// Not offered by the menu: the processor times of the two spectrum methods
// on one random k x n code over GF(q) (q = 2, 3, 4, 5, 7), appended with
// both spectra to "RES" in the current folder.
void compare_spectrum_algorithms(int q, int k, int n);

// The progress line of item 3: "ALL %d  d= %d" when more than 3 s of
// processor time have passed since the last one (since the start of the
// run for the first).
void progress_every_3s(const int* count, int d);

}  // namespace kodra
