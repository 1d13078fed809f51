/*
 * Fills the global 0/1 matrix `mat` from the words in `dmatq` or the packed `codeword_store`, and
 * offers alternative block writers and row comparisons for it. A builder resets `marker_cols`,
 * shapes `mat`, lays the entries and then either applies the closing rule or writes the result to
 * a file. `tr_flag` records the layout: 0 for words on the rows, 1 for words on the columns. Rows,
 * columns, row blocks and units count from 1, while offsets inside a block count from 0. The
 * comparisons share `refrow`, whose `hit` changes only on a match.
 */
#include "prepare/incidence_variants.h"

#include <algorithm>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "prepare/code_incidence.h"
#include "prepare/incidence.h"
#include "prepare/packed_words.h"

namespace kodra {

refrow_record refrow;

namespace {

// The sum is formed unsigned because signed overflow is undefined; 2147483647 + 1 wraps to
// -2147483648.
inline void add_value(int32_t& v, int32_t d) {
  v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(d));
}

void clear_rows(int32_t rows, int32_t columns) {
  for (int32_t i = 1; i <= rows; ++i) std::fill(mat.a[i] + 1, mat.a[i] + 1 + columns, uint8_t{0});
}

// Entry s (0-based) of row `row` within unit b of `width` columns.
inline uint8_t& unit_entry(int32_t row, int32_t b, int32_t width, int32_t s) {
  // Unit 3 of width 4 covers columns 9..12, so s = 1 names column 10.
  return mat.a[row][(b - 1) * width + 1 + s];
}

// The packed words `rows` as the columns of `mat` (coordinates on the rows).
void packed_words_as_columns(const std::vector<int32_t>& rows, int32_t n) {
  const int32_t S = static_cast<int32_t>(rows.size());
  tr_flag = 1;
  qmat_init(mat, n, S, 2);
  invt.n = S;
  std::fill(invt.invcolval + 1, invt.invcolval + 1 + S, 0);
  std::vector<uint8_t> word(static_cast<std::size_t>(n) + 1);
  for (int32_t k = 1; k <= S; ++k) {
    decode_packed_word(rows[static_cast<std::size_t>(k - 1)], 2, n, word.data());
    for (int32_t j = 1; j <= n; ++j) mat.a[j][k] = word[j];
  }
}

// Marked words and the unmarked words of weight `key`.
std::vector<int32_t> marked_or_of_weight(int32_t key) {
  // Row numbers come out ascending and without duplicates, even for a marked word that also has
  // the weight.
  std::vector<int32_t> rows;
  for (int32_t r = 1; r <= codeword_store.m; ++r)
    if (codeword_store.b[r][-1] != 0 || codeword_store.a[r][0] == static_cast<uint64_t>(key)) rows.push_back(r);
  return rows;
}

// The q > 2 form of the older builders: dmatq's words as units of 2(q-1)
// columns, a pair row and a block row per word.
void lay_table_blocks(int32_t q) {
  const int32_t S = dmatq.m, n = dmatq.n, e = q - 1;
  tr_flag = 1;
  qmat_init(mat, e * n + 2 * S, 2 * e * S, q);
  invt.n = mat.n;
  std::fill(invt.invcolval + 1, invt.invcolval + 1 + mat.n, 0);
  // Needed because mat_put_block_table writes nothing for a zero element, so its block keeps
  // whatever was there.
  clear_rows(e * n, mat.n);
  // The appended rows start at mat.m + 1, so the count must stand at the end of the block rows
  // here. With q = 3, n = 4 and 5 words, 8 block rows are followed by 10 appended ones.
  mat.m = e * n;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= S; ++j) mat_put_block_table(i, j, dmatq.a[j][i], q);
  for (int32_t j = 1; j <= S; ++j) {
    mat_append_pair_row(j);
    mat_append_block_row(j, q);
  }
}

}  // namespace

