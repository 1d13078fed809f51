/*
 * Formats matrix records, bit-sliced matrices, spectra and information sets as text, either on a
 * stream the caller holds or in a file that is opened, filled and closed within one call. A block
 * writer checks that the requested rows exist before it prints anything of the block, then writes
 * a line end, a "?" header and the rows. Plain byte rows go through write_row, which picks the
 * digit or the comma form line by line; bit-sliced rows go through write_wmat_rows with one digit
 * function per field. The spectrum and information-set writers read the shared infsettv, which
 * must be filled beforehand; while its mem is not 1 they leave its data out.
 */
#include "core/writers.h"

#include "core/bits.h"
#include "core/checked_write.h"
#include "core/file_checks.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "cons_str";

// Rows 1..rows (or 0..rows) must exist in a record with rows 0..mcap.
void check_rows(int rows, int mcap, bool has_rows) {
  // Row mcap itself exists, so with mcap = 4 a request for 4 rows passes and one for 5 fails. Zero
  // rows pass even for a record without storage, so writers that also print row 0 test for null
  // themselves.
  if (rows > 0 && (!has_rows || rows > mcap)) KODRA_FAIL(kUnit, "rows>c.mcap");
}
void check_rows(const qmat& c, int rows) { check_rows(rows, c.mcap, !c.a.null()); }
void check_rows(const wmat& c, int rows) { check_rows(rows, c.mcap, !c.a.null()); }


// Without a separator the entries 1 and 12 would print as "112"; the comma form gives "1,12,".
const char* entry_format(int q) { return q <= 9 ? "%d" : "%d,"; }

// The digit form has one character per entry, so an entry of 10 or more
// (which the comma form reads over any q) would read back as other entries.
// A row line holding one is written in the comma form instead; the reader
// chooses the form per line.
const char* line_format(const char* format, bool wide) { return wide ? "%d," : format; }

// Both ends are included. An empty range (first > last) gives false, so a row without columns
// keeps the caller's format.
bool has_wide_entry(const uint8_t* row, int first, int last) {
  for (int j = first; j <= last; ++j)
    if (row[j] >= 10) return true;
  return false;
}

// Row i over columns first..last, then the line end.
void write_row(std::FILE* f, const uint8_t* row, int first, int last, const char* format) {
  // One wide entry switches the whole line: 3, 11, 0 under "%d" is written "3,11,0,". No line end
  // is written here; the callers add it, in one case after a tail of their own.
  format = line_format(format, has_wide_entry(row, first, last));
  for (int j = first; j <= last; ++j) std::fprintf(f, format, row[j]);
}

void write_rows(std::FILE* f, const qmat& c, int rows, const char* format) {
  for (int i = 1; i <= rows; ++i) {
    write_row(f, c.a[i], 1, c.n, format);
    std::fprintf(f, "\n");
  }
}

// The transpose: line i holds column i over rows 1..columns.
void write_transposed_rows(std::FILE* f, const qmat& c, int columns) {
  for (int j = 1; j <= c.n; ++j) {
    bool wide = false;
    // The form must be known before the first entry of the line is printed, so the column is
    // walked twice; this first walk stops at the first wide entry.
    for (int i = 1; i <= columns && !wide; ++i) wide = c.a[i][j] >= 10;
    const char* format = line_format("%d", wide);
    for (int i = 1; i <= columns; ++i) std::fprintf(f, format, c.a[i][j]);
    std::fprintf(f, "\n");
  }
}

// The bit of coordinate j in a plane row (a row pointer is one word in, so
// word 1 is the first coordinate word).
int plane_bit(const uint64_t* row, int j) {
  const uint64_t mask = coord_mask(j);
  // The result is exactly 0 or 1, because the digit functions print it or calculate with it
  // directly.
  return (row[coord_word(j)] & mask) == mask ? 1 : 0;
}

// Plane b is not read, so a q = 2 record needs only plane a.
int binary_digit(const wmat& c, int i, int j) { return plane_bit(c.a[i], j); }

int ternary_digit(const wmat& c, int i, int j) {
  const int a = plane_bit(c.a[i], j);
  const int b = plane_bit(c.b[i], j);
  // The case of both bits has to come first: the later tests look at one bit each and would turn a
  // zero entry into 1.
  if (a && b) return 0;
  if (a) return 1;
  if (b) return 2;
  // The value lies outside 0..2, so a coordinate with neither bit set cannot be mistaken for a
  // zero.
  return 5;  // no entry
}

