#include "prepare/incidence.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "canon/invariant_order.h"
#include "core/infset.h"
#include "core/report.h"

namespace kodra {

namespace {

constexpr const char* kUnit = "distw";

// The columns of `mat` must fit the arrays of `invt` (indices 1..MAXH-1).
void check_columns_fit() {
  if (mat.n > MAXH - 1) KODRA_FAIL(kUnit, "(MAXH-1)<mat.n");
}

// Negative values, which sums wrapped modulo 2^32 can give, count as 0 here, so a result of 0
// means that no value is positive.
int32_t largest_value_or_zero(const invt_record& record, int32_t n) {
  int32_t top = 0;
  for (int32_t j = 1; j <= n; ++j) top = std::max(top, record.invcolval[j]);
  return top;
}

// Field size of the current code: that of its generator matrix when the code
// arrays hold one, else the q the matrix carries.
int32_t current_code_q() {
  if (mata_storage.size() >= 3 && mata(1).mem != 0) return mata(1).q;
  return mat.q;
}

// The columns of `mat` before its marker columns.
int32_t visible_columns() { return std::max(mat.n - std::max(marker_cols, 0), 0); }

// Each marker column carries the kind its builder gave it (1, 2, ...); it
// becomes top + kind, top the largest of 0 and the values of the visible
// columns, so the kinds stay apart from each other and from every other
// column, and come last. Values too close to the top of the range are
// lowered first to make room: the change depends only on the values, so it
// keeps them an invariant of the code.
void raise_marker_values(int32_t visible) {
  int32_t kinds = 0;
  for (int32_t j = visible + 1; j <= mat.n; ++j) kinds = std::max(kinds, invt.invcolval[j]);
  const int32_t limit = std::numeric_limits<int32_t>::max() - kinds;
  int32_t top = 0;
  for (int32_t j = 1; j <= visible; ++j) {
    if (invt.invcolval[j] > limit) invt.invcolval[j] = limit;
    top = std::max(top, invt.invcolval[j]);
  }
  for (int32_t j = visible + 1; j <= mat.n; ++j) invt.invcolval[j] = top + invt.invcolval[j];
}

}  // namespace

void builder_closing_rule() {
  invt_on = 0;
  check_columns_fit();
  invt_allocate();
  const int32_t visible = visible_columns();
  if (mat.n > 0) {
    if (largest_value_or_zero(invt, visible) == 0) {
      for (int32_t j = 1; j <= visible; ++j) invt.invcolval[j] = 1;
      // Marker columns always give cells of their own.
      if (visible == mat.n && invt.addinp <= 0) return;
    }
    finish_column_invariants();
    return;
  }
  if (invt.addinp > 0) finish_column_invariants();
}

void finish_column_invariants() {
  check_columns_fit();
  invt_allocate();
  const int32_t n = mat.n;
  const int32_t visible = visible_columns();
  invt.n = n;
  invt.q = current_code_q();
  // Marker columns have no input invariant.
  if (invt.addinp == 1 && visible > 0) {
    const int32_t top = largest_value_or_zero(invt, visible);
    for (int32_t i = 1; i <= visible; ++i) {
      const int32_t input = invt.INPinvcolval[i];
      if (input < 0) KODRA_FAIL(kUnit, "(invcolv.INPinvcolval[i]-1)<(-1)");
      // 32-bit signed arithmetic with wrap-around, written without overflow.
      const uint32_t add = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(top) * input));
      invt.invcolval[i] = static_cast<int32_t>(static_cast<uint32_t>(invt.invcolval[i]) + add);
    }
  }
  if (visible < n) raise_marker_values(visible);
  invt_sort(invt);
  invt_branches(invt);
  invt_choose_mainval(invt);
  invt_cells(invt);
  invt_on = 1;
}

namespace {

// mainval := the first non-zero branch value (-1 when none); true when found.
bool choose_mainval(invt_record& record) {
  record.mainval = -1;
  for (int32_t d = 1; d <= record.nbranch; ++d) {
    if (record.brval[d] != 0) {
      record.mainval = record.brval[d];
      return true;
    }
  }
  return false;
}

}  // namespace

// Accepts a record without a non-zero branch value and leaves mainval at -1, where
// invt_choose_mainval fails.
void set_invt_mainval(invt_record& record) { choose_mainval(record); }

void invt_choose_mainval(invt_record& record) {
  if (!choose_mainval(record)) KODRA_FAIL(kUnit, "-1==invt.mainval");
}

