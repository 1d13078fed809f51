// Canonical labelling of `mat` under row and column permutations by a
// backtracking search over ordered partitions: only columns are
// individualised, rows follow by equitable refinement. Nodes are ordered by
// their node invariants and refinement hashes, leaves then by the permuted
// matrix; the canonical leaf is the greatest. Leaves with equal matrices give
// automorphisms, which prune the tree and give the group order.
#include "canon/search.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "canon/automorphisms.h"
#include "canon/canon.h"
#include "canon/cells.h"
#include "canon/refine.h"
#include "core/report.h"
#include "core/shared_state.h"

namespace kodra {

int32_t best_depth = 0, first_depth = 0, cur_depth = 0;
int32_t cur_cmp = 0, cur_eq_best = 0, cur_eq_first = 0;
search_counts search_stats;
int32_t node_sums_by_terms = 0;

namespace {

constexpr const char* kUnit = "canon";

// (v + x) reduced mod 11111 as a 32-bit signed sum would be: the sum wraps at
// 2^32, the remainder keeps the sign of the dividend.
inline int32_t add_mod11111(int32_t v, int32_t x) {
  const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(x));
  return sum % 11111;
}

inline int32_t sign_of(int32_t d) { return (d > 0) - (d < 0); }

void copy_colours(int mode) {
  if (mode != 1) return;
  const int32_t n = mat.n;
  if (n > 0 && (col_colours.a.null() || col_colours.n < n)) KODRA_FAIL(kUnit, "col_colours.n<mat.n");
  for (int32_t c = 1; c <= n; ++c) start_colours[c] = col_colours.a[0][c];
}


}  // namespace

// ---- Candidates and individualisation ----

void target_cell_first_largest(opart& p) {
  int32_t best = 0, best_size = 0;
  for (int32_t i = 1; i <= p.ncells; ++i) {
    if (p.size[i] > best_size) {
      best = i;
      best_size = p.size[i];
    }
  }
  if (best == 0) {
    std::printf("ERROR1\n");
    std::fflush(stdout);
    KODRA_FAIL(kUnit, "1");
  }
  p.target = best;
}

void target_cell_smallest(opart& p) {
  int32_t best = 0, best_size = 0;
  for (int32_t i = 1; i <= p.ncells; ++i) {
    const int32_t s = p.size[i];
    if (s > 1 && s < p.nelem && (best == 0 || s < best_size)) {
      best = i;
      best_size = s;
    }
  }
  if (best == 0) {
    std::printf("ERROR1\n");
    std::fflush(stdout);
    KODRA_FAIL(kUnit, "1");
  }
  p.target = best;
}

void target_cell_list(ilist& list, const opart& p) {
  const int32_t st = p.start[p.target];
  const int32_t sz = p.size[p.target];
  std::copy(p.elements.begin() + st, p.elements.begin() + st + sz, list.a.begin() + 1);
  list.n = sz;
}

namespace {

// new := old with target cell t split into {first element} and the rest.
void split_target(const opart& old_part, opart& new_part) {
  const int32_t t = old_part.target;
  const int32_t nc = old_part.ncells;
  new_part.nelem = old_part.nelem;
  new_part.ncells = nc + 1;
  std::copy(old_part.elements.begin() + 1, old_part.elements.begin() + 1 + old_part.nelem,
            new_part.elements.begin() + 1);
  std::copy(old_part.start.begin() + 1, old_part.start.begin() + t, new_part.start.begin() + 1);
  std::copy(old_part.size.begin() + 1, old_part.size.begin() + t, new_part.size.begin() + 1);
  new_part.start[t] = old_part.start[t];
  new_part.size[t] = 1;
  new_part.start[t + 1] = old_part.start[t] + 1;
  new_part.size[t + 1] = old_part.size[t] - 1;
  std::copy(old_part.start.begin() + t + 1, old_part.start.begin() + nc + 1, new_part.start.begin() + t + 2);
  std::copy(old_part.size.begin() + t + 1, old_part.size.begin() + nc + 1, new_part.size.begin() + t + 2);
  col_splitters.a[1] = t;
  col_splitters.n = 1;
}

}  // namespace

int32_t individualize_first(const opart& old_part, opart& new_part) {
  split_target(old_part, new_part);
  return new_part.elements[new_part.start[old_part.target]];
}

void individualize_element(const opart& old_part, opart& new_part, int32_t x) {
  split_target(old_part, new_part);
  const int32_t st = old_part.start[old_part.target];
  const int32_t end = st + old_part.size[old_part.target];
  for (int32_t p = st; p < end; ++p) {
    if (new_part.elements[p] == x) {
      new_part.elements[p] = new_part.elements[st];
      new_part.elements[st] = x;
      return;
    }
  }
}

int32_t next_candidate(const ilist& list, int32_t current) {
  int32_t best = 0;
  for (int32_t i = 1; i <= list.n; ++i) {
    const int32_t c = list.a[i];
    if (c > current && (best == 0 || c < best)) best = c;
  }
  return best;
}

// ---- Node values ----

// With the cell maps of level L: the sum over the incidences (r, c) of the
// path columns of the cell index of c times that of r, exact, reduced mod
// 11111 into 0 .. 11110 at the end. An exact sum does not depend on the
// order of its terms, so nodes that an automorphism maps onto each other get
// the same value whatever the labels of their rows. (Terms reduced one by
// one in 32-bit signed arithmetic, rows in increasing order, do not have
// that property once a product of two cell indices passes 2^31: a wrapped
// term is negative, the sign of the running remainder then follows the
// order of the rows, and equivalent nodes could be told apart, so that
// automorphisms were missed; the values are the same as before wherever no
// product wrapped.)
int32_t node_invariant(const ilist& p, int32_t L) {
  colpart_cell_map(colpart[L]);
  rowpart_cell_map(rowpart[L]);
  const int32_t m = mat.m;
  const int32_t* pa = p.a.data();
  const int32_t* cm = col_cellmap.data();
  int64_t v = 0;
  for (int32_t r = 1; r <= m; ++r) {
    const int64_t rc = row_cellmap[r];
    for (int32_t i = 1; i <= L; ++i) {
      const int32_t c = pa[i];
      if (mat_entry(r, c) == 1) v = (v + cm[c] * rc) % 11111;
    }
  }
  return static_cast<int32_t>(v);
}

int32_t node_invariant_rowseq(const ilist& p, int32_t L) {
  const opart& R = rowpart[L];
  int64_t v = 0;  // exact, as in node_invariant
  for (int32_t j = 1; j <= R.ncells; ++j) {
    for (int32_t q = R.start[j], e = R.start[j] + R.size[j]; q < e; ++q) {
      const int32_t r = R.elements[q];
      for (int32_t s = 1; s <= L; ++s) {
        if (mat_entry(r, p.a[s]) == 1) v = (v + static_cast<int64_t>(j) * s) % 11111;
      }
    }
  }
  return static_cast<int32_t>(v);
}

namespace {

// Rows with an incidence in the last path column, with the cell maps of
// level L - 1 in col_cellmap and row_cellmap.
std::vector<int32_t> rows_on_last_column(const ilist& p, int32_t L) {
  colpart_cell_map(colpart[L - 1]);
  rowpart_cell_map(rowpart[L - 1]);
  std::vector<int32_t> rows;
  const int32_t x = p.a[L];
  for (int32_t r = 1; r <= mat.m; ++r) {
    if (mat_entry(r, x) == 1) rows.push_back(r);
  }
  return rows;
}

}  // namespace

