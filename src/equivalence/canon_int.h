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
#include <functional>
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

// The frame of both runs: the store emptied and the state of earlier runs
// cleared (reset_run_state), the input opened (a missing or
// unusable input: its message, one word read, return), the results file
// created, then `each`(record, ordinal) for every block read into `record`
// (its number field := its ordinal), and the end line with the elapsed time.
// Nothing is opened when the results file or a store file is the input.
void run_equivalence_frame(const std::string& path, qmat& record,
                           const std::function<void(qmat&, int32_t)>& each);

// True when a matrix block may be classified: every entry 0 or 1 (the store
// packs the 1 bits only) and fewer than MAXH columns. Otherwise a console
// line names the block by `ordinal` and the caller skips it.
bool matrix_block_usable(const qmat& c, int ordinal);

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

// The next progress line comes 3 s of processor time after this call.
void restart_equiv_progress();

// "END; ALL NONEQU %d\n" on the console and in the results file, which is
// then closed.
void results_close();

// ---- The codes run ----

// Classifies every code block of the file `path` (generator matrices over
// GF(q)): permutation equivalence over GF(2), monomial equivalence over the
// prime fields, monomial equivalence with one field automorphism over
// GF(p^m); the switch real_automorphism chooses the form of the incidence
// matrix. Frame and messages as in the matrices run; a block with an entry
// outside 0..q-1, or whose incidence matrix would reach MAXH columns or pass
// its memory bound (code_incidence.h), is reported with its ordinal and
// skipped.
void run_codes_equivalence(const std::string& path);

// One code (its number field holds the ordinal in the input file and, for a
// new code, becomes its output number; results_file must be open): 1 new,
// 0 equal to an earlier code, -1 not processed (too many codewords to list,
// or an incidence matrix past its memory bound; a message says so).
int process_code_equivalence(qmat& code);

// ---- Hidden and file-to-file runs (frame in file_frame.h) ----
//
// Each inequivalent object is written to `output` as a block
// "? rows n q ne mcap ncap  " with its rows and "G= <exact group order> ".
// The console shows the start stamp, "%d  ne=%d\n" (blocks read, objects
// written), the end stamp and the run's elapsed line. Blocks over a field
// without tables, with an entry outside 0..q-1, or too large for the
// incidence matrix are reported and skipped, and counted in no number.

// Item 333: codes, on the run's own handles of the store files. The form of
// the incidence matrix is the one the previous run left in real_aut_mode
// (the real-automorphism form in a fresh program, after items 2, 34 and 111;
// the normal form after item 33; item 1 leaves its menu switch).
void run_codes_file_to_file(const std::string& input, const std::string& output);

// Item 111: codes in the real-automorphism form, on the program's store
// files and in input_code; a new code is followed by its group generators
// in cycle form when `mode` is 1, an equal code by its equivalence line.
void run_codes_file_to_file_checked(const std::string& input, const std::string& output,
                                    int mode);

// Item 33: codes classified by their geometry structure (the multiset of
// their columns as points of PG(k-1, q), zero columns left out), each block
// written reduced to its rank k; "G= " is the order of the group of the
// point multiset. Codes of rank 1 and 2, whose structure is no complete
// invariant, are classified by their codewords instead (the codes run's word
// source, real-automorphism form, on the code without its zero columns), and
// their "G= " is the same group order derived from the code's group. Point
// labels and the linear-map check are switched off again at the end.
void run_geometry_matrices(const std::string& input, const std::string& output);

// Item 34: the canonical form of the incidence matrix of every code, in
// input order, equivalent codes included; no store.
void run_canonical_forms(const std::string& input, const std::string& output);

// Item 101: every code whose hull is {0} is written to the results file
// (output_path) as "? k n q ordinal " with its rows; the run ends with
// "END; ALL NONEQU 0".
void run_lcd_filter(const std::string& input);

// 1 when the code spanned by rows 1..m of `code`, its zero columns left
// out, meets its (Euclidean) dual only in 0; else 0. A code without a
// non-zero column is {0} and answers 1.
int is_lcd_code(const qmat& code);

// Matrices file to file (no menu item): 0/1 matrices under row and column
// permutations, on the run's own store handles; equal matrices get their
// equivalence line in the output.
void run_matrices_file_to_file(const std::string& input, const std::string& output);

// Timing self-test (no menu item): for every block, the sums over all pairs
// of rows of the integer sums of the field products of their entries, 99999
// passes on the byte rows and 100000 on a copy in integer rows; "NOTOK \n"
// when one pass of each gives different sums.
void benchmark_inner_products(const std::string& input);

}  // namespace kodra
