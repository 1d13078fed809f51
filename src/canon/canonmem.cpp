/*
 * Allocates, grows and releases the global vectors that a canonical search works in.
 * canonmem_ensure prepares them for the current `mat`: it allocates them, keeps them when they
 * fit, or frees and rebuilds them all, which discards what an earlier search stored there. The two
 * grow functions instead resize in place, so a running search keeps its data, and
 * canonmem_generator_slot then supplies the maps of a new generator slot. The cap_ values must
 * match the table lengths throughout, because canonmem_free compares them before it releases
 * anything. Helpers report failure as false; ensure and grow turn that into KODRA_FAIL.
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

// These pointers own nothing: they point into column maps held elsewhere, so they are stale once
// canonmem_free has released those maps.
std::vector<const int32_t*> gen_images;
std::vector<int32_t> gen_support_start, gen_support_size, gen_support;
int32_t gen_support_used = 0;

ilist col_splitters;
std::vector<int32_t> col_largest, keep_list, col_autmap, orbit_index, stab_free, stab_queue,
    stab_min, orbit_min, col_cellmap, start_colours, colour_count;

ilist row_splitters;
std::vector<int32_t> row_largest, row_cellmap;

opart first_leaf_cols, col_work, col_new, col_orbits_work;
opart first_leaf_rows, row_work, row_new;

std::vector<int32_t> split_count, split_hist, split_pos, piece_start, piece_size, piece_elems;
std::vector<int32_t> open_cells;

namespace {

constexpr const char* kUnit = "canonmem";

// Levels and generator slots that every sizing equips with their arrays (the
// first capacities). Records past them get their arrays when a search needs
// them: a generator slot when a generator is stored in it; a level never,
// since the search keeps one live pair of partitions (cells.h) and uses
// colpart/rowpart only at level 1. So a deep search costs no partition per
// level and a large group no unused generator maps.
constexpr int32_t kEquipped = 31;

bool ints(std::vector<int32_t>& v, int32_t count) { return irow_alloc_nocheck(v, count); }

// All three arrays get the same length because a discrete partition has as many cells as elements:
// 5 singletons need start[5] and size[5]. The zero counts make the partition empty although its
// arrays have full length.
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
  // The cast comes before the + 1, so the sum cannot overflow int32_t. Each record starts as T{},
  // with empty vectors inside, so a long table costs little until its records get arrays.
  return try_twice([&] { v.assign(static_cast<std::size_t>(count) + 1, T{}); });
}

template <class T>
void release(std::vector<T>& v) {
  // Swapping with an empty temporary gives the storage back; clear() would keep the capacity.
  std::vector<T>().swap(v);
}

bool release_ints(std::vector<int32_t>& v) {
  // An allocated array has at least entry 0, even at capacity 0, so empty can only mean missing.
  if (v.empty()) return false;
  release(v);
  return true;
}

bool release_part(opart& p) {
  // The chain stops at the first missing array and leaves the later ones allocated; the counts are
  // reset either way.
  bool ok = release_ints(p.elements) && release_ints(p.start) && release_ints(p.size);
  p.nelem = p.ncells = p.target = 0;
  return ok;
}

bool release_list(ilist& l) {
  l.n = 0;
  return release_ints(l.a);
}

}  // namespace

bool canonmem_alloc(int32_t L, int32_t G, int32_t C, int32_t R) {
  // Set before the first allocation, so that after a failure halfway canonmem_free examines the
  // arrays instead of returning true at once.
  canonmem_ready = 1;
  cap_levels = L;
  cap_gens = G;
  cap_cols = C;
  cap_rows = R;

  // Per level.
  if (!records(colpart, L) || !records(rowpart, L) || !records(cand, L)) return false;
  // With L = 40, levels 0..31 get arrays and the records 32..40 stay empty; with L = 10, all of
  // 0..10 get them.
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

  // Generator stores.
  if (!records(col_gens, G) || !records(row_gens, G)) return false;
  if (!records(gen_images, G)) return false;
  // The pool depends on the column capacity, not on G: C = 11 asks for 4 * 12 = 48. That is why
  // canonmem_grow_gens can leave it alone.
  if (!ints(gen_support_start, G) || !ints(gen_support_size, G) || !ints(gen_support, 4 * (C + 1)))
    return false;
  gen_support_used = 0;
  for (int32_t g = 0; g <= std::min(G, kEquipped); ++g) {
    if (!list(col_gens[g], C) || !list(row_gens[g], R)) return false;
  }

  // Per column and per row.
  for (std::vector<int32_t>* v :
       {&col_largest, &keep_list, &col_autmap, &orbit_index, &stab_free, &stab_queue, &stab_min,
        &orbit_min, &col_cellmap, &start_colours, &colour_count}) {
    if (!ints(*v, C)) return false;
  }
  if (!list(col_splitters, C)) return false;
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
    // One length of C + R covers the cells of the column partition as well as those of the row
    // partition.
    if (!ints(*v, C + R)) return false;
  }
  return true;
}

// L and G must be the capacities in force. The column and row counts are not needed, since each
// vector is released whole. A false return can come after part of the memory is gone, with
// canonmem_ready still 1.
bool canonmem_free(int32_t L, int32_t G, int32_t, int32_t) {
  if (canonmem_ready == 0) return true;

  // Besides detecting a missing table, this keeps the indexing in the loop below within bounds.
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
  // The factors are not int32_t, so release_ints does not apply and the test for a missing array
  // is written out.
  if (aut_factors.empty()) return false;
  release(aut_factors);
  aut_nfactors = 0;

  if (col_gens.size() != static_cast<std::size_t>(G) + 1 ||
      row_gens.size() != static_cast<std::size_t>(G) + 1)
    return false;
  // Slots past kEquipped may or may not have received maps, so they are not checked; releasing the
  // two tables frees whatever they hold.
  for (int32_t g = 0; g <= std::min(G, kEquipped); ++g) {
    if (!release_list(col_gens[g]) || !release_list(row_gens[g])) return false;
  }
  release(col_gens);
  release(row_gens);
  if (gen_images.empty()) return false;
  release(gen_images);
  if (!release_ints(gen_support_start) || !release_ints(gen_support_size) || !release_ints(gen_support))
    return false;
  gen_support_used = 0;
  // The stored maps are gone, so the count must not refer to them any longer.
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
  // The comparisons are strict: a size equal to its capacity already triggers growth. A first
  // allocation uses size + 1 and so returns here.
  if (n < cap_cols && m < cap_rows && levels < cap_levels && gens < cap_gens) return;

  // The new capacities are worked out before canonmem_free, which sets the old ones to 0. For
  // example, n = 10 first gives cap_cols = 11; a later n = 11 reaches it and gives 14, while a row
  // capacity that still suffices is kept.
  const int32_t new_cols = n >= cap_cols ? n + 3 : cap_cols;
  const int32_t new_rows = m >= cap_rows ? m + 3 : cap_rows;
  const int32_t new_levels = levels >= cap_levels ? cap_levels + 3 : cap_levels;
  const int32_t new_gens = gens >= cap_gens ? cap_gens + 3 : cap_gens;
  if (!canonmem_free(cap_levels, cap_gens, cap_cols, cap_rows)) KODRA_FAIL(kUnit, "true");
  if (!canonmem_alloc(new_levels, new_gens, new_cols, new_rows)) KODRA_FAIL(kUnit, "true");
}

void canonmem_grow_levels(int32_t L) {
  if (L <= cap_levels) return;
  const std::size_t len = static_cast<std::size_t>(L) + 1;
  // resize keeps the existing entries and zeroes the new ones. The records may move, so references
  // to colpart[l], rowpart[l] or cand[l] must not be held across this call.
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
  // Raised only after every table has its new length, so the capacity never promises an index that
  // is not there.
  cap_levels = L;
}

void canonmem_grow_gens(int32_t G) {
  if (G <= cap_gens) return;
  const std::size_t len = static_cast<std::size_t>(G) + 1;
  // Moving a generator record hands over its heap buffer, so pointers in gen_images to existing
  // column maps stay valid when col_gens is reallocated.
  if (!try_twice([&] {
        col_gens.resize(len);
        row_gens.resize(len);
        gen_images.resize(len, nullptr);
        gen_support_start.resize(len, 0);
        gen_support_size.resize(len, 0);
      }))
    KODRA_FAIL(kUnit, "true");
  cap_gens = G;
}

// j must not exceed cap_gens, so canonmem_grow_gens comes first for a new slot. A slot that
// already has its maps is left untouched, including the values stored in them.
bool canonmem_generator_slot(int32_t j) {
  if (!col_gens[j].a.empty()) return true;
  return list(col_gens[j], cap_cols) && list(row_gens[j], cap_rows);
}

void release_all_globals() {
  std::printf("okb10\n");
  if (mat.mem == 1) qmat_free(mat);
  if (input_code.mem == 1) qmat_free(input_code);
  if (pcwords.mem == 1) qmat_free(pcwords);
  // Cleared whether or not pcwords had memory to free.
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
  // When no search has allocated the memory, canonmem_free returns true at once, so this does not
  // fail.
  if (!canonmem_free(cap_levels, cap_gens, cap_cols, cap_rows)) KODRA_FAIL(kUnit, "true");
  std::printf("okb4\n");
  if (results_file != nullptr) {
    std::fclose(results_file);
    // Reset so that a second call does not close the same file again.
    results_file = nullptr;
  }
  globals_ready = 0;  // the next init_globals initialises again
  std::printf("okb5\n");
}

}  // namespace kodra
