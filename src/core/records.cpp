/*
 * Allocates, reshapes, grows and releases the matrix records: qmat with byte rows, wmat with two
 * planes of 64-bit words, and the integer records imat and lmat. A record's mem selects the path:
 * 0 holds nothing, 1 owns its rows, and 3 holds only an array of row pointers. The init functions
 * compare the wanted shape with the capacities mcap and ncap, and free and allocate again only
 * when it does not fit. Reused rows keep their old entries, so callers must not expect zeros after
 * an init.
 */
#include "core/records.h"

#include <algorithm>

#include "core/report.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "cons_str";

template <class T>
std::vector<T> block_alloc(uint64_t count, const char* failure) {
  std::vector<T> block;
  checked_assign(block, count, T{}, failure);
  return block;
}

template <class T>
void pointer_array_alloc(row_array<T>& rows, int32_t m, const char* failure) {
  // Dropping the old blocks as well means a reshaped record cannot keep rows of an earlier shape.
  // Index m is valid, hence m + 1 pointers, all null until they are set.
  rows.ptr.clear();
  rows.block.clear();
  checked_assign(rows.ptr, static_cast<uint64_t>(m) + 1, static_cast<T*>(nullptr), failure);
}

// Full mode: rows 0..m, each a block of `width` entries whose pointer is
// `lead` entries in.
template <class T>
void full_rows_alloc(row_array<T>& rows, int32_t m, uint64_t width, std::size_t lead,
                     const char* array_failure, const char* row_failure) {
  pointer_array_alloc(rows, m, array_failure);
  checked_reserve(rows.block, static_cast<uint64_t>(m) + 1, array_failure);
  for (int32_t i = 0; i <= m; ++i) {
    rows.block.push_back(block_alloc<T>(width, row_failure));
    // With lead 1 the row accepts index -1, which is the block's first entry, and its last index
    // is width - 2.
    rows[i] = rows.block.back().data() + lead;
  }
}

template <class T>
void rows_release(row_array<T>& rows, const char* null_failure) {
  // Must be read before the swaps, which empty the pointer array. Swapping with a temporary gives
  // the memory back, where clear() would keep the capacity.
  const bool was_null = rows.null();
  std::vector<std::vector<T>>().swap(rows.block);
  std::vector<T*>().swap(rows.ptr);
  if (was_null) KODRA_FAIL(kUnit, null_failure);
}

// Room for `count` more entries, in doubling steps so that repeated growing
// stays linear.
template <class V>
void reserve_more(V& v, int32_t count, const char* failure) {
  const uint64_t need = static_cast<uint64_t>(v.size()) + static_cast<uint64_t>(count);
  if (need <= v.capacity()) return;
  // With size and capacity 101 and 100 more rows wanted, need is 201 and the request is 202.
  checked_reserve(v, std::max<uint64_t>(need, 2 * static_cast<uint64_t>(v.capacity())), failure);
}

// Appends `count` new owned rows of `width` entries to a record's plane. Both
// arrays are enlarged first, so no push_back below can fail.
template <class T>
void rows_append(row_array<T>& rows, int32_t count, uint64_t width, std::size_t lead,
                 const char* array_failure, const char* row_failure) {
  reserve_more(rows.ptr, count, array_failure);
  // Enlarging this array moves the row vectors but not their buffers, so row pointers taken
  // earlier stay valid. The pointer array itself may move, so its address must not be kept across
  // a growth.
  reserve_more(rows.block, count, array_failure);
  for (int32_t i = 0; i < count; ++i) {
    rows.block.push_back(block_alloc<T>(width, row_failure));
    rows.ptr.push_back(rows.block.back().data() + lead);
  }
}

// A grower adds `step` rows; a row capacity past the int range cannot be
// recorded (it would also be far past any memory), so it fails as the
// allocation would.
void check_row_step(int32_t mcap, int32_t step, const char* failure) {
  if (static_cast<int64_t>(mcap) + step > INT32_MAX) KODRA_FAIL(kUnit, failure);
}

void check_shape(int32_t m, int32_t n) {
  // Zero is accepted: a record with m = 0 still gets row 0.
  if (m < 0 || n < 0) KODRA_FAIL(kUnit, "(m<0)||(n<0)");
}

}  // namespace