int quaternary_digit(const wmat& c, int i, int j) {
  // Plane b is the high bit: b = 1 with a = 0 prints 2, and both bits set print 3.
  return 2 * plane_bit(c.b[i], j) + plane_bit(c.a[i], j);
}

// Coordinates 1..n must lie in the words the record's rows hold.
void check_coords(const wmat& c, int n) {
  // Coordinate n lies in the last word a row walk reaches, so testing it covers every smaller
  // coordinate. With 64 coordinates to a word, n = 65 needs an ncap of at least 2.
  if (n > 0 && coord_word(n) > c.ncap) KODRA_FAIL(kUnit, "n>64*c.ncap");
}

// Digit is called as digit(c, i, j) and must return an int for "%d". Only n is checked here; the
// caller must already have checked that rows first..rows exist.
template <class Digit>
void write_wmat_rows(std::FILE* f, const wmat& c, int first, int rows, int n, Digit digit) {
  check_coords(c, n);
  for (int i = first; i <= rows; ++i) {
    for (int j = 1; j <= n; ++j) std::fprintf(f, "%d", digit(c, i, j));
    std::fprintf(f, "\n");
  }
}

// A header word printed with "%d": its low 32 bits as a signed int.
int low_int(uint64_t word) { return static_cast<int>(static_cast<uint32_t>(word)); }

// " %d ,%d, %d, %d, \n": words 0 and -1 of row i of codeword_store in plane
// a, then in plane b (zeros for a row the store does not hold).
void write_word_headers(std::FILE* f, int i) {
  const wmat& s = codeword_store;
  uint64_t w[4] = {0, 0, 0, 0};
  // The callers check i against the matrix they print, not against codeword_store, so i may lie
  // beyond the store. The line then still carries four numbers, all 0.
  if (!s.a.null() && !s.b.null() && i <= s.mcap) {
    w[0] = s.a[i][0];
    // Row pointers sit one word into the row's storage, so index -1 is still inside it.
    w[1] = s.a[i][-1];
    w[2] = s.b[i][0];
    w[3] = s.b[i][-1];
  }
  std::fprintf(f, " %d ,%d, %d, %d, \n", low_int(w[0]), low_int(w[1]), low_int(w[2]),
               low_int(w[3]));
}

// One information-set line: " i:" and its positions.
void write_set_positions(std::FILE* f, int i) {
  // Set i must exist; both callers test infsets_ready() before they get here.
  std::fprintf(f, " %d:", i);
  const int32_t* set = infsettv.a[i];
  const int size = infsettv.k[static_cast<std::size_t>(i)];
  const int count = size < infsettv.kcap ? size : infsettv.kcap;  // a row holds kcap positions
  for (int t = 1; t <= count; ++t) std::fprintf(f, " %d", set[t]);
}

// Sets 1..b exist in the record.
bool infsets_ready() { return infsettv.mem == 1 && infsettv.b <= infsettv.setscap; }

// Highest weight index the spectrum arrays hold for the record's n.
int spectrum_top(const std::vector<uint64_t>& spec) {
  // A top of -1 makes the callers' loops from 0 run zero times, so they need no test of their own.
  if (infsettv.mem != 1 || spec.empty()) return -1;
  const int top = static_cast<int>(spec.size()) - 1;
  // An array of 11 counts ends at index 10: n = 12 is cut to 10, while n = 8 stays 8.
  return infsettv.n < top ? infsettv.n : top;
}

// The format must take an int and then an unsigned long long, in that order, since both are passed
// on unchecked. Weights with a zero count are skipped.
void write_spectrum_pairs(std::FILE* f, const std::vector<uint64_t>& spec, const char* format) {
  const int top = spectrum_top(spec);
  for (int i = 0; i <= top; ++i) {
    const uint64_t v = spec[static_cast<std::size_t>(i)];
    if (v != 0) std::fprintf(f, format, i, static_cast<unsigned long long>(v));
  }
}

}  // namespace

// ---- Block writers ----

void write_qmat(std::FILE* f, const qmat& c, int rows, int number) {
  check_rows(c, rows);
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d \n", rows, c.n, c.q, number);
  write_rows(f, c, rows, entry_format(c.q));
}

