#include "canon/refine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/report.h"
#include "core/shared_state.h"

namespace kodra {

uint64_t trace_hash = 0;
int32_t all_cells = 0;

std::vector<int32_t> incidence_col_start, incidence_col_rows, incidence_row_start, incidence_row_cols;
int32_t incidence_lists_valid = 0;
int32_t incidence_col_max = 0, incidence_row_max = 0;

std::vector<uint64_t> incidence_row_bits, incidence_col_bits;
int32_t incidence_row_words = 0, incidence_col_words = 0;
int32_t incidence_bits_valid = 0;

namespace {

// Transposes the 64 x 64 bit block a (bit j of a[i] is entry (i, j)) in
// place, by swapping ever smaller off-diagonal blocks.
void transpose_block(uint64_t* a) {
  uint64_t mask = 0x00000000ffffffffull;
  for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const uint64_t t = ((a[k] >> j) ^ a[k | j]) & mask;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
  }
}

}  // namespace

bool incidence_bits_build() {
  incidence_bits_valid = 0;
  const int32_t m = mat.m, n = mat.n;
  const int64_t entries = static_cast<int64_t>(m) * n;
  if (entries < 4096 || entries > (int64_t{1} << 28)) return false;  // small: the lists cost as little
  const bool sparse = mat_is_sparse();
  // A matrix held by its incidences, too sparse for the bits, keeps its lists.
  if (sparse && static_cast<int64_t>(mat_row_cols.size()) * 64 < entries) return false;
  const int32_t wc = (n >> 6) + 1, wr = (m >> 6) + 1;  // bits 0..n, 0..m
  try {
    incidence_row_bits.assign(static_cast<std::size_t>(m + 1) * static_cast<std::size_t>(wc), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  int64_t ones = 0;
  for (int32_t r = 1; r <= m && sparse; ++r) {
    uint64_t* bits = incidence_row_bits.data() + static_cast<std::size_t>(r) * wc;
    for (int32_t k = mat_row_start[r]; k < mat_row_start[r + 1]; ++k) {
      const int32_t c = mat_row_cols[k];
      bits[c >> 6] |= uint64_t{1} << (c & 63);
      ++ones;
    }
  }
  for (int32_t r = 1; r <= m && !sparse; ++r) {
    const uint8_t* row = mat.a[r];
    uint64_t* bits = incidence_row_bits.data() + static_cast<std::size_t>(r) * wc;
    // Eight entries at a time, for a row of bytes 0 and 1: bit 0 of byte i
    // moves to bit i of the product's top byte. (Entry 0 is a spare byte of
    // the row; its bit is dropped.)
    uint64_t seen = 0;
    int32_t c = 0;
    for (; c + 7 <= n; c += 8) {
      uint64_t v;
      std::memcpy(&v, row + c, 8);
      seen |= v;
      bits[c >> 6] |= ((v * 0x0102040810204080ull) >> 56) << (c & 63);
    }
    bits[0] &= ~uint64_t{1};
    if ((seen & 0xfefefefefefefefeull) != 0) {  // other values than 0 and 1: byte by byte
      std::fill(bits, bits + wc, 0);
      c = 1;
    }
    for (; c <= n; ++c) bits[c >> 6] |= static_cast<uint64_t>(row[c] == 1) << (c & 63);
    for (int32_t w = 0; w < wc; ++w) ones += __builtin_popcountll(bits[w]);
  }
  if (ones * 64 < entries) return false;
  try {
    incidence_col_bits.assign(static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(wr), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Block by block: rows 64 i .. 64 i + 63 against columns 64 w .. 64 w + 63.
  uint64_t block[64];
  for (int32_t i = 0; i < wr; ++i) {
    for (int32_t w = 0; w < wc; ++w) {
      for (int32_t k = 0; k < 64; ++k) {
        const int32_t r = 64 * i + k;
        block[k] = r <= m ? incidence_row_bits[static_cast<std::size_t>(r) * wc + w] : 0;
      }
      transpose_block(block);
      for (int32_t k = 0; k < 64; ++k) {
        const int32_t c = 64 * w + k;
        if (c <= n) incidence_col_bits[static_cast<std::size_t>(c) * wr + i] = block[k];
      }
    }
  }
  incidence_row_words = wc;
  incidence_col_words = wr;
  incidence_bits_valid = 1;
  return true;
}

namespace {

// Membership marks of the splitter cell: row_mark[r] (col_mark[c]) equals
// splitter_token when r (c) lies in the splitter being applied; a new token
// per splitter, so marks never need clearing.
std::vector<int64_t> row_mark, col_mark;
std::vector<int32_t> row_scratch;  // one row's columns while the lists are built
int64_t splitter_token = 0;
int64_t rows_marked_for = -1, cols_marked_for = -1;

template <class T>
void fit(std::vector<T>& v, std::size_t len) {
  if (v.size() < len) v.resize(len);
}

}  // namespace

// Builds the lists (and sets incidence_lists_valid) when the matrix is sparse
// enough for them to pay (at most a quarter of the entries are 1, so the two
// lists take at most twice the bytes of the matrix) and memory allows;
// otherwise the refinement counts on the matrix itself.
bool incidence_lists_build(bool any_density) {
  incidence_lists_valid = 0;
  const int32_t m = mat.m, n = mat.n;
  try {
    fit(incidence_col_start, static_cast<std::size_t>(n) + 2);
    fit(incidence_row_start, static_cast<std::size_t>(m) + 2);
    fit(row_mark, static_cast<std::size_t>(m) + 1);
    fit(col_mark, static_cast<std::size_t>(n) + 1);
    fit(row_scratch, static_cast<std::size_t>(n) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t* cs = incidence_col_start.data();
  int32_t* rs = incidence_row_start.data();
  std::fill(cs, cs + n + 2, 0);
  rs[1] = 0;
  if (mat_is_sparse()) {
    // The rows' lists are those `mat` is held by.
    try {
      incidence_row_cols.assign(mat_row_cols.begin(), mat_row_cols.end());
      incidence_row_cols.push_back(0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    std::copy(mat_row_start.begin() + 1, mat_row_start.begin() + m + 2, rs + 1);
    for (int32_t c : mat_row_cols) ++cs[c + 1];
  }
  const int64_t listed = mat_is_sparse() ? static_cast<int64_t>(mat_row_cols.size()) : -1;
  // One pass over the matrix: the columns of each row, eight entries at a
  // time for a row of bytes 0 and 1 (as in incidence_bits_build; entry 0 is
  // a spare byte of the row), else one by one (written without a branch, the
  // position advancing only on an incidence); then the column degrees.
  int64_t ones = listed >= 0 ? listed : 0;
  int32_t* tmp = row_scratch.data();
  for (int32_t r = 1; r <= m && listed < 0; ++r) {
    const uint8_t* row = mat.a[r];
    int32_t d = 0, c = 0;
    uint64_t seen = 0;
    for (; c + 7 <= n; c += 8) {
      uint64_t v;
      std::memcpy(&v, row + c, 8);
      seen |= v;
      uint64_t bits = (v * 0x0102040810204080ull) >> 56;
      if (c == 0) bits &= ~uint64_t{1};
      for (; bits != 0; bits &= bits - 1) tmp[d++] = c + __builtin_ctzll(bits);
    }
    if ((seen & 0xfefefefefefefefeull) != 0) {
      d = 0;
      c = 1;
    }
    for (c = std::max(c, 1); c <= n; ++c) {
      tmp[d] = c;
      d += row[c] == 1;
    }
    for (int32_t k = 0; k < d; ++k) ++cs[tmp[k] + 1];
    const std::size_t need = static_cast<std::size_t>(ones + d) + 1;
    try {
      if (incidence_row_cols.size() < need) incidence_row_cols.resize(std::max(need, 2 * incidence_row_cols.size()));
    } catch (const std::bad_alloc&) {
      return false;
    }
    std::copy(tmp, tmp + d, incidence_row_cols.data() + ones);
    ones += d;
    rs[r + 1] = static_cast<int32_t>(ones);
  }
  if (!any_density && listed < 0 && ones > static_cast<int64_t>(m) * n / 4) return false;
  try {
    fit(incidence_col_rows, static_cast<std::size_t>(ones) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  cs[1] = 0;
  for (int32_t c = 1; c <= n; ++c) cs[c + 1] += cs[c];
  // The columns' lists from the rows' lists (rows come in increasing order).
  int32_t* col_rows = incidence_col_rows.data();
  const int32_t* row_cols = incidence_row_cols.data();
  for (int32_t r = 1; r <= m; ++r)
    for (int32_t k = rs[r]; k < rs[r + 1]; ++k) col_rows[cs[row_cols[k]]++] = r;  // cs[c] advances to the end of column c
  for (int32_t c = n; c >= 1; --c) cs[c + 1] = cs[c];
  cs[1] = 0;
  incidence_col_max = incidence_row_max = 0;
  for (int32_t c = 1; c <= n; ++c) incidence_col_max = std::max(incidence_col_max, cs[c + 1] - cs[c]);
  for (int32_t r = 1; r <= m; ++r) incidence_row_max = std::max(incidence_row_max, rs[r + 1] - rs[r]);
  rows_marked_for = cols_marked_for = -1;
  incidence_lists_valid = 1;
  return true;
}

namespace {

// The pieces of a cell whose counts are in split_count[1..sz]: histogram,
// pieces in increasing count, hash contributions, stable counting sort of
// `el` into piece_elems (left untouched when the cell is one piece). Returns
// the number of pieces.
inline int32_t pieces_from_counts(const int32_t* el, int32_t sz, int32_t minv, int32_t maxv,
                                  int64_t mult, uint64_t mod) {
  int32_t* cnt = split_count.data();
  int32_t* out = piece_elems.data();
  if (minv == maxv) {
    piece_start[1] = 1;
    piece_size[1] = sz;
    trace_hash = trace_hash_step(trace_hash, mult, 1, sz, mod);
    return 1;
  }
  int32_t* hist = split_hist.data();
  int32_t* pos = split_pos.data();
  std::fill(hist + minv, hist + maxv + 1, 0);
  for (int32_t p = 1; p <= sz; ++p) ++hist[cnt[p]];
  int32_t pieces = 0;
  int32_t b = 1;
  for (int32_t v = minv; v <= maxv; ++v) {
    const int32_t h = hist[v];
    if (h == 0) continue;
    ++pieces;
    piece_start[pieces] = b;
    piece_size[pieces] = h;
    trace_hash = trace_hash_step(trace_hash, mult, b, h, mod);
    pos[v] = b;
    b += h;
  }
  for (int32_t p = 1; p <= sz; ++p) out[pos[cnt[p]]++] = el[p - 1];
  return pieces;
}

// W := the partition assembled in `assembled` (start and size of its cells):
// storage is exchanged when both have the same capacity, copied otherwise.
void take_cells(opart& W, opart& assembled, int32_t ncells) {
  if (W.start.size() == assembled.start.size() && W.size.size() == assembled.size.size()) {
    std::swap(W.start, assembled.start);
    std::swap(W.size, assembled.size);
  } else {
    std::copy(assembled.start.begin() + 1, assembled.start.begin() + 1 + ncells, W.start.begin() + 1);
    std::copy(assembled.size.begin() + 1, assembled.size.begin() + 1 + ncells, W.size.begin() + 1);
  }
  W.ncells = ncells;
}

// open_cells[1..count] := the cells of W that do not hold exactly one element.
int32_t list_open_cells(const opart& W) {
  int32_t count = 0;
  int32_t* out = open_cells.data();
  const int32_t* wz = W.size.data();
  for (int32_t i = 1; i <= W.ncells; ++i) {
    if (wz[i] != 1) out[++count] = i;
  }
  return count;
}

// Splits every cell of W by one splitter; `split_one` gives the pieces of one
// cell. Singleton cells are one piece each without count or hash, so only the
// open cells (open_cells[1..nopen], increasing) are visited. Pieces keep the
// positions of their cell: elements are rewritten in place and the cell
// table is rebuilt only once a cell has split (or an empty cell vanished).
// Returns true when the cell table changed (open_cells is then refreshed).
template <class SplitOne>
bool split_all_cells(opart& W, opart& assembled, int32_t& nopen, SplitOne split_one) {
  if (nopen == 0) return false;
  int32_t k = 0;       // cells of the new table so far
  int32_t done = 0;    // cells of W dealt with so far
  bool moved = false;  // false while the new table equals W's so far
  int32_t* ns = assembled.start.data();
  int32_t* nz = assembled.size.data();
  const int32_t* ws = W.start.data();
  const int32_t* wz = W.size.data();
  auto keep_singletons = [&](int32_t upto) {  // W's cells done+1 .. upto are singletons
    const int32_t count = upto - done;
    if (moved) {
      std::copy(ws + done + 1, ws + upto + 1, ns + k + 1);
      std::copy(wz + done + 1, wz + upto + 1, nz + k + 1);
    }
    k += count;
    done = upto;
  };
  auto start_moving = [&]() {
    moved = true;
    std::copy(ws + 1, ws + 1 + k, ns + 1);
    std::copy(wz + 1, wz + 1 + k, nz + 1);
  };
  const int32_t* open = open_cells.data();
  for (int32_t j = 1; j <= nopen; ++j) {
    const int32_t i = open[j];
    keep_singletons(i - 1);
    done = i;
    const int32_t sz = wz[i];
    const int32_t st = ws[i];
    if (sz == 0) {  // an empty cell yields no pieces
      if (!moved) start_moving();
      continue;
    }
    const int32_t pieces = split_one(i);
    if (pieces == 1) {
      ++k;
      if (moved) {
        ns[k] = st;
        nz[k] = sz;
      }
      continue;
    }
    if (!moved) start_moving();
    std::copy(piece_elems.begin() + 1, piece_elems.begin() + 1 + sz, W.elements.begin() + st);
    for (int32_t p = 1; p <= pieces; ++p) {
      ++k;
      ns[k] = st + piece_start[p] - 1;
      nz[k] = piece_size[p];
    }
  }
  if (!moved) return false;
  keep_singletons(W.ncells);
  take_cells(W, assembled, k);
  nopen = list_open_cells(W);
  return true;
}

// R := work (exchange of storage when possible).
void take_partition(opart& R, opart& work) {
  if (R.elements.size() == work.elements.size() && R.start.size() == work.start.size() &&
      R.size.size() == work.size.size()) {
    std::swap(R.elements, work.elements);
    std::swap(R.start, work.start);
    std::swap(R.size, work.size);
    R.ncells = work.ncells;
    R.nelem = work.nelem;
  } else {
    colpart_copy(R, work);
  }
}

// Next splitters after a step that changed the number of cells: for every old
// cell, its new cells except one largest (the first largest when `last` is
// false, the last largest when it is true), in increasing index order.
void next_splitters(const opart& old, const opart& work, ilist& splitters,
                    std::vector<int32_t>& largest, bool last) {
  splitters.n = 0;
  int32_t j = 1;
  int32_t* out = splitters.a.data();
  int32_t n = 0;
  for (int32_t o = 1; o <= old.ncells; ++o) {
    const int32_t want = old.size[o];
    const int32_t first = j;
    int32_t sum = 0, best = 0, best_size = -1;
    while (sum < want) {
      const int32_t s = work.size[j];
      sum += s;
      if (last ? s >= best_size : s > best_size) {
        best = j;
        best_size = s;
      }
      ++j;
    }
    if (best == 0) continue;  // an empty old cell has no new cells
    largest[o] = best;
    for (int32_t c = first; c < j; ++c) {
      if (c != best) out[++n] = c;
    }
  }
  splitters.n = n;
}

}  // namespace

bool part_is_discrete(const opart& p) {
  const int32_t* sz = p.size.data();
  for (int32_t i = 1; i <= p.ncells; ++i) {
    if (sz[i] > 1) return false;
  }
  return true;
}

void parts_init_unit(opart& C, opart& R, const qmat& matrix) {
  const int32_t n = matrix.n, m = matrix.m;
  for (int32_t c = 1; c <= n; ++c) C.elements[c] = c;
  C.ncells = 1;
  C.nelem = n;
  C.start[1] = 1;
  C.size[1] = n;
  for (int32_t r = 1; r <= m; ++r) R.elements[r] = r;
  R.ncells = 1;
  R.nelem = m;
  R.start[1] = 1;
  R.size[1] = m;
}

void partition_from_values(opart& C, const std::vector<int32_t>& colours) {
  const int32_t n = C.nelem;
  int32_t top = 0;
  for (int32_t c = 1; c <= n; ++c) {
    const int32_t v = colours[c];
    if (v < 1 || v > n) KODRA_FAIL("canon", "(colour<1)||(colour>n)");
    top = std::max(top, v);
  }
  int32_t* count = colour_count.data();
  std::fill(count, count + top + 1, 0);
  for (int32_t c = 1; c <= n; ++c) ++count[colours[c]];
  C.ncells = top;
  int32_t b = 1;
  for (int32_t k = 1; k <= top; ++k) {
    C.start[k] = b;
    C.size[k] = count[k];
    count[k] = b;  // next free position of colour k
    b += C.size[k];
  }
  for (int32_t c = 1; c <= n; ++c) C.elements[count[colours[c]]++] = c;
}

void colpart_copy(opart& destination, const opart& source) {
  destination.ncells = source.ncells;
  destination.nelem = source.nelem;
  std::copy(source.start.begin() + 1, source.start.begin() + 1 + source.ncells, destination.start.begin() + 1);
  std::copy(source.size.begin() + 1, source.size.begin() + 1 + source.ncells, destination.size.begin() + 1);
  std::copy(source.elements.begin() + 1, source.elements.begin() + 1 + source.nelem,
            destination.elements.begin() + 1);
}

void rowpart_copy(opart& destination, const opart& source) { colpart_copy(destination, source); }

namespace {

void cell_map(const opart& P, std::vector<int32_t>& map) {
  for (int32_t i = 1; i <= P.ncells; ++i) {
    const int32_t st = P.start[i];
    for (int32_t p = st, e = st + P.size[i]; p < e; ++p) map[P.elements[p]] = i;
  }
}

}  // namespace

void colpart_cell_map(const opart& C) { cell_map(C, col_cellmap); }

void rowpart_cell_map(const opart& R) { cell_map(R, row_cellmap); }

namespace {

// Whether counting through the incidence lists of the sz cell elements el
// (list of x: start[x] .. start[x+1]-1) reads fewer entries than scanning the
// splitter of slen elements for each of them.
inline bool lists_are_shorter(const int32_t* el, int32_t sz, int32_t slen, const std::vector<int32_t>& start) {
  if (incidence_lists_valid != 1) return false;
  if (mat_is_sparse()) return true;  // no byte rows to scan
  int64_t work = 0;
  for (int32_t p = 0; p < sz; ++p) work += start[el[p] + 1] - start[el[p]];
  return work < static_cast<int64_t>(sz) * slen;
}

// cnt[p] := how many entries of element el[p-1]'s incidence list lie in the
// splitter xs[0..slen-1], marked in `mark` under the current token (marked
// once per token).
inline void count_through_lists(const int32_t* el, int32_t sz, const int32_t* xs, int32_t slen,
                                const std::vector<int32_t>& start, const std::vector<int32_t>& lists,
                                std::vector<int64_t>& mark, int64_t& marked_for, int32_t* cnt) {
  if (marked_for != splitter_token) {
    for (int32_t k = 0; k < slen; ++k) mark[xs[k]] = splitter_token;
    marked_for = splitter_token;
  }
  const int32_t* st = start.data();
  const int32_t* li = lists.data();
  const int64_t* mk = mark.data();
  const int64_t token = splitter_token;
  for (int32_t p = 1; p <= sz; ++p) {
    const int32_t x = el[p - 1];
    int32_t v = 0;
    for (int32_t k = st[x], e = st[x + 1]; k < e; ++k) v += mk[li[k]] == token;
    cnt[p] = v;
  }
}

}  // namespace

int32_t rowcell_split_by_colcell(const opart& W, const opart& C, int32_t s, int32_t i) {
  const int32_t sz = W.size[i];
  if (sz == 0) return 0;
  const int32_t* el = W.elements.data() + W.start[i];
  const int32_t slen = C.size[s];
  const int32_t* cs = C.elements.data() + C.start[s];
  int32_t* cnt = split_count.data();
  int32_t minv = slen, maxv = 0;
  if (slen == 1) {
    const int32_t c = cs[0];
    for (int32_t p = 1; p <= sz; ++p) {
      const int32_t v = mat_entry(el[p - 1], c) == 1;
      cnt[p] = v;
      minv = std::min(minv, v);
      maxv = std::max(maxv, v);
    }
    return pieces_from_counts(el, sz, minv, maxv, 3, 11);
  }
  if (lists_are_shorter(el, sz, slen, incidence_row_start)) {
    count_through_lists(el, sz, cs, slen, incidence_row_start, incidence_row_cols, col_mark, cols_marked_for, cnt);
    for (int32_t p = 1; p <= sz; ++p) {
      minv = std::min(minv, cnt[p]);
      maxv = std::max(maxv, cnt[p]);
    }
  } else {
    for (int32_t p = 1; p <= sz; ++p) {
      const uint8_t* row = mat.a[el[p - 1]];
      int32_t v = 0;
      for (int32_t k = 0; k < slen; ++k) v += row[cs[k]] == 1;
      cnt[p] = v;
      minv = std::min(minv, v);
      maxv = std::max(maxv, v);
    }
  }
  return pieces_from_counts(el, sz, minv, maxv, 3, 11);
}

int32_t colcell_split_by_rowcell(const opart& W, const opart& R, int32_t s, int32_t i) {
  const int32_t sz = W.size[i];
  if (sz == 0) return 0;
  const int32_t* el = W.elements.data() + W.start[i];
  const int32_t slen = R.size[s];
  const int32_t* rs = R.elements.data() + R.start[s];
  int32_t* cnt = split_count.data();
  if (lists_are_shorter(el, sz, slen, incidence_col_start)) {
    count_through_lists(el, sz, rs, slen, incidence_col_start, incidence_col_rows, row_mark, rows_marked_for, cnt);
  } else {
    std::fill(cnt + 1, cnt + sz + 1, 0);
    for (int32_t k = 0; k < slen; ++k) {
      const uint8_t* row = mat.a[rs[k]];
      for (int32_t p = 1; p <= sz; ++p) cnt[p] += row[el[p - 1]] == 1;
    }
  }
  int32_t minv = cnt[1], maxv = cnt[1];
  for (int32_t p = 2; p <= sz; ++p) {
    minv = std::min(minv, cnt[p]);
    maxv = std::max(maxv, cnt[p]);
  }
  return pieces_from_counts(el, sz, minv, maxv, 5, 33);
}

void rowpart_split_by_colcell(opart& W, const opart& C, int32_t s) {
  ++splitter_token;
  int32_t nopen = list_open_cells(W);
  split_all_cells(W, row_new, nopen, [&](int32_t i) { return rowcell_split_by_colcell(W, C, s, i); });
}

void colpart_split_by_rowcell(opart& W, const opart& R, int32_t s) {
  ++splitter_token;
  int32_t nopen = list_open_cells(W);
  split_all_cells(W, col_new, nopen, [&](int32_t i) { return colcell_split_by_rowcell(W, R, s, i); });
}

namespace {

// One refinement step of partition P by the splitters `in` of the other side,
// split_by(W, s, i) splitting cell i of W by splitter s. Afterwards `out`
// holds the splitters for the other side: all cells when all_cells was set,
// otherwise the new cells except one largest of each old cell (the last
// largest on the columns side).
template <class SplitBy>
void refine_side(opart& P, opart& work, opart& assembled, const ilist& in, ilist& out,
                 std::vector<int32_t>& largest, bool columns, SplitBy split_by) {
  out.n = 0;
  colpart_copy(work, P);
  int32_t nopen = list_open_cells(work);
  for (int32_t k = 1; k <= in.n && nopen > 0; ++k) {
    const int32_t s = in.a[k];
    ++splitter_token;
    split_all_cells(work, assembled, nopen, [&](int32_t i) { return split_by(work, s, i); });
  }
  if (all_cells == 1) {
    all_cells = 0;
    for (int32_t i = 1; i <= work.ncells; ++i) out.a[i] = i;
    out.n = work.ncells;
  } else {
    if (work.ncells == P.ncells) return;
    next_splitters(P, work, out, largest, columns);
  }
  take_partition(P, work);
}

}  // namespace

void rowpart_refine(opart& R, const opart& C) {
  refine_side(R, row_work, row_new, col_splitters, row_splitters, row_largest, false,
              [&](const opart& W, int32_t s, int32_t i) { return rowcell_split_by_colcell(W, C, s, i); });
}

void colpart_refine(opart& C, const opart& R) {
  refine_side(C, col_work, col_new, row_splitters, col_splitters, col_largest, true,
              [&](const opart& W, int32_t s, int32_t i) { return colcell_split_by_rowcell(W, R, s, i); });
}

void refine_equitable(opart& C, opart& R, int mode) {
  // A matrix held by its incidences is counted through the lists, built here
  // when no search has them in force.
  if (mat_is_sparse() && incidence_lists_valid != 1) {
    if (!incidence_lists_build(true)) KODRA_FAIL("canon", "true");
    refine_equitable(C, R, mode);
    incidence_lists_valid = 0;
    return;
  }
  trace_hash = 0;
  int32_t b = 0;
  if (mode == 0) {
    for (int32_t i = 1; i <= C.ncells; ++i) col_splitters.a[i] = i;
    col_splitters.n = C.ncells;
    b = 1;
  }
  all_cells = b;
  rowpart_refine(R, C);
  all_cells = b;
  colpart_refine(C, R);
  while (col_splitters.n > 0) {
    const int32_t rows_before = R.ncells;
    rowpart_refine(R, C);
    if (R.ncells == rows_before) break;
    if (row_splitters.n == 0) break;
    const int32_t cols_before = C.ncells;
    colpart_refine(C, R);
    if (C.ncells == cols_before) break;
  }
  col_splitters.n = 0;
}

}  // namespace kodra