int64_t qmat_column_capacity(int32_t n) {
  // Rounds up to a multiple of 16, with at least 16: n = 16 gives 16 and n = 17 gives 32. For n =
  // 0 the division -1 / 16 truncates to 0, which gives 16.
  return 16 * ((static_cast<int64_t>(n) - 1) / 16 + 1);
}

std::vector<uint8_t> qrow_alloc(int32_t len) {
  return block_alloc<uint8_t>(static_cast<uint64_t>(len) + 2, "r==NULL");
}

void qrow_free(std::vector<uint8_t>& block) {
  // An allocated block has at least two entries, so an empty one was never allocated or is already
  // freed.
  if (block.empty()) KODRA_FAIL(kUnit, "NULL==&(r[-1])");
  std::vector<uint8_t>().swap(block);
}

std::vector<uint64_t> wrow_alloc(int32_t n) {
  return block_alloc<uint64_t>(static_cast<uint64_t>(n) + 2, "NULL==r");
}

void wrow_free(std::vector<uint64_t>& block) {
  if (block.empty()) KODRA_FAIL(kUnit, "NULL==&(r[-1])");
  std::vector<uint64_t>().swap(block);
}

std::vector<int32_t> irow_alloc(int32_t n) {
  // One entry fewer than wrow_alloc: indices 0..n, with no slot before the first.
  return block_alloc<int32_t>(static_cast<uint64_t>(n) + 1, "NULL==r");
}

bool irow_alloc_nocheck(std::vector<int32_t>& out, int32_t n) {
  // No failure text is passed on this path; the outcome is returned, so the caller has to test it
  // before using out.
  return try_twice([&] { out.assign(static_cast<std::size_t>(n) + 1, 0); });
}

std::vector<uint64_t> lrow_alloc(int32_t n) {
  return block_alloc<uint64_t>(static_cast<uint64_t>(n) + 1, "NULL==r");
}

// ---- qmat ----

qmat& qmat_alloc(qmat& c, int32_t m, int32_t n, int32_t q) {
  check_shape(m, n);
  // A row is a block of ncap + 2 bytes; a capacity past the int range cannot
  // be recorded, so such a row fails as its allocation would.
  const int64_t ncap = qmat_column_capacity(n);
  if (ncap + 2 > INT32_MAX) KODRA_FAIL(kUnit, "r==NULL");
  c.n = n;
  c.ncap = static_cast<int32_t>(ncap);
  c.m = m;
  c.mcap = m;
  c.q = q;
  // The rows are as wide as the rounded capacity, not n: n = 17 gives blocks of 34 bytes, indices
  // -1..32.
  full_rows_alloc(c.a, m, static_cast<uint64_t>(ncap) + 2, 1, "c.a==NULL", "r==NULL");
  c.mem = 1;
  return c;
}

qmat& qmat_free(qmat& c) {
  // A pointer-only record (mem 3) is refused here and has to go through qmat_free_ptrs. Freeing an
  // empty record does nothing.
  if (c.mem != 0 && c.mem != 1) KODRA_FAIL(kUnit, "!((1==c.mem)||(0==c.mem))");
  if (c.mem == 1) rows_release(c.a, "NULL==c.a");
  c.mem = 0;
  return c;
}

qmat& qmat_init(qmat& c, int32_t m, int32_t n, int32_t q) {
  if (c.mem != 0 && c.mem != 1) KODRA_FAIL(kUnit, "!((1==c.mem)||(0==c.mem))");
  check_shape(m, n);
  c.m = m;
  c.q = q;
  c.n = n;
  // Both dimensions must fit. A record allocated for n = 17 has ncap 32 and takes n = 30 without
  // allocating.
  if (c.mem == 1 && n <= c.ncap && m <= c.mcap) return c;
  if (c.mem == 1) qmat_free(c);
  return qmat_alloc(c, m, n, q);
}

qmat& qmat_init_fresh(qmat& c, int32_t m, int32_t n, int32_t q) {
  // Forces the allocating path whatever mem held before, so the rows are new ones.
  c.mem = 0;
  return qmat_init(c, m, n, q);
}

qmat qmat_alloc_ptrs(int32_t m, int32_t n, int32_t q) {
  check_shape(m, n);
  qmat c;
  c.n = n;
  c.m = m;
  // No rounding to 16 here, since this record has no row storage of its own.
  c.ncap = n;
  c.mcap = m;
  c.q = q;
  pointer_array_alloc(c.a, m, "c.a==NULL");
  c.mem = 3;
  return c;
}

