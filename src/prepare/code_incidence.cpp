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
#include "core/init.h"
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
  qmat_init(mat, static_cast<int32_t>(rows.size()), n, 2);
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
  qmat_init(dmatq, static_cast<int32_t>(rows.size()), n, q);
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

int64_t incidence_columns(int q, int n, int64_t S, int real, bool tied) {
  const int64_t len = n;
  const bool words_on_rows = real != 0 || normal_words_on_rows(q, S, len);
  const int64_t units = words_on_rows ? len : S;
  if (q == 2) return units;
  // Over GF(p^m), m > 1, m F columns after the units (two over GF(4) in the
  // normal form, after the marker and the orientation columns): always with
  // the words as units, with the coordinates as units when `tied`.
  const int64_t m = field_degree(q);
  const int64_t f = m > 1 && units > 0 && (tied || !words_on_rows) ? m : 0;
  if (real != 0) return 2 * (q - 1) * len + f;
  if (q == 3) return 2 * units + (units > 0 ? 1 : 0);
  if (q == 4) return units > 0 ? 3 * units + 1 + (f > 0 ? 3 * units + f : 0) : 0;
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

namespace {

// Rows and entries 1 of `mat` in the layout that build_code_incidence lays
// for the same arguments (the columns are incidence_columns').
struct layout_size {
  uint64_t rows = 0;
  uint64_t ones = 0;
};

layout_size incidence_layout(int q, int64_t n, int64_t S, int64_t weight_sum, int real, bool tied) {
  const uint64_t len = static_cast<uint64_t>(std::max<int64_t>(n, 0));
  const uint64_t words = static_cast<uint64_t>(std::max<int64_t>(S, 0));
  const uint64_t weights = static_cast<uint64_t>(std::max<int64_t>(weight_sum, 0));
  const uint64_t e = static_cast<uint64_t>(q - 1);
  const bool words_on_rows = real != 0 || normal_words_on_rows(q, S, n);
  const uint64_t row_units = words_on_rows ? words : len;
  const uint64_t col_units = words_on_rows ? len : words;
  layout_size z;
  if (q == 2) {
    z.rows = row_units;
    z.ones = weights;
    return z;
  }
  // A non-zero entry is a permutation block of q - 1 ones.
  const uint64_t block_ones = mul_saturating(e, weights);
  if (real == 0 && q <= 4) {
    // One tie row per column unit: q - 1 ones and the marker column's.
    z.rows = add_saturating(mul_saturating(e, row_units), col_units);
    z.ones = add_saturating(block_ones, mul_saturating(static_cast<uint64_t>(q), col_units));
    // GF(4), tied: 6 orientation rows of three ones per coordinate.
    if (q == 4 && tied) {
      z.rows = add_saturating(z.rows, mul_saturating(6, col_units));
      z.ones = add_saturating(z.ones, mul_saturating(18, col_units));
    }
    return z;
  }
  // Field blocks: 2(q - 1) structure rows per unit, with 2(q - 1) ones on
  // the link columns and 1 + 2m on each element column (q = p^m); the
  // extension layout keeps the element columns only, and with the words as
  // units m(q - 1) Frobenius rows of three ones per word.
  const uint64_t m = static_cast<uint64_t>(field_degree(q));
  const bool extension = real == 0 && charq[q] != q;
  const uint64_t unit_ones = e * (1 + 2 * m) + (extension ? 0 : 2 * e);
  z.rows = add_saturating(mul_saturating(e, row_units), mul_saturating(2 * e, col_units));
  z.ones = add_saturating(block_ones, mul_saturating(unit_ones, col_units));
  // The rows that tie the field automorphisms of the units over GF(p^m),
  // m > 1: with the words as units always, with the coordinates as units
  // when `tied`. The extension layout: m(q - 1) rows of three ones per unit;
  // the prime layout (real form): d m tag rows per coordinate, each with the
  // (q - 1)/d links and elements of its residues and its F column.
  if (!tied && words_on_rows) {
  } else if (m > 1 && extension) {
    const uint64_t frobenius_rows = mul_saturating(e * m, col_units);
    z.rows = add_saturating(z.rows, frobenius_rows);
    z.ones = add_saturating(z.ones, mul_saturating(3, frobenius_rows));
  } else if (m > 1 && real != 0) {
    const uint64_t d = static_cast<uint64_t>(prime_tag_modulus(q));
    const uint64_t tag_rows = mul_saturating(d * m, len);
    z.rows = add_saturating(z.rows, tag_rows);
    z.ones = add_saturating(z.ones, mul_saturating(2 * (e / d) + 1, tag_rows));
  }
  return z;
}

// What a row block of the memory layer costs beside its entries: the
// vector that holds it, its row pointer and the allocator's header.
constexpr uint64_t kRowOverhead = 24 + 8 + 16;

// Bytes of a qmat of rows 0..rows and `columns` columns: rows of ncap + 2
// bytes, ncap the columns rounded up to 16.
uint64_t qmat_bytes(uint64_t rows, uint64_t columns) {
  const uint64_t ncap = 16 * ((std::max<uint64_t>(columns, 1) - 1) / 16 + 1);
  return mul_saturating(add_saturating(rows, 1), add_saturating(ncap, 2 + kRowOverhead));
}

// Bytes of a wmat of rows 0..rows holding n coordinates: two planes of
// (n - 1) / 64 + 3 words per row.
uint64_t wmat_bytes(uint64_t rows, uint64_t n) {
  const uint64_t words = (std::max<uint64_t>(n, 1) - 1) / 64 + 3;
  return mul_saturating(add_saturating(rows, 1), 2 * (8 * words + kRowOverhead));
}

// The levels and generator slots that the first sizing of the search
// memory equips with their arrays (0..31, canonmem.cpp).
constexpr uint64_t kEquippedSlots = 32;
// The search's own arrays beside canonmem, per row and per column of `mat`:
// the two live partitions with their scratch (about 14 ints), the undo trail
// (6 ints, doubling) and the snapshots (up to 16 ints), the refinement's
// buffers and marks (about 8), the trees of target cells (8 per column), the
// node-invariant and leaf arrays (about 10): rounded up to 80 ints.
constexpr uint64_t kSearchBytesPerElement = 80 * sizeof(int32_t);
// The refinement builds its bit matrices for matrices of 4096 to 2^28
// entries (refine.cpp).
constexpr uint64_t kBitsMinEntries = 4096;
constexpr uint64_t kBitsMaxEntries = uint64_t{1} << 28;

}  // namespace

uint64_t incidence_memory_bytes(int q, int n, int64_t S, int64_t weight_sum, int real, bool tied) {
  const layout_size z = incidence_layout(q, n, S, weight_sum, real, tied);
  const uint64_t rows = z.rows;
  const uint64_t columns = static_cast<uint64_t>(std::max<int64_t>(incidence_columns(q, n, S, real, tied), 0));
  const uint64_t both = add_saturating(rows, columns);
  const uint64_t entries = mul_saturating(rows, columns);
  // `mat`: byte rows, or for a field-block layout (q >= 3 in the real form,
  // q >= 5 in the normal form) of mat_sparse_min_entries entries and more
  // its incidence lists (the rows' starts and columns), built from the
  // (row, column) pairs of its ones.
  const bool field_blocks = q >= 3 && (real != 0 || q >= 5);
  const bool by_incidences = field_blocks && entries >= static_cast<uint64_t>(std::max<int64_t>(mat_sparse_min_entries, 0));
  uint64_t total = by_incidences
                       ? add_saturating(mul_saturating(sizeof(int32_t), add_saturating(rows, 2)),
                                        mul_saturating(3 * sizeof(int32_t), z.ones))
                       : qmat_bytes(rows, columns);

  // The selected words: bit-sliced in codeword_store for q <= 4, as byte
  // rows in dmatq for q >= 5 and for the layouts of the real form over GF(3)
  // and GF(4), which copy them there.
  const uint64_t words = static_cast<uint64_t>(std::max<int64_t>(S, 0));
  const uint64_t len = static_cast<uint64_t>(std::max(n, 0));
  if (q <= 4) total = add_saturating(total, wmat_bytes(words, len));
  if (q >= 5 || (q >= 3 && real != 0)) total = add_saturating(total, qmat_bytes(words, len));

  // The store: canon_row_bytes (the packed canonical rows, 8 bytes per 64
  // columns), or for records by positions the canonical rows' positions and
  // the record that holds them (also the positions when `mat` is held by
  // its incidences); and three label rows of rows + columns ints.
  // (rows_by_positions, in saturating arithmetic)
  const uint64_t row_bytes = columns == 0 ? 1 : (columns - 1) / 8 + 1;
  const bool by_positions =
      mul_saturating(rows, row_bytes) > static_cast<uint64_t>(std::max<int64_t>(packed_rows_limit, 0));
  const uint64_t positions = mul_saturating(sizeof(int32_t), add_saturating(add_saturating(rows, 2), z.ones));
  if (by_positions) {
    total = add_saturating(total, mul_saturating(2, positions));
  } else {
    const uint64_t packed = columns == 0 ? 8 : 8 * ((columns - 1) / 64 + 1);
    total = add_saturating(total, qmat_bytes(rows, packed));
    if (by_incidences) total = add_saturating(total, positions);
  }
  total = add_saturating(total, mul_saturating(3 * sizeof(int32_t), both));

  // canonmem_alloc with C = columns + 3, R = rows + 3 (the capacities after
  // growth); every array has capacity + 1 ints. Per equipped level: a column
  // and a row partition (3 arrays each) and the candidates; 12 per-column
  // and 4 per-row arrays; 6 column and 4 row partitions; 7 refinement arrays
  // of C + R. (The generators are held by the points they move: not
  // counted.)
  const uint64_t C = add_saturating(columns, 4);
  const uint64_t R = add_saturating(rows, 4);
  const uint64_t per_column = kEquippedSlots * 4 + 12 + 6 * 3;
  const uint64_t per_row = kEquippedSlots * 3 + 4 + 4 * 3;
  uint64_t ints = add_saturating(mul_saturating(per_column, C), mul_saturating(per_row, R));
  ints = add_saturating(ints, mul_saturating(7, add_saturating(C, R)));
  total = add_saturating(total, mul_saturating(sizeof(int32_t), ints));
  total = add_saturating(total, mul_saturating(kSearchBytesPerElement, both));
  // The leaf comparison's marks (8 bytes per row, 12 per column); past
  // 2^31 entries the node invariant's terms, the path's incidences twice
  // (8 bytes each), at most every one.
  total = add_saturating(total, add_saturating(mul_saturating(8, rows), mul_saturating(12, columns)));
  if (entries + 11111 >= (uint64_t{1} << 31)) total = add_saturating(total, mul_saturating(16, z.ones));

  // Refinement: the incidence lists (the rows' lists at most twice their
  // length after doubling, the columns' lists, and the positions of the two
  // stored leaves, each as long as the rows' lists) with their starts and
  // marks; the bit matrices of rows and columns for the mid-sized matrices.
  total = add_saturating(total, mul_saturating(7 * sizeof(int32_t), z.ones));
  total = add_saturating(total, mul_saturating(2 * sizeof(int32_t) + 2 * sizeof(int64_t), both));
  // Past kBitsMaxEntries no bit matrices are built; the most that those of
  // a matrix of fewer rows and columns take is counted instead, so that the
  // estimate grows with n, S and the weights (the generation refuses a run
  // at its start by the estimate without words, the least of any of its
  // candidates').
  if (entries > kBitsMaxEntries) {
    total = add_saturating(total, add_saturating(kBitsMaxEntries / 4 + 64, mul_saturating(16, both)));
  } else if (entries >= kBitsMinEntries && (!by_incidences || mul_saturating(64, z.ones) >= entries)) {
    // (a matrix held by its incidences gets its bit matrices only when one
    // entry in 64 or more is 1)
    const uint64_t row_bits = (rows + 1) * (columns / 64 + 1);
    const uint64_t column_bits = (columns + 1) * (rows / 64 + 1);
    total = add_saturating(total, sizeof(uint64_t) * (row_bits + column_bits));
  }
  return total;
}

incidence_estimate estimate_incidence(int q, int n, int64_t S, int64_t weight_sum, int real, bool tied) {
  incidence_estimate e;
  e.words = S;
  e.weight_sum = weight_sum;
  e.rows = incidence_layout(q, n, S, weight_sum, real, tied).rows;
  e.columns = static_cast<uint64_t>(std::max<int64_t>(incidence_columns(q, n, S, real, tied), 0));
  e.bytes = incidence_memory_bytes(q, n, S, weight_sum, real, tied);
  return e;
}

incidence_estimate selected_incidence_estimate() {
  const int q = mata(1).q;
  const int n = mata(1).n;
  int64_t S = 0, weights = 0;
  // Over GF(p^m), m > 1, the builders tie the field automorphisms of the
  // coordinates of a code of more than one component only.
  bool tied = false;
  if (q <= 4) {
    const std::vector<int32_t> rows = selected_packed_rows();
    std::vector<uint8_t> word(static_cast<std::size_t>(std::max(n, 0)) + 1);
    for (int32_t r : rows) {
      decode_packed_word(r, q, n, word.data());
      for (int32_t j = 1; j <= n; ++j) weights += word[j] != 0 ? 1 : 0;
    }
    S = static_cast<int64_t>(rows.size());
    tied = q == 4 && selected_component_count(rows, n, q) > 1;
  } else {
    S = std::max(dmatq.m, 0);
    for (int32_t i = 1; i <= S; ++i)
      for (int32_t j = 1; j <= n; ++j) weights += dmatq.a[i][j] != 0 ? 1 : 0;
    tied = field_degree(q) > 1 && code_component_count(dmatq) > 1;
  }
  return estimate_incidence(q, n, S, weights, real_aut_mode, tied);
}

bool code_incidence_memory_fits(const qmat& code) {
  const incidence_estimate e = selected_incidence_estimate();
  if (e.bytes <= kIncidenceMaxBytes) return true;
  std::printf(" Code %d needs %llu MiB for its incidence matrix of %llu x %llu (limit %llu MiB) and is skipped\n",
              code.number, static_cast<unsigned long long>(mib_rounded_up(e.bytes)),
              static_cast<unsigned long long>(e.rows), static_cast<unsigned long long>(e.columns),
              static_cast<unsigned long long>(kIncidenceMaxBytes >> 20));
  return false;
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