namespace {

// Adds, for every set of `left` more rows taken from rows[from..] after the
// rows in `chosen` (sets in increasing index order), and every column in
// which all rows of the set have an incidence, the row cells of the set plus
// the column cell to v.
void add_row_set_terms(const std::vector<int32_t>& rows, std::size_t from, int left,
                       std::vector<int32_t>& chosen, int32_t& v) {
  if (left > 0) {
    for (std::size_t i = from; i < rows.size(); ++i) {
      chosen.push_back(rows[i]);
      add_row_set_terms(rows, i + 1, left - 1, chosen, v);
      chosen.pop_back();
    }
    return;
  }
  int32_t row_cells = 0;
  for (int32_t r : chosen) row_cells += row_cellmap[r];
  for (int32_t c = 1; c <= mat.n; ++c) {
    bool all = true;
    for (int32_t r : chosen) all = all && mat_entry(r, c) == 1;
    if (all) v = add_mod11111(v, row_cells + col_cellmap[c]);
  }
}

// The sum over the sets of k rows with an incidence in the last path column;
// 1 at the first level.
int32_t node_invariant_row_sets(const ilist& p, int32_t L, int k) {
  if (L < 2) return 1;
  const std::vector<int32_t> rows = rows_on_last_column(p, L);
  std::vector<int32_t> chosen;
  int32_t v = 0;
  add_row_set_terms(rows, 0, k, chosen, v);
  return v;
}

}  // namespace

int32_t node_invariant_pairs(const ilist& p, int32_t L) { return node_invariant_row_sets(p, L, 1); }

int32_t node_invariant_triples(const ilist& p, int32_t L) { return node_invariant_row_sets(p, L, 2); }

int32_t node_invariant_quads(const ilist& p, int32_t L) { return node_invariant_row_sets(p, L, 3); }

int node_test_invariant(const ilist& p, int32_t L) { return node_test_value(L, node_invariant(p, L)); }

int node_test_value(int32_t L, int32_t value) {
  node_inv[L] = value;
  cur_depth = L;
  if (L == 1) {
    eq_best[1] = cur_eq_best = node_inv[1] == best_inv[1];
    cmp_best[1] = cur_cmp = sign_of(node_inv[1] - best_inv[1]);
    eq_first[1] = cur_eq_first = node_inv[1] == first_inv[1];
  } else {
    eq_best[L] = cur_eq_best = eq_best[L - 1] == 1 && L <= best_depth && node_inv[L] == best_inv[L];
    eq_first[L] = cur_eq_first =
        eq_first[L - 1] == 1 && L <= first_depth && node_inv[L] == first_inv[L];
    if (cmp_best[L - 1] != 0) {
      cmp_best[L] = cur_cmp = cmp_best[L - 1];
    } else if (L > best_depth) {
      cmp_best[L] = cur_cmp = 1;
    } else {
      cmp_best[L] = cur_cmp = sign_of(node_inv[L] - best_inv[L]);
    }
  }
  return (cur_cmp == 1 || cur_eq_first == 1 || cur_eq_best == 1) ? 1 : 0;
}

int node_test_hash() {
  const int32_t L = cur_depth;
  if (eq_best[L] == 1) {
    if (L <= best_depth && node_hash[L] == best_hash[L]) {
      cur_eq_best = 1;
    } else {
      eq_best[L] = cur_eq_best = 0;
    }
  }
  if (eq_first[L] == 1) {
    if (L <= first_depth && node_hash[L] == first_hash[L]) {
      cur_eq_first = 1;
    } else {
      eq_first[L] = cur_eq_first = 0;
    }
  }
  if (cmp_best[L] == 0) {
    if (L > best_depth) {
      cmp_best[L] = cur_cmp = 1;
      return 1;
    }
    cur_cmp = sign_of(node_hash[L] - best_hash[L]);
    if (cur_cmp != 0) cmp_best[L] = cur_cmp;
  }
  return (cur_cmp == 1 || cur_eq_first == 1 || cur_eq_best == 1) ? 1 : 0;
}

namespace {

// The path is the best one up to the current depth. eq_first[i] stays 1 while
// the node values of levels 1..i agree with the first path's (`inverted`:
// while they differ); 0 past the shorter of the two paths.
void node_flags_after_new_best_as(bool inverted) {
  const int32_t d = cur_depth, f = first_depth;
  for (int32_t i = 1; i <= d; ++i) {
    cmp_best[i] = 0;
    eq_best[i] = 1;
  }
  const int32_t lo = std::min(d, f), hi = std::max(d, f);
  int32_t same = 1;
  for (int32_t i = 1; i <= lo; ++i) {
    const bool differs = node_inv[i] != first_inv[i] || node_hash[i] != first_hash[i];
    if (same && differs != inverted) same = 0;
    eq_first[i] = same;
  }
  for (int32_t i = lo + 1; i <= hi; ++i) eq_first[i] = 0;
}

}  // namespace

void node_flags_after_new_best() { node_flags_after_new_best_as(false); }

void node_flags_after_new_best_inverted() { node_flags_after_new_best_as(true); }

void node_flags_reset() {
  for (int32_t i = 1; i <= cur_depth; ++i) {
    cmp_best[i] = 0;
    eq_first[i] = 1;
    eq_best[i] = 1;
  }
}

// Entries other than 1 count as no incidence, as in the refinement, so that
// the order of leaves and the automorphisms agree with the partitions.
int leaf_compare(const opart& C, const opart& R, const opart& C2, const opart& R2) {
  const int32_t m = R.nelem, n = C.nelem;
  const int32_t* ce = C.elements.data();
  const int32_t* ce2 = C2.elements.data();
  for (int32_t i = 1; i <= m; ++i) {
    const int32_t a = R.elements[i], b = R2.elements[i];
    for (int32_t k = 1; k <= n; ++k) {
      const bool x = mat_entry(a, ce[k]) == 1;
      const bool y = mat_entry(b, ce2[k]) == 1;
      if (x != y) return x ? 1 : 2;
    }
  }
  for (int32_t k = 1; k <= n; ++k) col_autmap[ce[k]] = ce2[k];
  for (int32_t i = 1; i <= m; ++i) num.a[R.elements[i]] = R2.elements[i];
  return 0;
}

void list_copy(ilist& destination, const ilist& source) {
  if (destination.a.size() < static_cast<std::size_t>(source.n) + 1) destination.a.resize(source.n + 1);
  std::copy(source.a.begin() + 1, source.a.begin() + 1 + source.n, destination.a.begin() + 1);
  destination.n = source.n;
}

void node_values_copy(node_values& destination, const node_values& source) {
  const std::size_t len = static_cast<std::size_t>(source.n) + 1;
  if (destination.inv.size() < len) destination.inv.resize(len);
  if (destination.hash.size() < len) destination.hash.resize(len);
  std::copy(source.inv.begin() + 1, source.inv.begin() + len, destination.inv.begin() + 1);
  std::copy(source.hash.begin() + 1, source.hash.begin() + len, destination.hash.begin() + 1);
  destination.n = source.n;
}

// ---- The search ----
//
// The search runs on the live partitions of cells.h: the node at level L is
// the live state while the trail has the length levels[L].mark; going back to
// level L undoes the rest. The candidates of a level are the elements of its
// target cell, taken in increasing order and, below the exploring level, only
// when they are the smallest of their orbit under the generators that were
// stored when the node was made and fix the path above it; that test runs
// when a candidate is reached, on the same generators, so the candidates are
// those of the list the search would have built.

