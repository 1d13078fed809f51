// Group output: order, generators in cycle form, column and row orbits, the
// matrix block, the canonical matrix, and the print-code dispatcher.
#include "canon/print.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

#include "canon/canon.h"
#include "canon/print_internal.h"
#include "core/report.h"
#include "core/shared_state.h"

namespace kodra {

namespace {

// Makes a[0..n] indexable (a map's own storage keeps its contents).
void ensure_size(std::vector<int32_t>& a, int n) {
  if (n >= 0 && a.size() < static_cast<std::size_t>(n) + 1) a.resize(static_cast<std::size_t>(n) + 1, 0);
}

// Makes store[0] exist with a[0..n] indexable.
void ensure_scratch(std::vector<ilist>& store, int n) {
  if (store.empty()) store.resize(1);
  ensure_size(store[0].a, n);
}

// Image of x under a stored map; a map that does not reach x (or sends it
// outside 1..n) leaves it in place, so a short or damaged map can never make
// a printer read or write outside its arrays.
int32_t image_of(const std::vector<ilist>& store, int j, int32_t x, int n) {
  if (j < 0 || static_cast<std::size_t>(j) >= store.size()) return x;
  const std::vector<int32_t>& a = store[static_cast<std::size_t>(j)].a;
  if (static_cast<std::size_t>(x) >= a.size()) return x;
  int32_t y = a[static_cast<std::size_t>(x)];
  return (y >= 1 && y <= n) ? y : x;
}

// Writes generator j of `store` on points 1..n in cycle form. marks = printed
// marks, inverse = scratch for the inverse map (both indexable 0..n).
// Returns the number of cycles written.
int write_cycles(std::FILE* f, const std::vector<ilist>& store, int j, int n, int32_t* marks,
                 int32_t* inverse) {
  // Fixed points count as printed; the inverse map of the moved points.
  for (int32_t x = 0; x <= n; ++x) {
    marks[x] = 0;
    inverse[x] = 0;
  }
  marks[0] = 1;  // an unmatched preimage (0) ends a cycle walk
  for (int32_t x = 1; x <= n; ++x) {
    int32_t y = image_of(store, j, x, n);
    if (y == x) {
      marks[x] = 1;
    } else if (inverse[y] == 0) {
      inverse[y] = x;
    }
  }
  int cycles = 0;
  for (int32_t m = 1; m <= n; ++m) {
    if (marks[m] != 0) continue;
    int32_t g = image_of(store, j, m, n);
    std::fprintf(f, "(%d", g);
    marks[g] = 1;
    std::fprintf(f, ",%d", m);
    marks[m] = 1;
    int32_t x = inverse[m];
    while (marks[x] == 0) {
      std::fprintf(f, ",%d", x);
      marks[x] = 1;
      x = inverse[x];
    }
    std::fprintf(f, ")");
    ++cycles;
  }
  return cycles;
}

}  // namespace

// ---------------------------------------------------------------------------
// Matrix block

void print_matrix(std::FILE* f, const qmat& c) {
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d %s   \n", c.m, c.n, c.q, c.number, c.label.c_str());
  const char* form = c.q > 9 ? "%d," : "%d";
  for (int32_t i = 1; i <= c.m; ++i) {
    const uint8_t* row = c.a[i];
    for (int32_t j = 1; j <= c.n; ++j) std::fprintf(f, form, row[j]);
    std::fprintf(f, "\n");
  }
}

void print_matrix_zero_based(std::FILE* f, const qmat& c) {
  std::fprintf(f, "\n");
  std::fprintf(f, "? %d %d %d %d  %s  \n", c.m, c.n, c.q, c.number, c.label.c_str());
  for (int32_t i = 0; i <= c.m; ++i) {
    const uint8_t* row = c.a[i];
    for (int32_t j = 0; j <= c.n; ++j) std::fprintf(f, "%d,", row[j]);
    std::fprintf(f, "\n");
  }
}

// ---------------------------------------------------------------------------
// Group order

void print_aut_order(std::FILE* f) {
  std::fprintf(f, " |AUT|= ");
  std::fprintf(f, " %s   TRANS %d \n", aut_order_text().c_str(), tr_flag);
  if (aut_nfactors > 1) {
    // aut_factors holds the orbit lengths at indices 1..aut_nfactors.
    int32_t count = std::min<int32_t>(aut_nfactors, static_cast<int32_t>(aut_factors.size()) - 1);
    for (int32_t i = 1; i <= count; ++i)
      std::fprintf(f, i < count ? "%u*" : "%u \n ", static_cast<unsigned>(aut_factors[i]));
  }
}

// ---------------------------------------------------------------------------
// Generators

void print_column_generators(std::FILE* f, std::vector<ilist>& store, int count, int n) {
  std::fprintf(f, " =============\n");
  std::fprintf(f, " |AUT|= %s Generator of |AUT| ", aut_order_text().c_str());
  ensure_scratch(store, n);
  std::vector<int32_t> inverse(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
  int last = std::min<int>(count, static_cast<int>(store.size()) - 1);
  for (int j = 1; j <= last; ++j) {
    std::fprintf(f, "\n - %d   ", j);
    write_cycles(f, store, j, n, store[0].a.data(), inverse.data());
  }
  std::fprintf(f, " =============\n");
}

void print_row_generators(std::FILE* f, std::vector<ilist>& store, ilist& scratch, int count,
                          int n) {
  std::fprintf(f, " =============\n");
  std::fprintf(f, "  |AUT|= %s  (rows) %d", aut_order_text().c_str(), n);
  ensure_scratch(store, n);
  ensure_size(scratch.a, n);
  int last = std::min<int>(count, static_cast<int>(store.size()) - 1);
  bool line_end = true;  // before the first generator and after one that wrote a cycle
  for (int j = 1; j <= last; ++j) {
    if (line_end) std::fprintf(f, "\n");
    line_end = write_cycles(f, store, j, n, store[0].a.data(), scratch.a.data()) > 0;
  }
}

void print_perms_arrows(std::FILE* f, const std::vector<ilist>& store, int count, int n) {
  std::fprintf(f, "\n");
  int last = std::min<int>(count, static_cast<int>(store.size()) - 1);
  for (int j = 1; j <= last; ++j) {
    for (int32_t k = 1; k <= n; ++k) std::fprintf(f, " %d -> %d ;", image_of(store, j, k, n), k);
    std::fprintf(f, "\n");
  }
}

void print_perms_arrows_twin(std::FILE* f, const std::vector<ilist>& store, int count, int n) {
  print_perms_arrows(f, store, count, n);
}

// ---------------------------------------------------------------------------
// Orbits

void print_column_orbits(std::FILE* f, const opart& orbits, int hidden) {
  // Cells of the last `hidden` columns (marker columns, which no automorphism
  // mixes with the others) are neither counted nor printed.
  const int32_t visible = orbits.nelem - hidden;
  auto shown = [&](int32_t c) {
    if (static_cast<std::size_t>(c) >= orbits.size.size() || static_cast<std::size_t>(c) >= orbits.start.size())
      return false;
    const int32_t first = orbits.start[c];
    return hidden <= 0 || (static_cast<std::size_t>(first) < orbits.elements.size() && orbits.elements[first] <= visible);
  };
  int32_t count = 0;
  for (int32_t c = 1; c <= orbits.ncells; ++c)
    if (shown(c)) ++count;
  std::fprintf(f, "\n %d ORBITS by column\n", count);
  for (int32_t c = 1; c <= orbits.ncells; ++c) {
    if (static_cast<std::size_t>(c) >= orbits.size.size() ||
        static_cast<std::size_t>(c) >= orbits.start.size())
      break;
    if (!shown(c)) continue;
    int32_t size = orbits.size[c];
    if (size <= 1) continue;
    std::fprintf(f, "{ ");
    int32_t first = orbits.start[c];
    for (int32_t p = first; p < first + size && static_cast<std::size_t>(p) < orbits.elements.size(); ++p)
      std::fprintf(f, " %d,", orbits.elements[p]);
    std::fprintf(f, " },");
  }
  std::fprintf(f, "\n");
}

void row_orbits(std::vector<ilist>& store, ilist& marks, int count, int m) {
  if (m < 0) m = 0;
  ensure_scratch(store, m);
  ensure_size(marks.a, m + 1);  // a label m + 1 can never be needed; room for it anyway
  int32_t* L = store[0].a.data();
  int32_t* U = marks.a.data();
  for (int32_t r = 0; r <= m; ++r) {
    L[r] = 0;
    U[r] = 0;
  }
  auto smallest_free = [&]() {
    int32_t x = 1;
    while (x <= m && U[x] != 0) ++x;
    return x;  // at most m labels are ever in use, one per labelled row
  };
  auto relabel = [&](int32_t from, int32_t to) {
    if (from == to) return;
    for (int32_t t = 1; t <= m; ++t)
      if (L[t] == from) L[t] = to;
  };
  int last = std::min<int>(count, static_cast<int>(store.size()) - 1);
  if (last < 1) {
    for (int32_t r = 1; r <= m; ++r) L[r] = r;
  } else {
    for (int32_t r = 1; r <= m; ++r) {
      bool first = true;
      int32_t x = 0;  // the label chosen at this row's first event
      for (int j = 1; j <= last; ++j) {
        int32_t s = image_of(store, j, r, m);
        int32_t a = L[r];
        int32_t b = L[s];
        if ((a == 0) != (b == 0)) {
          if (a == 0)
            L[r] = b;
          else
            L[s] = a;
        } else if (a == 0) {
          if (first) {
            x = smallest_free();
            U[x] = 1;
            L[r] = L[s] = x;
            first = false;
          }
        } else if (a != b) {
          if (first) {
            if (0 == U[a]) KODRA_FAIL("canon", "0==num.a[ah]");
            if (0 == U[b]) KODRA_FAIL("canon", "0==num.a[bh]");
            U[a] = 0;
            U[b] = 0;
            x = smallest_free();
            U[x] = 1;
            relabel(a, x);
            relabel(b, x);
            first = false;
          } else {
            relabel(a, x);
            relabel(b, x);
            if (a != x) U[a] = 0;
            if (b != x) U[b] = 0;
          }
        }
      }
    }
  }

  // Identical rows of `mat` are interchangeable but the search does not
  // separate them: join their labels, the greater label giving way to the
  // smaller. Joining is order-independent (every joined class ends with its
  // smallest label), so the rows are grouped by sorting instead of comparing
  // every pair.
  int32_t rows = std::min<int32_t>(m, mat.m);
  if (rows < 2 || mat.a.null()) return;
  const int32_t n = mat.n;
  std::vector<int32_t> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.end(), 1);
  auto row_less = [&](int32_t u, int32_t v) {
    int c = n > 0 ? std::memcmp(mat.a[u] + 1, mat.a[v] + 1, static_cast<std::size_t>(n)) : 0;
    return c != 0 ? c < 0 : u < v;
  };
  std::sort(order.begin(), order.end(), row_less);
  // Union of labels with the smallest label as representative.
  std::vector<int32_t> parent(static_cast<std::size_t>(m) + 1);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int32_t x) {
    while (parent[x] != x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  };
  bool joined = false;
  for (std::size_t i = 1; i < order.size(); ++i) {
    int32_t u = order[i - 1], v = order[i];
    if (n > 0 && std::memcmp(mat.a[u] + 1, mat.a[v] + 1, static_cast<std::size_t>(n)) != 0) continue;
    int32_t lu = find(L[u]), lv = find(L[v]);
    if (lu == lv) continue;
    if (lu < lv)
      parent[lv] = lu;
    else
      parent[lu] = lv;
    joined = true;
  }
  if (joined)
    for (int32_t r = 1; r <= m; ++r) L[r] = find(L[r]);
}

void row_orbits_only() { row_orbits(row_gens, num, ngens, mat.m); }

void print_row_orbits(std::FILE* f) {
  row_orbits(row_gens, num, ngens, mat.m);
  std::fprintf(f, " \n orbits (row) \n ");
  for (int32_t r = 1; r <= mat.m; ++r) std::fprintf(f, " %d ", row_gens[0].a[r]);
}

// ---------------------------------------------------------------------------
// Canonical matrix

void canonical_matrix(qmat& target, const qmat& source) {
  for (int32_t i = 1; i <= source.m; ++i) {
    const uint8_t* from = source.a[canon_rows.elements[i]];
    uint8_t* to = target.a[i];
    for (int32_t j = 1; j <= source.n; ++j) to[j] = from[canon_cols.elements[j]];
  }
}

// ---------------------------------------------------------------------------
// Single-option writers and the elapsed time

void print_elapsed_time() {
  if (results_file == nullptr) return;
  std::fprintf(results_file, "\n ==  Elapsed time: %.2fs     \n", elapsed_time);
}

void print_column_generators_opt() {
  if (results_file != nullptr)
    print_column_generators(results_file, col_gens, ngens, mat.n - marker_cols);
}

void print_row_generators_opt() {
  if (results_file != nullptr) print_row_generators(results_file, row_gens, num, ngens, mat.m);
}

void print_column_orbits_opt() {
  // Marker columns form orbits of their own, which are left out.
  if (results_file != nullptr) print_column_orbits(results_file, col_orbits, marker_cols);
}

void print_row_orbits_opt() {
  if (results_file != nullptr) print_row_orbits(results_file);
}

void empty_stub() {}

// ---------------------------------------------------------------------------
// Dispatcher

namespace {

void print_code(int code, qmat& matrix) {
  std::FILE* f = results_file;
  switch (code) {
    case 1: print_matrix(f, matrix); break;
    case 2: if (code_data_ready()) print_dimension(f); break;
    case 4: if (code_data_ready()) print_infosets_opt(); break;
    case 5: if (code_data_ready()) print_infoset_matrices_opt(); break;
    case 11: if (code_data_ready()) print_min_distance(f); break;
    case 12: if (code_data_ready()) print_spectrum_opt(); break;
    case 13: if (code_data_ready()) print_generating_set(f); break;
    case 31: print_aut_order(f); break;
    case 32: print_column_generators_opt(); break;
    case 33: print_row_generators_opt(); break;
    case 34: print_column_orbits_opt(); break;
    case 35: print_row_orbits_opt(); break;
    case 39: print_elapsed_time(); break;
    default: break;
  }
}

bool is_matrix_code(int code) {
  return code == 1 || (code >= 31 && code <= 35) || code == 39;
}

}  // namespace

void print_selected(qmat& matrix) {
  if (results_file == nullptr) return;
  for (int code = 1; code <= 44; ++code)
    if (print_flags[code - 1] > 0) print_code(code, matrix);
}

void print_selected_matrix(qmat& matrix) {
  if (results_file == nullptr) return;
  for (int code = 1; code <= 44; ++code)
    if (print_flags[code - 1] > 0 && is_matrix_code(code)) print_code(code, matrix);
}

}  // namespace kodra