void write_qmat_ext(std::FILE* f, const qmat& c, int rows, int number, const std::string& order) {
  check_rows(c, rows);
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d %d %d  \n", rows, c.n, c.q, number, c.mcap, c.ncap);
  write_rows(f, c, rows, entry_format(c.q));
  // The order arrives as text, so one too large for a 64-bit integer still prints digit for digit.
  std::fprintf(f, "G= %s \n", order.c_str());
}

void append_qmat_binary(const std::string& path, const qmat& c, int rows, int x, int y) {
  // Checking before the file is opened means that a bad row count neither creates nor changes it.
  // The other appending writers of byte records keep the same order.
  check_rows(c, rows);
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, "\n");
  // The header says q = 2 whatever c.q holds; x and y are only passed through.
  std::fprintf(f, "? %d %d 2 %d %d  \n", rows, c.n, x, y);
  write_rows(f, c, rows, "%d");
  checked_close(f, path);
}

void write_wmat_binary(std::FILE* f, const wmat& c, int rows, int n, int number) {
  check_rows(c, rows);
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d 2 %d  \n", rows, n, number);
  // n is the caller's, not the record's, and is tested against the row capacity in
  // write_wmat_rows.
  write_wmat_rows(f, c, 1, rows, n, binary_digit);
}

void write_wmat_ternary(std::FILE* f, const wmat& c, int rows, int n, int number) {
  check_rows(c, rows);
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d 3 %d  \n", rows, n, number);
  write_wmat_rows(f, c, 1, rows, n, ternary_digit);
}

void write_wmat_quaternary(std::FILE* f, const wmat& c, int rows, int n, int number) {
  check_rows(c, rows);
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d 4 %d  \n", rows, n, number);
  write_wmat_rows(f, c, 1, rows, n, quaternary_digit);
}

void write_wmat(std::FILE* f, const wmat& c, int rows, int n, int q, int number) {
  if (q == 2) write_wmat_binary(f, c, rows, n, number);
  if (q == 3) write_wmat_ternary(f, c, rows, n, number);
  if (q == 4) write_wmat_quaternary(f, c, rows, n, number);
}

void append_wmat(const std::string& path, const wmat& c, int rows, int n, int q, int number) {
  // Returning before the file is opened keeps an unsupported q from creating an empty file.
  if (q < 2 || q > 4) return;
  std::FILE* f = open_checked_output(path, "a");
  write_wmat(f, c, rows, n, q, number);
  checked_close(f, path);
}

void append_imat(const std::string& path, const imat& c, int rows, int number) {
  check_rows(rows, c.mcap, !c.a.null());
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d %d %d  \n", rows, c.n, c.q, number, c.mcap, c.ncap);
  // Row 0 is printed even for rows = 0, a case check_rows lets through without storage, hence the
  // null test in the loop condition.
  for (int i = 0; i <= rows && !c.a.null(); ++i) {
    for (int j = 0; j <= c.n; ++j) std::fprintf(f, "%d,", c.a[i][j]);
    std::fprintf(f, "\n");
  }
  checked_close(f, path);
}

void append_lmat(const std::string& path, const lmat& c, int rows, int number) {
  check_rows(rows, c.mcap, !c.a.null());
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d %d %d  \n", rows, c.n, c.q, number, c.mcap, c.ncap);
  // Rows start at 1 here, so no null test is needed: when the loop runs at all, check_rows has
  // already ruled out missing storage.
  for (int i = 1; i <= rows; ++i) {
    // The cast makes the argument match "%lli" whatever integer type the record stores.
    for (int j = 0; j <= c.n; ++j) std::fprintf(f, "%lli,", static_cast<long long>(c.a[i][j]));
    std::fprintf(f, "\n");
  }
  checked_close(f, path);
}

void write_mat_all_indices(std::FILE* f, const qmat& c, int rows, int number) {
  check_rows(c, rows);
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d %d %d  \n", rows, c.n, c.q, number, c.mcap, c.ncap);
  for (int i = 0; i <= rows && !c.a.null(); ++i) {
    // The comma form is fixed, so a byte of 10 or more at any index, -1 and 0 included, stays
    // apart from its neighbours.
    for (int j = -1; j <= c.n; ++j) std::fprintf(f, "%d,", c.a[i][j]);
    std::fprintf(f, "\n");
  }
}

void write_transposed_6(std::FILE* f, const qmat& c, int columns, int number) {
  // Each record row becomes one output column, so `columns` is checked against the row capacity.
  // Three record rows of 7 entries give a header starting "? 7 3" and seven lines of three
  // entries.
  check_rows(c, columns);
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d %d %d  \n", c.n, columns, c.q, number, c.mcap, c.ncap);
  write_transposed_rows(f, c, columns);
}