namespace {

struct level_state {
  int64_t mark = 0;      // trail length of the node's partitions
  int32_t target = 0;    // id of the target cell, 0 at a leaf
  // The candidates in increasing order: the elements of the base list
  // cand_pool[base_at + from .. base_at + base_n - 1] that lie in the target
  // (all of them unless `shared`); cursor: index of the one in force.
  std::size_t base_at = 0;
  std::size_t pool_end = 0;  // cand_pool in use by this level and those above
  int32_t base_n = 0, from = 0, cursor = 0;
  bool shared = false;
  int32_t gens = 0;      // generators stored when the node was made
  bool filtered = false;  // candidates limited to stabiliser orbit minima
  bool prefix_known = false;
  int64_t prefix = 0;    // node-invariant part of the path above the level
  std::size_t inv_mark = 0;  // length of inv_trail for the node
};
std::vector<level_state> levels;

// ---- Candidate lists ----
//
// A level's candidates are the elements of its target cell in increasing
// order. A sorted list costs the size of the cell, and most nodes use only
// their first candidate (the search jumps back over them after an
// automorphism), so a level first finds its smallest element by a scan and
// sorts its cell when a second candidate is asked for. A level whose target
// keeps the id of the level above's target holds a part of that target (a
// split leaves the id on a part of the cell): it walks the list of the level
// above, from where that level's first candidate stood, and takes the
// members of its own cell; long chains of such levels (a cell losing one
// element per level) then cost one sorted list. The lists live in cand_pool,
// level after level along the path.
std::vector<int32_t> cand_pool;

void own_list(level_state& lv, std::size_t at) {
  const int32_t z = live_cols.size[lv.target];
  if (cand_pool.size() < at + static_cast<std::size_t>(z))
    cand_pool.resize(std::max(2 * cand_pool.size(), at + static_cast<std::size_t>(z)));
  live_cell_sorted(live_cols, lv.target, cand_pool.data() + at);
  lv.base_at = at;
  lv.base_n = z;
  lv.from = 0;
  lv.shared = false;
  lv.pool_end = at + static_cast<std::size_t>(z);
}

// Level L's node has its partitions in force: its target cell is t (0: a
// leaf).
void set_target(int32_t L, int32_t t) {
  level_state& lv = levels[L];
  lv.target = t;
  lv.cursor = 0;
  lv.base_n = 0;
  lv.from = 0;
  lv.shared = false;
  lv.pool_end = L > 1 ? levels[L - 1].pool_end : 0;
  if (t == 0 || L == 1 || levels[L - 1].target != t) return;
  const level_state& up = levels[L - 1];
  const int32_t z = live_cols.size[t];
  if (up.base_n > 0 && up.base_n - up.from <= 4 * z + 16) {
    lv.base_at = up.base_at;
    lv.base_n = up.base_n;
    lv.from = up.from;
    lv.shared = true;
    return;
  }
  own_list(lv, lv.pool_end);  // for the levels below with the same target
}

int32_t cell_smallest(int32_t t) {
  const int32_t a = live_cols.start[t];
  const int32_t* lab = live_cols.lab.data();
  int32_t x = lab[a];
  for (int32_t p = a + 1; p < a + live_cols.size[t]; ++p) x = std::min(x, lab[p]);
  return x;
}

// The path columns in force (path.a[1..active_depth]) and, per stored
// generator, how many of them it moves; the generators moving each column.
int32_t active_depth = 0;
std::vector<int32_t> on_path;                   // by column: 1 while on the active path
std::vector<int32_t> moved_on_path;             // by generator
std::vector<int32_t> moving_head;               // by column: first entry of its generator list
std::vector<int32_t> moving_next, moving_gen;   // entries
std::vector<int32_t> moving_image;              // by entry: the image of its column
std::vector<int64_t> seen;                      // orbit walk marks
std::vector<int32_t> walk;                      // orbit walk queue
int64_t seen_token = 0;

// The incidences of the path columns in force as keys (row << 21) | level,
// increasing (a path has fewer than 2^21 levels), kept while the node
// invariant is summed term by term (large matrices): row by row, so that
// the cell index of each row is read once.
bool keep_path_keys = false;
std::vector<uint64_t> path_keys, merged_keys;
constexpr uint64_t kLevelMask = (uint64_t{1} << 21) - 1;

void path_push(int32_t L, int32_t c) {
  on_path[c] = 1;
  for (int32_t e = moving_head[c]; e != 0; e = moving_next[e]) ++moved_on_path[moving_gen[e]];
  active_depth = L;
  if (!keep_path_keys) return;
  // Level L is above every level in force: its key of row r comes after the
  // others of that row.
  merged_keys.clear();
  std::size_t at = 0;
  for (int32_t k = incidence_col_start[c]; k < incidence_col_start[c + 1]; ++k) {
    const uint64_t key = (static_cast<uint64_t>(incidence_col_rows[k]) << 21) | static_cast<uint64_t>(L);
    for (; at < path_keys.size() && path_keys[at] < key; ++at) merged_keys.push_back(path_keys[at]);
    merged_keys.push_back(key);
  }
  merged_keys.insert(merged_keys.end(), path_keys.begin() + static_cast<std::ptrdiff_t>(at), path_keys.end());
  path_keys.swap(merged_keys);
}

void path_pop_to(int32_t depth) {
  if (keep_path_keys && active_depth > depth)
    path_keys.erase(std::remove_if(path_keys.begin(), path_keys.end(),
                                   [depth](uint64_t key) { return static_cast<int32_t>(key & kLevelMask) > depth; }),
                    path_keys.end());
  while (active_depth > depth) {
    const int32_t c = path.a[active_depth];
    on_path[c] = 0;
    for (int32_t e = moving_head[c]; e != 0; e = moving_next[e]) --moved_on_path[moving_gen[e]];
    --active_depth;
  }
}

// Generator j has just been stored: index the columns it moves.
void generator_registered(int32_t j) {
  const perm_support g = perm_moved(col_gens, j);
  int32_t hits = 0;
  for (int32_t k = 0; k < g.size; ++k) {
    const int32_t c = g.moved[k];
    moving_gen.push_back(j);
    moving_image.push_back(g.images[k]);
    moving_next.push_back(moving_head[c]);
    moving_head[c] = static_cast<int32_t>(moving_gen.size()) - 1;
    hits += on_path[c];
  }
  moved_on_path[j] = hits;
}

// Whether c is the smallest column of its orbit under the generators stored
// before level L's node was made that fix the active path (path.a[1..L-1]).
bool orbit_minimum(int32_t L, int32_t c) {
  const int32_t limit = levels[L].gens;
  ++seen_token;
  seen[c] = seen_token;
  int32_t head = 0, tail = 0;
  walk[tail++] = c;
  while (head < tail) {
    const int32_t x = walk[head++];
    for (int32_t e = moving_head[x]; e != 0; e = moving_next[e]) {
      const int32_t j = moving_gen[e];
      if (j > limit || moved_on_path[j] != 0) continue;
      const int32_t y = moving_image[e];
      if (seen[y] == seen_token) continue;
      if (y < c) return false;
      seen[y] = seen_token;
      walk[tail++] = y;
    }
  }
  return true;
}

// The candidate of level L after `current` (0: the first), or 0.
int32_t next_live_candidate(int32_t L, int32_t current) {
  level_state& lv = levels[L];
  const int32_t t = lv.target;
  if (t == 0) return 0;
  const int32_t* cell_of = live_cols.cell_of.data();
  // Those generators map every cell of the node to itself (they fix the path
  // and the colours), so an orbit lies in one cell and the cell's smallest
  // element is the smallest of its orbit.
  if (current == 0) {
    if (lv.base_n == 0) return cell_smallest(t);
    const int32_t* b = cand_pool.data() + lv.base_at;
    int32_t i = lv.from;
    if (lv.shared)
      while (cell_of[b[i]] != t) ++i;  // the cell's smallest element is in the list
    lv.from = lv.cursor = i;
    return b[i];
  }
  if (lv.base_n == 0) {
    own_list(lv, L > 1 ? levels[L - 1].pool_end : 0);  // the levels below are done
    lv.cursor = 0;  // current is the smallest
  }
  const int32_t* b = cand_pool.data() + lv.base_at;
  int32_t i = lv.cursor + 1;
  for (; i < lv.base_n; ++i) {
    const int32_t x = b[i];
    if (lv.shared && cell_of[x] != t) continue;
    if (lv.filtered && !orbit_minimum(L, x)) continue;
    break;
  }
  lv.cursor = i;
  return i < lv.base_n ? b[i] : 0;
}

// ---- Node invariants ----
//
// node_invariant sums, over the incidences (r, c) of the path columns, the
// cell index of c times that of r, exactly, mod 11111, so that the terms can
// be reduced in any order. For a matrix with n m + 11111 < 2^31 the part of
// the path above a node (the same for all its candidates) follows
// from its parent's invariant: each column cell made by the refinement
// between them raises by one the cell index of every column at or after its
// start, each row cell made that of every row at or after its start. Three
// Fenwick trees over positions serve that, for the path columns above the
// node (singletons, at fixed positions): their number (path_count), their row
// cell sums (path_row_sums), and at every row cell start the sum over its
// rows of the cell indices of the path columns they meet (path_col_sums; the
// rows of one cell meet the same path columns, so each row cell has one
// weight). They are brought up to date when a node is made and restored from
// inv_trail when the search goes back. An update that would cost more than
// the refinement did marks its tree unusable until the search goes back above
// it; a node that needs an unusable tree sums its path part directly.

constexpr int32_t kMod = 11111;

// The nodes hold exact sums (an undo subtracts what its add added, so they
// stay the sums of the live updates); a tree of residues is reduced mod
// 11111 only when read.
struct fenwick {
  std::vector<int64_t> t;
  int32_t n = 0;
  bool mod = true;  // values read mod 11111, else plain counts
  void reset(int32_t size, bool reduce) {
    n = size;
    mod = reduce;
    t.assign(static_cast<std::size_t>(size) + 1, 0);
  }
  void add(int32_t pos, int64_t d) {
    for (int32_t i = pos; i <= n; i += i & -i) t[i] += d;
  }
  int64_t before(int32_t pos) const {  // positions < pos
    int64_t r = 0;
    for (int32_t i = pos - 1; i > 0; i -= i & -i) r += t[i];
    return r;
  }
  int64_t from(int32_t pos) const {  // positions >= pos
    const int64_t r = before(n + 1) - before(pos);
    return mod ? ((r % kMod) + kMod) % kMod : r;
  }
};

bool incremental = false;    // the path part of a node follows from its parent's
bool rows_discrete = false;  // every row is its own cell from the root: no row cell ever splits
fenwick path_count, path_row_sums, path_col_sums;
std::vector<int32_t> cell_weight;  // by row cell id: sum of the path columns' cell indices (mod 11111)
std::vector<int32_t> cell_paths;   // by row cell id: number of path columns its rows meet
std::vector<int32_t> path_pos;     // by column: its position while it is a path column in the sums
std::vector<int32_t> in_sums;      // by column: 1 while it is
std::vector<int64_t> cell_stamp;
std::vector<int32_t> cell_origin;  // by row cell id made in this refinement: the node's cell it came from
std::vector<int32_t> cell_hits;    // by row cell id: rows of one column in it (cells met: hit_cells)
std::vector<int32_t> hit_cells;
int64_t cell_token = 0;
int32_t row_sums_unusable = 0, col_sums_unusable = 0;
int64_t cand_ci = 0, cand_rs = 0;  // cell index and row cell sum of the last candidate valued

enum inv_kind : int32_t { kCount, kRowSums, kColSums, kWeight, kPaths, kPos, kIn, kRowBad, kColBad };
struct inv_entry {
  int32_t kind, a;
  int64_t b;
};
std::vector<inv_entry> inv_trail;

inline int32_t reduce(int64_t v) { return static_cast<int32_t>(((v % kMod) + kMod) % kMod); }

inline void inv_add(fenwick& f, int32_t kind, int32_t pos, int64_t d) {
  if (d == 0) return;
  f.add(pos, d);
  inv_trail.push_back({kind, pos, d});
}

inline void inv_set(std::vector<int32_t>& v, int32_t kind, int32_t i, int32_t value) {
  if (v[i] == value) return;
  inv_trail.push_back({kind, i, v[i]});
  v[i] = value;
}

inline void inv_flag(int32_t& flag, int32_t kind) {
  if (flag) return;
  inv_trail.push_back({kind, 0, 0});
  flag = 1;
}

void inv_undo(std::size_t mark) {
  while (inv_trail.size() > mark) {
    const inv_entry e = inv_trail.back();
    inv_trail.pop_back();
    switch (e.kind) {
      case kCount: path_count.add(e.a, -e.b); break;
      case kRowSums: path_row_sums.add(e.a, -e.b); break;
      case kColSums: path_col_sums.add(e.a, -e.b); break;
      case kWeight: cell_weight[e.a] = static_cast<int32_t>(e.b); break;
      case kPaths: cell_paths[e.a] = static_cast<int32_t>(e.b); break;
      case kPos: path_pos[e.a] = static_cast<int32_t>(e.b); break;
      case kIn: in_sums[e.a] = static_cast<int32_t>(e.b); break;
      case kRowBad: row_sums_unusable = 0; break;
      default: col_sums_unusable = 0; break;
    }
  }
}

// Sum of the row cell indices of the rows with an incidence in column c.
inline int64_t row_cells_of(int32_t c) {
  const int32_t k = incidence_col_start[c];
  return live_cell_index_sum(live_rows, incidence_col_rows.data() + k, incidence_col_start[c + 1] - k);
}

// Number of entries of the increasing list `starts` at or before pos.
inline int32_t starts_up_to(const std::vector<int32_t>& starts, int32_t pos) {
  return static_cast<int32_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin());
}

