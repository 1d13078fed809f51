// The equivalence program: its menu, the runs that classify every matrix or
// code of an input file, and the print-option menus.
//
// A run owns the store of canonical forms and the results file from its start
// to its end: it empties the store first, so output numbers and equivalence
// lines refer only to objects of the same run, and it creates the results
// file `output_path` anew. For every object not seen before in the run it
// writes the blocks of the selected print options; for every object equal to
// an earlier one it writes (or, in the codes run, may write) the equivalence
// line with the coordinate correspondence; it ends with
// "END; ALL NONEQU %d\n" on the console and in the results file.
#pragma once

#include <cstdint>
#include <string>

#include "core/records.h"

namespace kodra {

// Inequivalent objects found by the current (or last) run; 0 at its start.
extern int32_t NONEQU;

// The menu switch "Real automorphism" (0 off, 1 on); 0 at every start of
// the menu. Each code of the codes run copies it into `real_aut_mode`.
extern int32_t real_automorphism;

// The program's menu; returns at its Exit item (10).
void equivalence_menu();

// ---- Print-option menus (they edit the shared table `print_flags`) ----

// Twelve options for codes, then Noting, All options, Start (runs the codes
// run on `path`, then returns) and Exit.
void menu_print_options_codes(const std::string& path);
// Eight options for matrices, then Noting, All options, Start (runs the
// matrices run on `path` and shows this menu again) and Exit.
void menu_print_options_matrices(const std::string& path);

// Open `results_file` on `output_path` with mode "a" / "w". False, after a
// console message, when the file cannot be opened (results_file stays null).
bool results_open_append();
bool results_open_write();

// ---- The matrices run and the frame it shares with the codes run ----

// Classifies every 0/1 matrix block of the file `path` under row and column
// permutations. A results file or a store file that is the same file as the
// input: a message and no run (nothing is opened for writing). An input that
// is not a regular readable file: "File with name %s do not exist", one word
// read from the console, no results file. A results file that cannot be
// created: a message and no run. Blocks with an entry other than 0 and 1 are
// reported with their ordinal and skipped. A failed write to the results
// file ends the program (status 1) with a message naming it.
void run_matrices_equivalence(const std::string& path);

// One matrix: `matrix` holds it (the search labels the global `mat`, so
// another record is moved into `mat` for the call and back afterwards); its
// number field holds the ordinal in the input file and, for a new matrix,
// becomes its output number. `results_file` must be open.
void process_matrix_equivalence(qmat& matrix);

// After a lookup that found an equal form: row 1 of `stored_labels` gets, at
// every coordinate c of the current object (columns 1..mat.n when `tr_flag`
// is 0, rows 1..mat.m when it is 1), the coordinate of the stored object
// that corresponds to it. Row 0 (the stored labels) is kept.
void fill_equiv_labels();

// "ALL %d   nonequ=%d\n" when more than 3 s of processor time have passed
// since the last progress line (since program start for the first).
void print_equiv_progress(int number, int count);

// "END; ALL NONEQU %d\n" on the console and in the results file, which is
// then closed.
void results_close();

// ---- The codes run ----

// Classifies every code block of the file `path` (generator matrices over
// GF(q)): permutation equivalence over GF(2), monomial equivalence over the
// prime fields, monomial equivalence with one field automorphism over
// GF(p^m); the switch real_automorphism chooses the form of the incidence
// matrix. Frame and messages as in the matrices run; a block with an entry
// outside 0..q-1, or whose incidence matrix would reach MAXH columns, is
// reported with its ordinal and skipped.
void run_codes_equivalence(const std::string& path);

// One code (its number field holds the ordinal in the input file and, for a
// new code, becomes its output number; results_file must be open): 1 new,
// 0 equal to an earlier code, -1 not processed (too many codewords to list;
// a message says so).
int process_code_equivalence(qmat& code);

// ---- Runs that are not built yet: each prints one line saying so ----

void run_geometry_matrices(const std::string& input, const std::string& output);
void run_canonical_forms(const std::string& input, const std::string& output);
void run_lcd_filter(const std::string& input);
void run_codes_file_to_file_checked(const std::string& input, const std::string& output,
                                    int mode);
void run_codes_file_to_file(const std::string& input, const std::string& output);

}  // namespace kodra
