// Files of random generator matrices in the matrix text format: "\n" once,
// then per matrix i = 1..num the header "? k columns q i " and k rows. An
// entry is rand() % q; the generator is seeded with the calendar time
// (seconds) at the start of every writer call, so two calls within the same
// second write the same entries. Each writer replaces the file's content:
// it writes a new file next to it and renames that over the old one once every
// write has succeeded, so the old content (often the input of the next run)
// stays whole when a write fails.
#pragma once

#include <string>

#include "core/records.h"

namespace kodra {

// Each returns false, after printing a clear message and leaving the file
// untouched, when a parameter is invalid (q not a supported field, k < 1,
// n < k + 1 for the writers with the all-ones column, n < k for the
// quasi-cyclic one, num < 0), when a matrix would have more than 2^30 entries
// (the reader refuses such blocks) or the file would pass 1 GB, when the name
// is not a regular file (a folder, a FIFO, a device, a link to no file) and
// when no new file can be made next to it; true after writing. Every write is
// checked: a failed one leaves the old file as it was and ends the program
// with a message naming the file (checked_write.h).
bool gen_random_systematic(const std::string& path, int n, int k, int q, int num);  // [I | 1 | random]
bool gen_random_with_ones(const std::string& path, int n, int k, int q, int num);   // column k+1 ones
bool gen_random_quasicyclic(const std::string& path, int n, int k, int q, int num); // [I | C_2 .. C_b]

// The dialog of the menus' random-code items: " Enter n k q num ", then
// " %d %d %d %d" into n, k, q, num. The reads stop at the first text that is
// not a number, and every value not read keeps its previous value. The line
// end is dropped after four numbers (a failed read has dropped the line).
// False, after " Not four numbers; no file written\n", when a read failed:
// the caller writes nothing, since the file named is replaced (a typing
// slip must not put random codes in place of the user's input). The writers
// above check the values.
bool read_random_parameters(int& n, int& k, int& q, int& num);

// Every entry random; file "n_k.q" in the current folder.
bool gen_random_matrices_named(int n, int k, int q, int num);
// Random sizes: rows 1 + rand() % b, columns 1 + rand() % a; file "a_b.q".
bool gen_random_sizes(int a, int b, int q, int num);

// Row r := row r - 1 shifted cyclically one place right over columns 1..c.k.
void row_cyclic_shift(qmat& c, int r);
// Rows and columns 1..c.k := the identity.
void set_identity(qmat& c);
// Rows 2..c.k from row 1 by row_cyclic_shift.
void make_circulant(qmat& c);

}  // namespace kodra