std::vector<int32_t> new_cols, new_rows;  // sorted copies of the new cell starts

// The node at level L + 1 was just refined from level L's (individualising
// path.a[L], valued node_inv[L] with cand_ci, cand_rs): its path part, and the
// sums brought up to date with path.a[L] added.
void node_made(int32_t L) {
  level_state& next = levels[L + 1];
  next.prefix_known = false;
  if (!incremental) return;
  const int32_t c = path.a[L];
  const int32_t* col_rows = incidence_col_rows.data();
  const int32_t* row_cols = incidence_row_cols.data();
  const int32_t deg = incidence_col_start[c + 1] - incidence_col_start[c];
  live_collect_new_cells();
  new_cols.assign(live_new_col_starts.begin(), live_new_col_starts.end());
  std::sort(new_cols.begin(), new_cols.end());
  new_rows.clear();
  for (int32_t id : live_new_row_cells) new_rows.push_back(live_rows.start[id]);
  std::sort(new_rows.begin(), new_rows.end());
  const int64_t budget = 64 + 8 * (static_cast<int64_t>(new_cols.size()) + static_cast<int64_t>(new_rows.size()) + deg);
  bool known = true;
  int64_t T = node_inv[L];

  // New column cells: the path columns at or after each start.
  for (int32_t b : new_cols) {
    if (path_count.from(b) == 0) continue;
    if (row_sums_unusable) {
      known = false;
    } else {
      T += path_row_sums.from(b);
    }
  }
  if (!rows_discrete) {
    // The weights of split row cells go with their pieces: a new cell takes
    // its (final) rows' share from the cell of the node that it came from.
    if (!col_sums_unusable) {
      ++cell_token;
      for (std::size_t k = 0; k < live_new_row_cells.size(); ++k) {
        const int32_t id = live_new_row_cells[k], parent = live_new_row_parents[k];
        const int32_t from = cell_stamp[parent] == cell_token ? cell_origin[parent] : parent;
        cell_stamp[id] = cell_token;
        cell_origin[id] = from;
        const int32_t w = cell_weight[parent];
        inv_set(cell_weight, kWeight, id, w);
        const int32_t mass = reduce(static_cast<int64_t>(live_rows.size[id]) * w);
        inv_add(path_col_sums, kColSums, live_rows.start[from], kMod - mass);
        inv_add(path_col_sums, kColSums, live_rows.start[id], mass);
      }
    }
    for (std::size_t k = 0; k < live_new_row_cells.size(); ++k)
      inv_set(cell_paths, kPaths, live_new_row_cells[k], cell_paths[live_new_row_parents[k]]);
    // Path columns whose cell index rose: the weights of their rows' cells.
    if (!col_sums_unusable && !new_cols.empty() && path_count.from(new_cols[0]) > 0) {
      int64_t work = path_count.from(new_cols[0]);
      for (int32_t i = 1; i < L && !col_sums_unusable; ++i) {
        const int32_t x = path.a[i];
        if (path_pos[x] < new_cols[0]) continue;
        const int32_t d = starts_up_to(new_cols, path_pos[x]);
        ++cell_token;
        hit_cells.clear();
        for (int32_t k = incidence_col_start[x]; k < incidence_col_start[x + 1]; ++k) {
          const int32_t id = live_rows.cell_of[col_rows[k]];
          if (cell_stamp[id] != cell_token) {
            cell_stamp[id] = cell_token;
            cell_hits[id] = 0;
            hit_cells.push_back(id);
            inv_set(cell_weight, kWeight, id, reduce(static_cast<int64_t>(cell_weight[id]) + d));
          }
          ++cell_hits[id];
        }
        // d for every row, one update per row cell.
        for (const int32_t id : hit_cells)
          inv_add(path_col_sums, kColSums, live_rows.start[id], static_cast<int64_t>(d) * cell_hits[id]);
        work += incidence_col_start[x + 1] - incidence_col_start[x];
        if (work > budget) inv_flag(col_sums_unusable, kColBad);
      }
    }
    // New row cells: the path incidences of the rows at or after each start.
    if (!new_rows.empty()) {
      if (col_sums_unusable) {
        known = false;
      } else {
        for (int32_t b : new_rows) T += path_col_sums.from(b);
      }
    }
  }
  // The column just individualised, with its cell indices before and after.
  const int64_t ci = live_cell_index(live_cols, c), rs = row_cells_of(c);
  T += ci * reduce(rs) - cand_ci * reduce(cand_rs);
  // Row cell sums of the path columns whose rows' cell indices rose.
  if (!new_rows.empty() && !row_sums_unusable) {
    int64_t work = 0;
    for (int32_t pos = new_rows[0]; pos <= live_rows.N && !row_sums_unusable;) {
      const int32_t id = live_cell_at(live_rows, pos);
      if (cell_paths[id] > 0) {
        const int32_t d = starts_up_to(new_rows, pos);
        for (int32_t q = pos; q < pos + live_rows.size[id]; ++q) {
          const int32_t r = live_rows.lab[q];
          for (int32_t k = incidence_row_start[r]; k < incidence_row_start[r + 1]; ++k) {
            const int32_t x = row_cols[k];
            if (in_sums[x]) inv_add(path_row_sums, kRowSums, path_pos[x], d);
          }
          work += incidence_row_start[r + 1] - incidence_row_start[r];
        }
      }
      ++work;
      if (work > budget) inv_flag(row_sums_unusable, kRowBad);
      pos += live_rows.size[id];
    }
  }
  // The column individualised joins the path columns of the sums.
  const int32_t a = live_cols.start[live_cols.cell_of[c]];
  inv_add(path_count, kCount, a, 1);
  inv_set(path_pos, kPos, c, a);
  inv_set(in_sums, kIn, c, 1);
  if (!row_sums_unusable) inv_add(path_row_sums, kRowSums, a, reduce(rs));
  ++cell_token;
  hit_cells.clear();
  for (int32_t k = incidence_col_start[c]; k < incidence_col_start[c + 1]; ++k) {
    const int32_t id = live_rows.cell_of[col_rows[k]];
    if (cell_stamp[id] != cell_token) {
      cell_stamp[id] = cell_token;
      cell_hits[id] = 0;
      hit_cells.push_back(id);
      inv_set(cell_paths, kPaths, id, cell_paths[id] + 1);
      if (!col_sums_unusable) inv_set(cell_weight, kWeight, id, reduce(static_cast<int64_t>(cell_weight[id]) + ci));
    }
    ++cell_hits[id];
  }
  // ci for every row of c, one update per row cell.
  if (!rows_discrete && !col_sums_unusable)
    for (const int32_t id : hit_cells)
      inv_add(path_col_sums, kColSums, live_rows.start[id], static_cast<int64_t>(reduce(ci)) * cell_hits[id]);
  next.prefix = reduce(T);
  next.prefix_known = known;
}

