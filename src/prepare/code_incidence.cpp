// The dispatch between the forms of the incidence matrix, the normal-form
// layouts for GF(2), GF(3), GF(4) and the word pass of the real form for
// q <= 4.
#include "prepare/code_incidence.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "prepare/incidence.h"
#include "prepare/packed_words.h"

namespace kodra {

namespace {

constexpr const char* kUnit = "distw";

// v += d modulo 2^32: column values are invariants, any fixed reduction will
// do, and a sum over many words must not be signed overflow.
inline void add_value(int32_t& v, int32_t d) {
  v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(d));
}

int32_t code_q() { return mata(1).q; }
int32_t code_n() { return mata(1).n; }

void clear_values(int32_t count) { std::fill(invt.invcolval + 1, invt.invcolval + 1 + count, 0); }

// Every entry of rows 1..m, columns 1..n of `mat` := 0.
void clear_mat() {
  for (int32_t i = 1; i <= mat.m; ++i) std::fill(mat.a[i] + 1, mat.a[i] + 1 + mat.n, uint8_t{0});
}

// The marker column `column` gets a 1 in the tie rows first_tie..mat.m and
// the kind 1 (the closing rule raises it above every other column's value).
void put_marker_column(int32_t column, int32_t first_tie) {
  for (int32_t i = first_tie; i <= mat.m; ++i) mat.a[i][column] = 1;
  invt.invcolval[column] = 1;
  marker_cols = 1;
}

// The orientation rows of the GF(4) normal form after the tie rows (see the
// header): coordinate c's columns Y_c,t = first + 3(c-1) + t (kind 2), then
// F_0, F_1 (kind 3); 6 rows per coordinate. Every column from the tie rows'
// marker on is a marker column.
void put_quaternary_orientation(int32_t units, int32_t first) {
  const int32_t f0 = first + 3 * units;
  for (int32_t c = 1; c <= units; ++c)
    for (int32_t t = 0; t < 3; ++t) {
      const int32_t y = first + 3 * (c - 1) + t;
      for (int32_t j = 0; j < 2; ++j) {
        mat.m += 1;
        uint8_t* row = mat.a[mat.m];
        std::fill(row + 1, row + 1 + mat.n, uint8_t{0});
        row[y] = 1;
        row[3 * (c - 1) + 1 + (t + 1 + j) % 3] = 1;
        row[f0 + j] = 1;
      }
      invt.invcolval[y] = 2;
    }
  invt.invcolval[f0] = invt.invcolval[f0 + 1] = 3;
  marker_cols = mat.n - 3 * units;
}

// The selected packed words as byte rows, for their components.
qmat selected_words;

// code_component_count of the selected packed words.
int32_t selected_component_count(const std::vector<int32_t>& rows, int32_t n, int32_t q) {
  qmat_init(selected_words, static_cast<int32_t>(rows.size()), n, q);
  for (std::size_t k = 0; k < rows.size(); ++k) decode_packed_word(rows[k], q, n, selected_words.a[k + 1]);
  return code_component_count(selected_words);
}

// Normal form, q = 2: the words on the rows when S >= n, else on the columns.
void lay_binary(const std::vector<int32_t>& rows, int32_t n) {
  const int32_t S = static_cast<int32_t>(rows.size());
  const bool words_on_rows = normal_words_on_rows(2, S, n);
  tr_flag = words_on_rows ? 0 : 1;
  if (words_on_rows)
    qmat_init(mat, S, n, 2);
  else
    qmat_init(mat, n, S, 2);
  invt.n = mat.n;
  clear_values(mat.n);
  std::vector<uint8_t> word(static_cast<std::size_t>(n) + 1);
  for (int32_t k = 1; k <= S; ++k) {
    const int32_t r = rows[static_cast<std::size_t>(k - 1)];
    const int32_t cv = packed_class_value(r);
    decode_packed_word(r, 2, n, word.data());
    for (int32_t j = 1; j <= n; ++j) {
      (words_on_rows ? mat.a[k][j] : mat.a[j][k]) = word[j];
      if (word[j] != 0) add_value(invt.invcolval[words_on_rows ? j : k], cv);
    }
  }
}

// Normal form, q = 3 or 4: blocks, tie rows, marker column.
void lay_blocks(const std::vector<int32_t>& rows, int32_t n, int32_t q) {
  const int32_t S = static_cast<int32_t>(rows.size());
  const int32_t e = q - 1;  // rows and columns of a block
  const bool words_on_rows = normal_words_on_rows(q, S, n);
  const int32_t row_units = words_on_rows ? S : n;
  const int32_t col_units = words_on_rows ? n : S;
  const int32_t ties = col_units;  // one tie row per column unit
  // Over GF(4) (the words on the rows) the orientation rows when the code
  // has more than one component.
  const bool oriented = q == 4 && ties > 0 && selected_component_count(rows, n, q) > 1;
  const int32_t columns = e * col_units + (ties > 0 ? 1 : 0) + (oriented ? 3 * col_units + 2 : 0);
  tr_flag = words_on_rows ? 0 : 1;
  qmat_init(mat, e * row_units + ties + (oriented ? 6 * col_units : 0), columns, q);
  invt.n = columns;
  clear_values(columns);
  mat.m = e * row_units;
  clear_mat();
  std::vector<uint8_t> word(static_cast<std::size_t>(n) + 1);
  for (int32_t k = 1; k <= S; ++k) {
    const int32_t r = rows[static_cast<std::size_t>(k - 1)];
    const int32_t cv = packed_class_value(r);
    decode_packed_word(r, q, n, word.data());
    for (int32_t j = 1; j <= n; ++j) {
      const int8_t x = static_cast<int8_t>(word[j]);
      const int32_t value = x != 0 ? cv : 0;
      const int32_t a = words_on_rows ? k : j;
      const int32_t b = words_on_rows ? j : k;
      if (q == 3)
        mat_put_block_ternary(a, b, x, value);
      else
        mat_put_block_quaternary(a, b, x, value);
    }
  }
  const int32_t first_tie = mat.m + 1;
  for (int32_t u = 1; u <= ties; ++u) {
    if (q == 3)
      mat_append_pair_row(u);
    else
      mat_append_triple_row(u);
  }
  if (ties > 0) put_marker_column(e * col_units + 1, first_tie);
  if (oriented) put_quaternary_orientation(col_units, e * col_units + 2);
}

// Real form, q = 2: the selected words as rows.
void lay_binary_rows(const std::vector<int32_t>& rows, int32_t n) {
  tr_flag = 0;
  invt.n = n;
  clear_values(n);
  const int32_t M = std::max(codeword_store.m, 0);
  qmat_init(mat, M, n, 2);
  mat.m = 0;
  std::vector<uint8_t> word(static_cast<std::size_t>(n) + 1);
  for (int32_t r : rows) {
    const int32_t cv = packed_class_value(r);
    decode_packed_word(r, 2, n, word.data());
    mat.m += 1;
    uint8_t* out = mat.a[mat.m];
    for (int32_t j = 1; j <= n; ++j) {
      out[j] = word[j];
      if (word[j] != 0) add_value(invt.invcolval[j], cv);
    }
  }
}

// Real form, q = 3 or 4: the selected words into dmatq with their values
// on the 2(q-1) columns of each coordinate they meet, then the prime layout.
void real_word_pass(const std::vector<int32_t>& rows, int32_t n, int32_t q) {
  tr_flag = 0;
  const int32_t unit = 2 * (q - 1);
  invt.n = unit * n;
  clear_values(unit * n);
  qmat_init(dmatq, std::max(codeword_store.m, 0), n, q);
  int32_t k = 0;
  for (int32_t r : rows) {
    const int32_t cv = packed_class_value(r);
    k += 1;
    uint8_t* out = dmatq.a[k];
    decode_packed_word(r, q, n, out);
    for (int32_t j = 1; j <= n; ++j) {
      if (out[j] == 0) continue;
      for (int32_t c = unit * (j - 1) + 1; c <= unit * j; ++c)
        for (int32_t t = 0; t < q - 1; ++t) add_value(invt.invcolval[c], cv);
    }
  }
  dmatq.m = k;
  incidence_general_q();
}

void check_columns_below_maxh(int64_t columns) {
  if (columns > MAXH - 1) KODRA_FAIL(kUnit, "(MAXH-1)<mat.n");
}

}  // namespace

