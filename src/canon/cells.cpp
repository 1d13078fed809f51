#include "canon/cells.h"

#include <algorithm>

#include "canon/refine.h"
#include "core/shared_state.h"

namespace kodra {

live_side live_cols, live_rows;
std::vector<int32_t> live_new_col_starts, live_new_row_cells, live_new_row_parents;

namespace {

// ---- Trail ----

// A write to undo (kind 0: *p := old), a cell start to remove from a side's
// counts (kind 1 columns, 2 rows; old = the position), a position whose
// target-tree entry is to be recomputed after an undo (kind 3), or a saved
// list to put back (kinds 4 and 5, below).
struct trail_entry {
  int32_t* p;
  int32_t old;
  int32_t kind;
};
// The trail is trail_store[0 .. trail_top - 1]; it grows by doubling (not
// per node once it has reached the size of the deepest path's writes).
std::vector<trail_entry> trail_store;
std::size_t trail_top = 0;

inline void push_entry(int32_t* p, int32_t old, int32_t kind) {
  if (trail_top == trail_store.size()) trail_store.resize(2 * trail_store.size() + 1024);
  trail_store[trail_top++] = {p, old, kind};
}

inline void put(int32_t& ref, int32_t v) {
  if (ref == v) return;
  push_entry(&ref, ref, 0);
  ref = v;
}

// ---- Cell starts: a Fenwick tree over positions ----

// Changes reach the tree when a cell index is asked for: most refined nodes
// are pruned or leaves and never ask, and their changes cancel on the undo.
inline void fenwick_add(live_side& s, int32_t pos, int32_t d) {
  if (s.pending[pos] == 0) s.pending_list.push_back(pos);
  s.pending[pos] += d;
}

inline int32_t fenwick_prefix(live_side& s, int32_t pos) {
  for (int32_t p : s.pending_list) {
    const int32_t d = s.pending[p];
    s.pending[p] = 0;
    for (int32_t i = p; d != 0 && i <= s.N; i += i & -i) s.fenwick[i] += d;
  }
  s.pending_list.clear();
  int32_t r = 0;
  for (int32_t i = pos; i > 0; i -= i & -i) r += s.fenwick[i];
  return r;
}

// A cell made by the level being refined needs no trail entry for its own
// fields: the undo frees its id.
inline void put_cell(live_side& s, std::vector<int32_t>& field, int32_t id, int32_t v) {
  if (id >= s.fresh_from) {
    field[id] = v;
  } else {
    put(field[id], v);
  }
}

// ---- Target: first largest column cell, a tournament tree over positions ----

// A leaf holds (size << 32) | (~position) for a cell start, 0 elsewhere: the
// greatest value is the largest cell, the earliest one on a tie.
int32_t tree_base = 1;
std::vector<uint64_t> tree;

inline uint64_t tree_value(int32_t pos) {
  const int32_t id = live_cols.cell_at[pos];
  if (id == 0) return 0;
  return (static_cast<uint64_t>(live_cols.size[id]) << 32) | (0xffffffffu - static_cast<uint32_t>(pos));
}

// Positions whose tree entry is stale; the tree is brought up to date when
// the target is asked for (most refined nodes are pruned or leaves and never
// ask).
std::vector<uint8_t> tree_dirty;
std::vector<int32_t> tree_stale;

void tree_set(int32_t pos) {
  int32_t i = tree_base + pos;
  tree[i] = tree_value(pos);
  for (i >>= 1; i >= 1; i >>= 1) {
    const uint64_t v = std::max(tree[2 * i], tree[2 * i + 1]);
    if (tree[i] == v) break;  // the ancestors are unchanged as well
    tree[i] = v;
  }
}

inline void mark_stale(int32_t pos) {
  if (tree_dirty[pos]) return;
  tree_dirty[pos] = 1;
  tree_stale.push_back(pos);
}

inline void column_start_changed(int32_t pos) {
  mark_stale(pos);
  push_entry(nullptr, pos, 3);
}

// ---- Cells ----

inline void add_start(live_side& s, int32_t pos, int32_t id) {
  put(s.cell_at[pos], id);
  fenwick_add(s, pos, 1);
  const bool columns = &s == &live_cols;
  push_entry(nullptr, pos, columns ? 1 : 2);
  if (columns) live_new_col_starts.push_back(pos);
}

inline int32_t new_cell(live_side& s) {
  const int32_t id = s.free_id;
  put(s.free_id, id + 1);
  return id;
}

// Saved cells: the first time a level splits a cell that is small against
// what the split moves, the cell's list is saved whole (kind 4 columns, 5
// rows: id, size, elements in order, in saved_lists) and its elements are
// marked with the level's serial; later writes to their links within the
// level need no trail entry, since the undo puts the saved list back.
int64_t level_serial = 0;
std::vector<int32_t> saved_lists;

inline void put_link(live_side& s, std::vector<int32_t>& field, int32_t e, int32_t v) {
  if (s.saved[e] == level_serial) {
    field[e] = v;
  } else {
    put(field[e], v);
  }
}

void save_list(live_side& s, int32_t id) {
  const std::size_t at = saved_lists.size();
  if (at + static_cast<std::size_t>(s.size[id]) + 2 > 0x7fffffffu) return;  // offsets fit the trail
  saved_lists.push_back(id);
  saved_lists.push_back(s.size[id]);
  for (int32_t e = s.head[id]; e != 0; e = s.next[e]) {
    saved_lists.push_back(e);
    s.saved[e] = level_serial;
  }
  push_entry(nullptr, static_cast<int32_t>(at), &s == &live_cols ? 4 : 5);
}

void restore_list(live_side& s, int32_t at) {
  const int32_t id = saved_lists[static_cast<std::size_t>(at)];
  const int32_t z = saved_lists[static_cast<std::size_t>(at) + 1];
  const int32_t* el = saved_lists.data() + at + 2;
  s.head[id] = el[0];
  for (int32_t i = 0; i < z; ++i) {
    s.prev[el[i]] = i > 0 ? el[i - 1] : 0;
    s.next[el[i]] = i + 1 < z ? el[i + 1] : 0;
    s.cell_of[el[i]] = id;
  }
  saved_lists.resize(static_cast<std::size_t>(at));
}

inline void unlink(live_side& s, int32_t id, int32_t e) {
  const int32_t p = s.prev[e], q = s.next[e];
  if (p != 0) {
    put_link(s, s.next, p, q);
  } else {
    put_cell(s, s.head, id, q);
  }
  if (q != 0) put_link(s, s.prev, q, p);
}

// Makes the elements el[0..count-1] (increasing) the list of cell id.
inline void link_list(live_side& s, int32_t id, const int32_t* el, int32_t count, bool move) {
  put_cell(s, s.head, id, el[0]);
  for (int32_t i = 0; i < count; ++i) {
    put_link(s, s.prev, el[i], i > 0 ? el[i - 1] : 0);
    put_link(s, s.next, el[i], i + 1 < count ? el[i + 1] : 0);
    if (move) put_link(s, s.cell_of, el[i], id);
  }
}

// ---- Splitting ----

// Scratch of the passes (sized by live_load): per element a touch token and
// count and the link of the touched list of its cell; per cell id its touch
// token, touched list and count, and the step bookkeeping of its origin.
struct pass_scratch {
  std::vector<int64_t> mark;
  std::vector<int32_t> count, link;
  std::vector<int64_t> cell_mark;
  std::vector<int32_t> first, touched;
  std::vector<int64_t> origin_step;
  std::vector<int32_t> origin, origin_size;
  std::vector<int64_t> split_step;
};
pass_scratch sc_cols, sc_rows;
std::vector<int32_t> touched_cells, elem_buf, split_origins, splitters_a, splitters_b;
int64_t token = 0, step_token = 0;

void fit(std::vector<int32_t>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

// Pieces of a cell of size z beyond which a hash product may exceed 31 bits
// (5 x start x size with start, size up to z): below it, the contributions of
// a pass can be added in any order.
constexpr int32_t kWrapFree = 20000;


// Splits cell id of side s by the counts of its touched elements (the others
// count 0): pieces in increasing count, each increasing; adds the pieces to
// trace_hash.
// The side a step splits (the columns or the rows) and its constants.
template <bool columns>
struct side_of {
  static constexpr int64_t mult = columns ? 5 : 3;
  static constexpr uint64_t mod = columns ? 33 : 11;
  static live_side& s() { return columns ? live_cols : live_rows; }
  static pass_scratch& sc() { return columns ? sc_cols : sc_rows; }
  static const live_side& other() { return columns ? live_rows : live_cols; }
  // The incidence lists of the other side's elements.
  static const std::vector<int32_t>& adj_start() { return columns ? incidence_row_start : incidence_col_start; }
  static const std::vector<int32_t>& adj() { return columns ? incidence_row_cols : incidence_col_rows; }
};

template <bool columns>
void split_cell(int32_t id) {
  using side = side_of<columns>;
  constexpr int64_t mult = side::mult;
  constexpr uint64_t mod = side::mod;
  live_side& s = side::s();
  pass_scratch& sc = side::sc();
  const int32_t z = s.size[id], a = s.start[id], k = sc.touched[id];
  int32_t* buf = elem_buf.data();
  int32_t* end = buf;
  const int32_t* cnt = sc.count.data();
  int32_t lo = cnt[sc.first[id]], hi = lo;
  for (int32_t e = sc.first[id]; e != 0; e = sc.link[e]) {
    *end++ = e;
    lo = std::min(lo, cnt[e]);
    hi = std::max(hi, cnt[e]);
  }
  if (k == z && lo == hi) {  // every element counted alike: one piece
    trace_hash = trace_hash_step(trace_hash, mult, 1, z, mod);
    return;
  }
  auto before = [cnt](int32_t x, int32_t y) { return cnt[x] != cnt[y] ? cnt[x] < cnt[y] : x < y; };
  if (k <= 16) {
    for (int32_t i = 1; i < k; ++i) {
      const int32_t x = buf[i];
      int32_t j = i;
      for (; j > 0 && before(x, buf[j - 1]); --j) buf[j] = buf[j - 1];
      buf[j] = x;
    }
  } else {
    std::sort(buf, buf + k, before);
  }
  // Hash of the pieces, in order.
  int32_t rel = 1;
  if (k < z) {
    trace_hash = trace_hash_step(trace_hash, mult, 1, z - k, mod);
    rel = z - k + 1;
  }
  for (int32_t i = 0; i < k;) {
    int32_t j = i;
    while (j < k && cnt[buf[j]] == cnt[buf[i]]) ++j;
    trace_hash = trace_hash_step(trace_hash, mult, rel, j - i, mod);
    rel += j - i;
    i = j;
  }
  // Origin of the cell in this step (the cell it was at the step's start).
  int32_t org = id;
  if (sc.origin_step[id] == step_token) {
    org = sc.origin[id];
  } else {
    sc.origin_step[id] = step_token;
    sc.origin[id] = id;
  }
  if (sc.split_step[org] != step_token) {
    sc.split_step[org] = step_token;
    sc.origin_size[org] = z;
    split_origins.push_back(org);
  }
  if (s.saved[buf[0]] != level_serial && z <= 4 * k + 8) save_list(s, id);
  int32_t pieces = 1, single = 0;
  int32_t pos = a, i = 0;
  if (k < z) {
    for (int32_t t = 0; t < k; ++t) unlink(s, id, buf[t]);
    put_cell(s, s.size, id, z - k);
    pos = a + z - k;
    single += z - k == 1;
  } else {
    int32_t j = 0;
    while (j < k && cnt[buf[j]] == cnt[buf[0]]) ++j;
    put_cell(s, s.size, id, j);
    link_list(s, id, buf, j, false);
    pos = a + j;
    single += j == 1;
    i = j;
  }
  if (columns) column_start_changed(a);
  while (i < k) {
    int32_t j = i;
    while (j < k && cnt[buf[j]] == cnt[buf[i]]) ++j;
    const int32_t nid = new_cell(s);
    s.start[nid] = pos;  // a new cell: its id is freed by the undo
    s.size[nid] = j - i;
    link_list(s, nid, buf + i, j - i, true);
    add_start(s, pos, nid);
    if (columns) column_start_changed(pos);
    sc.origin_step[nid] = step_token;
    sc.origin[nid] = org;
    if (!columns) {
      live_new_row_cells.push_back(nid);
      live_new_row_parents.push_back(id);
    }
    single += j - i == 1;
    ++pieces;
    pos += j - i;
    i = j;
  }
  put(s.ncells, s.ncells + pieces - 1);
  put(s.nonsingle, s.nonsingle - single);
}

// Splits every cell of side s by cell `splitter` of side o: the count of an
// element is the number of elements of the splitter it is incident with,
// through the lists adj (o's element x: adj[adj_start[x] .. adj_start[x+1]-1]).
template <bool columns>
void split_by(int32_t splitter) {
  using side = side_of<columns>;
  constexpr int64_t mult = side::mult;
  constexpr uint64_t mod = side::mod;
  live_side& s = side::s();
  pass_scratch& sc = side::sc();
  const live_side& o = side::other();
  const std::vector<int32_t>& adj_start = side::adj_start();
  const std::vector<int32_t>& adj = side::adj();
  if (s.nonsingle == 0) return;  // only singletons: nothing to count, nothing hashed
  ++token;
  touched_cells.clear();
  int32_t touched_size = 0;
  bool wrap_free = true;
  for (int32_t x = o.head[splitter]; x != 0; x = o.next[x]) {
    for (int32_t k = adj_start[x], e = adj_start[x + 1]; k < e; ++k) {
      const int32_t y = adj[k];
      if (sc.mark[y] == token) {
        ++sc.count[y];
        continue;
      }
      const int32_t id = s.cell_of[y];
      if (s.size[id] == 1) continue;  // a singleton is one piece: no count, no hash
      sc.mark[y] = token;
      sc.count[y] = 1;
      if (sc.cell_mark[id] != token) {
        sc.cell_mark[id] = token;
        sc.first[id] = 0;
        sc.touched[id] = 0;
        touched_cells.push_back(id);
        touched_size += s.size[id];
        wrap_free = wrap_free && s.size[id] <= kWrapFree;
      }
      sc.link[y] = sc.first[id];
      sc.first[id] = y;
      ++sc.touched[id];
    }
  }
  if (wrap_free) {
    // Every untouched cell of two or more is one piece: mult x its size.
    const uint64_t untouched = static_cast<uint64_t>(s.nonsingle - touched_size);
    trace_hash = (trace_hash + static_cast<uint64_t>(mult) * untouched) % mod;
    if (touched_cells.size() > 1)
      std::sort(touched_cells.begin(), touched_cells.end(),
                [&s](int32_t x, int32_t y) { return s.start[x] < s.start[y]; });
    for (int32_t id : touched_cells) split_cell<columns>(id);
    return;
  }
  // Large cells: the contributions in cell order, as the plain refinement.
  for (int32_t pos = 1; pos <= s.N;) {
    const int32_t id = s.cell_at[pos];
    const int32_t z = s.size[id];
    if (z >= 2) {
      if (sc.cell_mark[id] == token) {
        split_cell<columns>(id);
      } else {
        trace_hash = trace_hash_step(trace_hash, mult, 1, z, mod);
      }
    }
    pos += z;
  }
}

// One step: side s refined by every cell of side o in `in` (cell ids of o, in
// cell order); `out` := for every cell of s that split, its pieces except one
// largest (the first largest, or the last on the columns side), in cell
// order; empty when nothing split.
template <bool columns>
void refine_step(const std::vector<int32_t>& in, std::vector<int32_t>& out, bool all_cells = false) {
  using side = side_of<columns>;
  live_side& s = side::s();
  pass_scratch& sc = side::sc();
  ++step_token;
  out.clear();
  split_origins.clear();
  const int32_t before = s.ncells;
  for (int32_t splitter : in) {
    if (splitter != 0) {
      split_by<columns>(splitter);
    } else if (s.nonsingle > 0) {  // an empty cell: every count is 0, every cell one piece
      trace_hash = (trace_hash + static_cast<uint64_t>(side::mult) * static_cast<uint64_t>(s.nonsingle)) % side::mod;
    }
  }
  if (all_cells) {  // every resulting cell is a splitter of the next step
    for (int32_t pos = 1; pos <= s.N; pos += s.size[s.cell_at[pos]]) out.push_back(s.cell_at[pos]);
    return;
  }
  if (s.ncells == before) return;
  std::sort(split_origins.begin(), split_origins.end(),
            [&s](int32_t x, int32_t y) { return s.start[x] < s.start[y]; });
  for (int32_t org : split_origins) {
    const int32_t from = s.start[org], to = from + sc.origin_size[org];
    int32_t best = 0, best_size = -1;
    for (int32_t pos = from; pos < to; pos += s.size[s.cell_at[pos]]) {
      const int32_t z = s.size[s.cell_at[pos]];
      if (columns ? z >= best_size : z > best_size) {
        best = s.cell_at[pos];
        best_size = z;
      }
    }
    for (int32_t pos = from; pos < to; pos += s.size[s.cell_at[pos]]) {
      if (s.cell_at[pos] != best) out.push_back(s.cell_at[pos]);
    }
  }
}

void size_side(live_side& s, int32_t N) {
  s.N = N;
  for (std::vector<int32_t>* v : {&s.cell_of, &s.next, &s.prev, &s.start, &s.size, &s.head, &s.cell_at, &s.fenwick})
    v->assign(static_cast<std::size_t>(N) + 2, 0);
  s.saved.assign(static_cast<std::size_t>(N) + 2, 0);
  s.pending.assign(static_cast<std::size_t>(N) + 2, 0);
  s.pending_list.clear();
  s.fresh_from = 0x7fffffff;  // the root's refinement logs every write
}

void size_scratch(pass_scratch& sc, int32_t N) {
  const std::size_t len = static_cast<std::size_t>(N) + 2;
  for (std::vector<int64_t>* v : {&sc.mark, &sc.cell_mark, &sc.origin_step, &sc.split_step}) v->assign(len, 0);
  for (std::vector<int32_t>* v : {&sc.count, &sc.link, &sc.first, &sc.touched, &sc.origin, &sc.origin_size})
    fit(*v, len);
}

void load_side(live_side& s, const opart& p) {
  s.ncells = 0;
  s.nonsingle = 0;
  int32_t id = 0;
  for (int32_t i = 1; i <= p.ncells; ++i) {
    const int32_t z = p.size[i];
    if (z == 0) continue;  // only left when no refinement ran (no rows): no index is ever read then
    ++id;
    const int32_t st = p.start[i];
    int32_t* el = elem_buf.data();
    std::copy(p.elements.begin() + st, p.elements.begin() + st + z, el);
    std::sort(el, el + z);
    s.start[id] = st;
    s.size[id] = z;
    s.head[id] = el[0];
    for (int32_t k = 0; k < z; ++k) {
      s.cell_of[el[k]] = id;
      s.prev[el[k]] = k > 0 ? el[k - 1] : 0;
      s.next[el[k]] = k + 1 < z ? el[k + 1] : 0;
    }
    s.cell_at[st] = id;
    fenwick_add(s, st, 1);
    if (z >= 2) s.nonsingle += z;
  }
  s.ncells = id;
  s.free_id = id + 1;
}

// The steps after the first two: rows by the column splitters in
// splitters_a, columns by the row splitters in splitters_b, until a step
// splits nothing or leaves no splitters.
void refine_loop() {
  live_side& C = live_cols;
  live_side& R = live_rows;
  std::vector<int32_t>& cs = splitters_a;
  std::vector<int32_t>& rs = splitters_b;
  while (!cs.empty()) {
    const int32_t rows_before = R.ncells;
    refine_step<false>(cs, rs);
    if (R.ncells == rows_before || rs.empty()) break;
    const int32_t cols_before = C.ncells;
    refine_step<true>(rs, cs);
    if (C.ncells == cols_before) break;
  }
}

}  // namespace

void live_load(const opart& C, const opart& R) {
  const int32_t n = mat.n, m = mat.m;
  fit(elem_buf, static_cast<std::size_t>(std::max(n, m)) + 2);
  size_side(live_cols, n);
  size_side(live_rows, m);
  size_scratch(sc_cols, n);
  size_scratch(sc_rows, m);
  load_side(live_cols, C);
  load_side(live_rows, R);
  tree_base = 1;
  while (tree_base < n + 2) tree_base <<= 1;
  tree.assign(2 * static_cast<std::size_t>(tree_base), 0);
  for (int32_t pos = 1; pos <= n; ++pos) tree[tree_base + pos] = tree_value(pos);
  for (int32_t i = tree_base - 1; i >= 1; --i) tree[i] = std::max(tree[2 * i], tree[2 * i + 1]);
  tree_dirty.assign(static_cast<std::size_t>(n) + 2, 0);
  tree_stale.clear();
  trail_top = 0;
  level_serial = 0;  // the root's splits are never undone: nothing of them is kept
  saved_lists.clear();
  if (trail_store.size() < 4 * static_cast<std::size_t>(n + m) + 1024)
    trail_store.resize(4 * static_cast<std::size_t>(n + m) + 1024);
}

int32_t live_cell_index(live_side& s, int32_t e) { return fenwick_prefix(s, s.start[s.cell_of[e]]); }

int32_t live_target_cell() {
  for (int32_t pos : tree_stale) {
    tree_dirty[pos] = 0;
    tree_set(pos);
  }
  tree_stale.clear();
  if (tree[1] == 0) return 0;
  const int32_t pos = static_cast<int32_t>(0xffffffffu - static_cast<uint32_t>(tree[1] & 0xffffffffu));
  return live_cols.cell_at[pos];
}

int64_t live_trail_mark() { return static_cast<int64_t>(trail_top); }

void live_undo(int64_t mark) {
  while (static_cast<int64_t>(trail_top) > mark) {
    const trail_entry t = trail_store[--trail_top];
    switch (t.kind) {
      case 0:
        *t.p = t.old;
        break;
      case 1:
        fenwick_add(live_cols, t.old, -1);
        break;
      case 2:
        fenwick_add(live_rows, t.old, -1);
        break;
      case 4:
        restore_list(live_cols, t.old);
        break;
      case 5:
        restore_list(live_rows, t.old);
        break;
      default:
        mark_stale(t.old);
        break;
    }
  }
}

void live_individualize_and_refine(int32_t x) {
  live_side& C = live_cols;
  const int32_t id = C.cell_of[x], a = C.start[id], z = C.size[id];
  ++level_serial;
  live_cols.fresh_from = live_cols.free_id;
  live_rows.fresh_from = live_rows.free_id;
  live_new_col_starts.clear();
  live_new_row_cells.clear();
  live_new_row_parents.clear();
  unlink(C, id, x);
  const int32_t nx = new_cell(C);
  put(C.start[nx], a);
  put(C.size[nx], 1);
  put(C.head[nx], x);
  put(C.prev[x], 0);
  put(C.next[x], 0);
  put(C.cell_of[x], nx);
  put(C.cell_at[a], nx);
  put(C.start[id], a + 1);
  put(C.size[id], z - 1);
  add_start(C, a + 1, id);
  column_start_changed(a);
  column_start_changed(a + 1);
  put(C.ncells, C.ncells + 1);
  put(C.nonsingle, C.nonsingle - (z == 2 ? 2 : 1));

  trace_hash = 0;
  splitters_a.assign(1, nx);
  refine_step<false>(splitters_a, splitters_b);
  refine_step<true>(splitters_b, splitters_a);
  refine_loop();
}

void live_refine_root(const opart& C) {
  std::vector<int32_t>& cs = splitters_a;
  std::vector<int32_t>& rs = splitters_b;
  // Every column cell is a splitter, empty ones (colours no column has) too:
  // they split nothing but count in the hash. Column cell ids follow the order
  // of C's non-empty cells (live_load).
  cs.clear();
  int32_t id = 0;
  for (int32_t i = 1; i <= C.ncells; ++i) cs.push_back(C.size[i] == 0 ? 0 : ++id);
  trace_hash = 0;
  refine_step<false>(cs, rs, true);
  refine_step<true>(rs, cs, true);
  refine_loop();
}

void live_to_opart(const live_side& s, opart& p) {
  p.nelem = s.N;
  p.ncells = 0;
  int32_t k = 0;
  for (int32_t pos = 1; pos <= s.N;) {
    const int32_t id = s.cell_at[pos];
    ++p.ncells;
    p.start[p.ncells] = pos;
    p.size[p.ncells] = s.size[id];
    for (int32_t e = s.head[id]; e != 0; e = s.next[e]) p.elements[++k] = e;
    pos += s.size[id];
  }
}

}  // namespace kodra
