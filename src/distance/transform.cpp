#include "distance/transform.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/report.h"

namespace kodra {

imat charvec_table;
lmat charvec_table64;

namespace {

constexpr const char* kUnit = "dist";
constexpr int kThetaMax = 32;

// theta_0..theta_32 for one q, saturating at the largest u64.
std::array<uint64_t, kThetaMax + 1> theta_row(int q) {
  std::array<uint64_t, kThetaMax + 1> t{};
  const uint64_t top = std::numeric_limits<uint64_t>::max();
  for (int i = 1; i <= kThetaMax; ++i) {
    const uint64_t prev = t[static_cast<std::size_t>(i - 1)];
    t[static_cast<std::size_t>(i)] =
        (prev == top || prev > (top - 1) / static_cast<uint64_t>(q)) ? top : prev * static_cast<uint64_t>(q) + 1;
  }
  return t;
}

// Arithmetic of the five transform fields on 0..q-1: residues mod q, and for
// GF(4) = {0, 1, w, w^2} (2 = w, 3 = w + 1) addition by exclusive or with
// 2*2 = 3, 2*3 = 1, 3*3 = 2, as in the field tables.
template <int Q>
constexpr int field_sub(int a, int b) {
  if constexpr (Q == 4) return a ^ b;
  else return (a - b + Q) % Q;
}
template <int Q>
constexpr int field_mul(int a, int b) {
  if constexpr (Q == 4) {
    constexpr int t[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}};
    return t[a][b];
  } else {
    return (a * b) % Q;
  }
}

// source[m][t][j] = j - m t: the entry of V_t that lands in entry j of the
// output row m.
template <int Q>
struct butterfly_plan {
  std::array<std::array<std::array<int, Q>, Q>, Q> source{};
  constexpr butterfly_plan() {
    for (int m = 0; m < Q; ++m)
      for (int t = 0; t < Q; ++t)
        for (int j = 0; j < Q; ++j) source[m][t][j] = field_sub<Q>(j, field_mul<Q>(m, t));
  }
};

template <class M> struct entry_of;
template <> struct entry_of<imat> { using type = int32_t; };
template <> struct entry_of<lmat> { using type = uint64_t; };
template <class M>
using entry_t = typename entry_of<M>::type;

template <class M>
void gather_rows(M& table, M& scratch, int q, int64_t e, int64_t v, int64_t f) {
  for (int t = 0; t < q; ++t) {
    const auto* src = table.a[static_cast<int>(f + v + t * e)];
    std::copy(src, src + q, scratch.a[t + 1]);
  }
}

template <class M>
void block_totals(M& table, M& scratch, int q, int64_t r) {
  auto* apex = table.a[static_cast<int>(r)];
  for (int t = 0; t < q; ++t) {
    const auto* V = scratch.a[t + 1];
    entry_t<M> s = 0;
    for (int j = 0; j < q; ++j) s += V[j];
    apex[t] = s;
  }
}

// Row access of the walk: through the row pointers, or straight into the
// one block that charvec_table_shape allocates (half the memory traffic of
// the pointer array on tables of 2^27 rows).
template <class T>
struct pointer_rows {
  T* const* p;
  T* operator()(int64_t r) const { return p[r]; }
};
template <class T>
struct flat_rows {
  T* base;
  int64_t width;
  T* operator()(int64_t r) const { return base + r * width; }
};

// Row f + v + m e, entry j := sum over t of V_t[j - m t], for m = 0..Q-1.
template <int Q, class T, class Rows>
void write_butterfly(const T (&V)[Q][Q], Rows rows, int64_t f, int64_t e, int64_t v) {
  static constexpr butterfly_plan<Q> plan;
  for (int m = 0; m < Q; ++m) {
    T* out = rows(f + v + m * e);
    for (int j = 0; j < Q; ++j) {
      T s = 0;
      for (int t = 0; t < Q; ++t) s += V[t][plan.source[m][t][j]];
      out[j] = s;
    }
  }
}

// Rows f+1..f+b: the apex count joins entry 0 of sub-block 1, then every
// position v of the q sub-blocks is gathered and rewritten by the butterfly;
// the apex takes the totals of the first position. Each row of the block is
// read once, so the apex count is added as its row is gathered. V_0..V_(q-1)
// stay in locals; the scratch record serves the single-step operations.
template <int Q, class T, class Rows>
void transform_block(Rows rows, int64_t f, int64_t e, int64_t b) {
  T* apex = rows(f + b);
  const T apex_count = apex[1];
  T V[Q][Q];
  for (int64_t v = 1; v <= e; ++v) {
    for (int t = 0; t < Q; ++t) {
      const T* src = rows(f + v + t * e);
      for (int j = 0; j < Q; ++j) V[t][j] = src[j];
    }
    V[1][0] += apex_count;
    if (v == 1) {
      for (int t = 0; t < Q; ++t) {
        T s = 0;
        for (int j = 0; j < Q; ++j) s += V[t][j];
        apex[t] = s;
      }
    }
    write_butterfly<Q, T>(V, rows, f, e, v);
  }
}

template <int Q, class M>
void transform_block(M& table, int64_t f, int64_t e, int64_t b) {
  using T = entry_t<M>;
  transform_block<Q, T>(pointer_rows<T>{table.a.ptr.data()}, f, e, b);
}

// The butterfly of the V_t held in the scratch rows 1..Q.
template <int Q, class M>
void butterfly(M& table, M& scratch, int64_t e, int64_t v, int64_t f) {
  using T = entry_t<M>;
  T V[Q][Q];
  for (int t = 0; t < Q; ++t)
    for (int j = 0; j < Q; ++j) V[t][j] = scratch.a[t + 1][j];
  write_butterfly<Q, T>(V, pointer_rows<T>{table.a.ptr.data()}, f, e, v);
}

template <class M>
void butterfly_by_field(M& table, M& scratch, int q, int64_t e, int64_t v, int64_t f) {
  switch (q) {
    case 2: butterfly<2>(table, scratch, e, v, f); break;
    case 3: butterfly<3>(table, scratch, e, v, f); break;
    case 4: butterfly<4>(table, scratch, e, v, f); break;
    case 5: butterfly<5>(table, scratch, e, v, f); break;
    case 7: butterfly<7>(table, scratch, e, v, f); break;
    default: break;  // no butterfly: the table keeps what the earlier steps made
  }
}

template <class M>
void transform_block_by_field(M& table, M& scratch, int64_t f, int64_t e, int64_t b) {
  switch (table.q) {
    case 2: transform_block<2>(table, f, e, b); break;
    case 3: transform_block<3>(table, f, e, b); break;
    case 4: transform_block<4>(table, f, e, b); break;
    case 5: transform_block<5>(table, f, e, b); break;
    case 7: transform_block<7>(table, f, e, b); break;
    default: {
      // Other fields: the apex rule and the totals, no butterfly.
      const int q = table.q;
      const entry_t<M> apex_count = table.a[static_cast<int>(f + b)][1];
      for (int64_t v = 1; v <= e; ++v) table.a[static_cast<int>(f + e + v)][0] += apex_count;
      gather_rows(table, scratch, q, e, 1, f);
      block_totals(table, scratch, q, f + b);
      break;
    }
  }
}

// Levels 2..k. The rows 1..theta_k form one block of level k; a block of
// level i at offset f is q blocks of level i - 1 (at offsets f + t theta_(i-1))
// followed by its apex row. A block's step reads and writes only its own
// rows and needs its sub-blocks done through level i - 1, so the levels run
// depth first, block by block: the same sums as level after level over the
// whole table, but the lower levels of a block finish while it is in cache.
template <int Q, class T, class Rows>
void transform_levels(Rows rows, const std::array<uint64_t, kThetaMax + 1>& theta, int64_t f, int i) {
  const int64_t e = static_cast<int64_t>(theta[static_cast<std::size_t>(i - 1)]);
  if (i > 2)
    for (int t = 0; t < Q; ++t) transform_levels<Q, T>(rows, theta, f + t * e, i - 1);
  transform_block<Q, T>(rows, f, e, static_cast<int64_t>(theta[static_cast<std::size_t>(i)]));
}

template <int Q, class T, class Rows>
void walk_levels(Rows rows, int k, int64_t) {
  if (k >= 2) transform_levels<Q, T>(rows, theta_row(Q), 0, k);
}

template <int Q, class M>
void walk_levels(M& table) {
  using T = entry_t<M>;
  const int64_t width = static_cast<int64_t>(table.q);
  const auto& block = table.a.block;
  const bool flat = block.size() == 1 && table.n == table.q - 1 &&
                    block[0].size() >= static_cast<std::size_t>((table.m + 1) * width) &&
                    table.a[0] == block[0].data() && table.a[table.m] == block[0].data() + table.m * width;
  if (flat) walk_levels<Q, T>(flat_rows<T>{table.a[0], width}, table.k, table.m);
  else walk_levels<Q, T>(pointer_rows<T>{table.a.ptr.data()}, table.k, table.m);
}

template <class M>
bool walk_by_field(M& table) {
  switch (table.q) {
    case 2: walk_levels<2>(table); return true;
    case 3: walk_levels<3>(table); return true;
    case 4: walk_levels<4>(table); return true;
    case 5: walk_levels<5>(table); return true;
    case 7: walk_levels<7>(table); return true;
    default: return false;
  }
}

// The table must describe a code with `k` rows over its q: a broken shape is
// a caller's fault that would index past the rows.
template <class M>
void check_table_for(const qmat& code, const M& table) {
  if (code.m < 1 || code.m > kThetaMax || table.mem != 1 || table.k != code.m || table.q != code.q ||
      table.n < 1 || static_cast<uint64_t>(table.m) != charvec_theta(code.m, code.q))
    KODRA_FAIL(kUnit, "table does not fit the code");
}

// index(column j) in the point numbering, with the current field's tables.
int64_t column_point(const qmat& code, int j, const std::array<uint64_t, kThetaMax + 1>& theta) {
  const int k = code.m;
  int64_t index = 0;
  int a = 0;
  bool leading = false;
  for (int s = 0; s < k; ++s) {
    const int x = code.a[k - s][j];
    if (!leading) {
      if (x != 0) {
        a = gf_inv[x];
        index = static_cast<int64_t>(theta[static_cast<std::size_t>(s + 1)]);
        leading = true;
      }
    } else {
      index += static_cast<int64_t>(theta[static_cast<std::size_t>(s)]) * gf_mul[a][x];
    }
  }
  return index;
}

template <class M>
bool shape_table(M& table, M& scratch, int k, int q) {
  if (!charvec_size_ok(k, q)) return false;
  const int32_t rows = static_cast<int32_t>(charvec_theta(k, q));
  const std::size_t width = static_cast<std::size_t>(q);
  if (table.mem == 1 && q - 1 <= table.ncap && rows <= table.mcap) {
    table.m = rows;
    table.n = q - 1;
    table.q = q;
    for (int32_t r = 0; r <= rows; ++r) std::fill(table.a[r], table.a[r] + width, entry_t<M>{0});
  } else {
    if (table.mem == 1) {
      if constexpr (std::is_same_v<M, imat>) imat_free(table);
      else lmat_free(table);
    }
    // One contiguous block behind the row pointers: the table can have 2^27
    // rows, and a block per row would cost more than the entries themselves.
    const std::size_t count = (static_cast<std::size_t>(rows) + 1) * width;
    const bool ok = try_twice([&] {
      table.a.ptr.assign(static_cast<std::size_t>(rows) + 1, nullptr);
      table.a.block.assign(1, std::vector<entry_t<M>>(count, 0));
    });
    if (!ok) {
      table.a.ptr.clear();
      table.a.block.clear();
      table.mem = 0;
      std::printf("\n Fast spectrum: not enough memory for %llu table entries; code skipped\n",
                  static_cast<unsigned long long>(count));
      return false;
    }
    entry_t<M>* base = table.a.block[0].data();
    for (int32_t r = 0; r <= rows; ++r) table.a[r] = base + static_cast<std::size_t>(r) * width;
    table.m = table.mcap = rows;
    table.n = table.ncap = q - 1;
    table.q = q;
    table.mem = 1;
    if constexpr (std::is_same_v<M, imat>) table.marker = 3;
  }
  table.k = k;
  if constexpr (std::is_same_v<M, imat>) imat_init(scratch, q, q - 1, q);
  else lmat_init(scratch, q, q - 1, q);
  return true;
}

}  // namespace