int64_t incidence_columns(int q, int n, int64_t S, int real) {
  const int64_t len = n;
  const bool words_on_rows = real != 0 || normal_words_on_rows(q, S, len);
  const int64_t units = words_on_rows ? len : S;
  if (q == 2) return units;
  // Over GF(p^m), m > 1, m F columns after the units (two over GF(4) in the
  // normal form, after the marker and the orientation columns).
  const int64_t m = field_degree(q);
  const int64_t f = m > 1 && units > 0 ? m : 0;
  if (real != 0) return 2 * (q - 1) * len + f;
  if (q == 3) return 2 * units + (units > 0 ? 1 : 0);
  if (q == 4) return units > 0 ? 3 * units + 1 + 3 * units + f : 0;
  if (charq[q] == q) return 2 * (q - 1) * units;
  return (q - 1) * units + f;
}

bool normal_words_on_rows(int q, int64_t S, int64_t n) {
  if (S == 0 || q == 4) return true;
  return q <= 4 ? S >= n : n < S;
}

int64_t incidence_columns_bound(int q, int n, int real) {
  // The words on the rows give the most columns, or as many as the words as
  // units (at most n of them).
  return std::max(incidence_columns(q, n, std::numeric_limits<int64_t>::max(), real),
                  incidence_columns(q, n, n, real));
}

