// The isoduality check: which binary codes of a file are equivalent (under
// permutations of coordinates) to their duals.
//
// Input: work_dir + "inp_iso.txt", any number of blocks "?k n q ..." each
// followed by k rows of n digits; text between blocks is skipped and CRLF
// line ends read the same. Only binary codes with n = 2k (the only lengths
// at which a code can equal its dual in size), k <= 119 and n <= 319, whose
// rows hold only the digits 0 and 1, are checked; any other block is named on
// the console and skipped. Output: work_dir + "out_iso.txt", emptied first;
// for every isodual code the dual's block and the code's block. The check
// does not take place (a console message) when the output or the store file
// work_dir + "comp_file" is the input under another name, when the output is
// the store file, or when the output exists and is not a regular file; a
// block that cannot be appended ends the program with a message naming the
// file (checked_write.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "generation/gen_state.h"

namespace kodra {

// Runs the check. kind 1 (the menu's): each isodual code, dual block then
// code block. kind 2: each isodual code, code block only. kind 3: every
// checked code with both blocks, the dual's block carrying the store's
// answer (0: isodual, 1: not) in place of 0.
void check_isoduality(int kind);

// What read_code_digits found in a block.
enum class code_digits { ok, bad_size, bad_entry };

// Reads one block after its '?' into `code` (rows 1..k, columns 1..n; column
// 0 of each row counts its non-zero entries; fields k, n, q): the three
// header numbers, the rest of the header line, then per row the line ends
// before it and n characters. `status` says whether the sizes fit the table
// (1 <= k <= 119, 1 <= n <= 319) and every entry is a digit; a block that
// fails is read no further. Returns k.
int32_t read_code_digits(std::FILE* file, gen_table& code, code_digits& status);

// Appends "?k n q 0 0" and the rows of `code` (digits, 10..15 as A..F) to
// `path`.
void append_generated_code(const std::string& path, const gen_table& code);

}  // namespace kodra