void invariant_setup() {
  const int64_t n = mat.n, m = mat.m;
  // Both ways give the same values; on large matrices the trees' updates
  // cost more than the sums term by term.
  incremental = node_sums_by_terms == 0 && n * m + 11111 < (int64_t{1} << 31);
  keep_path_keys = !incremental;
  // Term by term, the cell indices are read a node's path at a time.
  if (!incremental) {
    live_drop_word_tree(live_rows);
    live_drop_word_tree(live_cols);
  }
  path_keys.clear();
  rows_discrete = live_rows.ncells == live_rows.N;
  path_count.reset(mat.n, false);
  path_row_sums.reset(mat.n, true);
  path_col_sums.reset(mat.m, true);
  cell_weight.assign(static_cast<std::size_t>(m) + 2, 0);
  cell_paths.assign(static_cast<std::size_t>(m) + 2, 0);
  cell_stamp.assign(static_cast<std::size_t>(m) + 2, 0);
  cell_origin.assign(static_cast<std::size_t>(m) + 2, 0);
  cell_hits.assign(static_cast<std::size_t>(m) + 2, 0);
  hit_cells.clear();
  path_pos.assign(static_cast<std::size_t>(n) + 1, 0);
  in_sums.assign(static_cast<std::size_t>(n) + 1, 0);
  inv_trail.clear();
  row_sums_unusable = col_sums_unusable = 0;
}

std::vector<int32_t> level_cells;  // by level: cell index of its path column

// node_invariant on the live partitions of level L, with c at path level L.
KODRA_POPCOUNT_CLONES
int32_t live_node_invariant(int32_t L, int32_t c) {
  if (incremental) {
    level_state& lv = levels[L];
    if (!lv.prefix_known) {
      int64_t part = 0;
      for (int32_t i = 1; i < L; ++i) part += live_cell_index(live_cols, path.a[i]) * reduce(row_cells_of(path.a[i]));
      lv.prefix = reduce(part);
      lv.prefix_known = true;
    }
    cand_ci = live_cell_index(live_cols, c);
    cand_rs = row_cells_of(c);
    return reduce(lv.prefix + cand_ci * reduce(cand_rs));
  }
  // The sum term by term over the path keys (c is path.a[L], in force). The
  // sides' word trees are dropped (invariant_setup): every cell index comes
  // through the sides' prefixes, made once per node.
  live_start_prefix(live_cols);
  live_start_prefix(live_rows);
  level_cells.resize(static_cast<std::size_t>(L) + 1);
  for (int32_t i = 1; i <= L; ++i)
    level_cells[static_cast<std::size_t>(i)] = live_cell_index_in(live_cols, i == L ? c : path.a[i]);
  // The keys of a row stand together: the row's cell index multiplies the
  // sum of their levels' column cell indices (all terms are non-negative,
  // so the residue is that of the sum of the products).
  int64_t v = 0, cols = 0;
  int32_t last_row = 0;
  auto row_done = [&]() {
    if (last_row == 0) return;
    const int64_t rc = live_cell_index_in(live_rows, last_row);
    v += cols % kMod * rc;
    if (v >= (int64_t{1} << 62)) v %= kMod;  // far from overflow: a term is below 2^46
  };
  for (const uint64_t key : path_keys) {
    const int32_t r = static_cast<int32_t>(key >> 21);
    if (r != last_row) {
      row_done();
      last_row = r;
      cols = 0;
    }
    cols += level_cells[key & kLevelMask];
  }
  row_done();
  return reduce(v);
}