uint64_t charvec_theta(int k, int q) {
  if (k < 0 || k > kThetaMax || q < 2) return 0;
  return theta_row(q)[static_cast<std::size_t>(k)];
}

bool charvec_field_supported(int q) { return q == 2 || q == 3 || q == 4 || q == 5 || q == 7; }

bool charvec_size_ok(int k, int q) {
  if (!charvec_field_supported(q)) {
    std::printf("\n Fast spectrum: q = %d is not supported (only q = 2, 3, 4, 5, 7); code skipped\n", q);
    return false;
  }
  if (k < 1) {
    std::printf("\n Fast spectrum: the code has no rows; code skipped\n");
    return false;
  }
  const uint64_t theta = charvec_theta(std::min(k, kThetaMax), q);
  if (k > kThetaMax || theta > kCharvecMaxEntries / static_cast<uint64_t>(q)) {
    std::printf("\n Fast spectrum: k = %d over GF(%d) needs more than %llu table entries; code skipped\n", k, q,
                static_cast<unsigned long long>(kCharvecMaxEntries));
    return false;
  }
  return true;
}

bool charvec_table_shape(imat& table, imat& scratch, int k, int q) { return shape_table(table, scratch, k, q); }
bool charvec_table64_shape(lmat& table, lmat& scratch, int k, int q) { return shape_table(table, scratch, k, q); }