qmat& qmat_free_ptrs(qmat& c) {
  if (c.mem != 3 && c.mem != 0) KODRA_FAIL(kUnit, "!((3==c.mem)||(0==c.mem))");
  if (c.mem == 3) {
    const bool was_null = c.a.null();
    // Only the pointer array is released; the rows it pointed to belong to other owners and stay
    // untouched.
    std::vector<uint8_t*>().swap(c.a.ptr);
    if (was_null) KODRA_FAIL(kUnit, "NULL==c.a");
  }
  c.mem = 0;
  return c;
}

qmat& qmat_init_ptrs(qmat& c, int32_t m, int32_t n, int32_t q) {
  c.m = m;
  c.n = n;
  c.q = q;
  if (c.mem != 0 && c.mem != 3) KODRA_FAIL(kUnit, "!((3==c.mem)||(0==c.mem))");
  // A reused record still has its previous row pointers, so the caller must set each row it will
  // use.
  if (c.mem == 3 && n <= c.ncap && m <= c.mcap) return c;
  if (c.mem == 3) qmat_free_ptrs(c);
  c = qmat_alloc_ptrs(m, n, q);
  return c;
}

qmat& qmat_grow(qmat& c, int64_t nwords) {
  if (nwords <= c.mcap) return c;
  check_row_step(c.mcap, 10000, "c.a==NULL");
  // New rows take the width of ncap, not of the current n, so a later init can widen n up to ncap
  // on every row. nwords only triggers the step: mcap 500 with nwords 501 gives mcap 10500.
  rows_append(c.a, 10000, static_cast<uint64_t>(c.ncap) + 2, 1, "c.a==NULL", "r==NULL");
  c.m += 10000;
  c.mcap += 10000;
  return c;
}

qmat& qmat_grow_full(qmat& c, int64_t nwords) {
  // The old rows move whole into the larger array, so the result is the same
  // as qmat_grow: rows 0..mcap keep their blocks, 10000 fresh rows follow.
  return qmat_grow(c, nwords);
}

// ---- wmat ----

wmat& wmat_alloc(wmat& c, int32_t m, int32_t w, int32_t q) {
  check_shape(m, w);
  c.n = w;
  c.ncap = w;
  c.m = m;
  c.mcap = m;
  c.q = q;
  const uint64_t width = static_cast<uint64_t>(w) + 2;
  full_rows_alloc(c.a, m, width, 1, "c.a==NULL", "NULL==r");
  full_rows_alloc(c.b, m, width, 1, "c.b==NULL", "NULL==r");
  c.mem = 1;
  return c;
}

wmat& wmat_free(wmat& c) {
  const bool a_null = c.a.null();
  const bool b_null = c.b.null();
  std::vector<std::vector<uint64_t>>().swap(c.a.block);
  std::vector<std::vector<uint64_t>>().swap(c.b.block);
  std::vector<uint64_t*>().swap(c.a.ptr);
  std::vector<uint64_t*>().swap(c.b.ptr);
  c.mem = 0;
  // Reported last, after both planes are released and mem is 0.
  if (a_null) KODRA_FAIL(kUnit, "NULL==c.a");
  if (b_null) KODRA_FAIL(kUnit, "NULL==c.b");
  return c;
}

wmat& wmat_free_if(wmat& c) {
  // wmat_free itself does not look at mem and reports null planes, so this test is what makes
  // freeing an empty record harmless.
  if (c.mem != 0) wmat_free(c);
  return c;
}

wmat& wmat_init(wmat& c, int32_t m, int32_t w, int32_t q) {
  check_shape(m, w);
  c.m = m;
  c.n = w;
  if (c.mem == 1 && w <= c.ncap && m <= c.mcap) return c;
  if (c.mem == 1) {
    wmat_free(c);
    return wmat_alloc(c, m, w, q);
  }
  if (c.mem == 0) return wmat_alloc(c, m, w, q);
  return c;
}

wmat& wmat_alloc_ptrs(wmat& c, int32_t m, int32_t w, int32_t q) {
  check_shape(m, w);
  // Resets every field first, including row blocks left from full mode, so the new record owns no
  // rows.
  c = wmat{};
  c.n = w;
  c.ncap = w;
  c.m = m;
  c.mcap = m;
  c.q = q;
  pointer_array_alloc(c.a, m, "c.a==NULL");
  pointer_array_alloc(c.b, m, "c.b==NULL");
  c.mem = 3;
  return c;
}

