// Text writers of the foundation: the matrix blocks of the text format, the
// equivalence line, weight spectra, information sets, a converter and the
// debug dumps of bit-sliced matrices.
//
// Every block writer writes "\n", a header line whose first three numbers are
// rows, columns and q (so read_qmat reads each form back; further numbers end
// up in the label), one line per row and its trailer if any. `rows` (or
// `columns` for the transposing writers) is the caller's count of record rows
// written, from row 1; n, q and the capacities are the record's own. Entries
// are "%d" per entry for q <= 9 and "%d," for q > 9 where a writer chooses by
// q; other writers use the one form they name. A byte record may hold
// entries of 10 and more over any q (the comma form reads them so); a row line
// of the digit form that would hold one is written in the comma form, so
// every block reads back as it was.
//
// The writers take a stream the caller has open, or a path they open for
// appending and close again. A path that cannot be opened (one that is not a
// regular file among them) or written ends the program with the message of
// checked_write.h naming it: the writers append to a file that a run is
// filling, which is incomplete after a lost block. Asking for more rows than
// the record holds is a broken invariant of the caller (assertion report
// "rows>c.mcap").
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records.h"

namespace kodra {

// ---- Block writers ----

// "? rows n q number \n", rows 1..rows.
void write_qmat(std::FILE* f, const qmat& c, int rows, int number);
// "? rows n q number mcap ncap  \n", rows 1..rows, then "G= <order> \n" with
// the exact decimal group order.
void write_qmat_ext(std::FILE* f, const qmat& c, int rows, int number, const std::string& order);
// Appends "? rows n 2 x y  \n" and rows 1..rows as digits.
void append_qmat_binary(const std::string& path, const qmat& c, int rows, int x, int y);

// Bit-sliced rows as digits, coordinates 1..n: q = 2 the plane-a bit; q = 3
// 0 (both bits), 1 (a only), 2 (b only), 5 (neither); q = 4 2b + a. Other q:
// nothing at all.
void write_wmat(std::FILE* f, const wmat& c, int rows, int n, int q, int number);
void write_wmat_binary(std::FILE* f, const wmat& c, int rows, int n, int number);
void write_wmat_ternary(std::FILE* f, const wmat& c, int rows, int n, int number);
void write_wmat_quaternary(std::FILE* f, const wmat& c, int rows, int n, int number);
void append_wmat(const std::string& path, const wmat& c, int rows, int n, int q, int number);

// Six-number header; rows 0..rows, entries 0..n as "%d,".
void append_imat(const std::string& path, const imat& c, int rows, int number);
// Six-number header; rows 1..rows, entries 0..n as "%lli,".
void append_lmat(const std::string& path, const lmat& c, int rows, int number);
// Six-number header; rows 0..rows, entries -1..n as "%d," (headers included).
void write_mat_all_indices(std::FILE* f, const qmat& c, int rows, int number);
// The transpose: "? n columns q number mcap ncap  \n", row i = column i of
// the record over its rows 1..columns, as digits.
void write_transposed_6(std::FILE* f, const qmat& c, int columns, int number);
// The transpose with the four-number header "? n columns q number \n".
void append_qmat_transposed(const std::string& path, const qmat& c, int columns, int number);
// "? rows n 2 number mcap ncap  \n", rows 1..rows as digits.
void append_binary_mat_6(const std::string& path, const qmat& c, int rows, int number);
// Leaves out the all-zero columns over rows 1..rows, which are taken to be
// the first z columns: "? rows n-z q number \n", columns z+1..n as digits.
void write_qmat_skip_zero_cols(std::FILE* f, const qmat& c, int rows, int number);
// Six-number header; rows 1..rows, entries 0..n as digits, each row ended by
// " %d ,%d, %d, %d, \n": words 0 and -1 of the same row of codeword_store in
// plane a, then in plane b.
void append_qmat_with_word_headers(const std::string& path, const qmat& c, int rows, int number);

// A table of int rows of 30 entries (row r, column c at 30 r + c) followed by
// its column count, row count, one further number and q.
struct big_record {
  static constexpr int kEntries = 60000;
  static constexpr int kRowLength = 30;
  std::vector<int32_t> entries = std::vector<int32_t>(kEntries, 0);
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t further = 0;
  int32_t q = 0;
};
// Appends "?rows columns q number\n", rows 1..rows ("%d," when q > 9, else
// "%d"), then "\n %d \n" with the further number.
void append_bigrecord_matrix(const std::string& path, const big_record& table, int number);

// A record of fixed rows of 129 bytes (columns 1..128), rows 1..m.
struct small_record {
  static constexpr int kRowBytes = 129;
  int32_t m = 0, n = 0, q = 0;
  std::vector<std::array<uint8_t, kRowBytes>> a;  // rows 0..m
};
// "res.bin" (replaced): "?  m n q \n" and every row of `mat`, as digits.
void write_res_bin();
// The same for a fixed-row record.
void write_res_bin_small(const small_record& record);

// ---- Result writers ----

// The equivalence line with the coordinate correspondence of the last store
// lookup (stored_labels row 1): the rows of `mat` when tr_flag is set, else
// its columns.
void write_equiv_result(std::FILE* f, int number);
// "  \n Weight spectrum: \n" and "  w^A " for every weight with a count,
// the count multiplied by q - 1 (one word per class of scalar multiples).
void write_weight_spectrum(std::FILE* f);
void write_spectrum_b(std::FILE* f);
void append_spectrum_a(const std::string& path);
void append_spectrum_b(const std::string& path);
void append_prop(const std::string& path);
// " Information sets:\n " and one line per set. When there are at least four
// sets and sets 3 and 4 both have 7 positions, every set line carries
// "CASE\n" before its line end.
void write_infsets(std::FILE* f);
// Appends the sets, the positions in no set, and the block of rows 1..rows
// with " tt= <non-zero entries>  <byte after the last column of row 0>\n"
// ending each row (0 when row 0 has no byte there).
void write_infsets_and_mat(const std::string& path, const qmat& c, int rows, int number);

// ---- Converter and debug dumps ----

// Copies "mat025_115x63x11.in" to "RESS" without line ends, blanks and
// brackets, with a line end after every ']'.
void strip_brackets_tool();
// Append bit-sliced rows (coordinates 1..n) to "RES" in the current folder.
void wmat_dump_quaternary_res(const wmat& c, int n);
void wmat_dump_ternary_res(const wmat& c, int n);
void wmat_dump_binary_res(const wmat& c, int n);

}  // namespace kodra