void invt_cells(invt_record& record) {
  const int32_t n = record.n;
  for (int32_t d = 0; d <= n; ++d) record.brnum[d] = 0;
  for (int32_t d = 1; d <= record.nbranch; ++d) record.brnum[d] = d;
  int32_t cell = 0;
  for (int32_t p = 1; p <= n; ++p) {
    const int32_t c = record.sortcol[p];
    // Equal values must be adjacent in sortcol: 3, 3, 5, 9 gives cells 1, 1, 2, 3, but unsorted 5,
    // 9, 5 would give three cells.
    if (p == 1 || record.invcolval[c] != record.invcolval[record.sortcol[p - 1]]) ++cell;
    record.colcell[c] = cell;
  }
  imat_init(col_colours, 1, n, record.q);
  for (int32_t j = 1; j <= n; ++j) col_colours.a[0][j] = record.colcell[j];
}

void cells_from_sorted_invariants_call(invt_record& record) { invt_cells(record); }

void invt_number_classes(invt_record& record) {
  const int32_t n = record.n;
  // Numbers by first appearance along sortcol (ascending values when sorted);
  // a map instead of a table indexed by the value, which may be any int.
  std::unordered_map<int32_t, int32_t> number;
  int32_t largest = 0;
  for (int32_t p = 1; p <= n; ++p) {
    const int32_t c = record.sortcol[p];
    // Equal values share a number even when apart: 5, 9, 5 gives 1, 2, 1.
    auto [it, fresh] = number.try_emplace(record.invcolval[c], largest + 1);
    if (fresh) ++largest;
    record.colcell[c] = it->second;
  }
  const bool end_mark = record.addinp == 1;
  imat_init(col_colours, 1, end_mark ? n + 1 : n, record.q);
  for (int32_t j = 1; j <= n; ++j) col_colours.a[0][j] = record.colcell[j];
  // The extra last entry gets a number no column has.
  if (end_mark) col_colours.a[0][n + 1] = largest + 1;
}

// Splits class v by its marks: values 5, 5, 7 with marks 1, 0, 0 and v = 5 become 5, 0, 7. If no
// column of value v is marked, nothing changes and the result is 0.
int invt_class_meets_marks(invt_record& record, int32_t v) {
  const int32_t n = record.n;
  bool met = false;
  for (int32_t c = 1; c <= n && !met; ++c) met = record.invcolval[c] == v && record.colmark[c] == 1;
  if (!met) return 0;
  for (int32_t c = 1; c <= n; ++c) {
    if (record.invcolval[c] == v && record.colmark[c] == 0) record.invcolval[c] = 0;
  }
  return 1;
}

void mark_codeword_support() {
  if (mata_storage.size() < 3) KODRA_FAIL(kUnit, "dinvar.matamem==0");
  const qmat& code = mata(1);
  const int32_t q = code.q;
  if (q > 4) return;
  wmat& store = codeword_store;
  if (1 > store.m) KODRA_FAIL(kUnit, "1>m");
  const int32_t n = code.n;
  const int32_t per = q == 2 ? 1 : 2 * (q - 1);  // columns of `mat` per coordinate
  if (q == 2) {
    if ((MAXH - 1) < n) KODRA_FAIL(kUnit, "(MAXH-1)<mata[1].n");
  } else {
    const int64_t nn = static_cast<int64_t>(per) * n;
    if ((MAXH - 1) < nn) KODRA_FAIL(kUnit, "(MAXH-1)<nn");
  }
  invt_allocate();
  // Row 0 lies outside the codeword rows 1..m and receives the union of their supports.
  uint64_t* union_a = store.a[0];
  uint64_t* union_b = store.b.null() ? nullptr : store.b[0];
  const int32_t words = store.n;
  for (int32_t w = 1; w <= words; ++w) {
    uint64_t support = 0;
    for (int32_t i = 1; i <= store.m; ++i) {
      const uint64_t a = store.a[i][w];
      if (q == 2) {
        support |= a;
      } else {
        const uint64_t b = store.b[i][w];
        support |= q == 3 ? (a ^ b) : (a | b);  // q = 3: (1,1) is 0; q = 4: a + 2b
      }
    }
    union_a[w] = support;
    if (union_b != nullptr) union_b[w] = 0;
  }
  for (int32_t j = 1; j <= n; ++j) {
    // Coordinate 66 is bit 1 of word 2; for q = 3 its mark goes to columns 261..264.
    const int32_t word = 1 + (j - 1) / 64;
    const int32_t mark = word <= words ? static_cast<int32_t>((union_a[word] >> ((j - 1) % 64)) & 1u) : 0;
    for (int32_t t = 1; t <= per; ++t) invt.colmark[(j - 1) * per + t] = mark;
  }
}

}  // namespace kodra
