// Result-collection tools: they gather what several separate runs wrote into
// numbered folders (stem + 0, stem + 1, ...; part i of a file is
// stem + i + "/" + name) and sort the matrices of one file by size. No menu
// reaches them; each is a routine with its own console dialog.
//
// Outputs go to the current folder. Every open is checked: a missing part
// file ends a merger with the message and the value 5 (its outputs closed,
// so the dialog's next attempt starts them afresh); an output that cannot be
// created ends it with a message and the value 0.
#pragma once

#include <string>

namespace kodra {

// Path of part i: stem + decimal i + "/" + name.
std::string run_part_path(const std::string& stem, int i, const std::string& name);

// Concatenates the text parts into "all" + name, with the lines whose sixth
// character is 'E' (the elapsed-time lines) also in "all" + name + "inf".
// Header lines ('?' first) of part 0 are all kept; those of a later part
// are dropped when their second character is '2', '3' or '4' (the rows that
// follow are still copied). Each kept header counts as one structure:
// "PR    %d   NUMSTRUCT - %d  \n" after every part and
// "\n  NUMSTRUCTALL  %d  \n" at the end go to both outputs.
// 1 after a complete merge, 5 when a part is missing, 0 when an output
// cannot be created.
int merge_run_dirs(const std::string& stem, const std::string& name, int count);

// Sums the count triples (row c, column j, count d) of the parts into one
// table of rows 0..99 and columns 0..49 with row totals in column 0 and
// column totals in row 0 (entry 0,0 starts at 1), and writes it to
// "all" + name. Part 0 gives every triple, later parts only those with
// j >= 5. A triple outside the table is skipped with a warning line; the
// reading of a part stops at the first text that is not a number.
// 1 after a complete merge, 5 when a part is missing, 0 when the output
// cannot be created.
int merge_run_tables(const std::string& stem, const std::string& name, int count);

// The console dialogs of the two mergers: folder stem, number of parts and
// file name, asked again until the merger reports a complete merge.
void merge_run_dirs_dialog();
void merge_run_tables_dialog();

// Asks for a file name and splits that file with split_matrix_file.
void split_by_parameters();

// Writes every block of `path` with n columns and m rows (n in 1..148,
// m in 1..49; others are skipped with a warning line) to the part file
// n + "_" + m + ".rrr", numbered 1, 2, ... within the part, and a summary of
// the counts per size, then per row count alone (as n = 149), to
// path + "ALL". A missing input gives a message and writes nothing.
void split_matrix_file(const std::string& path);

}  // namespace kodra