void build_code_incidence_old() {
  invt_allocate();
  marker_cols = 0;
  const int32_t q = mata(1).q, n = mata(1).n;
  if (q > 2) {
    incidence_general_q();
    return;
  }
  tr_flag = 0;
  invt.n = n;
  std::fill(invt.invcolval + 1, invt.invcolval + 1 + n, 0);
  if (word_packing == 0) {
    qmat_init(mat, dmatq.m, n, 2);
    for (int32_t i = 1; i <= dmatq.m; ++i) std::copy(dmatq.a[i] + 1, dmatq.a[i] + 1 + n, mat.a[i] + 1);
  } else {
    std::vector<int32_t> rows;
    if (pair_invariant_option != 0) {
      rows = selected_packed_rows();
    } else {
      for (int32_t r = 1; r <= codeword_store.m; ++r) rows.push_back(r);
    }
    qmat_init(mat, static_cast<int32_t>(rows.size()), n, 2);
    std::vector<uint8_t> word(static_cast<std::size_t>(n) + 1);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      decode_packed_word(rows[k], 2, n, word.data());
      std::copy(word.begin() + 1, word.end(), mat.a[static_cast<int32_t>(k) + 1] + 1);
      if (pair_invariant_option == 0) continue;
      const int32_t cv = packed_class_value(rows[k]);
      // A column's value is the sum of the class values of the words with a one there, so word
      // order does not matter. Words 101 and 110 with class values 5 and 7 give the columns 12, 7,
      // 5.
      for (int32_t j = 1; j <= n; ++j)
        if (word[static_cast<std::size_t>(j)] != 0) add_value(invt.invcolval[j], cv);
    }
  }
  builder_closing_rule();
}

void build_code_incidence_keyed(int32_t key) {
  invt_allocate();
  marker_cols = 0;
  const int32_t q = mata(1).q, n = mata(1).n;
  if (q > 2) {
    lay_table_blocks(q);
  } else {
    const std::vector<int32_t> rows = marked_or_of_weight(key);
    packed_words_as_columns(rows, n);
    // When invt_on is already set, the zeros left by packed_words_as_columns stay.
    if (invt_on == 0) {
      for (std::size_t k = 0; k < rows.size(); ++k) {
        const uint64_t weight = codeword_store.a[rows[k]][0], pair = codeword_store.a[rows[k]][-1];
        // Word k (from 0) was laid in column k + 1, so both loops must run over the same `rows`.
        // Weight 8 with pair value 1100 gives 1156 mod 1111 = 45.
        invt.invcolval[k + 1] = static_cast<int32_t>((7 * weight + pair) % 1111);
      }
    }
  }
  builder_closing_rule();
}

void mat_build_and_write(int32_t w) {
  invt_allocate();
  marker_cols = 0;
  const int32_t q = mata(1).q, n = mata(1).n;
  if (q > 2) {
    lay_table_blocks(q);
  } else if (word_packing == 0) {
    tr_flag = 1;
    qmat_init(mat, n, dmatq.m, 2);
    for (int32_t k = 1; k <= dmatq.m; ++k)
      for (int32_t j = 1; j <= n; ++j) mat.a[j][k] = dmatq.a[k][j];
  } else {
    packed_words_as_columns(marked_or_of_weight(w), n);
    // Row 0: the weights of the stored words, as far as the row reaches.
    const int32_t top = std::min(codeword_store.m, mat.ncap);
    // Index r is the stored word's number, not its column, and the two differ once a word has been
    // left out. Weights above 255 are capped to fit a byte.
    for (int32_t r = 1; r <= top; ++r)
      mat.a[0][r] = static_cast<uint8_t>(std::min<uint64_t>(codeword_store.a[r][0], 255));
  }
  write_infsets_and_mat("RES", mat, mat.m, w);
}

void mat_put_block_quaternary_b(int32_t a, int32_t b, int8_t e, int32_t cv) {
  // Block e of this twin is block e + 1 (mod 3, over 1..3) of the other.
  const int8_t twin = e >= 1 && e <= 3 ? static_cast<int8_t>(e % 3 + 1) : e;
  // Blocks 1, 2, 3 are passed on as 2, 3, 1; other values, such as 0, go through unchanged.
  mat_put_block_quaternary(a, b, twin, cv);
}

void mat_append_block_row(int32_t a, int32_t q) {
  int32_t count = mat.m;
  mat_append_block_row_ext(a, 2 * (q - 1), count);
  mat.m = count;
}

