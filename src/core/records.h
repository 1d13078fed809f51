// The four matrix records and their memory layer.
//
// qmat: one byte per entry; rows 0..mcap, each a block of ncap + 2 bytes whose
//       row pointer points one byte in, so indices -1..ncap are valid (entries
//       1..n and two spare header bytes -1 and 0).
// wmat: bit-sliced rows of 64-bit words in two planes a and b; rows 0..mcap,
//       each a block of ncap + 2 words, row pointer one word in (word indices
//       -1..ncap; -1 and 0 are row headers).
// imat: 32-bit integers, rows 0..mcap of ncap + 1 entries (indices 0..ncap).
// lmat: unsigned 64-bit integers, rows 0..mcap of ncap + 1 entries.
//
// mem says what a record owns: 0 nothing, 1 the row-pointer array(s) and every
// row (full mode), 3 the row-pointer array(s) only (a view on another record's
// rows). Shapers reuse storage when the requested size fits the capacity and
// never clear contents; blocks never move once allocated, so views and row
// pointers held elsewhere stay valid while the owner keeps them.
//
// Records are move-only: a record and its views are tied by raw row pointers,
// so an implicit deep copy would leave the copy pointing at the original.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/report.h"

namespace kodra {

// Row pointers 0..mcap of one plane, and the blocks they point into when the
// record owns its rows.
template <class T>
struct row_array {
  std::vector<T*> ptr;
  std::vector<std::vector<T>> block;

  T* operator[](int i) const { return ptr[static_cast<std::size_t>(i)]; }
  T*& operator[](int i) { return ptr[static_cast<std::size_t>(i)]; }
  bool null() const { return ptr.empty(); }
};

struct qmat {
  int32_t n = 0;       // columns in use
  int32_t m = 0;       // rows in use
  int32_t ncap = 0;    // column capacity, a multiple of 16 (n in pointer mode)
  int32_t mcap = 0;    // row capacity: rows 0..mcap exist
  int32_t k = 0;       // independent rows recorded by the owner
  int32_t extra = 0;   // required minimum distance of a candidate (generation)
  int32_t q = 0;       // field size
  int32_t mem = 0;     // 0, 1 or 3 (see above)
  int32_t valid = 0;   // 1 while a cached content is current
  int32_t number = 0;  // ordinal in the input file or the store
  std::string label;   // at most 55 characters of the block's '?' line
  row_array<uint8_t> a;
  // Pivot column of row i while the record serves as a byte-row echelon basis
  // (an int, so bases address every column); empty for every other owner.
  std::vector<int32_t> piv;

  qmat() = default;
  qmat(const qmat&) = delete;
  qmat& operator=(const qmat&) = delete;
  qmat(qmat&&) = default;
  qmat& operator=(qmat&&) = default;
};

struct wmat {
  int32_t n = 0;     // words per row in use (not coordinates)
  int32_t m = 0;
  int32_t ncap = 0;  // allocated words per row
  int32_t mcap = 0;
  int32_t k = 0;
  int32_t q = 0;
  int32_t mem = 0;
  row_array<uint64_t> b;
  row_array<uint64_t> a;

  wmat() = default;
  wmat(const wmat&) = delete;
  wmat& operator=(const wmat&) = delete;
  wmat(wmat&&) = default;
  wmat& operator=(wmat&&) = default;
};

struct imat {
  int32_t n = 0, m = 0, ncap = 0, mcap = 0, k = 0;
  int32_t marker = 0;  // 3 when the last shaping allocated, 1 when it kept storage
  int32_t q = 0, mem = 0;
  row_array<int32_t> a;

  imat() = default;
  imat(const imat&) = delete;
  imat& operator=(const imat&) = delete;
  imat(imat&&) = default;
  imat& operator=(imat&&) = default;
};

struct lmat {
  int32_t n = 0, m = 0, ncap = 0, mcap = 0, k = 0, q = 0, mem = 0;
  row_array<uint64_t> a;