// ---- Leaves ----

// A stored leaf (the best or the first): its partitions, and per canonical
// row position the increasing canonical positions of the row's incidences.
struct stored_leaf {
  opart* cols = nullptr;
  opart* rows = nullptr;
  const ilist* path = nullptr;  // its path (depth in n)
  std::vector<int32_t> off, pos;  // built when the leaf is first compared with
  bool positions = false;
};
stored_leaf best_leaf, first_leaf;
std::vector<int32_t> leaf_rows;   // rows of the live leaf in canonical order
std::vector<int64_t> pos_mark;    // by column position: equal-row test marks
std::vector<int32_t> row_buf;
std::vector<int32_t> leaf_moved;
std::vector<std::pair<int32_t, int32_t>> since_pairs;  // column positions where the compared leaves differ
int64_t pos_token = 0;

// At a leaf every column is a cell of its own.
inline int32_t live_col_position(int32_t c) { return live_cols.pos[c]; }

void live_leaf_rows() {
  if (live_rows.ncells == live_rows.N) {  // discrete, as at most leaves
    std::copy(live_rows.lab.begin() + 1, live_rows.lab.begin() + 1 + live_rows.N, leaf_rows.begin() + 1);
    return;
  }
  for (int32_t p = 1; p <= live_rows.N;) {
    const int32_t id = live_cell_at(live_rows, p);
    live_cell_sorted(live_rows, id, leaf_rows.data() + p);
    p += live_rows.size[id];
  }
}

void store_leaf(stored_leaf& leaf) {
  live_to_opart(live_cols, *leaf.cols);
  live_to_opart(live_rows, *leaf.rows);
  leaf.positions = false;
}

// Rows take their incidences' positions column position by column
// position, so every row's list comes out increasing.
void leaf_positions(stored_leaf& leaf) {
  leaf.positions = true;
  const int32_t m = mat.m, n = mat.n;
  leaf.off.resize(static_cast<std::size_t>(m) + 2);
  leaf.pos.resize(incidence_row_cols.size());
  int32_t* fill = row_buf.data();  // by row: next free entry of its list
  int32_t k = 0;
  for (int32_t i = 1; i <= m; ++i) {
    const int32_t r = leaf.rows->elements[i];
    leaf.off[i] = k;
    fill[r] = k;
    k += incidence_row_start[r + 1] - incidence_row_start[r];
  }
  leaf.off[m + 1] = k;
  for (int32_t p = 1; p <= n; ++p) {
    const int32_t c = leaf.cols->elements[p];
    for (int32_t e = incidence_col_start[c]; e < incidence_col_start[c + 1]; ++e) leaf.pos[fill[incidence_col_rows[e]]++] = p;
  }
}

// Whether the live leaf's matrix equals the stored one's, through the bit
// matrix: the row at each canonical position has as many incidences as the
// stored leaf's row there, and each of them lands, column by column, on an
// incidence of that row.
bool leaf_equal_by_bits(const stored_leaf& leaf) {
  const int32_t m = mat.m, W = incidence_row_words;
  const int32_t* other = leaf.cols->elements.data();
  const int32_t* rows2 = leaf.rows->elements.data();
  const int32_t* pos = live_cols.pos.data();
  const int32_t* rs = incidence_row_start.data();
  const int32_t* rc = incidence_row_cols.data();
  for (int32_t i = 1; i <= m; ++i) {
    const int32_t r = leaf_rows[i], r2 = rows2[i];
    if (rs[r + 1] - rs[r] != rs[r2 + 1] - rs[r2]) return false;
    const uint64_t* bits = incidence_row_bits.data() + static_cast<std::size_t>(r2) * static_cast<std::size_t>(W);
    for (int32_t k = rs[r]; k < rs[r + 1]; ++k) {
      const int32_t g = other[pos[rc[k]]];
      if (((bits[g >> 6] >> (g & 63)) & 1) == 0) return false;
    }
  }
  return true;
}

// The live leaf's matrix equals the stored one's: col_autmap and num.a carry
// the live leaf onto it; 0.
int leaf_map(const stored_leaf& leaf) {
  const int32_t* other = leaf.cols->elements.data();
  for (int32_t c = 1; c <= mat.n; ++c) col_autmap[c] = other[live_col_position(c)];
  for (int32_t i = 1; i <= mat.m; ++i) num.a[leaf_rows[i]] = leaf.rows->elements[i];
  return 0;
}

// The column positions where the live leaf and the stored one hold different
// columns, increasing, into moved; their number. Both leaves lie below the
// node of the first level where their paths part, and a cell of one element
// there holds the same column in both: only the cells split since that node
// (the ranges of the trail's column splits since it) can differ, and they are
// scanned alone when they are few.
std::vector<int32_t> since_ranges;
int32_t moved_positions(const stored_leaf& leaf, int32_t* moved) {
  const int32_t n = mat.n;
  const int32_t* other = leaf.cols->elements.data();
  const int32_t* lab = live_cols.lab.data();
  int32_t nmoved = 0;
  const int32_t depth = std::min(path.n, leaf.path->n);
  int32_t d = 1;
  while (d <= depth && path.a[d] == leaf.path->a[d]) ++d;
  if (d <= depth && live_col_ranges_since(levels[d].mark, static_cast<std::size_t>(n / 4), since_ranges)) {
    std::vector<std::pair<int32_t, int32_t>>& r = since_pairs;
    r.clear();
    for (std::size_t i = 0; i + 1 < since_ranges.size(); i += 2)
      r.emplace_back(since_ranges[i], since_ranges[i] + since_ranges[i + 1]);
    std::sort(r.begin(), r.end());
    int32_t done = 1;  // the positions below are scanned
    for (const auto& [from, to] : r) {
      for (int32_t p = std::max(from, done); p < to; ++p)
        if (lab[p] != other[p]) moved[nmoved++] = p;
      done = std::max(done, to);
    }
    return nmoved;
  }
  for (int32_t p = 1; p <= n; ++p)
    if (lab[p] != other[p]) moved[nmoved++] = p;
  return nmoved;
}

// The live leaf's row at canonical position i against the stored leaf's row
// there, over all positions: 0 equal, else 1 (live greater) or 2.
int rows_compare_whole(const stored_leaf& leaf, int32_t i) {
  const int32_t r = leaf_rows[i];
  const int32_t b = incidence_row_start[r], e = incidence_row_start[r + 1];
  const int32_t* want = leaf.pos.data() + leaf.off[i];
  const int32_t len = leaf.off[i + 1] - leaf.off[i];
  bool same = e - b == len;
  if (same) {
    ++pos_token;
    for (int32_t k = 0; k < len; ++k) pos_mark[want[k]] = pos_token;
    for (int32_t k = b; k < e && same; ++k) same = pos_mark[live_col_position(incidence_row_cols[k])] == pos_token;
  }
  if (same) return 0;
  // The first position where the two rows differ decides.
  int32_t* have = row_buf.data();
  for (int32_t k = b; k < e; ++k) have[k - b] = live_col_position(incidence_row_cols[k]);
  std::sort(have, have + (e - b));
  for (int32_t k = 0;; ++k) {
    if (k == e - b) return 2;  // the stored row has a further incidence
    if (k == len) return 1;
    if (have[k] != want[k]) return have[k] < want[k] ? 1 : 2;
  }
}

// leaf_compare of the live leaf against a stored one: 1 when the live leaf's
// matrix is greater, 2 when smaller, 0 when equal (then col_autmap and num.a
// carry the live leaf onto the stored one).
// Marks of the last comparison: the rows that meet a moved column, the
// moved columns, and the stored leaf's position of each moved column.
std::vector<int64_t> row_touch;
// With discrete rows (the live leaf's row at position i is live_rows.lab[i]):
// a bit per row position instead of row_touch, read in order. The moved
// columns: a bit per column.
std::vector<uint64_t> touch_bits, moved_bits;
std::vector<int32_t> stored_at, moved_x, moved_y;
int64_t touch_token = 0;