// `count` is the last row in use on entry and the new row on return, so `mat` must already have
// room for one more. With a = 2 and w = 4 the ones fall in columns 5..8.
void mat_append_block_row_ext(int32_t a, int32_t w, int32_t& count) {
  count += 1;
  uint8_t* row = mat.a[count];
  std::fill(row + 1, row + 1 + mat.n, uint8_t{0});
  for (int32_t c = (a - 1) * w + 1; c <= a * w; ++c) row[c] = 1;
}

void mat_put_block_table(int32_t a, int32_t b, int32_t e, int32_t q) {
  if (e <= 0 || e >= q || gf_block_p != q) return;  // tables of GF(3), GF(5), GF(7) only
  const int32_t width = 2 * (q - 1);
  for (int32_t t = 0; t <= q - 2; ++t) {
    const int32_t pattern = gf_block_row[e][t];
    for (int32_t s = 0; s < width; ++s)
      unit_entry((a - 1) * (q - 1) + 1 + t, b, width, s) = static_cast<uint8_t>(gf_block_pattern[pattern][s]);
  }
}

namespace {

// Writes the (q-1) x (q-1) block at row block a, unit b of q-1 columns:
// entry (t, s), both from 0, := one(t, s).
template <class One>
void put_square_block(int32_t a, int32_t b, int32_t q, One one) {
  // Zeros are written as well as ones, so the block needs no clearing beforehand.
  const int32_t e = q - 1;
  for (int32_t t = 0; t < e; ++t)
    for (int32_t s = 0; s < e; ++s) unit_entry((a - 1) * e + 1 + t, b, e, s) = one(t, s) ? 1 : 0;
}

int32_t fixed_shift(int32_t e) {
  static constexpr int32_t shifts[5] = {0, 1, 2, 0, 3};
  return shifts[e];
}

}  // namespace

void mat_put_block_circulant(int32_t a, int32_t b, int32_t e, int32_t q) {
  // For q = 5 and e = 3, row t = 2 has its one at s = (2 + 2) mod 4 = 0. With e = 0 the block
  // becomes all zero.
  put_square_block(a, b, q, [&](int32_t t, int32_t s) { return e > 0 && s == (t + e - 1) % (q - 1); });
}

void mat_put_block_table_b(int32_t a, int32_t b, int32_t e, int32_t q) {
  // A zero e makes each product 0, which s + 1 cannot equal, so the block is zeroed. For q = 3 and
  // e = 2 the rows have their ones in unit columns 2 and 1.
  put_square_block(a, b, q, [&](int32_t t, int32_t s) { return s + 1 == gf_mul[e][t + 1]; });
}

void mat_put_block_mult(int32_t a, int32_t b, int32_t e, int32_t q) {
  put_square_block(a, b, q, [&](int32_t t, int32_t s) { return gf_mul[gf_mul[e][s + 1]][t + 1] == 1; });
}

namespace {

// Ones on `diagonals` neighbouring cyclic diagonals from the fixed shift of e.
void put_shifted(int32_t a, int32_t b, int32_t e, int32_t q, int32_t diagonals) {
  // Outside 1..4 the block is left untouched, not zeroed, and the shift table is not read past its
  // end.
  if (e < 1 || e > 4) return;
  const int32_t shift = fixed_shift(e);
  put_square_block(a, b, q, [&](int32_t t, int32_t s) {
    // Adding 2(q-1) keeps the dividend non-negative, as % would otherwise give a negative
    // remainder that passes the test. For q = 5, e = 4, t = 2, s = 1 it is (1 - 3 - 2 + 8) mod 4 =
    // 0, a one.
    return (s - shift - t + 2 * (q - 1)) % (q - 1) < diagonals;
  });
}

}  // namespace

void mat_put_block_shift(int32_t a, int32_t b, int32_t e, int32_t q) { put_shifted(a, b, e, q, 1); }

void mat_put_block_shift2(int32_t a, int32_t b, int32_t e, int32_t q) { put_shifted(a, b, e, q, 2); }