bool spectrum_by_transform(const qmat& code) {
  if (!charvec_size_ok(code.m, code.q)) return false;
  if (!set_field(code.q)) return false;
  static imat scratch;  // V_0..V_(q-1) of the butterfly
  if (!charvec_table_shape(charvec_table, scratch, code.m, code.q)) return false;
  infset_init(infsettv, code.m, code.n, 3);
  charvec_counts(code, charvec_table);
  return spectrum_by_charvec(charvec_table, scratch);
}

void charvec_counts(const qmat& code, imat& table) {
  check_table_for(code, table);
  const auto theta = theta_row(code.q);
  for (int j = 1; j <= code.n; ++j) table.a[static_cast<int>(column_point(code, j, theta))][1] += 1;
}

bool spectrum_by_charvec(imat& table, imat&) {
  if (!walk_by_field(table)) return false;
  const int n = infsettv.n;
  std::fill(infsettv.Bspec.begin(), infsettv.Bspec.begin() + n + 1, uint64_t{0});
  const int64_t nonzero = n - static_cast<int64_t>(table.a[0][1]);
  for (int u = 1; u <= table.m; ++u) {
    const int64_t w = nonzero - table.a[u][0];
    if (w < 0 || w > n) KODRA_FAIL(kUnit, "(w<0)||(w>infsettv.n)");
    infsettv.Bspec[static_cast<std::size_t>(w)] += 1;
  }
  return true;
}