void append_qmat_transposed(const std::string& path, const qmat& c, int columns, int number) {
  check_rows(c, columns);
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d \n", c.n, columns, c.q, number);
  write_transposed_rows(f, c, columns);
  checked_close(f, path);
}

void append_binary_mat_6(const std::string& path, const qmat& c, int rows, int number) {
  check_rows(c, rows);
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d 2 %d %d %d  \n", rows, c.n, number, c.mcap, c.ncap);
  write_rows(f, c, rows, "%d");
  checked_close(f, path);
}

void write_qmat_skip_zero_cols(std::FILE* f, const qmat& c, int rows, int number) {
  check_rows(c, rows);
  // z is only a count, while the rows below start at column z + 1, so the zero columns must be the
  // leading ones. With n = 7 and columns 1 and 2 zero, z is 2, the header says 5 columns and
  // columns 3..7 are written.
  int z = 0;
  for (int j = 1; j <= c.n; ++j) {
    bool zero = true;
    // With rows = 0 nothing contradicts the initial true, so every column counts as zero and the
    // header shows 0 columns.
    for (int i = 1; i <= rows && zero; ++i) zero = (c.a[i][j] == 0);
    if (zero) ++z;
  }
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d \n", rows, c.n - z, c.q, number);
  for (int i = 1; i <= rows; ++i) {
    write_row(f, c.a[i], z + 1, c.n, "%d");
    std::fprintf(f, "\n");
  }
}

void append_qmat_with_word_headers(const std::string& path, const qmat& c, int rows, int number) {
  check_rows(c, rows);
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d %d %d  \n", rows, c.n, c.q, number, c.mcap, c.ncap);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 0; j <= c.n; ++j) std::fprintf(f, "%d", c.a[i][j]);
    // This call also ends the line. Row i of the matrix is paired with row i of codeword_store by
    // index alone.
    write_word_headers(f, i);
  }
  checked_close(f, path);
}