int live_leaf_compare(stored_leaf& leaf) {
  const int32_t m = mat.m;
  // The column positions where the two leaves hold different columns: a row
  // that both leaves put at the same position can differ only there.
  int32_t* moved = leaf_moved.data();
  const int32_t* other = leaf.cols->elements.data();
  const int32_t nmoved = moved_positions(leaf, moved);
  // Equal leaves through the bit matrix when that costs less than the moved
  // positions of every row.
  const int64_t ones = incidence_row_start[static_cast<std::size_t>(m) + 1];
  if (incidence_bits_valid == 1 && static_cast<int64_t>(nmoved) * m > ones && leaf_equal_by_bits(leaf))
    return leaf_map(leaf);
  if (!leaf.positions) leaf_positions(leaf);
  const bool sparse = mat_is_sparse();
  // A row at the same position in both leaves that meets no moved column is
  // the same row in both.
  ++touch_token;
  const bool discrete_rows = live_rows.ncells == live_rows.N;
  if (discrete_rows) touch_bits.assign(static_cast<std::size_t>(m >> 6) + 1, 0);
  moved_bits.assign(static_cast<std::size_t>(mat.n >> 6) + 1, 0);
  const int32_t* row_pos = live_rows.pos.data();
  for (int32_t k = 0; k < nmoved; ++k) {
    const int32_t c = live_cols.lab[moved[k]];
    moved_bits[static_cast<std::size_t>(c) >> 6] |= uint64_t{1} << (c & 63);
    stored_at[static_cast<std::size_t>(other[moved[k]])] = moved[k];
    for (int32_t e = incidence_col_start[c]; e < incidence_col_start[c + 1]; ++e) {
      const int32_t r = incidence_col_rows[e];
      if (discrete_rows) {
        touch_bits[static_cast<std::size_t>(row_pos[r]) >> 6] |= uint64_t{1} << (row_pos[r] & 63);
      } else {
        row_touch[static_cast<std::size_t>(r)] = touch_token;
      }
    }
  }
  for (int32_t i = 1; i <= m; ++i) {
    const int32_t r = leaf_rows[i];
    if (r == leaf.rows->elements[i]) {
      if (discrete_rows ? ((touch_bits[static_cast<std::size_t>(i) >> 6] >> (i & 63)) & 1) == 0
                        : row_touch[static_cast<std::size_t>(r)] != touch_token)
        continue;
      const int32_t b = incidence_row_start[r], e = incidence_row_start[r + 1];
      if (!sparse && nmoved <= e - b) {
        const uint8_t* row = mat.a[r];
        for (int32_t k = 0; k < nmoved; ++k) {
          const bool x = row[live_cols.lab[moved[k]]] == 1, y = row[other[moved[k]]] == 1;
          if (x != y) return x ? 1 : 2;
        }
        continue;
      }
      if (sparse) {
        // The moved positions where the row holds 1 in the live leaf (at the
        // live positions of its moved columns) and in the stored one (at
        // their stored positions): the first position in one set only
        // decides.
        moved_x.clear();
        moved_y.clear();
        for (int32_t k = b; k < e; ++k) {
          const int32_t c = incidence_row_cols[k];
          if (((moved_bits[static_cast<std::size_t>(c) >> 6] >> (c & 63)) & 1) == 0) continue;
          moved_x.push_back(live_col_position(c));
          moved_y.push_back(stored_at[static_cast<std::size_t>(c)]);
        }
        std::sort(moved_x.begin(), moved_x.end());
        std::sort(moved_y.begin(), moved_y.end());
        for (std::size_t k = 0; k < moved_x.size(); ++k)
          if (moved_x[k] != moved_y[k]) return moved_x[k] < moved_y[k] ? 1 : 2;
        continue;
      }
    }
    const int c = rows_compare_whole(leaf, i);
    if (c != 0) return c;
  }
  return leaf_map(leaf);
}

void new_best(int32_t Lf) {
  store_leaf(best_leaf);
  for (int32_t i = 1; i <= Lf - 1; ++i) best_path.a[i] = path.a[i];
  best_path.n = Lf - 1;
  best_depth = cur_depth;
  for (int32_t i = 1; i <= cur_depth; ++i) {
    best_inv[i] = node_inv[i];
    best_hash[i] = node_hash[i];
  }
  node_flags_after_new_best();
}

// The capacities grow while the search runs, by the rule of the retries
// (doubling, up to what this matrix can need: a path individualises at most
// n - 1 columns, and every stored generator merges two column orbits), so a
// search never stops on them and is never run again; what it finds does not
// depend on the capacities.
int32_t grown_capacity(int32_t cap) {
  return std::min(std::max(2 * cap, cap + 3), std::max(mat.n + 3, cap + 3));
}

void grow_levels() {
  canonmem_grow_levels(grown_capacity(cap_levels));
  levels.resize(static_cast<std::size_t>(cap_levels) + 1);
}

// A stored generator is also indexed for the orbit tests; 0 when the store
// was full (the search stops).
int store_generator() {
  if (ngens + 1 >= cap_gens - 1) {
    canonmem_grow_gens(grown_capacity(cap_gens));
    moved_on_path.resize(static_cast<std::size_t>(cap_gens) + 1, 0);
  }
  if (generator_store() == 0) return 0;
  generator_registered(ngens);
  return 1;
}

void search_setup(int mode) {
  const int32_t n = mat.n, m = mat.m;
  search_running = 1;
  aut_nfactors = 0;
  best_depth = 0;
  cur_depth = 0;
  ngens = 0;
  for (int32_t c = 1; c <= n; ++c) col_cellmap[c] = 1;
  parts_init_unit(colpart[1], rowpart[1], mat);
  if (mode == 1) partition_from_values(colpart[1], start_colours);
  orbits_init_discrete();
  orbits_cell_map();

  levels.assign(static_cast<std::size_t>(cap_levels) + 1, level_state{});
  active_depth = 0;
  keep_path_keys = false;  // until invariant_setup decides
  path_keys.clear();
  on_path.assign(static_cast<std::size_t>(n) + 1, 0);
  moving_head.assign(static_cast<std::size_t>(n) + 1, 0);
  moved_on_path.assign(static_cast<std::size_t>(cap_gens) + 1, 0);
  moving_next.assign(1, 0);  // entry 0 ends every list
  moving_gen.assign(1, 0);
  moving_image.assign(1, 0);
  perm_store_clear(col_gens);
  perm_store_clear(row_gens);
  seen.assign(static_cast<std::size_t>(n) + 1, 0);
  walk.resize(static_cast<std::size_t>(n) + 1);
  leaf_rows.resize(static_cast<std::size_t>(m) + 1);
  pos_mark.assign(static_cast<std::size_t>(n) + 2, 0);
  row_buf.resize(static_cast<std::size_t>(std::max(n, m)) + 1);
  leaf_moved.resize(static_cast<std::size_t>(n) + 1);
  // The marks compare with a token that only grows: they need no clearing.
  if (row_touch.size() < static_cast<std::size_t>(m) + 1) row_touch.resize(static_cast<std::size_t>(m) + 1, 0);
  if (stored_at.size() < static_cast<std::size_t>(n) + 1) stored_at.resize(static_cast<std::size_t>(n) + 1, 0);
  best_leaf.cols = &canon_cols;
  best_leaf.rows = &canon_rows;
  best_leaf.path = &best_path;
  first_leaf.cols = &first_leaf_cols;
  first_leaf.rows = &first_leaf_rows;
  first_leaf.path = &first_leaf_path;
}

}  // namespace

