// Field-block layouts of the incidence matrix: every non-zero entry becomes
// the (q-1) x (q-1) permutation block of its multiples, and every column unit
// gets the structure rows of gf_struct, which tie its columns together so that
// only the field's multiplications (and, over GF(p^m), its automorphisms)
// move them.
#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "prepare/code_incidence.h"
#include "linalg/rank.h"
#include "prepare/incidence.h"

namespace kodra {

namespace {

// The layout being written: by incidences (true from mat_shape_cleared of a
// large matrix to mat_finish) or in byte rows.
bool building_sparse = false;
std::vector<std::pair<int32_t, int32_t>> pending;  // (row, column) of every one written

// Shapes `mat` to rows x columns over q with every entry 0: byte rows, or
// for mat_sparse_min_entries entries and more the incidence lists, filled by
// mat_put_one and closed by mat_finish.
void shape_cleared(int32_t rows, int32_t columns, int32_t q) {
  pending.clear();
  building_sparse = static_cast<int64_t>(rows) * columns >= mat_sparse_min_entries && rows > 0 && columns > 0;
  if (!building_sparse) {
    mat_sparse = 0;
    qmat_init(mat, rows, columns, q);
    for (int32_t i = 1; i <= rows; ++i) std::fill(mat.a[i] + 1, mat.a[i] + 1 + columns, uint8_t{0});
    return;
  }
  if (mat.mem == 1) qmat_free(mat);
  mat.m = rows;
  mat.n = columns;
  mat.q = q;
  mat.ncap = mat.mcap = 0;
  mat_sparse = 1;
}

// Entry (r, c) := v of the layout being written (only 1 is ever written over
// a 0: the layouts write every entry at most once).
inline void mat_put(int32_t r, int32_t c, uint8_t v) {
  if (!building_sparse) {
    mat.a[r][c] = v;
  } else if (v == 1) {
    pending.emplace_back(r, c);
  }
}

// The lists of the layout from its ones, rows in order and each row's
// columns increasing.
void mat_finish() {
  if (!building_sparse) return;
  building_sparse = false;
  const int32_t m = mat.m;
  if (pending.size() >= static_cast<std::size_t>(INT32_MAX)) KODRA_FAIL("distw", "ones<2^31");
  std::vector<int32_t>& start = mat_row_start;
  std::vector<int32_t>& cols = mat_row_cols;
  start.assign(static_cast<std::size_t>(m) + 2, 0);
  for (const auto& [r, c] : pending) ++start[static_cast<std::size_t>(r) + 1];
  for (int32_t r = 1; r <= m; ++r) start[static_cast<std::size_t>(r) + 1] += start[static_cast<std::size_t>(r)];
  cols.assign(pending.size(), 0);
  {
    std::vector<int32_t> fill(start.begin(), start.end());
    for (const auto& [r, c] : pending) cols[static_cast<std::size_t>(fill[static_cast<std::size_t>(r)]++)] = c;
  }
  std::vector<std::pair<int32_t, int32_t>>().swap(pending);
  for (int32_t r = 1; r <= m; ++r)
    std::sort(cols.begin() + start[static_cast<std::size_t>(r)], cols.begin() + start[static_cast<std::size_t>(r) + 1]);
}

void clear_from_one(int32_t* a, int32_t count) { std::fill(a + 1, a + 1 + count, 0); }

// The word-on-rows or coordinate-on-rows blocks of dmatq (units of `width`
// columns per word or coordinate) and the structure rows of every unit.
// `put` writes one block, `tail` the structure rows.
template <class PutBlock, class PutTail>
void lay_units(bool words_on_rows, int32_t q, PutBlock put, PutTail tail) {
  const int32_t S = dmatq.m;
  const int32_t n = dmatq.n;
  if (words_on_rows) {
    for (int32_t i = 1; i <= S; ++i)
      for (int32_t j = 1; j <= n; ++j) put(i, j, dmatq.a[i][j], q);
    tail(n, S, q);
  } else {
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= S; ++j) put(i, j, dmatq.a[j][i], q);
    tail(S, n, q);
  }
}

// Rows and columns of a field-block layout with R row blocks and C units of
// `width` columns each, and `extra_rows` rows and `extra_columns` columns
// after them.
void shape_layout(int32_t R, int32_t C, int32_t width, int32_t q, int32_t extra_rows = 0,
                  int32_t extra_columns = 0) {
  shape_cleared((q - 1) * R + 2 * (q - 1) * C + extra_rows, width * C + extra_columns, q);
}

// invt describes the columns of `mat`, with no values and no point numbers.
void layout_values_cleared() {
  invt.n = mat.n;
  clear_from_one(invt.invcolval, mat.n);
  clear_from_one(invt.pointnum, mat.n);
}

// The rows that make the units of the extension layout (element columns
// only) take one field automorphism together. Within a unit its structure
// rows leave exactly the maps s -> a + p^i s of its element columns (s the
// logarithm of the element), a and i chosen unit by unit. With the words as
// units a free i in every unit would identify inequivalent codes whose word
// matrices differ by a field automorphism on some words only; with the
// coordinates as units, codes whose direct summands differ so. So one column
// F_j per power p^j (j = 0..m-1) after the units, and for every unit,
// element column s and power p^j a row with ones in the element columns s
// and s + p^j (mod q-1) of the unit and in F_j: a map with exponent p^i
// sends the rows of difference p^j to those of difference p^(i+j), hence
// F_j to F_(j+i), the same shift for every unit (no sum of two powers
// p^a + p^b is 0 mod q-1 for q >= 8, so a difference is never read
// backwards; over GF(4) 2 = -1, and that field has layouts of its own). The
// F columns are marker columns of kind 1.
void put_frobenius_ties(int32_t units, int32_t first_row, int32_t q) {
  const int32_t e = q - 1;
  const int32_t m = field_degree(q);
  const int32_t first_f = e * units + 1;
  int32_t row = first_row;
  for (int32_t c = 1; c <= units; ++c)
    for (int32_t s = 0; s < e; ++s) {
      int32_t power = 1;
      for (int32_t j = 0; j < m; ++j, power *= charq[q]) {
        mat_put(row, (c - 1) * e + 1 + s, 1);
        mat_put(row, (c - 1) * e + 1 + (s + power) % e, 1);
        mat_put(row, first_f + j, 1);
        ++row;
      }
    }
  for (int32_t j = 0; j < m; ++j) invt.invcolval[first_f + j] = 1;
  marker_cols = m;
}

// The rows that make the coordinate units of the prime layout over GF(p^m),
// m > 1, take one field automorphism together (the real form). Each unit's
// structure rows already leave exactly the maps s -> a + p^i s, with links
// and elements moved alike (link t is the tail of the arcs t -> t + p^j:
// these maps are all the automorphisms of that digraph on Z_(q-1), (q-1) m
// of them for every field here), a and i chosen unit by unit. One column
// F_j per power p^j after the units, and with d = prime_tag_modulus(q), for
// every unit, residue r mod d and power p^j a tag row with ones in the
// unit's link columns t = r mod d, its element columns s = r + p^j mod d,
// and F_j. A map s -> a + p^i s takes
// the tag row (r, j) of a unit onto the tag row (a + p^i r, j') with
// p^j' = p^(i+j) mod d; p has order m mod d, so j' = j + i mod m, and F_j
// goes to F_(j+i): one shift, hence one i, for every unit; every monomial
// map with one field automorphism keeps the tags. Tag rows meet F and no
// other row does, so links (2 other rows each) are never taken for
// elements (at least 2m + 1). The F columns are marker columns of kind 1.
void put_prime_frobenius_tags(int32_t units, int32_t first_row, int32_t q) {
  const int32_t e = q - 1;
  const int32_t width = 2 * e;
  const int32_t m = field_degree(q);
  const int32_t d = prime_tag_modulus(q);
  const int32_t first_f = width * units + 1;
  int32_t row = first_row;
  for (int32_t c = 1; c <= units; ++c) {
    const int32_t links = (c - 1) * width + 1;  // link t at links + t
    const int32_t elements = links + e;         // element s at elements + s
    for (int32_t r = 0; r < d; ++r) {
      int32_t power = 1;
      for (int32_t j = 0; j < m; ++j, power *= charq[q]) {
        const int32_t head = (r + power) % d;
        for (int32_t t = r; t < e; t += d) mat_put(row, links + t, 1);
        for (int32_t s = head; s < e; s += d) mat_put(row, elements + s, 1);
        mat_put(row, first_f + j, 1);
        ++row;
      }
    }
  }
  for (int32_t j = 0; j < m; ++j) invt.invcolval[first_f + j] = 1;
  marker_cols = m;
}

// Work matrix of code_component_count, kept between codes.
qmat component_work;

}  // namespace