void charvec_transform_block(imat& table, imat& scratch, int64_t f, int64_t e, int64_t b) {
  transform_block_by_field(table, scratch, f, e, b);
}
void charvec_gather(imat& table, imat& scratch, int64_t e, int64_t v, int64_t f) {
  gather_rows(table, scratch, table.q, e, v, f);
}
void charvec_block_totals(imat& table, imat& scratch, int64_t r) { block_totals(table, scratch, table.q, r); }
void charvec_butterfly(imat& table, imat& scratch, int64_t e, int64_t v, int64_t f) {
  butterfly_by_field(table, scratch, table.q, e, v, f);
}
void charvec_butterfly_q3(imat& table, imat& scratch, int64_t e, int64_t v, int64_t f) {
  butterfly<3>(table, scratch, e, v, f);
}
void charvec_butterfly_q7(imat& table, imat& scratch, int64_t e, int64_t v, int64_t f) {
  butterfly<7>(table, scratch, e, v, f);
}

void charvec_indicator64(const qmat& code, lmat& table) {
  check_table_for(code, table);
  const auto theta = theta_row(code.q);
  for (int j = 1; j <= code.n; ++j) table.a[static_cast<int>(column_point(code, j, theta))][1] = 1;
}

bool charvec64_transform(lmat& table, lmat&) { return walk_by_field(table); }
void charvec64_transform_block(lmat& table, lmat& scratch, int64_t f, int64_t e, int64_t b) {
  transform_block_by_field(table, scratch, f, e, b);
}
void charvec64_gather(lmat& table, lmat& scratch, int64_t e, int64_t v, int64_t f) {
  gather_rows(table, scratch, table.q, e, v, f);
}
void charvec64_block_totals(lmat& table, lmat& scratch, int64_t r) { block_totals(table, scratch, table.q, r); }
void charvec64_butterfly(lmat& table, lmat& scratch, int64_t e, int64_t v, int64_t f) {
  butterfly_by_field(table, scratch, table.q, e, v, f);
}

int32_t* add_first_count_i32(imat& table, int64_t a, int64_t b) {
  int32_t* row = table.a[static_cast<int>(a)];
  row[0] += table.a[static_cast<int>(b)][1];
  return row;
}
uint64_t* add_first_count_u64(lmat& table, int64_t a, int64_t b) {
  uint64_t* row = table.a[static_cast<int>(a)];
  row[0] += table.a[static_cast<int>(b)][1];
  return row;
}

}  // namespace kodra
