#include "canon/cells.h"

#include <algorithm>
#include <cstring>

#include "canon/refine.h"
#include "core/shared_state.h"

namespace kodra {

live_side live_cols, live_rows;
std::vector<int32_t> live_new_col_starts, live_new_row_cells, live_new_row_parents;

namespace {

// ---- Trail ----

// One split: cell id covered positions a .. a + z - 1 before it; the split
// gave the ids free_before .. free_after - 1 to its other pieces (kind 0
// rows, 1 columns), or moved the rest of a cell one position on to
// individualise its first element (kind 2: the new id holds the element at
// a). Undoing it gives the id back to every element of its pieces (each new
// id was one more cell, each piece of one element took that element out of
// the cells of two or more); the order of the elements inside the cell stays
// as the split left it (it carries no meaning).
struct split_entry {
  int32_t id, a, z;
  int32_t free_before, free_after;
  int32_t kind;
};
// The trail is trail[0 .. trail_top - 1]; it grows by doubling (not per node
// once it has reached the length of the deepest path's splits).
std::vector<split_entry> trail;
std::size_t trail_top = 0;
std::size_t refine_from = 0;  // the first entry of the last individualisation

// ---- Snapshots ----
//
// Going back to a node whose children split much, a copy of the node's cells
// (the cell of every element, start and size of every cell, the singleton
// bits; no touch marks, which are only compared with newer tokens) costs less than undoing the splits one by one. A node gets its copy
// the first time the search comes back to it over many splits; the copy
// serves while the trail below it stands. The elements inside a cell stay in
// the order the child left them (it carries no meaning).
struct snapshot {
  std::size_t mark;  // trail length of the node
  std::size_t at;    // its words in snap_pool
};
std::vector<snapshot> snaps;
std::vector<int32_t> snap_pool;
std::size_t snap_limit = 0;  // words of snap_pool at most

inline void push_split(const live_side& s, int32_t id, int32_t kind) {
  if (trail_top == trail.size()) trail.resize(2 * trail.size() + 1024);
  trail[trail_top++] = {id, s.start[id], s.size[id], s.free_id, s.free_id, kind};
}

// ---- Cell starts: a bit per position, a Fenwick tree over their words ----
//
// The starts of a side (and the target tree of the columns) reflect the
// splits of the trail's first `applied` entries of that side; the later ones
// are brought in when a cell index (or the target) is asked for. Most refined
// nodes are pruned or leaves and never ask: their splits are undone without
// ever reaching the trees. A position is the start of at most one cell, so
// each split and its undo set and clear bits that were clear and set.

inline void word_tree_add(live_side& s, int32_t w, int32_t d) {
  if (!s.word_tree_kept) return;
  for (int32_t i = w + 1; i <= s.nwords; i += i & -i) s.word_tree[static_cast<std::size_t>(i)] += d;
}

// Position pos becomes a start (d = 1) or stops being one (d = -1); the
// words' tree is left to the caller.
inline void start_bit(live_side& s, int32_t pos, int32_t d) {
  const uint64_t bit = uint64_t{1} << (pos & 63);
  if (d > 0) {
    s.start_bits[static_cast<std::size_t>(pos >> 6)] |= bit;
  } else {
    s.start_bits[static_cast<std::size_t>(pos >> 6)] &= ~bit;
  }
}

inline void fenwick_add(live_side& s, int32_t pos, int32_t d) {
  start_bit(s, pos, d);
  word_tree_add(s, pos >> 6, d);
}

// The number of cell starts at positions 1 .. pos (the trees up to date).
inline int32_t starts_through(const live_side& s, int32_t pos) {
  const int32_t w = pos >> 6;
  int32_t r = live_popcount(s.start_bits[static_cast<std::size_t>(w)] & (~uint64_t{0} >> (63 - (pos & 63))));
  for (int32_t i = w; i > 0; i -= i & -i) r += s.word_tree[static_cast<std::size_t>(i)];
  return r;
}

std::size_t applied_cols = 0, applied_rows = 0;

// ---- Target: first largest column cell, a tournament tree over words ----

// A leaf holds, for the 64 positions of one word of the column starts, the
// greatest (size << 32) | (~position) of the cells starting there (0 for
// none): the greatest value is the largest cell, the earliest one on a tie.
// The cells tile the positions, so the size of a cell is the distance to the
// next start; only the word's last start needs its cell's size, and a run of
// starts side by side is a run of cells of one.
int32_t tree_base = 1;
std::vector<uint64_t> tree;

inline uint64_t target_key(int32_t size, int32_t pos) {
  return (static_cast<uint64_t>(size) << 32) | (0xffffffffu - static_cast<uint32_t>(pos));
}

uint64_t tree_value(int32_t w) {
  const uint64_t bits = live_cols.start_bits[static_cast<std::size_t>(w)];
  if (bits == 0) return 0;
  const int32_t base = 64 * w, last = 63 - __builtin_clzll(bits);
  uint64_t best = target_key(live_cols.size[live_cell_at(live_cols, base + last)], base + last);
  // A start followed by a start is a cell of one: the first of them counts.
  const uint64_t singles = bits & (bits >> 1);
  if (singles != 0) best = std::max(best, target_key(1, base + __builtin_ctzll(singles)));
  // Every other start but the last ends a run of starts: its cell reaches
  // the next start.
  for (uint64_t ends = bits & ~(bits >> 1) & ~(uint64_t{1} << last); ends != 0; ends &= ends - 1) {
    const int32_t p = __builtin_ctzll(ends);
    best = std::max(best, target_key(__builtin_ctzll(bits >> (p + 1)) + 1, base + p));
  }
  return best;
}

// Words whose tree entry is stale; the tree is brought up to date when the
// target is asked for (most refined nodes are pruned or leaves and never
// ask).
std::vector<uint8_t> tree_dirty;
std::vector<int32_t> tree_stale;

void tree_set(int32_t w) {
  int32_t i = tree_base + w;
  tree[static_cast<std::size_t>(i)] = tree_value(w);
  for (i >>= 1; i >= 1; i >>= 1) {
    const uint64_t v = std::max(tree[static_cast<std::size_t>(2 * i)], tree[static_cast<std::size_t>(2 * i + 1)]);
    if (tree[static_cast<std::size_t>(i)] == v) break;  // the ancestors are unchanged as well
    tree[static_cast<std::size_t>(i)] = v;
  }
}

// The entry of the word holding position pos (a start that came or went, or
// whose cell changed size) is stale.
inline void mark_stale(int32_t pos) {
  const int32_t w = pos >> 6;
  if (tree_dirty[static_cast<std::size_t>(w)]) return;
  tree_dirty[static_cast<std::size_t>(w)] = 1;
  tree_stale.push_back(w);
}

// The cell starts made by split e enter (d = 1) or leave (d = -1) the trees.
void apply_split(const split_entry& e, int32_t d) {
  live_side& s = e.kind == 0 ? live_rows : live_cols;
  if (e.kind == 2) {
    fenwick_add(s, e.a + 1, d);
    mark_stale(e.a);
    mark_stale(e.a + 1);
    return;
  }
  if (e.kind == 1) mark_stale(e.a);
  // The pieces mostly lie side by side: one update of the words' tree for
  // each run of them in one word.
  int32_t word = -1, count = 0;
  for (int32_t id = e.free_before; id < e.free_after; ++id) {
    const int32_t p = s.start[id];
    start_bit(s, p, d);
    if (e.kind == 1) mark_stale(p);
    if (p >> 6 != word) {
      if (count != 0) word_tree_add(s, word, count);
      word = p >> 6;
      count = 0;
    }
    count += d;
  }
  if (count != 0) word_tree_add(s, word, count);
}

// Brings the trees of side s up to date with the trail.
void sync_trees(const live_side& s) {
  const bool columns = &s == &live_cols;
  std::size_t& applied = columns ? applied_cols : applied_rows;
  for (; applied < trail_top; ++applied) {
    const split_entry& e = trail[applied];
    if ((e.kind != 0) == columns) apply_split(e, 1);
  }
}


// ---- Splitting ----

// Scratch of the passes (sized by live_load): per element its touch token
// and count, per cell id its touch token and
// where its touched elements begin (they stand at the end of the cell), and
// the step bookkeeping of its origin.
struct elem_touch {
  uint32_t mark;
  int32_t count;
};
struct cell_touch {
  uint32_t mark;
  int32_t tail;  // the touched elements stand at tail .. start + size - 1
};
struct pass_scratch {
  std::vector<elem_touch> elem;
  std::vector<cell_touch> cell;
  // By cell id: the step that set `origin` (the cell it was at that step's
  // start), and the step in which the cell, as an origin, split (its size
  // then).
  struct step_mark {
    uint32_t step;
    int32_t value;
  };
  std::vector<step_mark> origin, split;
  // By element: a bit set exactly when it is a cell of its own, so that a
  // pass passes over the singletons it reaches without loading their marks
  // (a singleton's mark is left as it was: an older token than any to come).
  std::vector<uint64_t> single;
};
pass_scratch sc_cols, sc_rows;
// The cells a pass touched: touched_cells[0 .. ntouched_cells - 1] (sized by
// live_load).
std::vector<int32_t> touched_cells;
int32_t ntouched_cells = 0;
std::vector<int32_t> elem_buf, count_hist, split_origins, splitters_a, splitters_b;
uint32_t token = 0, step_token = 0;
std::vector<uint64_t> sort_bits, origin_keys;
std::vector<int32_t> split_ranges;

void fit(std::vector<int32_t>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

// The token value at which the tokens start again from 1.
constexpr uint32_t kTokenWrap = 0xffffffffu;

inline void mark_single(pass_scratch& sc, int32_t e) {
  sc.single[static_cast<std::size_t>(e) >> 6] |= uint64_t{1} << (e & 63);
}

inline void unmark_single(pass_scratch& sc, int32_t e) {
  sc.single[static_cast<std::size_t>(e) >> 6] &= ~(uint64_t{1} << (e & 63));
}

inline bool is_single(const uint64_t* single, int32_t e) { return (single[e >> 6] >> (e & 63)) & 1; }

// A fresh touch token; on wrap-around every mark is cleared first.
inline void next_token(uint32_t& t, pass_scratch& a, pass_scratch& b, bool steps) {
  if (++t != kTokenWrap) return;
  for (pass_scratch* sc : {&a, &b}) {
    if (steps) {
      for (pass_scratch::step_mark& x : sc->origin) x.step = 0;
      for (pass_scratch::step_mark& x : sc->split) x.step = 0;
    } else {
      for (elem_touch& e : sc->elem) e.mark = 0;
      for (cell_touch& c : sc->cell) c.mark = 0;
    }
  }
  t = 1;
}

// Pieces of a cell of size z beyond which a hash product may exceed 31 bits
// (5 x start x size with start, size up to z): below it, the contributions of
// a pass are non-negative and can be added in any order.
constexpr int32_t kWrapFree = 20000;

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
  // This side's elements as bits over the other side's.
  static const uint64_t* bits() { return columns ? incidence_col_bits.data() : incidence_row_bits.data(); }
  // The most incidences of an element of the other side.
  static int32_t max_degree() { return columns ? incidence_row_max : incidence_col_max; }
  static int32_t words() { return columns ? incidence_col_words : incidence_row_words; }
};

// Orders buf[0 .. k-1] by count (increasing), through elem_buf.
inline void sort_by_count(int32_t* buf, int32_t k, const elem_touch* el, int32_t lo, int32_t hi) {
  if (k <= 16) {
    for (int32_t i = 1; i < k; ++i) {
      const int32_t x = buf[i], cx = el[x].count;
      int32_t j = i;
      for (; j > 0 && el[buf[j - 1]].count > cx; --j) buf[j] = buf[j - 1];
      buf[j] = x;
    }
    return;
  }
  const int32_t range = hi - lo + 1;
  if (range <= 2 * k + 16) {
    int32_t* hist = count_hist.data();
    std::fill(hist, hist + range + 1, 0);
    for (int32_t i = 0; i < k; ++i) ++hist[el[buf[i]].count - lo + 1];
    for (int32_t v = 1; v <= range; ++v) hist[v] += hist[v - 1];
    int32_t* out = elem_buf.data();
    for (int32_t i = 0; i < k; ++i) out[hist[el[buf[i]].count - lo]++] = buf[i];
    std::copy(out, out + k, buf);
    return;
  }
  std::sort(buf, buf + k, [el](int32_t x, int32_t y) { return el[x].count < el[y].count; });
}

// The cell that cell id of side s was at the start of the step (its origin),
// noted as split in this step.
inline __attribute__((always_inline)) int32_t split_origin(pass_scratch& sc, int32_t id, int32_t z) {
  pass_scratch::step_mark& o = sc.origin[id];
  if (o.step != step_token) o = {step_token, id};
  const int32_t org = o.value;
  pass_scratch::step_mark& sp = sc.split[org];
  if (sp.step != step_token) {
    sp = {step_token, z};
    split_origins.push_back(org);
  }
  return org;
}

// Splits cell id of side s by the counts of its touched elements (those from
// its tail position on; the others count 0): pieces in increasing count;
// adds the pieces' start x size to acc (wrap-free cells: the hash adds mult
// times the sum) or their hash contributions to trace_hash in order. `ones`:
// every count is 1.
template <bool columns>
inline __attribute__((always_inline)) void split_cell(int32_t id, uint64_t& acc, bool wrap_free, bool ones) {
  using side = side_of<columns>;
  constexpr int64_t mult = side::mult;
  constexpr uint64_t mod = side::mod;
  live_side& s = side::s();
  pass_scratch& sc = side::sc();
  elem_touch* el = sc.elem.data();
  const int32_t z = s.size[id], a = s.start[id], k = a + z - sc.cell[id].tail;
  const int32_t tail = a + z - k;
  int32_t* lab = s.lab.data();
  int32_t* buf = lab + tail;  // the touched elements
  int32_t* cell_of = s.cell_of.data();
  if (wrap_free) acc -= static_cast<uint64_t>(z);  // counted as an untouched cell by the caller
  if (ones && wrap_free) {
    if (k == z) {  // one piece
      acc += static_cast<uint64_t>(z);
      return;
    }
    // Two pieces: the untouched elements keep the id, the touched ones follow.
    const int32_t org = split_origin(sc, id, z);
    push_split(s, id, columns ? 1 : 0);
    acc += static_cast<uint64_t>(z - k) + static_cast<uint64_t>(z - k + 1) * static_cast<uint64_t>(k);
    int32_t single = 0;
    s.size[id] = z - k;
    if (z - k == 1) {
      ++single;
      mark_single(sc, lab[a]);
    }
    const int32_t nid = s.free_id++;
    s.start[nid] = tail;
    s.size[nid] = k;
    for (int32_t t = 0; t < k; ++t) cell_of[buf[t]] = nid;
    sc.origin[nid] = {step_token, org};
    if (k == 1) {
      ++single;
      mark_single(sc, buf[0]);
    }
    s.ncells += 1;
    trail[trail_top - 1].free_after = s.free_id;
    ++s.version;
    s.nonsingle -= single;
    return;
  }
  int32_t lo = 1, hi = 1;
  if (!ones) {
    lo = hi = el[buf[0]].count;
    for (int32_t i = 1; i < k; ++i) {
      const int32_t c = el[buf[i]].count;
      lo = std::min(lo, c);
      hi = std::max(hi, c);
    }
  }
  auto hash = [&acc, wrap_free](int32_t rel, int32_t size) {
    if (wrap_free) {
      acc += static_cast<uint64_t>(rel) * static_cast<uint64_t>(size);
    } else {
      trace_hash = trace_hash_step(trace_hash, mult, rel, size, mod);
    }
  };
  if (k == z && lo == hi) {  // every element counted alike: one piece
    hash(1, z);
    return;
  }
  if (lo != hi) {  // (one count: the touched elements are the one new piece as they stand)
    sort_by_count(buf, k, el, lo, hi);
    int32_t* pos = s.pos.data();
    for (int32_t i = 0; i < k; ++i) pos[buf[i]] = tail + i;
  }
  const int32_t org = split_origin(sc, id, z);
  push_split(s, id, columns ? 1 : 0);
  // The first piece keeps the id: the untouched elements, or the least count.
  int32_t i = 0, rel = 1, single = 0, pieces = 1;
  if (k < z) {
    hash(1, z - k);
    rel = z - k + 1;
    s.size[id] = z - k;
    if (z - k == 1) {
      ++single;
      mark_single(sc, lab[a]);
    }
  } else {
    while (i < k && el[buf[i]].count == lo) ++i;
    hash(1, i);
    rel = i + 1;
    s.size[id] = i;
    if (i == 1) {
      ++single;
      mark_single(sc, buf[0]);
    }
  }
  while (i < k) {
    int32_t j = i;
    if (lo == hi) {
      j = k;
    } else {
      const int32_t c = el[buf[i]].count;
      while (j < k && el[buf[j]].count == c) ++j;
    }
    const int32_t p = a + rel - 1;
    hash(rel, j - i);
    const int32_t nid = s.free_id++;
    s.start[nid] = p;
    s.size[nid] = j - i;
    for (int32_t t = i; t < j; ++t) cell_of[buf[t]] = nid;
    sc.origin[nid] = {step_token, org};
    if (j - i == 1) {
      ++single;
      mark_single(sc, buf[i]);
    }
    ++pieces;
    rel += j - i;
    i = j;
  }
  s.ncells += pieces - 1;
  trail[trail_top - 1].free_after = s.free_id;
  ++s.version;
  s.nonsingle -= single;
}

// The cells of side s touched by the pass with token tk (touched_cells[0 ..
// ntouched_cells - 1]) split by their counts; every other cell of two or more
// is one piece.
template <bool columns>
void split_touched(uint32_t tk, bool wrap_free, bool ones) {
  using side = side_of<columns>;
  constexpr int64_t mult = side::mult;
  constexpr uint64_t mod = side::mod;
  live_side& s = side::s();
  const cell_touch* ct = side::sc().cell.data();
  if (wrap_free) {
    // Every untouched cell of two or more is one piece: mult x its size.
    // (A touched cell takes its size back out of acc; the sum wraps modulo
    // 2^64 on the way but ends at the true value.)
    uint64_t acc = static_cast<uint64_t>(s.nonsingle);
    for (int32_t i = 0; i < ntouched_cells; ++i) split_cell<columns>(touched_cells[i], acc, true, ones);
    trace_hash = (trace_hash + static_cast<uint64_t>(mult) * acc) % mod;
    return;
  }
  // Large cells: the contributions in cell order, as the plain refinement.
  uint64_t unused = 0;
  for (int32_t p = 1; p <= s.N;) {
    const int32_t id = live_cell_at(s, p);
    const int32_t z = s.size[id];
    if (z >= 2) {
      if (ct[id].mark == tk) {
        split_cell<columns>(id, unused, false, ones);
      } else {
        trace_hash = trace_hash_step(trace_hash, mult, 1, z, mod);
      }
    }
    p += z;
  }
}

// Splitter bits over side o's elements (sized by live_load, kept zero
// between passes).
std::vector<uint64_t> splitter_bits;

// The cells of two or more of a side, for the passes through the bits: valid
// while the side's version is `version`; a pass through the bits brings them
// up to date with the splits it made.
struct multi_cells {
  std::vector<int32_t> ids;
  int64_t version = -1;
};
multi_cells multi_cols, multi_rows;

void multi_rebuild(const live_side& s, multi_cells& mc) {
  mc.ids.clear();
  for (int32_t p = 1; p <= s.N;) {
    const int32_t id = live_cell_at(s, p);
    if (s.size[id] >= 2) mc.ids.push_back(id);
    p += s.size[id];
  }
  mc.version = s.version;
}

// cnt[i] := the incidences of element el[i] (i < z) with the splitter: the
// bits of its row of W words (in `bits`) shared with sp, over words lo..hi.
KODRA_POPCOUNT_CLONES
void bit_counts(const uint64_t* bits, int32_t W, const uint64_t* sp, int32_t lo, int32_t hi, const int32_t* el,
                int32_t z, int32_t* cnt) {
  for (int32_t i = 0; i < z; ++i) {
    const uint64_t* b = bits + static_cast<std::size_t>(el[i]) * static_cast<std::size_t>(W);
    int32_t c = 0;
    for (int32_t w = lo; w <= hi; ++w) c += __builtin_popcountll(b[w] & sp[w]);
    cnt[i] = c;
  }
}

// split_by through the bit matrices: every element of a cell of two or more
// counts its incidences with the splitter by word operations.
template <bool columns>
void split_by_bits(int32_t splitter) {
  using side = side_of<columns>;
  live_side& s = side::s();
  pass_scratch& sc = side::sc();
  const live_side& o = side::other();
  next_token(token, sc_cols, sc_rows, false);
  const uint32_t tk = token;
  ntouched_cells = 0;
  bool wrap_free = true;
  uint64_t* sp = splitter_bits.data();
  int32_t w_lo = o.N >> 6, w_hi = 0;
  for (int32_t p = o.start[splitter], pe = p + o.size[splitter]; p < pe; ++p) {
    const int32_t x = o.lab[p];
    sp[x >> 6] |= uint64_t{1} << (x & 63);
    w_lo = std::min(w_lo, x >> 6);
    w_hi = std::max(w_hi, x >> 6);
  }
  const int32_t W = side::words();
  const uint64_t* bits = side::bits();
  elem_touch* el = sc.elem.data();
  int32_t* lab = s.lab.data();
  int32_t* pos = s.pos.data();
  int32_t* zero = elem_buf.data();
  int32_t* hit = elem_buf.data() + s.N + 2;
  int32_t* counts = count_hist.data();
  bool ones = true;  // every count is 0 or 1
  multi_cells& mc = columns ? multi_cols : multi_rows;
  if (mc.version != s.version) multi_rebuild(s, mc);
  for (const int32_t id : mc.ids) {
    const int32_t z = s.size[id], p = s.start[id];
    {
      // Counted elements to the end of the cell, the others before them.
      bit_counts(bits, W, sp, w_lo, w_hi, lab + p, z, counts);
      int32_t nz = 0, k = 0;
      for (int32_t q = p; q < p + z; ++q) {
        const int32_t y = lab[q];
        const int32_t cnt = counts[q - p];
        if (cnt == 0) {
          zero[nz++] = y;
        } else {
          el[y] = {tk, cnt};
          hit[k++] = y;
          ones = ones && cnt == 1;
        }
      }
      if (k > 0) {
        std::copy(zero, zero + nz, lab + p);
        std::copy(hit, hit + k, lab + p + nz);
        for (int32_t q = p; q < p + z; ++q) pos[lab[q]] = q;
        sc.cell[id] = {tk, p + nz};
        touched_cells[ntouched_cells++] = id;
        wrap_free = wrap_free && z <= kWrapFree;
      }
    }
  }
  for (int32_t w = w_lo; w <= w_hi; ++w) sp[w] = 0;
  // The touched cells' ranges before they split.
  std::vector<int32_t>& ranges = split_ranges;
  ranges.clear();
  for (int32_t i = 0; i < ntouched_cells; ++i) {
    ranges.push_back(s.start[touched_cells[i]]);
    ranges.push_back(s.size[touched_cells[i]]);
  }
  const int64_t before = s.version;
  split_touched<columns>(tk, wrap_free, ones);
  if (mc.version != before || s.version == before) return;
  // The pieces of two or more of the touched cells replace them.
  std::size_t keep = 0;
  for (const int32_t id : mc.ids)
    if (sc.cell[id].mark != tk || s.size[id] >= 2) mc.ids[keep++] = id;  // a first piece keeps its id
  mc.ids.resize(keep);
  for (std::size_t i = 0; i < ranges.size(); i += 2) {
    const int32_t a = ranges[i], end = a + ranges[i + 1];
    for (int32_t p = a + s.size[live_cell_at(s, a)]; p < end;) {
      const int32_t id = live_cell_at(s, p);
      if (s.size[id] >= 2) mc.ids.push_back(id);
      p += s.size[id];
    }
  }
  mc.version = s.version;
}

// Splits every cell of side s by cell `splitter` of side o: the count of an
// element is the number of elements of the splitter it is incident with,
// through the lists adj (o's element x: adj[adj_start[x] .. adj_start[x+1]-1]),
// or through the bit matrices when they are cheaper. A touched element is
// moved to the end of its cell at once, so the touched elements of a cell are
// its last ones.
template <bool columns>
void split_by(int32_t splitter) {
  using side = side_of<columns>;
  live_side& s = side::s();
  pass_scratch& sc = side::sc();
  const live_side& o = side::other();
  const int32_t* adj_start = side::adj_start().data();
  const int32_t* adj = side::adj().data();
  if (s.nonsingle == 0) return;  // only singletons: nothing to count, nothing hashed
  if (incidence_bits_valid == 1) {
    bool bits = incidence_lists_valid != 1;
    const int64_t words = static_cast<int64_t>(s.nonsingle) * ((o.N >> 6) + 1) + s.ncells;
    if (!bits && static_cast<int64_t>(o.size[splitter]) * side::max_degree() > 2 * words) {
      int64_t walk = 0;  // incidences of the splitter
      for (int32_t p = o.start[splitter], pe = p + o.size[splitter]; p < pe; ++p)
        walk += adj_start[o.lab[p] + 1] - adj_start[o.lab[p]];
      bits = 2 * words < walk;
    }
    if (bits) {
      split_by_bits<columns>(splitter);
      return;
    }
  }
  next_token(token, sc_cols, sc_rows, false);
  const uint32_t tk = token;
  // A side of at most kWrapFree elements has no cell beyond it.
  const bool small_side = s.N <= kWrapFree;
  int32_t* __restrict tcells = touched_cells.data();
  int32_t ntouched = 0;
  bool wrap_free = true, ones = true;
  elem_touch* __restrict el = sc.elem.data();
  const uint64_t* __restrict single = sc.single.data();
  cell_touch* __restrict ct = sc.cell.data();
  int32_t* __restrict lab = s.lab.data();
  int32_t* __restrict pos = s.pos.data();
  const int32_t* __restrict cell_of = s.cell_of.data();
  const int32_t* __restrict start = s.start.data();
  const int32_t* __restrict size = s.size.data();
  const int32_t* __restrict olab = o.lab.data();
  for (int32_t p = o.start[splitter], pe = p + o.size[splitter]; p < pe; ++p) {
    const int32_t x = olab[p];
    for (const int32_t *it = adj + adj_start[x], *end = adj + adj_start[x + 1]; it != end; ++it) {
      const int32_t y = *it;
      if (is_single(single, y)) continue;  // a singleton is one piece: no count, no hash
      elem_touch& ey = el[y];
      const uint32_t mk = ey.mark;
      if (mk == tk) {
        ++ey.count;
        ones = false;
        continue;
      }
      const int32_t id = cell_of[y];
      ey.mark = tk;
      ey.count = 1;
      cell_touch& c = ct[id];
      if (c.mark != tk) {
        const int32_t z = size[id];
        c.mark = tk;
        c.tail = start[id] + z;
        tcells[ntouched++] = id;
        if (!small_side) wrap_free = wrap_free && z <= kWrapFree;
      }
      const int32_t q = --c.tail;
      const int32_t py = pos[y], w = lab[q];
      lab[q] = y;
      pos[y] = q;
      lab[py] = w;
      pos[w] = py;
    }
  }
  if (ntouched == 0) {  // only singletons reached: every cell of two or more is one piece
    trace_hash = (trace_hash + static_cast<uint64_t>(side::mult) * static_cast<uint64_t>(s.nonsingle)) % side::mod;
    return;
  }
  ntouched_cells = ntouched;
  split_touched<columns>(tk, wrap_free, ones);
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
  next_token(step_token, sc_cols, sc_rows, true);
  out.clear();
  split_origins.clear();
  const int32_t before = s.ncells;
  // Most splitters deep in a search are new singletons, whose lists lie
  // anywhere in memory: their starts are fetched kFar splitters ahead and
  // their lists kNear ahead, while the splits before them run.
  const std::size_t n_in = in.size();
  const live_side& o = side::other();
  const int32_t* adj_start = side::adj_start().data();
  const int32_t* adj = side::adj().data();
  constexpr std::size_t kFar = 8, kNear = 4;
  // (Only where the lists are too many for the caches.)
  const bool lists = incidence_lists_valid == 1 && side::adj().size() > (std::size_t{1} << 18);
  std::size_t at = 0;
  for (int32_t splitter : in) {
    if (lists) {
      if (at + kFar < n_in && in[at + kFar] != 0) __builtin_prefetch(adj_start + o.lab[o.start[in[at + kFar]]]);
      if (at + kNear < n_in && in[at + kNear] != 0)
        __builtin_prefetch(adj + adj_start[o.lab[o.start[in[at + kNear]]]]);
    }
    ++at;
    if (splitter != 0) {
      split_by<columns>(splitter);
    } else if (s.nonsingle > 0) {  // an empty cell: every count is 0, every cell one piece
      trace_hash = (trace_hash + static_cast<uint64_t>(side::mult) * static_cast<uint64_t>(s.nonsingle)) % side::mod;
    }
  }
  if (all_cells) {  // every resulting cell is a splitter of the next step
    for (int32_t p = 1; p <= s.N;) {
      const int32_t id = live_cell_at(s, p);
      out.push_back(id);
      p += s.size[id];
    }
    return;
  }
  if (s.ncells == before) return;
  // The split origins in cell order: many of them through a bit per
  // position (an origin's id stays on its first piece, at its start).
  const std::size_t words = static_cast<std::size_t>(s.N >> 6) + 1;
  if (split_origins.size() > 16 && 4 * split_origins.size() > words) {
    uint64_t* bits = sort_bits.data();
    std::fill(bits, bits + words, 0);
    for (int32_t org : split_origins) bits[s.start[org] >> 6] |= uint64_t{1} << (s.start[org] & 63);
    split_origins.clear();
    for (std::size_t w = 0; w < words; ++w)
      for (uint64_t v = bits[w]; v != 0; v &= v - 1)
        split_origins.push_back(live_cell_at(s, static_cast<int32_t>(64 * w) + __builtin_ctzll(v)));
  } else if (split_origins.size() > 1) {
    // By start, through keys start:id (the starts differ).
    origin_keys.clear();
    for (int32_t org : split_origins)
      origin_keys.push_back(static_cast<uint64_t>(s.start[org]) << 32 | static_cast<uint32_t>(org));
    std::sort(origin_keys.begin(), origin_keys.end());
    for (std::size_t i = 0; i < origin_keys.size(); ++i)
      split_origins[i] = static_cast<int32_t>(origin_keys[i] & 0xffffffffu);
  }
  // One walk over an origin's pieces lists them all; the largest left out
  // comes off the list after.
  for (int32_t org : split_origins) {
    const int32_t from = s.start[org], to = from + sc.split[org].value;
    std::size_t best_at = out.size();
    int32_t best_size = -1;
    for (int32_t p = from; p < to;) {
      const int32_t id = live_cell_at(s, p);
      const int32_t z = s.size[id];
      if (columns ? z >= best_size : z > best_size) {
        best_at = out.size();
        best_size = z;
      }
      out.push_back(id);
      p += z;
    }
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(best_at));
  }
}

void undo_split(live_side& s, const split_entry& e) {
  const int32_t id = e.id, a = e.a;
  int32_t* cell_of = s.cell_of.data();
  const int32_t* lab = s.lab.data();
  pass_scratch& sc = e.kind == 0 ? sc_rows : sc_cols;
  // The later splits are undone: the pieces stand as this split made them.
  int32_t single = 0;
  for (int32_t c = e.free_before; c < e.free_after; ++c) {
    const int32_t p = s.start[c], z = s.size[c];
    if (z == 1) {
      unmark_single(sc, lab[p]);  // no longer a cell of its own
      ++single;
    }
    for (int32_t q = p; q < p + z; ++q) cell_of[lab[q]] = id;
  }
  if (s.size[id] == 1) {
    unmark_single(sc, lab[s.start[id]]);
    ++single;
  }
  s.start[id] = a;
  s.size[id] = e.z;
  s.ncells -= e.free_after - e.free_before;
  s.nonsingle += single;
  s.free_id = e.free_before;
  ++s.version;
}

void size_side(live_side& s, int32_t N) {
  s.N = N;
  for (std::vector<int32_t>* v : {&s.lab, &s.pos, &s.cell_of, &s.start, &s.size})
    v->assign(static_cast<std::size_t>(N) + 2, 0);
  s.nwords = ((N + 1) >> 6) + 1;  // positions 0 .. N + 1
  s.start_bits.assign(static_cast<std::size_t>(s.nwords), 0);
  s.prefix_made = false;
  s.word_tree_kept = true;
  s.word_tree.assign(static_cast<std::size_t>(s.nwords) + 1, 0);
}

void size_scratch(pass_scratch& sc, int32_t N) {
  const std::size_t len = static_cast<std::size_t>(N) + 2;
  sc.elem.assign(len, elem_touch{0, 0});
  sc.cell.assign(len, cell_touch{0, 0});
  sc.origin.assign(len, pass_scratch::step_mark{0, 0});
  sc.split.assign(len, pass_scratch::step_mark{0, 0});
  sc.single.assign((len >> 6) + 1, 0);
}

void load_side(live_side& s, pass_scratch& sc, const opart& p) {
  s.ncells = 0;
  s.nonsingle = 0;
  int32_t id = 0, at = 0;
  for (int32_t i = 1; i <= p.ncells; ++i) {
    const int32_t z = p.size[i];
    if (z == 0) continue;  // only left when no refinement ran (no rows): no index is ever read then
    ++id;
    const int32_t st = p.start[i];
    s.start[id] = st;
    s.size[id] = z;
    for (int32_t k = 0; k < z; ++k) {
      const int32_t e = p.elements[st + k];
      s.lab[++at] = e;
      s.pos[e] = at;
      s.cell_of[e] = id;
    }
    fenwick_add(s, st, 1);
    if (z >= 2) s.nonsingle += z;
    if (z == 1) mark_single(sc, p.elements[st]);
  }
  s.ncells = id;
  s.free_id = id + 1;
  ++s.version;  // a new matrix: no list of cells stays valid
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
  fit(elem_buf, 2 * static_cast<std::size_t>(std::max(n, m)) + 4);
  fit(touched_cells, static_cast<std::size_t>(std::max(n, m)) + 2);
  fit(count_hist, 2 * static_cast<std::size_t>(std::max(n, m)) + 20);
  splitter_bits.assign(static_cast<std::size_t>(std::max(n, m) >> 6) + 1, 0);
  if (sort_bits.size() < static_cast<std::size_t>(std::max(n, m) >> 6) + 1)
    sort_bits.resize(static_cast<std::size_t>(std::max(n, m) >> 6) + 1);
  size_side(live_cols, n);
  size_side(live_rows, m);
  size_scratch(sc_cols, n);
  size_scratch(sc_rows, m);
  token = step_token = 0;
  load_side(live_cols, sc_cols, C);
  load_side(live_rows, sc_rows, R);
  const int32_t words = live_cols.nwords;
  tree_base = 1;
  while (tree_base < words) tree_base <<= 1;
  tree.assign(2 * static_cast<std::size_t>(tree_base), 0);
  for (int32_t w = 0; w < words; ++w) tree[static_cast<std::size_t>(tree_base + w)] = tree_value(w);
  for (int32_t i = tree_base - 1; i >= 1; --i)
    tree[static_cast<std::size_t>(i)] =
        std::max(tree[static_cast<std::size_t>(2 * i)], tree[static_cast<std::size_t>(2 * i + 1)]);
  tree_dirty.assign(static_cast<std::size_t>(words), 0);
  tree_stale.clear();
  trail_top = 0;
  applied_cols = applied_rows = 0;
  snaps.clear();
  snap_pool.clear();
  snap_limit = 16 * static_cast<std::size_t>(n + m) + (std::size_t{1} << 20);
  if (trail.size() < static_cast<std::size_t>(n + m) + 1024) trail.resize(static_cast<std::size_t>(n + m) + 1024);
}

// An element stands between its cell's start and the next start: the starts
// up to its position are those up to its cell's start.
KODRA_POPCOUNT_CLONES
int32_t live_cell_index(live_side& s, int32_t e) {
  if (!s.word_tree_kept) {
    live_start_prefix(s);
    return live_cell_index_in(s, e);
  }
  sync_trees(s);
  return starts_through(s, s.pos[e]);
}

namespace {

// prefix[w] := the bits set in bits[0 .. w - 1], for w < n.
KODRA_POPCOUNT_CLONES
void word_prefix(const uint64_t* bits, int32_t n, int32_t* prefix) {
  int32_t r = 0;
  for (int32_t w = 0; w < n; ++w) {
    prefix[w] = r;
    r += __builtin_popcountll(bits[w]);
  }
}

}  // namespace

void live_start_prefix(live_side& s) {
  if (s.prefix_made && s.prefix_mark == trail_top && s.prefix_low >= trail_top) return;
  sync_trees(s);
  s.prefix.resize(static_cast<std::size_t>(s.nwords));
  word_prefix(s.start_bits.data(), s.nwords, s.prefix.data());
  s.prefix_made = true;
  s.prefix_mark = s.prefix_low = trail_top;
}

KODRA_POPCOUNT_CLONES
int64_t live_cell_index_sum(live_side& s, const int32_t* e, int32_t k) {
  int64_t sum = 0;
  if (!s.word_tree_kept) {
    live_start_prefix(s);
    for (int32_t j = 0; j < k; ++j) sum += live_cell_index_in(s, e[j]);
    return sum;
  }
  sync_trees(s);
  const int32_t* pos = s.pos.data();
  for (int32_t j = 0; j < k; ++j) sum += starts_through(s, pos[e[j]]);
  return sum;
}

void live_drop_word_tree(live_side& s) { s.word_tree_kept = false; }

int32_t live_target_cell() {
  sync_trees(live_cols);
  for (int32_t w : tree_stale) {
    tree_dirty[static_cast<std::size_t>(w)] = 0;
    tree_set(w);
  }
  tree_stale.clear();
  if (tree[1] == 0) return 0;
  const int32_t pos = static_cast<int32_t>(0xffffffffu - static_cast<uint32_t>(tree[1] & 0xffffffffu));
  return live_cell_at(live_cols, pos);
}

int64_t live_trail_mark() { return static_cast<int64_t>(trail_top); }

uint32_t live_pass_token() { return token; }
void live_set_pass_token(uint32_t t) { token = t; }

namespace {

// Splits worth a copy: undoing one costs some tens of instructions, the copy
// a few bytes per element.
std::size_t copy_worth() { return static_cast<std::size_t>(live_cols.N + live_rows.N) / 32 + 4; }

// The singleton bits of a side as int words of the copy.
std::size_t single_words(const pass_scratch& sc) { return 2 * sc.single.size(); }

void save_side(const live_side& s, const pass_scratch& sc) {
  const std::size_t n = static_cast<std::size_t>(s.N), f = static_cast<std::size_t>(s.free_id - 1);
  const std::size_t at = snap_pool.size(), b = single_words(sc);
  snap_pool.resize(at + 3 + n + 2 * f + b);
  int32_t* w = snap_pool.data() + at;
  w[0] = s.ncells;
  w[1] = s.nonsingle;
  w[2] = s.free_id;
  std::copy(s.cell_of.begin() + 1, s.cell_of.begin() + 1 + static_cast<std::ptrdiff_t>(n), w + 3);
  std::copy(s.start.begin() + 1, s.start.begin() + 1 + static_cast<std::ptrdiff_t>(f), w + 3 + n);
  std::copy(s.size.begin() + 1, s.size.begin() + 1 + static_cast<std::ptrdiff_t>(f), w + 3 + n + f);
  std::memcpy(w + 3 + n + 2 * f, sc.single.data(), b * sizeof(int32_t));
}

const int32_t* restore_side(live_side& s, pass_scratch& sc, const int32_t* w) {
  const std::size_t n = static_cast<std::size_t>(s.N);
  s.ncells = w[0];
  s.nonsingle = w[1];
  s.free_id = w[2];
  const std::size_t f = static_cast<std::size_t>(s.free_id - 1);
  std::copy(w + 3, w + 3 + n, s.cell_of.begin() + 1);
  std::copy(w + 3 + n, w + 3 + n + f, s.start.begin() + 1);
  std::copy(w + 3 + n + f, w + 3 + n + 2 * f, s.size.begin() + 1);
  const std::size_t b = single_words(sc);
  std::memcpy(sc.single.data(), w + 3 + n + 2 * f, b * sizeof(int32_t));
  ++s.version;
  return w + 3 + n + 2 * f + b;
}

// The splits of trail entries mark .. trail_top - 1 leave the trees, last
// first, each with the starts it saw (an individualisation moved the start of
// its cell's rest: put back here; the copy then restores the rest).
void unapply_from(std::size_t mark) {
  for (std::size_t i = trail_top; i-- > mark;) {
    const split_entry& e = trail[i];
    if (i < (e.kind == 0 ? applied_rows : applied_cols)) apply_split(e, -1);
    if (e.kind == 2) live_cols.start[e.id] = e.a;
  }
  applied_cols = std::min(applied_cols, mark);
  applied_rows = std::min(applied_rows, mark);
}

}  // namespace

void live_undo(int64_t target) {
  const std::size_t mark = static_cast<std::size_t>(target);
  for (live_side* s : {&live_cols, &live_rows}) s->prefix_low = std::min(s->prefix_low, mark);
  while (!snaps.empty() && snaps.back().mark > mark) {
    snap_pool.resize(snaps.back().at);
    snaps.pop_back();
  }
  if (trail_top <= mark) return;
  const std::size_t entries = trail_top - mark;
  if (!snaps.empty() && snaps.back().mark == mark && entries >= copy_worth()) {
    unapply_from(mark);
    const int32_t* w = snap_pool.data() + snaps.back().at;
    w = restore_side(live_cols, sc_cols, w);
    restore_side(live_rows, sc_rows, w);
    trail_top = mark;
    return;
  }
  while (trail_top > mark) {
    const split_entry& e = trail[--trail_top];
    std::size_t& applied = e.kind == 0 ? applied_rows : applied_cols;
    if (trail_top < applied) {
      apply_split(e, -1);
      applied = trail_top;
    }
    undo_split(e.kind == 0 ? live_rows : live_cols, e);
  }
  applied_cols = std::min(applied_cols, trail_top);
  applied_rows = std::min(applied_rows, trail_top);
  if (entries >= copy_worth() && (snaps.empty() || snaps.back().mark < mark) &&
      snap_pool.size() + 3 * static_cast<std::size_t>(live_cols.N + live_rows.N) + 6 + single_words(sc_cols) +
              single_words(sc_rows) <=
          snap_limit) {
    snaps.push_back({mark, snap_pool.size()});
    save_side(live_cols, sc_cols);
    save_side(live_rows, sc_rows);
  }
}

bool live_col_ranges_since(int64_t mark, std::size_t most, std::vector<int32_t>& out) {
  out.clear();
  for (std::size_t i = static_cast<std::size_t>(mark); i < trail_top; ++i) {
    if (trail[i].kind == 0) continue;
    if (out.size() >= 2 * most) return false;
    out.push_back(trail[i].a);
    out.push_back(trail[i].z);
  }
  return true;
}

void live_collect_new_cells() {
  live_new_col_starts.clear();
  live_new_row_cells.clear();
  live_new_row_parents.clear();
  for (std::size_t i = refine_from; i < trail_top; ++i) {
    const split_entry& e = trail[i];
    if (e.kind == 2) {
      live_new_col_starts.push_back(e.a + 1);
    } else if (e.kind == 1) {
      for (int32_t id = e.free_before; id < e.free_after; ++id) live_new_col_starts.push_back(live_cols.start[id]);
    } else {
      for (int32_t id = e.free_before; id < e.free_after; ++id) {
        live_new_row_cells.push_back(id);
        live_new_row_parents.push_back(e.id);
      }
    }
  }
}

void live_individualize_and_refine(int32_t x) {
  live_side& C = live_cols;
  const int32_t id = C.cell_of[x], a = C.start[id], z = C.size[id];
  refine_from = trail_top;
  push_split(C, id, 2);
  // x to the front; the rest keeps the id.
  const int32_t px = C.pos[x], w = C.lab[a];
  C.lab[a] = x;
  C.pos[x] = a;
  C.lab[px] = w;
  C.pos[w] = px;
  const int32_t nx = C.free_id++;
  C.start[nx] = a;
  C.size[nx] = 1;
  C.cell_of[x] = nx;
  C.start[id] = a + 1;
  C.size[id] = z - 1;
  mark_single(sc_cols, x);
  if (z == 2) mark_single(sc_cols, C.lab[a + 1]);
  trail[trail_top - 1].free_after = C.free_id;
  C.ncells += 1;
  ++C.version;
  C.nonsingle -= z == 2 ? 2 : 1;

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

// A large cell whose elements lie in a range not much wider than the cell is
// sorted through a bit per element of the range.
void live_cell_sorted(const live_side& s, int32_t id, int32_t* out) {
  const int32_t a = s.start[id], z = s.size[id];
  const int32_t* lab = s.lab.data();
  if (z <= 16) {  // insertion
    for (int32_t i = 0; i < z; ++i) {
      const int32_t x = lab[a + i];
      int32_t j = i;
      for (; j > 0 && out[j - 1] > x; --j) out[j] = out[j - 1];
      out[j] = x;
    }
    return;
  }
  if (z < 64) {
    std::copy(lab + a, lab + a + z, out);
    std::sort(out, out + z);
    return;
  }
  int32_t lo = lab[a], hi = lab[a];
  for (int32_t p = a + 1; p < a + z; ++p) {
    lo = std::min(lo, lab[p]);
    hi = std::max(hi, lab[p]);
  }
  const int64_t range = static_cast<int64_t>(hi) - lo + 1;
  if (range > 16 * static_cast<int64_t>(z)) {
    std::copy(lab + a, lab + a + z, out);
    std::sort(out, out + z);
    return;
  }
  const std::size_t words = static_cast<std::size_t>(range + 63) / 64;
  if (sort_bits.size() < words) sort_bits.resize(words);
  uint64_t* bits = sort_bits.data();
  std::fill(bits, bits + words, 0);
  for (int32_t p = a; p < a + z; ++p) bits[(lab[p] - lo) >> 6] |= uint64_t{1} << ((lab[p] - lo) & 63);
  int32_t k = 0;
  for (std::size_t w = 0; w < words; ++w) {
    for (uint64_t v = bits[w]; v != 0; v &= v - 1)
      out[k++] = lo + static_cast<int32_t>(64 * w) + __builtin_ctzll(v);
  }
}

void live_to_opart(const live_side& s, opart& p) {
  p.nelem = s.N;
  if (s.ncells == s.N) {  // discrete
    p.ncells = s.N;
    for (int32_t pos = 1; pos <= s.N; ++pos) {
      p.elements[pos] = s.lab[pos];
      p.start[pos] = pos;
      p.size[pos] = 1;
    }
    return;
  }
  p.ncells = 0;
  for (int32_t pos = 1; pos <= s.N;) {
    const int32_t id = live_cell_at(s, pos);
    ++p.ncells;
    p.start[p.ncells] = pos;
    p.size[p.ncells] = s.size[id];
    live_cell_sorted(s, id, p.elements.data() + pos);
    pos += s.size[id];
  }
}

}  // namespace kodra
