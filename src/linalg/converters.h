// File converters: every matrix block of a text file turned into its
// systematic form, its reduced form or its parity-check matrix.
//
// Each reads the file named `path`, block by block, and appends one result
// block per input block to path + "r" (a file that already exists is added
// to, not replaced), numbered by the input block's place in the file
// (1, 2, ...), with the rows that form the result: the rank for the
// systematic and reduced forms, n - rank for the parity-check matrix. Each
// result block is preceded by the information-set lines of the writer, and
// every row carries its " tt=" trailer; blocks over GF(q), q <= 9, read back
// with the matrix reader. A missing input gives a message and writes nothing.
#pragma once

#include <string>

namespace kodra {

// [I | A] in permuted columns (the pivot columns in the order their rows were
// found, then the others ascending).
void file_systematic_forms(const std::string& path);
// The reduced rows in the source's own columns (left in rref_work).
void file_rref_forms(const std::string& path);
// The parity-check matrix [-A^T | I] in the source's own columns.
void file_parity_check(const std::string& path);

}  // namespace kodra