int32_t code_component_count(const qmat& words) {
  const int32_t n = words.n;
  if (n <= 0) return 0;
  // In a reduced form the components are those of the graph that joins row
  // i and column j where the entry is not 0 (rows 1..r; a zero column is a
  // component of its own).
  const int32_t r = words.m > 0 ? qmat_rank(component_work, words) : 0;
  std::vector<int32_t> parent(static_cast<std::size_t>(r) + 1);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&parent](int32_t x) {
    while (parent[x] != x) x = parent[x];
    return x;
  };
  int32_t components = r;
  for (int32_t j = 1; j <= n; ++j) {
    int32_t first = 0;
    for (int32_t i = 1; i <= r; ++i) {
      if (component_work.a[i][j] == 0) continue;
      if (first == 0) {
        first = i;
        continue;
      }
      const int32_t a = find(first), b = find(i);
      if (a != b) {
        parent[static_cast<std::size_t>(b)] = a;
        --components;
      }
    }
    if (first == 0) ++components;
  }
  return components;
}

int32_t field_degree(int32_t q) {
  const int32_t p = q >= 0 && q <= 64 ? charq[q] : 1;
  if (p < 2) return 1;
  int32_t m = 0;
  for (int32_t t = 1; t < q; t *= p) ++m;
  return m;
}