bool code_incidence_fits(const qmat& code, int real) {
  const int64_t columns = incidence_columns_bound(code.q, code.n, real);
  if (columns <= MAXH - 1) return true;
  std::printf(" Code %d needs %lld columns in its incidence matrix (limit %d) and is skipped\n",
              code.number, static_cast<long long>(columns), MAXH - 1);
  return false;
}

void build_code_incidence() {
  invt_allocate();
  marker_cols = 0;
  const int32_t q = code_q();
  const int32_t n = code_n();
  const int64_t S = q <= 4 ? static_cast<int64_t>(selected_packed_rows().size()) : dmatq.m;
  check_columns_below_maxh(incidence_columns(q, n, S, real_aut_mode));
  if (real_aut_mode == 0) {
    incidence_dispatch();
    return;
  }
  if (q > 4) {
    incidence_general_q();
    return;
  }
  const std::vector<int32_t> rows = selected_packed_rows();
  if (q == 2) {
    lay_binary_rows(rows, n);
    builder_closing_rule();
    return;
  }
  real_word_pass(rows, n, q);
}

void incidence_dispatch() {
  if (code_q() < 5)
    incidence_from_selected_words();
  else
    incidence_from_words_q_ge5();
}

void incidence_from_selected_words() {
  invt_allocate();
  marker_cols = 0;
  const int32_t q = code_q();
  const int32_t n = std::max(code_n(), 0);
  const std::vector<int32_t> rows = selected_packed_rows();
  if (q == 2)
    lay_binary(rows, n);
  else
    lay_blocks(rows, n, q);
  builder_closing_rule();
}

void mat_put_block_ternary(int32_t a, int32_t b, int8_t e, int32_t cv) {
  static constexpr uint8_t blocks[3][2][2] = {{{0, 0}, {0, 0}}, {{0, 1}, {1, 0}}, {{1, 0}, {0, 1}}};
  const int32_t c0 = 2 * b - 1;
  if (e >= 0 && e <= 2) {
    for (int32_t t = 0; t < 2; ++t) {
      uint8_t* row = mat.a[2 * a - 1 + t];
      row[c0] = blocks[e][t][0];
      row[c0 + 1] = blocks[e][t][1];
    }
  }
  add_value(invt.invcolval[c0], cv);
  invt.invcolval[c0 + 1] = invt.invcolval[c0];
}

void mat_put_block_quaternary(int32_t a, int32_t b, int8_t e, int32_t cv) {
  static constexpr uint8_t blocks[4][3][3] = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                                              {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                                              {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                              {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  const int32_t c0 = 3 * b - 2;
  if (e >= 0 && e <= 3) {
    for (int32_t t = 0; t < 3; ++t) {
      uint8_t* row = mat.a[3 * a - 2 + t];
      for (int32_t s = 0; s < 3; ++s) row[c0 + s] = blocks[e][t][s];
    }
  }
  add_value(invt.invcolval[c0], cv);
  invt.invcolval[c0 + 1] = invt.invcolval[c0];
  invt.invcolval[c0 + 2] = invt.invcolval[c0];
}

namespace {

// mat.m += 1; the new row cleared, with ones in columns first..first+count-1.
void append_tie_row(int32_t first, int32_t count) {
  mat.m += 1;
  uint8_t* row = mat.a[mat.m];
  std::fill(row + 1, row + 1 + mat.n, uint8_t{0});
  for (int32_t c = first; c < first + count; ++c) row[c] = 1;
}

}  // namespace

void mat_append_pair_row(int32_t a) { append_tie_row(2 * a - 1, 2); }

void mat_append_triple_row(int32_t a) { append_tie_row(3 * a - 2, 3); }

}  // namespace kodra
