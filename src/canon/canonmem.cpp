/*
 * Holds the working arrays of the canonical search, sized by four capacities (levels, generators,
 * columns, rows), and keeps the generators found as sparse permutations. canonmem_ensure allocates
 * everything at first use and later, when a capacity is too small, frees and allocates it all
 * again, so it has to run before a search puts anything in the arrays. The two grow functions
 * raise a limit with the contents kept. Helpers pass failure up as false, and canonmem_ensure,
 * canonmem_grow_levels and release_all_globals turn it into KODRA_FAIL. release_all_globals also
 * drops the matrices and tables of the rest of the program.
 */
#include "canon/canonmem.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "canon/canon.h"
#include "canon/projective.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/records.h"
#include "core/report.h"
#include "core/shared_state.h"

namespace kodra {

int32_t cap_levels = 0, cap_gens = 0, cap_cols = 0, cap_rows = 0;
int32_t canonmem_ready = 0;

std::vector<opart> colpart, rowpart;
std::vector<ilist> cand;
std::vector<int32_t> node_inv, node_hash, best_inv, best_hash, first_inv, first_hash;
ilist path, best_path, first_leaf_path;
std::vector<int32_t> tried, cmp_best, eq_first, eq_best;

ilist col_splitters;
// stab_free and stab_queue are shared scratch: free marks and a queue in orbit_closure, union-find
// parents and least columns in candidates_orbit_minima, and stab_queue again as the absorbed marks
// of orbits_join_automorphism. Nothing left in them survives from one of these calls to the next.
std::vector<int32_t> col_largest, keep_list, col_autmap, orbit_index, stab_free, stab_queue,
    stab_min, orbit_min, col_cellmap, start_colours, colour_count;

ilist row_splitters;
std::vector<int32_t> row_largest, row_cellmap;

// orbits_join_automorphism builds the merged partition in col_orbits_work and copies it to
// col_orbits only when the number of cells has dropped.
opart first_leaf_cols, col_work, col_new, col_orbits_work;
opart first_leaf_rows, row_work, row_new;

std::vector<int32_t> split_count, split_hist, split_pos, piece_start, piece_size, piece_elems;
std::vector<int32_t> open_cells;

namespace {

constexpr const char* kUnit = "canonmem";

// Levels that every sizing equips with their arrays (the first capacity).
// Levels past them never get arrays, since the search keeps one live pair of
// partitions (cells.h) and uses colpart/rowpart only at level 1. So a deep
// search costs no partition per level.
constexpr int32_t kEquipped = 31;

bool ints(std::vector<int32_t>& v, int32_t count) { return irow_alloc_nocheck(v, count); }

bool part(opart& p, int32_t count) {
  p.nelem = p.ncells = p.target = 0;
  return ints(p.elements, count) && ints(p.start, count) && ints(p.size, count);
}

bool list(ilist& l, int32_t count) {
  l.n = 0;
  return ints(l.a, count);
}

template <class T>
bool records(std::vector<T>& v, int32_t count) {
  // One slot more than count, so that index count itself is valid; a count of 31 gives slots
  // 0..31.
  return try_twice([&] { v.assign(static_cast<std::size_t>(count) + 1, T{}); });
}

template <class T>
void release(std::vector<T>& v) {
  // Swapping with an empty temporary gives the storage back, which clear() would not do.
  std::vector<T>().swap(v);
}

// False for a vector that is already empty: this is how canonmem_free notices an array that was
// never allocated or was released before.
bool release_ints(std::vector<int32_t>& v) {
  if (v.empty()) return false;
  release(v);
  return true;
}

bool release_part(opart& p) {
  bool ok = release_ints(p.elements) && release_ints(p.start) && release_ints(p.size);
  p.nelem = p.ncells = p.target = 0;
  return ok;
}

bool release_list(ilist& l) {
  l.n = 0;
  return release_ints(l.a);
}

}  // namespace

// Stops at the first allocation that fails and returns false, with the arrays made so far still in
// place and the capacities already set.
bool canonmem_alloc(int32_t L, int32_t G, int32_t C, int32_t R) {
  canonmem_ready = 1;
  cap_levels = L;
  cap_gens = G;
  cap_cols = C;
  cap_rows = R;

  // Per level.
  if (!records(colpart, L) || !records(rowpart, L) || !records(cand, L)) return false;
  for (int32_t l = 0; l <= std::min(L, kEquipped); ++l) {
    if (!part(colpart[l], C) || !part(rowpart[l], R) || !list(cand[l], C)) return false;
  }
  for (std::vector<int32_t>* v : {&node_inv, &node_hash, &best_inv, &best_hash, &first_inv,
                                  &first_hash, &tried, &cmp_best, &eq_first, &eq_best}) {
    if (!ints(*v, L)) return false;
  }
  for (ilist* l : {&path, &best_path, &first_leaf_path}) {
    if (!list(*l, L)) return false;
  }
  // The factors of the group order: one per level of the first path.
  if (!try_twice([&] { aut_factors.assign(static_cast<std::size_t>(L) + 1, 0u); })) return false;

  // Generator stores: they grow with the supports of what is stored.
  perm_store_clear(col_gens);
  perm_store_clear(row_gens);

  // Per column and per row.
  for (std::vector<int32_t>* v :
       {&col_largest, &keep_list, &col_autmap, &orbit_index, &stab_free, &stab_queue, &stab_min,
        &orbit_min, &col_cellmap, &start_colours, &colour_count}) {
    if (!ints(*v, C)) return false;
  }
  if (!list(col_splitters, C)) return false;
  // num is a list over rows, not columns: generator_store passes it to row_gens with mat.m as its
  // length.
  if (!list(num, R) || !list(row_splitters, R) || !ints(row_largest, R) || !ints(row_cellmap, R))
    return false;

  // Partitions.
  for (opart* p : {&first_leaf_cols, &canon_cols, &col_work, &col_new, &col_orbits,
                   &col_orbits_work}) {
    if (!part(*p, C)) return false;
  }
  for (opart* p : {&first_leaf_rows, &canon_rows, &row_work, &row_new}) {
    if (!part(*p, R)) return false;
  }

  // Refinement scratch.
  for (std::vector<int32_t>* v :
       {&split_count, &split_hist, &split_pos, &piece_start, &piece_size, &piece_elems, &open_cells}) {
    // C + R entries, so a column index and a row index both fit whichever side is being refined.
    if (!ints(*v, C + R)) return false;
  }
  return true;
}

// Only L is used, to check and walk the per-level records. With nothing allocated it succeeds at
// once, so release_all_globals may call it when no search has run.
bool canonmem_free(int32_t L, int32_t, int32_t, int32_t) {
  if (canonmem_ready == 0) return true;

  // A wrong L would index past the records in the loop below, so the lengths must match before
  // anything is released.
  if (colpart.size() != static_cast<std::size_t>(L) + 1 ||
      rowpart.size() != static_cast<std::size_t>(L) + 1 ||
      cand.size() != static_cast<std::size_t>(L) + 1)
    return false;
  for (int32_t l = 0; l <= L; ++l) {
    if (l > kEquipped) continue;  // no arrays of their own (released with the records)
    if (!release_part(colpart[l]) || !release_part(rowpart[l]) || !release_list(cand[l]))
      return false;
  }
  release(colpart);
  release(rowpart);
  release(cand);
  for (std::vector<int32_t>* v : {&node_inv, &node_hash, &best_inv, &best_hash, &first_inv,
                                  &first_hash, &tried, &cmp_best, &eq_first, &eq_best}) {
    if (!release_ints(*v)) return false;
  }
  for (ilist* l : {&path, &best_path, &first_leaf_path}) {
    if (!release_list(*l)) return false;
  }
  if (aut_factors.empty()) return false;
  release(aut_factors);
  aut_nfactors = 0;

  col_gens = perm_store{};
  row_gens = perm_store{};
  // Has to go back to 0 together with the stores, because generator_store demands that both hold
  // exactly ngens - 1 generators when it adds one.
  ngens = 0;

  for (std::vector<int32_t>* v :
       {&col_largest, &keep_list, &col_autmap, &orbit_index, &stab_free, &stab_queue, &stab_min,
        &orbit_min, &col_cellmap, &start_colours, &colour_count}) {
    if (!release_ints(*v)) return false;
  }
  if (!release_list(col_splitters)) return false;
  if (!release_list(num) || !release_list(row_splitters) || !release_ints(row_largest) ||
      !release_ints(row_cellmap))
    return false;

  for (opart* p : {&first_leaf_cols, &canon_cols, &col_work, &col_new, &col_orbits,
                   &col_orbits_work, &first_leaf_rows, &canon_rows, &row_work, &row_new}) {
    if (!release_part(*p)) return false;
  }
  for (std::vector<int32_t>* v :
       {&split_count, &split_hist, &split_pos, &piece_start, &piece_size, &piece_elems, &open_cells}) {
    if (!release_ints(*v)) return false;
  }

  // Cleared last: after any early false return the memory still counts as allocated.
  canonmem_ready = 0;
  cap_levels = cap_gens = cap_cols = cap_rows = 0;
  return true;
}

void canonmem_ensure(int32_t levels, int32_t gens) {
  const int32_t n = mat.n;
  const int32_t m = mat.m;
  if (canonmem_ready == 0) {
    if (!canonmem_alloc(levels + 1, gens + 1, n + 1, m + 1)) KODRA_FAIL(kUnit, "true");
  }
  // Strict comparisons: a capacity equal to the request counts as too small. A first allocation
  // made just above, with one to spare on each, passes here.
  if (n < cap_cols && m < cap_rows && levels < cap_levels && gens < cap_gens) return;

  // For example, n = 12 with cap_cols = 10 gives 15, while a capacity that still suffices is
  // carried over. All four are worked out before the free, which sets the cap_ values to zero.
  const int32_t new_cols = n >= cap_cols ? n + 3 : cap_cols;
  const int32_t new_rows = m >= cap_rows ? m + 3 : cap_rows;
  const int32_t new_levels = levels >= cap_levels ? cap_levels + 3 : cap_levels;
  const int32_t new_gens = gens >= cap_gens ? cap_gens + 3 : cap_gens;
  if (!canonmem_free(cap_levels, cap_gens, cap_cols, cap_rows)) KODRA_FAIL(kUnit, "true");
  if (!canonmem_alloc(new_levels, new_gens, new_cols, new_rows)) KODRA_FAIL(kUnit, "true");
}

// Existing entries stay and new ones are zero, so a search can go on afterwards; a request within
// the capacity does nothing. Resizing may move the arrays, so pointers and references into them
// must be fetched again.
void canonmem_grow_levels(int32_t L) {
  if (L <= cap_levels) return;
  const std::size_t len = static_cast<std::size_t>(L) + 1;
  if (!try_twice([&] {
        colpart.resize(len);
        rowpart.resize(len);
        cand.resize(len);
        for (std::vector<int32_t>* v : {&node_inv, &node_hash, &best_inv, &best_hash, &first_inv, &first_hash,
                                        &tried, &cmp_best, &eq_first, &eq_best, &path.a, &best_path.a,
                                        &first_leaf_path.a})
          v->resize(len, 0);
        aut_factors.resize(len, 0u);
      }))
    KODRA_FAIL(kUnit, "true");
  cap_levels = L;
}

void canonmem_grow_gens(int32_t G) {
  // No memory is needed here, since the stores grow as generators are added; this only moves the
  // limit at which generator_store stops the search.
  if (G > cap_gens) cap_gens = G;
}

void perm_store_clear(perm_store& s) {
  // Slot 0 is unused and start[1] = 0 is where generator 1 begins. After k additions start has k +
  // 2 entries, and generator j lies in start[j] up to, but not including, start[j + 1].
  s.start.assign(2, 0);
  s.point.clear();
  s.image.clear();
}

// Records only the points that map moves. With n = 3 and map 1->3, 2->2, 3->1 an empty store gets
// point {1, 3}, image {3, 1} and start {0, 0, 2}. Points go in increasing order, which the binary
// searches rely on. The identity adds an empty range but still takes a number.
bool perm_store_add(perm_store& s, const int32_t* map, int32_t n) {
  const std::size_t before = s.point.size(), count = s.start.size();
  const bool ok = try_twice([&] {
    // Drops whatever an interrupted attempt appended, so that a repeated run starts from the old
    // contents.
    s.point.resize(before);
    s.image.resize(before);
    s.start.resize(count);
    for (int32_t x = 1; x <= n; ++x) {
      if (map[x] == x) continue;
      s.point.push_back(x);
      s.image.push_back(map[x]);
    }
    s.start.push_back(static_cast<int64_t>(s.point.size()));
  });
  if (!ok) {
    // Shrinking back leaves the store as it was before the call, without half a generator at its
    // end.
    s.point.resize(before);
    s.image.resize(before);
    s.start.resize(count);
  }
  return ok;
}

// A number outside 1..count() gives an empty support, which perm_image and perm_expand then treat
// as the identity. The pointers lead into the store and may dangle after the next addition.
perm_support perm_moved(const perm_store& s, int32_t j) {
  if (j < 1 || j > s.count()) return {nullptr, nullptr, 0};
  const int64_t b = s.start[static_cast<std::size_t>(j)], e = s.start[static_cast<std::size_t>(j) + 1];
  return {s.point.data() + b, s.image.data() + b, static_cast<int32_t>(e - b)};
}

int32_t perm_image(const perm_store& s, int32_t j, int32_t x) {
  const perm_support g = perm_moved(s, j);
  const int32_t* at = std::lower_bound(g.moved, g.moved + g.size, x);
  // A point that is not listed is fixed. With moved {1, 3} and images {3, 1}, x = 3 gives 1, while
  // x = 2 lands on 3, does not match and gives 2.
  return at != g.moved + g.size && *at == x ? g.images[at - g.moved] : x;
}

void perm_expand(const perm_store& s, int32_t j, std::vector<int32_t>& map, int32_t n) {
  map.resize(static_cast<std::size_t>(std::max(n, 0)) + 1);
  for (int32_t x = 0; x <= n; ++x) map[static_cast<std::size_t>(x)] = x;
  const perm_support g = perm_moved(s, j);
  // The loop may end at the first moved point above n because the points are in increasing order.
  for (int32_t k = 0; k < g.size && g.moved[k] <= n; ++k) map[static_cast<std::size_t>(g.moved[k])] = g.images[k];
}

void release_all_globals() {
  std::printf("okb10\n");
  if (mat.mem == 1) qmat_free(mat);
  mat_sparse = 0;
  std::vector<int32_t>().swap(mat_row_start);
  std::vector<int32_t>().swap(mat_row_cols);
  if (input_code.mem == 1) qmat_free(input_code);
  if (pcwords.mem == 1) qmat_free(pcwords);
  pcwords.valid = 0;
  std::printf("okb11\n");
  if (dmatq.mem == 1) qmat_free(dmatq);
  if (codeword_store.mem != 0) wmat_free(codeword_store);
  std::printf("okb12\n");
  if (col_colours.mem == 1) imat_free(col_colours);
  if (stored_labels.mem == 1) imat_free(stored_labels);
  std::printf("okb\n");
  infset_free(infsettv);
  std::printf("okb1 \n");
  mata_free();
  mataw_free();
  std::printf("okb3\n");
  // Passes the current capacities, since the level count has to match the records, which
  // canonmem_grow_levels may have lengthened.
  if (!canonmem_free(cap_levels, cap_gens, cap_cols, cap_rows)) KODRA_FAIL(kUnit, "true");
  std::printf("okb4\n");
  if (results_file != nullptr) {
    std::fclose(results_file);
    // Null keeps a second call from closing the same stream again.
    results_file = nullptr;
  }
  globals_ready = 0;  // the next init_globals initialises again
  std::printf("okb5\n");
}

}  // namespace kodra