  lmat() = default;
  lmat(const lmat&) = delete;
  lmat& operator=(const lmat&) = delete;
  lmat(lmat&&) = default;
  lmat& operator=(lmat&&) = default;
};

// Runs an allocation, once more after a failure; false after the second.
// A failure is std::bad_alloc (no memory) or std::length_error (a size no
// container can hold); both end in the caller's assertion report, never in
// an abort.
template <class F>
bool try_twice(F&& allocate) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      allocate();
      return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
  return false;
}

// Plain buffers of the memory layer (reader rows, store records, the slot
// table): `count` is computed by the caller in 64 bits. The allocation goes
// through try_twice; a second failure ends the run with the assertion report
// (unit cons_str, condition `failure`).
template <class T>
void checked_assign(std::vector<T>& v, uint64_t count, const T& value, const char* failure) {
  if (!try_twice([&] { v.assign(static_cast<std::size_t>(count), value); }))
    KODRA_FAIL("cons_str", failure);
}
template <class T>
void checked_reserve(std::vector<T>& v, uint64_t count, const char* failure) {
  if (!try_twice([&] { v.reserve(static_cast<std::size_t>(count)); }))
    KODRA_FAIL("cons_str", failure);
}

// Column capacity of a byte record for n columns: 16 * ((n - 1) / 16 + 1),
// in 64 bits (n near the int range would pass it).
int64_t qmat_column_capacity(int32_t n);

// Row blocks. Each allocation is tried twice; a second failure ends the run
// with the assertion report (unit cons_str).
std::vector<uint8_t> qrow_alloc(int32_t len);   // indices -1..len: len + 2 bytes
void qrow_free(std::vector<uint8_t>& block);
std::vector<uint64_t> wrow_alloc(int32_t n);    // word indices -1..n: n + 2 words
void wrow_free(std::vector<uint64_t>& block);
std::vector<int32_t> irow_alloc(int32_t n);     // int[n + 1]
bool irow_alloc_nocheck(std::vector<int32_t>& out, int32_t n);  // false after two failures
std::vector<uint64_t> lrow_alloc(int32_t n);    // u64[n + 1]

template <class T>
void free_wrapper(std::vector<T>& block) { std::vector<T>().swap(block); }
template <class T>
void free_wrapper2(std::vector<T>& block) { std::vector<T>().swap(block); }

// Byte records. Arguments are rows, columns, field size; each shaper changes
// the record in place and returns it.
qmat& qmat_alloc(qmat& c, int32_t m, int32_t n, int32_t q);
qmat& qmat_free(qmat& c);
qmat& qmat_init(qmat& c, int32_t m, int32_t n, int32_t q);
qmat& qmat_init_fresh(qmat& c, int32_t m, int32_t n, int32_t q);
qmat qmat_alloc_ptrs(int32_t m, int32_t n, int32_t q);
qmat& qmat_free_ptrs(qmat& c);
qmat& qmat_init_ptrs(qmat& c, int32_t m, int32_t n, int32_t q);
// Add 10000 rows when the saved-word count exceeds mcap; existing rows keep
// their contents and addresses.
qmat& qmat_grow(qmat& c, int64_t nwords);
qmat& qmat_grow_full(qmat& c, int64_t nwords);

// Bit-sliced records (w = words per row).
wmat& wmat_alloc(wmat& c, int32_t m, int32_t w, int32_t q);
wmat& wmat_free(wmat& c);
wmat& wmat_free_if(wmat& c);
wmat& wmat_init(wmat& c, int32_t m, int32_t w, int32_t q);
wmat& wmat_alloc_ptrs(wmat& c, int32_t m, int32_t w, int32_t q);
wmat& wmat_free_ptrs(wmat& c);
wmat& wmat_init_ptrs(wmat& c, int32_t m, int32_t w, int32_t q);
// Add 100 rows to both planes when the saved-word count exceeds mcap.
wmat& wmat_grow(wmat& c, int64_t nwords);

// Integer records.
imat& imat_alloc(imat& c, int32_t m, int32_t n, int32_t q);
imat& imat_free(imat& c);
imat& imat_init(imat& c, int32_t m, int32_t n, int32_t q);
lmat& lmat_alloc(lmat& c, int32_t m, int32_t n, int32_t q);
lmat& lmat_free(lmat& c);
lmat& lmat_init(lmat& c, int32_t m, int32_t n, int32_t q);

}  // namespace kodra
