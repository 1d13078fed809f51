// The files a generation run writes beside the level files: the header of
// the output and header files, the block of every generated code, and the
// writers and readers of the result files that no menu item reaches.
//
// A generated code is written as a matrix text block that the equivalence
// program reads back: "?K n q number", its K rows ("%d" per entry, "%d,"
// when q > 9), then its group order on a line of its own. The group is the
// one the canonical search found for the candidate, that is the stabiliser
// of its multiset of points with their multiplicities (equal to the code's
// full group for a projective code), printed exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records.h"
#include "generation/gen_state.h"

namespace kodra {

// The run header: the parameters, the allowed weights and the limits on
// proportional columns (the brute-mode form names the length the user
// entered).
void write_gen_header(std::FILE* file);

// Appends `code` when its dimension k is the target K: constructed_count
// += 1, the block of its columns (in brute mode without the first K, which
// the brute cut keeps zero) and the group order of the last search.
void write_generated_code(std::FILE* file, const gen_table& code);

// Counts `code` in res_counts (entry 1 for all codes, entry k per
// dimension) and in inf_table (trimmed length, dimension), then appends it
// without its leading all-zero columns: "?k n' q count_k count_all", rows of
// digits with 10..15 as A..F.
void write_generated_code_trimmed(std::FILE* file, const gen_table& code);

// When k = K: appends to output_base "?K n' q number" (n' = n - K in brute
// mode, else n; number = constructed_count + 1, which is kept) and the K
// rows of all n columns with digits and A..F.
void append_generated_matrix_letters(const gen_table& code);

// table rows 0..k, columns 1..n := those of `matrix`; its n, k and q too.
void copy_matrix_to_int_table(const qmat& matrix, gen_table& table);
void copy_matrix_to_int_table_twin(const qmat& matrix, gen_table& table);

// Prints the file between two rules; a file that cannot be opened:
// "Error while opening the file.\n" and the system's reason on standard error.
void print_text_file(const std::string& path);

// Reads "all_not_eq": the number of '?' in it, and after every '#' a pair
// "%d,%d" appended to `pairs`. 0 when the file is missing.
int read_all_not_eq(std::vector<std::pair<int, int>>& pairs);

// 0 when "all" is missing or begins (after blanks and line ends) with a
// character other than '!'; otherwise looks into "all_not_eq": empty -> 1,
// beginning with '?' -> 1 when the number after it equals N, else 0.
int check_all_files();

int return_zero();

// Appends, for every weight j = 1..n of the candidate without its zero
// columns, "%d: %3d| %llu  %llu \n" with j, c_j = A_j + B_j (classes of
// words of weight j in the code and in its dual), C(n, j) and C(n, j) - c_j,
// then "\n".
void write_lcd_report(const std::string& path);

// work_dir := "RES_DIRT", LEVof PARALEL := 0, and the folders RES_DIRT0 ..
// RES_DIRT<count - 1> (work_dir followed by i) are created.
void make_task_dirs(int count);

}  // namespace kodra