namespace {

template <class Pair>
void put_tail(int32_t C, int32_t R, int32_t q, Pair second) {
  const int32_t e = q - 1;
  for (int32_t c = 1; c <= C; ++c)
    for (int32_t r = 1; r <= e; ++r) {
      const int32_t row = R * e + (c - 1) * e + r;
      // The pattern goes in before the two ones, since copying it afterwards could erase them.
      // Other units' columns in this row are not touched.
      for (int32_t t = 1; t <= e; ++t) unit_entry(row, c, e, t - 1) = static_cast<uint8_t>(gf_struct[r][t]);
      unit_entry(row, c, e, r - 1) = 1;
      unit_entry(row, c, e, second(r) - 1) = 1;
    }
}

}  // namespace

void mat_put_tail_table(int32_t C, int32_t R, int32_t q) {
  put_tail(C, R, q, [&](int32_t r) { return r % (q - 1) + 1; });
}

void mat_put_tail_table_b(int32_t C, int32_t R, int32_t q) {
  // For q = 5 rows 1 and 4 share the pair 1, 4, and rows 2 and 3 the pair 2, 3. For q = 4 row 2
  // meets itself, so both writes hit one column.
  put_tail(C, R, q, [&](int32_t r) { return q - r; });
}

void invt_add_block_colour(int32_t, int32_t b, int32_t, int32_t q, int32_t d) {
  const int32_t width = 2 * (q - 1);
  // Each column gains (q-1) * d with wrap-around; q = 3 and d = 5 add 10 to each of 4 columns.
  for (int32_t c = (b - 1) * width + 1; c <= b * width; ++c)
    for (int32_t t = 0; t < q - 1; ++t) add_value(invt.invcolval[c], d);
}

void invt_set_block_colours(int32_t q) {
  const int32_t width = 2 * (q - 1);
  // This replaces earlier values rather than adding to them. Columns beyond the last full unit
  // keep theirs: with q = 3 and 10 columns, 9 and 10 are not set.
  for (int32_t u = 1; u <= mat.n / width; ++u)
    for (int32_t c = (u - 1) * width + 1; c <= u * width; ++c) invt.invcolval[c] = invt.pointnum[u];
}

namespace {

template <class Pass>
bool match_row(const uint8_t* row, int32_t n, int32_t number, Pass pass) {
  // Entry n must exist in the 1-based reference, so a shorter one counts as no match.
  if (static_cast<int32_t>(refrow.ref.size()) <= n) return false;
  for (int32_t j = 1; j <= n; ++j)
    if (!pass(row[j], refrow.ref[static_cast<std::size_t>(j)])) return false;
  refrow.hit = number;
  return true;
}

}  // namespace

bool refrow_match(const uint8_t* row, int32_t n, int32_t number) {
  // Entry 1 is tested too, so a row with non-zero row[1] passes only if ref[1] is 1. An all-zero
  // row passes against any long enough reference.
  const int first = row[1];
  return match_row(row, n, number, [&](int x, int r) { return x == gf_mul[first][r]; });
}

bool refrow_match_scaled(const uint8_t* row, int32_t n, int32_t number) {
  // The common scalar from the first non-zero entry of the reference.
  int c = 0;
  // If the row is 0 where the reference is not, c stays 0 and the scan moves on; the full
  // comparison then fails at that earlier entry. Over GF(3), reference 0 2 1 and row 0 1 2 give c
  // = 2 and match.
  for (int32_t j = 1; j <= n && c == 0; ++j) {
    const int r = refrow.ref.size() > static_cast<std::size_t>(j) ? refrow.ref[static_cast<std::size_t>(j)] : 0;
    if (r != 0) c = gf_mul[row[j]][gf_inv[r]];
  }
  if (c == 0) return false;
  return match_row(row, n, number, [&](int x, int r) { return x == gf_mul[c][r]; });
}

bool refrow_match_nonzero(const uint8_t* row, int32_t n, int32_t number) {
  // Excludes the all-zero row that refrow_match would accept; testing n first avoids reading
  // row[1] of an empty row.
  if (n < 1 || row[1] == 0) return false;
  return refrow_match(row, n, number);
}

bool refrow_match_exact(const uint8_t* row, int32_t n, int32_t number) {
  return match_row(row, n, number, [](int x, int r) { return x == r; });
}

}  // namespace kodra