wmat& wmat_free_ptrs(wmat& c) {
  if (c.mem != 3 && c.mem != 0) KODRA_FAIL(kUnit, "!((3==c.mem)||(0==c.mem))");
  if (c.mem == 3) {
    const bool a_null = c.a.null();
    const bool b_null = c.b.null();
    std::vector<uint64_t*>().swap(c.a.ptr);
    std::vector<uint64_t*>().swap(c.b.ptr);
    if (a_null) KODRA_FAIL(kUnit, "NULL==c.a");
    if (b_null) KODRA_FAIL(kUnit, "NULL==c.b");
  }
  c.mem = 0;
  return c;
}

wmat& wmat_init_ptrs(wmat& c, int32_t m, int32_t w, int32_t q) {
  c.m = m;
  c.n = w;
  if (c.mem != 0 && c.mem != 3) KODRA_FAIL(kUnit, "!((3==c.mem)||(0==c.mem))");
  if (c.mem == 3 && w <= c.ncap && m <= c.mcap) return c;
  if (c.mem == 3) wmat_free_ptrs(c);
  return wmat_alloc_ptrs(c, m, w, q);
}

wmat& wmat_grow(wmat& c, int64_t nwords) {
  if (nwords <= c.mcap) return c;
  check_row_step(c.mcap, 100, "c.a==NULL");
  const uint64_t width = static_cast<uint64_t>(c.ncap) + 2;
  rows_append(c.a, 100, width, 1, "c.a==NULL", "NULL==r");
  // Both planes grow by the same count and width, which keeps row i valid in a and b alike.
  rows_append(c.b, 100, width, 1, "c.b==NULL", "NULL==r");
  c.m += 100;
  c.mcap += 100;
  return c;
}

// ---- imat and lmat ----
//
// The two integer records shape alike: rows 0..m of n + 1 entries in full
// mode. Only imat carries the marker (3 after an allocation, 1 when a shaping
// kept the storage).

namespace {

template <class M>
void set_marker(M& c, int32_t value) {
  // The test is settled at compile time for each record type, so for lmat the call does nothing
  // and one template serves both.
  if constexpr (requires { c.marker; }) c.marker = value;
}

template <class M>
M& int_record_alloc(M& c, int32_t m, int32_t n, int32_t q) {
  check_shape(m, n);
  c.n = n;
  c.ncap = n;
  c.m = m;
  c.mcap = m;
  c.q = q;
  set_marker(c, 3);
  // Lead 0 gives indices 0..n, without the extra slot at -1 that qmat and wmat rows have.
  full_rows_alloc(c.a, m, static_cast<uint64_t>(n) + 1, 0, "c.a==NULL", "NULL==r");
  c.mem = 1;
  return c;
}

template <class M>
M& int_record_free(M& c) {
  if (c.mem != 0) rows_release(c.a, "NULL==c.a");
  c.mem = 0;
  return c;
}

template <class M>
M& int_record_init(M& c, int32_t m, int32_t n, int32_t q) {
  check_shape(m, n);
  c.m = m;
  c.n = n;
  // Set before the outcome is known: int_record_alloc overwrites it with 3, so 1 remains only when
  // storage was kept.
  set_marker(c, 1);
  if (c.mem == 1 && n <= c.ncap && m <= c.mcap) return c;
  if (c.mem == 1) {
    int_record_free(c);
    return int_record_alloc(c, m, n, q);
  }
  if (c.mem == 0) return int_record_alloc(c, m, n, q);
  return c;
}

}  // namespace

// The templates are local to this unit, so other units reach them through these typed functions.
imat& imat_alloc(imat& c, int32_t m, int32_t n, int32_t q) { return int_record_alloc(c, m, n, q); }
imat& imat_free(imat& c) { return int_record_free(c); }
imat& imat_init(imat& c, int32_t m, int32_t n, int32_t q) { return int_record_init(c, m, n, q); }

lmat& lmat_alloc(lmat& c, int32_t m, int32_t n, int32_t q) { return int_record_alloc(c, m, n, q); }
lmat& lmat_free(lmat& c) { return int_record_free(c); }
lmat& lmat_init(lmat& c, int32_t m, int32_t n, int32_t q) { return int_record_init(c, m, n, q); }

}  // namespace kodra