void append_bigrecord_matrix(const std::string& path, const big_record& table, int number) {
  // This is the flat index of the last entry read, computed in 64 bits so that a large row count
  // cannot overflow. Rows = 3 and columns = 5 give 30 * 3 + 5 = 95, so the vector needs at least
  // 96 entries.
  const int64_t last = static_cast<int64_t>(big_record::kRowLength) * table.rows + table.columns;
  // The columns must also stay below 30, because column 30 of row r is the same element as column
  // 0 of row r + 1. A table without rows or columns reads no entry and passes.
  if (table.rows > 0 && table.columns > 0 &&
      (last >= static_cast<int64_t>(table.entries.size()) || table.columns >= big_record::kRowLength))
    KODRA_FAIL(kUnit, "rows>c.mcap");
  std::FILE* f = open_checked_output(path, "a");
  const char* format = table.q > 9 ? "%d," : "%d";
  std::fprintf(f, "\n");
  std::fprintf(f, "?%d %d %d %d\n", table.rows, table.columns, table.q, number);
  for (int r = 1; r <= table.rows; ++r) {
    for (int col = 1; col <= table.columns; ++col)
      std::fprintf(f, format, table.entries[static_cast<std::size_t>(big_record::kRowLength * r + col)]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n %d \n", table.further);
  checked_close(f, path);
}

void write_res_bin() {
  check_rows(mat, mat.m);
  std::FILE* f = open_checked_output("res.bin", "w");
  std::fprintf(f, "\n");
  std::fprintf(f, "?  %d %d %d \n", mat.m, mat.n, mat.q);
  write_rows(f, mat, mat.m, "%d");
  checked_close(f, "res.bin");
}

void write_res_bin_small(const small_record& record) {
  // Row 0 takes up an element too, so m = 4 needs a vector of at least 5 rows.
  if (record.m > 0 && static_cast<int64_t>(record.a.size()) <= record.m)
    KODRA_FAIL(kUnit, "rows>c.mcap");
  // Index 128 is the last in a row of 129 bytes, so a larger n cannot carry the loop past the
  // array.
  const int n = record.n < small_record::kRowBytes ? record.n : small_record::kRowBytes - 1;
  std::FILE* f = open_checked_output("res.bin", "w");
  std::fprintf(f, "\n");
  std::fprintf(f, "?  %d %d %d \n", record.m, record.n, record.q);
  for (int i = 1; i <= record.m; ++i) {
    const auto& row = record.a[static_cast<std::size_t>(i)];
    for (int j = 1; j <= n; ++j) std::fprintf(f, "%d", row[static_cast<std::size_t>(j)]);
    std::fprintf(f, "\n");
  }
  checked_close(f, "res.bin");
}

// ---- Result writers ----

void write_equiv_result(std::FILE* f, int number) {
  // Marker columns mark tie rows only; they stand for no coordinate.
  const int count = tr_flag != 0 ? mat.m : mat.n - marker_cols;
  // With mat.n = 12, marker_cols = 2 and tr_flag = 0, count is 10, and row 1 of stored_labels must
  // reach index 10. A count of 0 needs no labels and prints an empty list.
  if (count > 0 && (stored_labels.a.null() || stored_labels.mcap < 1 || count > stored_labels.ncap))
    KODRA_FAIL(kUnit, "stored_labels too short");
  std::fprintf(f, "\n %d from input file  equivalent to ->> %d from output file TR -%d\n", number,
               stored_number, tr_flag);
  std::fprintf(f, " PERM COL\n");
  for (int i = 1; i <= count; ++i) std::fprintf(f, " %d -> %d ;", i, stored_labels.a[1][i]);
  std::fprintf(f, "\n");
}

void write_weight_spectrum(std::FILE* f) {
  std::fprintf(f, "  \n");
  // The heading goes out before the data is tested, so it stands alone when there is no spectrum
  // to print.
  std::fprintf(f, " Weight spectrum: \n");
  // The multiplier comes from the current code, element 1 of mata.
  if (dinvar.matamem != 1 || mata_storage.size() < 3) return;
  // For q = 4 the factor is 3, so a stored count of 5 prints as 15.
  const uint64_t scalars = static_cast<uint64_t>(mata(1).q - 1);
  const int top = spectrum_top(infsettv.Aspec);
  for (int i = 0; i <= top; ++i) {
    const uint64_t v = infsettv.Aspec[static_cast<std::size_t>(i)];
    if (v != 0)
      std::fprintf(f, "  %d^%llu ", i, static_cast<unsigned long long>(v * scalars));
  }
}

void write_spectrum_b(std::FILE* f) {
  std::fprintf(f, " \n");
  // These are the stored counts as they are, without the q - 1 factor that write_weight_spectrum
  // applies.
  write_spectrum_pairs(f, infsettv.Bspec, "  %d ^ %llu ");
}

void append_spectrum_a(const std::string& path) {
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, " \n");
  write_spectrum_pairs(f, infsettv.Aspec, "  %d ^ %llu ");
  checked_close(f, path);
}

void append_spectrum_b(const std::string& path) {
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, " \n");
  // The letter tells this spectrum from the output of append_spectrum_a, which otherwise has the
  // same form.
  std::fprintf(f, "B");
  write_spectrum_pairs(f, infsettv.Bspec, "  %d ^ %llu ");
  checked_close(f, path);
}

void append_prop(const std::string& path) {
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, " \n");
  if (infsettv.mem == 1) {
    const int size = static_cast<int>(infsettv.prop.size());
    // Both bounds are needed: a vector shorter than n + 1 is printed only as far as it goes.
    for (int i = 0; i <= infsettv.n && i < size; ++i) {
      const int32_t v = infsettv.prop[static_cast<std::size_t>(i)];
      if (v != 0) std::fprintf(f, "%d", v);
    }
  }
  checked_close(f, path);
}

void write_infsets(std::FILE* f) {
  std::fprintf(f, " Information sets:\n ");
  if (!infsets_ready()) return;
  // Sets 3 and 4 are read only when they exist.
  const bool mark = infsettv.b >= 4 && infsettv.k[3] == 7 && infsettv.k[4] == 7;
  for (int i = 1; i <= infsettv.b; ++i) {
    write_set_positions(f, i);
    // The line end below still follows, so a marked set is followed by an empty line.
    if (mark) std::fprintf(f, "CASE\n");
    std::fprintf(f, "\n");
  }
}

