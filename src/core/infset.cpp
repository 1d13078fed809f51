/*
 * Allocates, reshapes and frees the information-set record and the two code arrays, keeping
 * storage between codes. Each init function reuses what is there when the new sizes fit the
 * recorded capacities; otherwise it frees any old storage, allocates anew and records new
 * capacities. The mem flags steer this: 0 makes a free do nothing, 1 allows reuse. Template
 * helpers do the work for mata and mataw, which differ in record type and in their shaping and
 * release calls.
 */
#include "core/infset.h"

#include <new>
#include <stdexcept>

#include "core/report.h"

namespace kodra {

infset infsettv;
dinvar_record dinvar;
std::vector<qmat> mata_storage;
std::vector<wmat> mataw_storage;

namespace {

constexpr const char* kUnit = "cons_str";

template <class T>
void release_checked(std::vector<T>& v, const char* null_failure) {
  // Read before the swap, which leaves v empty in either case. Swapping with a temporary also
  // gives the memory back, which clear would not.
  const bool was_null = v.empty();
  std::vector<T>().swap(v);
  if (was_null) KODRA_FAIL(kUnit, null_failure);
}

// mata and mataw are handled alike: storage of count + 1 records (elements
// -1..count-1), each shaped by `shape`; `failure` names the array.
template <class R, class Shape>
void records_alloc(std::vector<R>& storage, int32_t count, const char* failure, Shape shape) {
  if (count < 0) KODRA_FAIL(kUnit, "count<0");
  if (!try_twice([&] {
        // The new vector is complete before the swap, so a failed attempt leaves storage as it
        // was. A count of 0 still gives one record, element -1.
        std::vector<R> fresh(static_cast<std::size_t>(count) + 1);
        storage.swap(fresh);
      }))
    KODRA_FAIL(kUnit, failure);
  for (R& element : storage) shape(element);
}

template <class R, class Release>
void records_free(std::vector<R>& storage, int32_t& mem, Release release) {
  if (mem == 0) return;
  const bool was_null = storage.empty();
  for (R& element : storage) release(element);
  std::vector<R>().swap(storage);
  mem = 0;
  if (was_null) KODRA_FAIL(kUnit, "NULL==&(c[-1])");
}

// When the array holds `cap` + 1 full records and elements -1..count-1 all
// have room for m x n, sets their shape to m x n over q (k cleared) and gives
// true; false when the caller must reallocate.
template <class R>
bool records_reshape(std::vector<R>& storage, int32_t mem, int32_t cap, int32_t m, int32_t n,
                     int32_t q, int32_t count) {
  if (mem != 1 || count > cap || storage.size() != static_cast<std::size_t>(cap) + 1) return false;
  // All needed records are tested before the first is changed, so a false result leaves every
  // shape intact. With cap = 9 and count = 6 this covers elements -1..5, while elements 6..8 keep
  // their old shape.
  for (int32_t i = -1; i <= count - 1; ++i) {
    const R& e = storage[static_cast<std::size_t>(i + 1)];
    if (e.mem != 1 || n > e.ncap || m > e.mcap) return false;
  }
  for (int32_t i = -1; i <= count - 1; ++i) {
    R& e = storage[static_cast<std::size_t>(i + 1)];
    e.n = n;
    e.m = m;
    e.q = q;
    e.k = 0;
  }
  return true;
}

}  // namespace

infset& infset_alloc(infset& c, int32_t k, int32_t n, int32_t sets) {
  if (k < 0 || n < 0 || sets < 0) KODRA_FAIL(kUnit, "(k<0)||(n<0)||(sets<0)");
  c.n = n;
  c.kdim = k;
  c.ncap = n;
  c.kcap = k;
  c.setscap = sets;
  const std::size_t rows = static_cast<std::size_t>(sets) + 1;
  c.a.ptr.clear();
  c.a.block.clear();
  try {  // one attempt only
    c.a.ptr.assign(rows, nullptr);
    // Room for every row is taken here, inside the try, so the push_back calls below do not have
    // to grow block.
    c.a.block.reserve(rows);
  } catch (const std::bad_alloc&) {
    KODRA_FAIL(kUnit, "c.a==NULL");
  } catch (const std::length_error&) {
    KODRA_FAIL(kUnit, "c.a==NULL");
  }
  for (int32_t i = 0; i <= sets; ++i) {
    c.a.block.push_back(irow_alloc(k));
    c.a[i] = c.a.block.back().data();
  }
  c.Aspec = lrow_alloc(n);
  c.Bspec = lrow_alloc(n);
  c.k = irow_alloc(sets);
  c.lcv = irow_alloc(sets);
  c.vecrank = irow_alloc(n);
  if (c.vecrank.empty()) KODRA_FAIL(kUnit, "c.vecrank==NULL");
  c.prop = irow_alloc(n);
  // Set last, once the arrays are in place, since infset_free and infset_init take 1 to mean a
  // complete record.
  c.mem = 1;
  return c;
}

infset& infset_free(infset& c) {
  if (c.mem == 0) return c;
  const bool a_null = c.a.null();
  std::vector<std::vector<int32_t>>().swap(c.a.block);
  std::vector<int32_t*>().swap(c.a.ptr);
  if (a_null) KODRA_FAIL(kUnit, "NULL==c.a");
  release_checked(c.Aspec, "NULL==c.Aspec");
  release_checked(c.Bspec, "NULL==c.Bspec");
  release_checked(c.k, "NULL==c.k");
  release_checked(c.lcv, "NULL==c.lcv");
  release_checked(c.vecrank, "NULL==c.vecrank");
  release_checked(c.prop, "NULL==c.prop");
  c.mem = 0;
  return c;
}

infset& infset_init(infset& c, int32_t k, int32_t n, int32_t mode) {
  // The set count n / k + 4 needs a positive dimension; a code of rank 0
  // must be rejected by the caller before it gets here.
  if (k < 1) KODRA_FAIL(kUnit, "k<1");
  if (n < 0) KODRA_FAIL(kUnit, "n<0");
  c.kdim = k;
  c.n = n;
  c.step = 0;
  // For n = 23 and k = 4 this gives 5 + 4 = 9 sets; mode 3 fixes the count at 3 whatever the
  // sizes.
  c.sets = (mode == 3) ? 3 : n / k + 4;
  // On reuse the capacities stay at those of the allocation, so a later, larger code that still
  // fits them needs no new memory either.
  if (c.mem == 1 && n <= c.ncap && k <= c.kcap && c.sets <= c.setscap) return c;
  if (c.mem == 1) infset_free(c);
  const int32_t sets = c.sets;
  infset_alloc(c, k, n, sets);
  return c;
}

// ---- mata ----

void mata_alloc(int32_t m, int32_t n, int32_t q, int32_t count) {
  records_alloc(mata_storage, count, "NULL==mata", [&](qmat& e) { qmat_alloc(e, m, n, q); });
  dinvar.matacount = count;
  dinvar.matacap = count;
  dinvar.matamem = 1;
}

void mata_free() {
  records_free(mata_storage, dinvar.matamem, [](qmat& e) { qmat_free(e); });
}

void mata_init(int32_t m, int32_t n, int32_t q, int32_t count) {
  // matacount follows the request even on reuse, while matacap keeps the allocated count that
  // records_reshape compares with.
  dinvar.matacount = count;
  if (records_reshape(mata_storage, dinvar.matamem, dinvar.matacap, m, n, q, count)) return;
  if (dinvar.matamem == 1) mata_free();
  mata_alloc(m, n, q, count);
}

// ---- mataw ----

void mataw_alloc(int32_t m, int32_t w, int32_t q, int32_t count) {
  records_alloc(mataw_storage, count, "NULL==mataw", [&](wmat& e) { wmat_alloc(e, m, w, q); });
  dinvar.matawcount = count;
  dinvar.matawcap = count;
  dinvar.matawmem = 1;
}

void mataw_free() {
  records_free(mataw_storage, dinvar.matawmem, [](wmat& e) { wmat_free_if(e); });
}

void mataw_init(int32_t m, int32_t w, int32_t q, int32_t count) {
  dinvar.matawcount = count;
  // w is passed where mata passes n, so it is checked against ncap and stored in the n of each
  // reshaped record.
  if (records_reshape(mataw_storage, dinvar.matawmem, dinvar.matawcap, m, w, q, count)) return;
  if (dinvar.matawmem == 1) mataw_free();
  mataw_alloc(m, w, q, count);
}

}  // namespace kodra