bool first_path(int32_t& level) {
  int32_t L = 1;
  search_stats.first_path = 1;
  live_load(colpart[1], rowpart[1]);
  live_refine_root(colpart[1]);
  if (incidence_lists_valid != 1 && live_cols.ncells < live_cols.N && !incidence_lists_build(true) && mat_is_sparse())
    KODRA_FAIL("canonmem", "true");
  invariant_setup();
  levels[1] = level_state{};
  levels[1].prefix_known = true;  // no path above the root
  while (live_cols.ncells < live_cols.N) {
    const int32_t t = live_target_cell();
    if (t == 0) {
      std::printf("ERROR1\n");
      std::fflush(stdout);
      KODRA_FAIL(kUnit, "1");
    }
    levels[L].mark = live_trail_mark();
    set_target(L, t);
    const int32_t x = next_live_candidate(L, 0);  // the smallest comes first
    path.a[L] = x;
    path_push(L, x);
    path.n = L;
    node_inv[L] = live_node_invariant(L, x);
    live_individualize_and_refine(x);
    ++search_stats.first_path;
    node_hash[L] = static_cast<int32_t>(static_cast<uint32_t>(trace_hash));
    L += 1;
    if (L >= cap_levels - 1) grow_levels();
    levels[L] = level_state{};
    node_made(L - 1);
    levels[L].inv_mark = inv_trail.size();
  }
  levels[L].mark = live_trail_mark();
  path.n = cur_depth = L - 1;
  level = L;
  return true;
}

namespace {
void search_body(int mode);
}  // namespace

// The incidence lists of `mat` serve the refinement and the node invariants
// while this search runs (mat does not change during it); a dense matrix has
// its bit matrices too, and its lists only once the root refinement is not
// discrete (that refinement counts through the bits alone).
void canon_search(int mode) {
  // A matrix held by its incidences has nothing else to count on.
  if (!incidence_bits_build() && !incidence_lists_build(true) && mat_is_sparse()) KODRA_FAIL("canonmem", "true");
  search_body(mode);
  incidence_lists_valid = 0;
  incidence_bits_valid = 0;
}

namespace {

void search_body(int mode) {
  const int64_t runs = search_stats.runs;
  search_stats = search_counts{};
  search_stats.runs = runs + 1;
  search_setup(mode);

  int32_t leaf_level = 0;
  if (!first_path(leaf_level)) return;

  const int32_t depth = cur_depth;
  best_depth = first_depth = depth;
  for (int32_t i = 1; i <= depth; ++i) {
    best_inv[i] = first_inv[i] = node_inv[i];
    best_hash[i] = first_hash[i] = node_hash[i];
    cmp_best[i] = 0;
    eq_first[i] = 1;
    eq_best[i] = 1;
  }
  list_copy(best_path, path);
  list_copy(first_leaf_path, path);
  live_leaf_rows();
  store_leaf(best_leaf);
  store_leaf(first_leaf);
  ngens = 0;

  int32_t o = 1;
  uint64_t order = 1;
  int32_t index = depth;
  int32_t L = depth;

  while (L != 0) {
    live_undo(levels[L].mark);
    inv_undo(levels[L].inv_mark);
    path_pop_to(L - 1);
    const int32_t next = next_live_candidate(L, path.a[L]);
    if (next == 0) {  // the level is exhausted
      L -= 1;
      if (L < index) {
        order *= static_cast<uint64_t>(o);
        aut_factors[++aut_nfactors] = static_cast<uint32_t>(o);
        o = 1;
        index = L;
      }
      continue;
    }
    path.a[L] = next;
    path_push(L, next);
    path.n = L;
    if (L == index) {
      if (orbit_index[first_leaf_path.a[L]] == orbit_index[next]) o += 1;
      if (orbit_min[next] != 1) {
        ++search_stats.orbit_skipped;
        continue;
      }
    }
    if (node_test_value(L, live_node_invariant(L, next)) == 0) {
      ++search_stats.pruned_invariant;
      continue;
    }

    L += 1;
    if (L >= cap_levels - 1) grow_levels();
    path.a[L] = 0;
    live_individualize_and_refine(next);
    ++search_stats.nodes;
    levels[L] = level_state{};
    levels[L].mark = live_trail_mark();
    levels[L].inv_mark = inv_trail.size();
    node_hash[L - 1] = static_cast<int32_t>(static_cast<uint32_t>(trace_hash));
    if (node_test_hash() != 1) {
      ++search_stats.pruned_hash;
      L -= 1;
      continue;
    }
    if (live_cols.ncells < live_cols.N) {
      node_made(L - 1);  // only a node with candidates needs its path part
      levels[L].inv_mark = inv_trail.size();
      set_target(L, live_target_cell());
      levels[L].gens = ngens;
      levels[L].filtered = L > index;
      continue;
    }

    // A leaf (no candidates: its level counts as exhausted).
    ++search_stats.leaves;
    const int32_t Lf = L;
    live_leaf_rows();
    const int r = live_leaf_compare(best_leaf);
    if (r == 0) {
      bool at_index = false;
      if (orbits_join_automorphism() == 1) {
        if (store_generator() == 0) return;
        if (orbit_min[path.a[index]] == 0) {
          L = index;
          at_index = true;
        }
        if (orbit_index[first_leaf_path.a[index]] == orbit_index[path.a[index]]) o += 1;
      }
      if (!at_index) L = best_path_divergence(path, best_path, Lf - 1);
    }
    if (r == 1 && cur_eq_best == 1 && best_depth == cur_depth) {
      new_best(Lf);
    } else if (cur_cmp == 1) {
      new_best(Lf);
    }
    const int r2 = live_leaf_compare(first_leaf);
    if (r2 == 0) {
      if (orbits_join_automorphism() == 1) {
        if (store_generator() == 0) return;
        o += 1;
      }
      L = index;
    }
  }

  aut_order = order;
  if (best_depth > 0) {
    uint32_t cert = 1;
    for (int32_t i = 1; i <= best_depth; ++i)
      cert = (cert + static_cast<uint32_t>(best_inv[i]) * static_cast<uint32_t>(i)) % 1111111u;
    canon_cert = cert;
  } else {
    canon_cert = static_cast<uint32_t>(trace_hash % 1111111u);
  }
  search_running = 0;
}

// After a stop on a capacity, the growth rule adds 3 per call; a search that
// needs many more levels (or generators) would be re-run for every step of 3.
// The capacity is raised here by repeated calls of the same rule until it has
// doubled (bounded by what this matrix can ever need: a path individualises
// at most n - 1 columns, and every stored generator merges two column
// orbits). The capacities do not enter any result of a completed search, so
// this saves re-runs without changing what a search finds.
void grow_more(int32_t status, int32_t levels, int32_t gens) {
  const int32_t bound = mat.n + 3;
  if (status == 3) {
    const int32_t goal = std::min(std::max(2 * cap_levels, cap_levels + 3), std::max(bound, cap_levels));
    while (cap_levels < goal) canonmem_ensure(std::max(levels, cap_levels), gens);
  } else if (status == 1) {
    const int32_t goal = std::min(std::max(2 * cap_gens, cap_gens + 3), std::max(bound, cap_gens));
    while (cap_gens < goal) canonmem_ensure(levels, std::max(gens, cap_gens));
  }
}

}  // namespace

int mat_canonize(int mode) {
  search_stats.runs = 0;
  canonmem_ensure(30, 30);
  search_status = 0;
  copy_colours(mode);
  canon_search(mode);
  int32_t levels = 30, gens = 31;
  while (search_status != 0) {
    const int32_t status = search_status;
    if (status == 3) levels += 10;
    if (status == 1) gens += 10;
    canonmem_ensure(levels, gens);
    grow_more(status, levels, gens);
    copy_colours(mode);
    search_status = 0;
    canon_search(mode);
  }
  return 0;
}

}  // namespace kodra
