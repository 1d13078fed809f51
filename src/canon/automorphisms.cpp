#include "canon/automorphisms.h"

#include <algorithm>
#include <cstdio>

#include "canon/canon.h"
#include "core/report.h"
#include "core/shared_state.h"

namespace kodra {

uint8_t search_running = 0;

void orbits_init_discrete() {
  const int32_t n = mat.n;
  for (int32_t c = 1; c <= n; ++c) {
    col_orbits.elements[c] = c;
    col_orbits.start[c] = c;
    col_orbits.size[c] = 1;
    orbit_min[c] = 1;
  }
  col_orbits.nelem = n;
  col_orbits.ncells = n;
}

void orbits_cell_map() {
  for (int32_t i = 1; i <= col_orbits.ncells; ++i) {
    const int32_t st = col_orbits.start[i];
    for (int32_t p = st, e = st + col_orbits.size[i]; p < e; ++p) orbit_index[col_orbits.elements[p]] = i;
  }
}

int orbits_join_automorphism() {
  const int32_t n = mat.n;
  // Most automorphisms of a search merge nothing: then the partition, and
  // orbit_min, stay as they are.
  {
    const int32_t* g = col_autmap.data();
    const int32_t* at = orbit_index.data();
    int32_t c = 1;
    while (c <= n && at[g[c]] == at[c]) ++c;
    if (c > n) return 0;
  }
  int32_t* absorbed = stab_queue.data();
  for (int32_t c = 1; c <= n; ++c) {
    absorbed[c] = 0;
    orbit_min[c] = 0;
  }
  const int32_t* g = col_autmap.data();
  int32_t* out = col_orbits_work.elements.data();
  int32_t len = 0;  // elements placed so far
  int32_t cells = 0;
  // Appends the whole old orbit of x.
  auto absorb = [&](int32_t x) {
    const int32_t cell = orbit_index[x];
    const int32_t st = col_orbits.start[cell];
    for (int32_t p = st, e = st + col_orbits.size[cell]; p < e; ++p) {
      const int32_t y = col_orbits.elements[p];
      out[++len] = y;
      absorbed[y] = 1;
    }
  };
  for (int32_t c = 1; c <= n; ++c) {
    if (absorbed[c]) continue;
    orbit_min[c] = 1;
    ++cells;
    const int32_t first = len + 1;
    absorb(c);
    for (int32_t w = first; w <= len; ++w) {
      const int32_t y = g[out[w]];
      if (!absorbed[y]) absorb(y);
    }
    col_orbits_work.start[cells] = first;
    col_orbits_work.size[cells] = len - first + 1;
  }
  col_orbits_work.ncells = cells;
  col_orbits_work.nelem = n;
  if (cells < col_orbits.ncells) {
    for (int32_t i = 1; i <= cells; ++i) {
      col_orbits.start[i] = col_orbits_work.start[i];
      col_orbits.size[i] = col_orbits_work.size[i];
    }
    for (int32_t p = 1; p <= n; ++p) col_orbits.elements[p] = out[p];
    col_orbits.ncells = cells;
    col_orbits.nelem = n;
    orbits_cell_map();
    return 1;
  }
  return 0;
}

int generator_store() {
  ngens += 1;
  if (ngens >= cap_gens - 1) {
    search_running = 0;
    search_status = 1;
    return 0;
  }
  // Both stores take the generator, or neither does.
  if (col_gens.count() != ngens - 1 || row_gens.count() != ngens - 1) KODRA_FAIL("canon", "ngens==col_gens.count()+1");
  if (!perm_store_add(col_gens, col_autmap.data(), mat.n)) KODRA_FAIL("canonmem", "true");
  if (!perm_store_add(row_gens, num.a.data(), mat.m)) KODRA_FAIL("canonmem", "true");
  return 1;
}

namespace {

// Whether generator j fixes every column of p.a[1..len]; the deepest prefix
// columns are tested first: they are the ones a generator is least likely to
// fix.
bool generator_fixes_prefix(int32_t j, const ilist& p, int32_t len) {
  const perm_support g = perm_moved(col_gens, j);
  if (g.size == 0) return true;
  for (int32_t i = len; i >= 1; --i)
    if (std::binary_search(g.moved, g.moved + g.size, p.a[i])) return false;
  return true;
}

// The stored generators that fix p.a[1..len] pointwise, into keep_list;
// returns their number.
int32_t generators_fixing(const ilist& p, int32_t len) {
  int32_t* fixing = keep_list.data();
  int32_t nfix = 0;
  for (int32_t j = 1; j <= ngens; ++j)
    if (generator_fixes_prefix(j, p, len)) fixing[++nfix] = j;
  return nfix;
}

// Breadth-first closure of c under the generators of the last fixing list
// (keep_list[1..nfix]): marks the orbit taken in stab_free and returns its
// smallest column.
int32_t orbit_closure(int32_t c, int32_t nfix) {
  int32_t* free_mark = stab_free.data();
  int32_t* queue = stab_queue.data();
  const int32_t* fixing = keep_list.data();
  free_mark[c] = 0;
  int32_t head = 1, tail = 1, smallest = c;
  queue[1] = c;
  while (head <= tail) {
    const int32_t x = queue[head++];
    for (int32_t k = 1; k <= nfix; ++k) {
      const int32_t y = perm_image(col_gens, fixing[k], x);
      if (free_mark[y]) {
        free_mark[y] = 0;
        queue[++tail] = y;
        if (y < smallest) smallest = y;
      }
    }
  }
  return smallest;
}

void stabilizer_orbits_prefix(const ilist& p, int32_t len) {
  const int32_t n = mat.n;
  int32_t* free_mark = stab_free.data();
  for (int32_t c = 1; c <= n; ++c) {
    free_mark[c] = 1;
    stab_min[c] = 0;
  }
  const int32_t nfix = generators_fixing(p, len);
  if (nfix == 0) {
    for (int32_t c = 1; c <= n; ++c) stab_min[c] = 1;
    return;
  }
  // Orbits of the generated subgroup by a breadth-first closure: one image per
  // generator and element reaches the same orbit as walking whole cycles.
  for (int32_t c = 1; c <= n; ++c) {
    if (free_mark[c]) stab_min[orbit_closure(c, nfix)] = 1;
  }
}

}  // namespace

void stabilizer_orbits(const ilist& p) { stabilizer_orbits_prefix(p, p.n); }

namespace {

// Union-find over the columns: parent in stab_free, the smallest column of
// each tree at its root in stab_queue.
inline int32_t uf_find(int32_t* parent, int32_t x) {
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

inline void uf_join(int32_t* parent, int32_t* smallest, int32_t x, int32_t y) {
  x = uf_find(parent, x);
  y = uf_find(parent, y);
  if (x == y) return;
  if (smallest[y] < smallest[x]) std::swap(x, y);
  parent[y] = x;  // the root with the smaller least column stays
}

}  // namespace

// The orbits of the generators that fix the prefix, joined along the columns
// each generator moves; a candidate is kept when it is the smallest
// column of its orbit, exactly as the full orbit partition decides.
void candidates_orbit_minima(ilist& list, const ilist& p, int32_t level) {
  const int32_t nfix = generators_fixing(p, level);
  if (nfix == 0) return;  // every candidate is its own orbit
  const int32_t n = mat.n;
  int32_t* parent = stab_free.data();
  int32_t* smallest = stab_queue.data();
  for (int32_t c = 1; c <= n; ++c) {
    parent[c] = c;
    smallest[c] = c;
    stab_min[c] = 0;
  }
  const int32_t* fixing = keep_list.data();
  for (int32_t k = 1; k <= nfix; ++k) {
    const perm_support g = perm_moved(col_gens, fixing[k]);
    for (int32_t t = 0; t < g.size; ++t) uf_join(parent, smallest, g.moved[t], g.images[t]);
  }
  int32_t kept = 0;
  for (int32_t i = 1; i <= list.n; ++i) {
    const int32_t c = list.a[i];
    if (smallest[uf_find(parent, c)] == c) {
      stab_min[c] = 1;
      list.a[++kept] = c;
    }
  }
  list.n = kept;
}

int32_t best_path_divergence(const ilist& p, const ilist& best, int32_t L) {
  for (int32_t i = 1; i <= L; ++i) {
    if (p.a[i] != best.a[i]) return i;
  }
  std::printf("ERROT GCD %d\n", L);
  std::fflush(stdout);
  KODRA_FAIL("canon", "1");
}

int perm_fixes_list(const std::vector<int32_t>& map, const ilist& list) {
  for (int32_t i = 1; i <= list.n; ++i) {
    if (map[list.a[i]] != list.a[i]) return 0;
  }
  return 1;
}

}  // namespace kodra
