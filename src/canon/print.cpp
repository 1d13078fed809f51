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

// Permutation j of `store` on the points 1..n into map[0..n]; an image
// outside 1..n leaves its point in place, so a damaged map can never make a
// printer read or write outside its arrays.
void expand_checked(const perm_store& store, int j, int n, std::vector<int32_t>& map) {
  perm_expand(store, j, map, n);
  for (int32_t x = 1; x <= n; ++x) {
    const int32_t y = map[static_cast<std::size_t>(x)];
    if (y < 1 || y > n) map[static_cast<std::size_t>(x)] = x;
  }
}

// Writes the map g of the points 1..n in cycle form. marks = printed marks,
// inverse = scratch for the inverse map (both indexable 0..n). Returns the
// number of cycles written.
int write_cycles(std::FILE* f, const int32_t* g, int n, int32_t* marks, int32_t* inverse) {
  // Fixed points count as printed; the inverse map of the moved points.
  for (int32_t x = 0; x <= n; ++x) {
    marks[x] = 0;
    inverse[x] = 0;
  }
  marks[0] = 1;  // an unmatched preimage (0) ends a cycle walk
  for (int32_t x = 1; x <= n; ++x) {
    int32_t y = g[x];
    if (y == x) {
      marks[x] = 1;
    } else if (inverse[y] == 0) {
      inverse[y] = x;
    }
  }
  int cycles = 0;
  for (int32_t m = 1; m <= n; ++m) {
    if (marks[m] != 0) continue;
    int32_t y = g[m];
    std::fprintf(f, "(%d", y);
    marks[y] = 1;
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

void print_column_generators(std::FILE* f, const perm_store& store, int count, int n) {
  std::fprintf(f, " =============\n");
  std::fprintf(f, " |AUT|= %s Generator of |AUT| ", aut_order_text().c_str());
  n = std::max(n, 0);
  std::vector<int32_t> map, marks(static_cast<std::size_t>(n) + 1, 0), inverse(static_cast<std::size_t>(n) + 1, 0);
  int last = std::min<int>(count, store.count());
  for (int j = 1; j <= last; ++j) {
    std::fprintf(f, "\n - %d   ", j);
    expand_checked(store, j, n, map);
    write_cycles(f, map.data(), n, marks.data(), inverse.data());
  }
  std::fprintf(f, " =============\n");
}

void print_row_generators(std::FILE* f, const perm_store& store, ilist& scratch, int count, int n) {
  std::fprintf(f, " =============\n");
  std::fprintf(f, "  |AUT|= %s  (rows) %d", aut_order_text().c_str(), n);
  n = std::max(n, 0);
  ensure_size(scratch.a, n);
  std::vector<int32_t> map, marks(static_cast<std::size_t>(n) + 1, 0);
  int last = std::min<int>(count, store.count());
  bool line_end = true;  // before the first generator and after one that wrote a cycle
  for (int j = 1; j <= last; ++j) {
    if (line_end) std::fprintf(f, "\n");
    expand_checked(store, j, n, map);
    line_end = write_cycles(f, map.data(), n, marks.data(), scratch.a.data()) > 0;
  }
}

void print_perms_arrows(std::FILE* f, const perm_store& store, int count, int n) {
  std::fprintf(f, "\n");
  std::vector<int32_t> map;
  int last = std::min<int>(count, store.count());
  for (int j = 1; j <= last; ++j) {
    expand_checked(store, j, std::max(n, 0), map);
    for (int32_t k = 1; k <= n; ++k) std::fprintf(f, " %d -> %d ;", map[static_cast<std::size_t>(k)], k);
    std::fprintf(f, "\n");
  }
}

void print_perms_arrows_twin(std::FILE* f, const perm_store& store, int count, int n) {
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

void row_orbits(const perm_store& store, ilist& marks, int count, int m) {
  if (m < 0) m = 0;
  ensure_size(row_orbit_labels, m);
  ensure_size(marks.a, m + 1);  // a label m + 1 can never be needed; room for it anyway
  int32_t* L = row_orbit_labels.data();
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
  int last = std::min<int>(count, store.count());
  if (last < 1) {
    for (int32_t r = 1; r <= m; ++r) L[r] = r;
  } else {
    // Every row meets every generator in turn, but a generator that fixes
    // the row changes nothing once the row has a label, and every row has
    // one after its first generator: so the row meets generator 1 and then
    // only the generators that move it (an image outside 1..m counts as
    // fixed), listed here by row in increasing order.
    std::vector<int32_t> head(static_cast<std::size_t>(m) + 2, 0), moving, image;
    for (int j = 2; j <= last; ++j) {
      const perm_support g = perm_moved(store, j);
      for (int32_t k = 0; k < g.size && g.moved[k] <= m; ++k)
        if (g.images[k] >= 1 && g.images[k] <= m) ++head[static_cast<std::size_t>(g.moved[k])];
    }
    for (int32_t r = 1; r <= m + 1; ++r) head[static_cast<std::size_t>(r)] += head[static_cast<std::size_t>(r) - 1];
    moving.resize(static_cast<std::size_t>(head[static_cast<std::size_t>(m)]));
    image.resize(moving.size());
    for (int j = last; j >= 2; --j) {
      const perm_support g = perm_moved(store, j);
      for (int32_t k = 0; k < g.size && g.moved[k] <= m; ++k)
        if (g.images[k] >= 1 && g.images[k] <= m) {
          const std::size_t at = static_cast<std::size_t>(--head[static_cast<std::size_t>(g.moved[k])]);
          moving[at] = j;
          image[at] = g.images[k];
        }
    }
    std::vector<int32_t> first_map;
    expand_checked(store, 1, m, first_map);
    for (int32_t r = 1; r <= m; ++r) {
      bool first = true;
      int32_t x = 0;  // the label chosen at this row's first event
      auto event = [&](int32_t s) {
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
      };
      event(first_map[static_cast<std::size_t>(r)]);
      for (int32_t e = head[static_cast<std::size_t>(r)]; e < head[static_cast<std::size_t>(r) + 1]; ++e)
        event(image[static_cast<std::size_t>(e)]);
    }
  }

  // Identical rows of `mat` are interchangeable but the search does not
  // separate them: join their labels, the greater label giving way to the
  // smaller. Joining is order-independent (every joined class ends with its
  // smallest label), so the rows are grouped by sorting instead of comparing
  // every pair.
  int32_t rows = std::min<int32_t>(m, mat.m);
  const bool sparse = mat_is_sparse();
  if (rows < 2 || (mat.a.null() && !sparse)) return;
  const int32_t n = mat.n;
  std::vector<int32_t> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.end(), 1);
  // Rows in some order that keeps identical rows together: by their bytes,
  // or by their lists of ones.
  auto row_cmp = [&](int32_t u, int32_t v) {
    if (!sparse) return n > 0 ? std::memcmp(mat.a[u] + 1, mat.a[v] + 1, static_cast<std::size_t>(n)) : 0;
    const int32_t* a = mat_row_cols.data();
    const int32_t bu = mat_row_start[static_cast<std::size_t>(u)], eu = mat_row_start[static_cast<std::size_t>(u) + 1];
    const int32_t bv = mat_row_start[static_cast<std::size_t>(v)], ev = mat_row_start[static_cast<std::size_t>(v) + 1];
    if (std::equal(a + bu, a + eu, a + bv, a + ev)) return 0;
    return std::lexicographical_compare(a + bu, a + eu, a + bv, a + ev) ? -1 : 1;
  };
  auto row_less = [&](int32_t u, int32_t v) {
    int c = row_cmp(u, v);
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
    if (row_cmp(u, v) != 0) continue;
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
  for (int32_t r = 1; r <= mat.m; ++r) std::fprintf(f, " %d ", row_orbit_labels[static_cast<std::size_t>(r)]);
}

// ---------------------------------------------------------------------------
// Canonical matrix

void canonical_matrix(qmat& target, const qmat& source) {
  if (&source == &mat && mat_is_sparse()) {
    std::vector<int32_t> position_of(static_cast<std::size_t>(mat.n) + 1, 0);
    for (int32_t j = 1; j <= mat.n; ++j) position_of[static_cast<std::size_t>(canon_cols.elements[j])] = j;
    for (int32_t i = 1; i <= mat.m; ++i) {
      uint8_t* to = target.a[i];
      std::fill(to + 1, to + 1 + mat.n, uint8_t{0});
      const int32_t r = canon_rows.elements[i];
      for (int32_t p = mat_row_start[r]; p < mat_row_start[r + 1]; ++p)
        to[position_of[static_cast<std::size_t>(mat_row_cols[p])]] = 1;
    }
    return;
  }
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