int32_t prime_tag_modulus(int32_t q) {
  const int32_t m = field_degree(q);
  if (m < 2) return 1;
  const int32_t p = charq[q];
  for (int32_t d = 2; d < q - 1; ++d) {
    if ((q - 1) % d != 0) continue;
    int32_t order = 1;
    for (int32_t x = p % d; x != 1; x = x * p % d) ++order;
    if (order == m) return d;
  }
  return q - 1;
}

void incidence_from_words_q_ge5() {
  invt_allocate();
  marker_cols = 0;
  const int32_t q = mata(1).q;
  const int32_t n = mata(1).n;
  if (charq[q] == q) {
    clear_from_one(invt.invcolval, 2 * (q - 1) * n);
    mat_build_prime_b();
  } else {
    mat_build_ext();
  }
  builder_closing_rule();
}

void incidence_general_q() {
  invt_allocate();
  marker_cols = 0;
  const int32_t q = mata(1).q;
  if (q > 4) clear_from_one(invt.invcolval, 2 * (q - 1) * mata(1).n);
  mat_build_prime();
  builder_closing_rule();
}

void mat_build_prime() {
  const int32_t q = mata(1).q;
  const int32_t S = dmatq.m;
  const int32_t n = dmatq.n;
  // Over GF(p^m), m > 1, the tag rows after the structure rows when the
  // code has more than one component.
  const int32_t m = field_degree(q);
  const bool tags = m > 1 && code_component_count(dmatq) > 1;
  tr_flag = 0;
  shape_layout(S, n, 2 * (q - 1), q, tags ? n * prime_tag_modulus(q) * m : 0, tags ? m : 0);
  invt.n = mat.n;
  clear_from_one(invt.pointnum, mat.n);
  lay_units(true, q, mat_put_block_prime, mat_put_field_rows);
  if (tags) put_prime_frobenius_tags(n, (q - 1) * S + 2 * (q - 1) * n + 1, q);
  mat_finish();
}