void write_infsets_and_mat(const std::string& path, const qmat& c, int rows, int number) {
  check_rows(c, rows);
  std::FILE* f = open_checked_output(path, "a");
  std::fprintf(f, " information sets:\n ");
  // Without usable sets only this part is left out; the matrix block below is still written.
  if (infsets_ready()) {
    for (int i = 1; i <= infsettv.b; ++i) {
      write_set_positions(f, i);
      std::fprintf(f, "\n");
    }
    const int size = static_cast<int>(infsettv.vecrank.size());
    // Positions count from 1, so element 0 of vecrank is not read. A rank of 0 marks a position
    // that lies in no set.
    for (int p = 1; p <= infsettv.n && p < size; ++p)
      if (infsettv.vecrank[static_cast<std::size_t>(p)] == 0) std::fprintf(f, " %d", p);
  }
  // The first line end closes the line of uncovered positions; the second gives the empty line
  // before the header.
  std::fprintf(f, "\n");
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d \n", rows, c.n, c.q, number);
  // Row 0's byte after the last column exists only while n < ncap.
  const int after_last = (!c.a.null() && c.n + 1 <= c.ncap) ? c.a[0][c.n + 1] : 0;
  // Comma form above GF(9), as the other block writers: digits run together
  // would lose the entries from 10 on, and the block reads back either way
  // (the " tt=" tail has no comma).
  const char* format = entry_format(c.q);
  for (int i = 1; i <= rows; ++i) {
    int nonzero = 0;
    for (int j = 1; j <= c.n; ++j)
      if (c.a[i][j] != 0) ++nonzero;
    write_row(f, c.a[i], 1, c.n, format);
    // write_row leaves the line open, so the tail lands on the same line. A row 1 0 2 0 1 gives "
    // tt= 3" and then the byte from row 0, which is the same on every line.
    std::fprintf(f, " tt= %d  %d\n", nonzero, after_last);
  }
  checked_close(f, path);
}

// ---- Converter and debug dumps ----

void strip_brackets_tool() {
  const char* source = "mat025_115x63x11.in";
  std::FILE* in = open_readable_file(source);
  // Leaving here, before "RESS" is opened for writing, keeps an earlier result intact when the
  // source is missing.
  if (in == nullptr) {
    std::printf(" File %s cannot be opened\n", source);
    return;
  }
  std::FILE* out = open_checked_output("RESS", "w");
  // ch is an int so that EOF stays distinct from every byte value.
  for (int ch = std::getc(in); ch != EOF; ch = std::getc(in)) {
    if (ch == '\n' || ch == '\r' || ch == ' ' || ch == '[') continue;
    // The source's own line ends are dropped above, so only a closing bracket starts a new line:
    // "[1 0 1][0 1 1]" becomes "101" and "011" on two lines.
    if (ch == ']') {
      std::fputc('\n', out);
      continue;
    }
    std::fputc(ch, out);
  }
  checked_close(out, "RESS");
  std::fclose(in);
}

void wmat_dump_quaternary_res(const wmat& c, int n) {
  check_rows(c, c.m);
  std::FILE* f = open_checked_output("RES", "a");
  std::fprintf(f, "\n");
  // No "?" header is written, so the dump carries neither its size nor its q.
  write_wmat_rows(f, c, 1, c.m, n, quaternary_digit);
  checked_close(f, "RES");
}

void wmat_dump_ternary_res(const wmat& c, int n) {
  check_rows(c, c.m);
  // This dump has its own row loop and does not pass through write_wmat_rows, so it must check the
  // coordinates itself, here before the file is opened.
  check_coords(c, n);
  std::FILE* f = open_checked_output("RES", "a");
  std::fprintf(f, "\n\n");
  // Row 0 is dumped as well, and m = 0 may come without storage, hence the null test.
  for (int i = 0; i <= c.m && !c.a.null(); ++i) {
    for (int j = 1; j <= n; ++j) std::fprintf(f, "%d", ternary_digit(c, i, j));
    std::fprintf(f, " %d\n", low_int(c.a[i][0]));
  }
  checked_close(f, "RES");
}

void wmat_dump_binary_res(const wmat& c, int n) {
  check_rows(c, c.m);
  check_coords(c, n);
  std::FILE* f = open_checked_output("RES", "a");
  for (int i = 1; i <= c.m; ++i) {
    for (int j = 1; j <= n; ++j) std::fprintf(f, "%d", binary_digit(c, i, j));
    // The four numbers come from codeword_store, not from c, so they belong to the printed row
    // only when c is that store or matches it row by row.
    write_word_headers(f, i);
  }
  checked_close(f, "RES");
}

}  // namespace kodra