void mat_build_prime_b() {
  const int32_t q = mata(1).q;
  const int32_t S = dmatq.m;
  const int32_t n = dmatq.n;
  const bool words_on_rows = normal_words_on_rows(q, S, n);
  tr_flag = words_on_rows ? 0 : 1;
  if (words_on_rows) {
    shape_layout(S, n, 2 * (q - 1), q);
    layout_values_cleared();
  } else {
    shape_layout(n, S, 2 * (q - 1), q);
  }
  lay_units(words_on_rows, q, mat_put_block_prime, mat_put_field_rows);
  mat_finish();
}

void mat_build_ext() {
  const int32_t q = mata(1).q;
  const int32_t S = dmatq.m;
  const int32_t n = dmatq.n;
  const bool words_on_rows = normal_words_on_rows(q, S, n);
  tr_flag = words_on_rows ? 0 : 1;
  const int32_t units = words_on_rows ? n : S;
  const int32_t row_blocks = words_on_rows ? S : n;
  // The coordinates as units tie their automorphisms only when the code has
  // more than one component; the words as units always do.
  const int32_t m = field_degree(q);
  const bool ties = units > 0 && (!words_on_rows || code_component_count(dmatq) > 1);
  shape_layout(row_blocks, units, q - 1, q, ties ? (q - 1) * m * units : 0, ties ? m : 0);
  layout_values_cleared();
  lay_units(words_on_rows, q, mat_put_block_ext, mat_put_field_rows_ext);
  if (ties) put_frobenius_ties(units, (q - 1) * row_blocks + 2 * (q - 1) * units + 1, q);
  mat_finish();
}

namespace {

// Row t (0..q-2) of row block a: its one in element column
// (log e + t) mod (q-1), element column 0 being column `elements` of `mat`.
void put_log_block(int32_t a, int32_t e, int32_t q, int32_t elements) {
  if (e <= 0 || q < 2) return;
  const int32_t first_row = (a - 1) * (q - 1) + 1;
  const int32_t log = gf_log[e] - 1;
  for (int32_t t = 0; t <= q - 2; ++t) mat_put(first_row + t, elements + (log + t) % (q - 1), 1);
}

}  // namespace

void mat_put_block_prime(int32_t a, int32_t b, int32_t e, int32_t q) {
  put_log_block(a, e, q, (b - 1) * 2 * (q - 1) + q);  // after the unit's q-1 link columns
}

void mat_put_block_ext(int32_t a, int32_t b, int32_t e, int32_t q) {
  put_log_block(a, e, q, (b - 1) * (q - 1) + 1);
}

void mat_put_field_rows(int32_t C, int32_t R, int32_t q) {
  const int32_t width = 2 * (q - 1);
  for (int32_t c = 1; c <= C; ++c)
    for (int32_t r = 1; r <= width; ++r) {
      const int32_t row = R * (q - 1) + (c - 1) * width + r;
      for (int32_t t = 1; t <= width; ++t) mat_put(row, (c - 1) * width + t, static_cast<uint8_t>(gf_struct[r][t]));
    }
}

void mat_put_field_rows_ext(int32_t C, int32_t R, int32_t q) {
  const int32_t width = q - 1;
  for (int32_t c = 1; c <= C; ++c)
    for (int32_t r = 1; r <= 2 * width; ++r) {
      const int32_t row = R * (q - 1) + (c - 1) * 2 * width + r;
      for (int32_t t = 1; t <= width; ++t)
        mat_put(row, (c - 1) * width + t, static_cast<uint8_t>(gf_struct[r][q - 1 + t]));
    }
}

}  // namespace kodra
