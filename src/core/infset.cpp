#include "core/infset.h"

#include <new>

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
  const bool was_null = v.empty();
  std::vector<T>().swap(v);
  if (was_null) KODRA_FAIL(kUnit, null_failure);
}

// Allocates `count` default records, trying twice.
template <class R>
bool records_alloc(std::vector<R>& storage, std::size_t count) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      std::vector<R> fresh(count);
      storage.swap(fresh);
      return true;
    } catch (const std::bad_alloc&) {
    }
  }
  return false;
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
    c.a.block.reserve(rows);
  } catch (const std::bad_alloc&) {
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
  c.sets = (mode == 3) ? 3 : n / k + 4;
  if (c.mem == 1 && n <= c.ncap && k <= c.kcap && c.sets <= c.setscap) return c;
  if (c.mem == 1) infset_free(c);
  const int32_t sets = c.sets;
  infset_alloc(c, k, n, sets);
  return c;
}

// ---- mata ----

void mata_alloc(int32_t m, int32_t n, int32_t q, int32_t count) {
  if (count < 0) KODRA_FAIL(kUnit, "count<0");
  if (!records_alloc(mata_storage, static_cast<std::size_t>(count) + 1))
    KODRA_FAIL(kUnit, "NULL==mata");
  for (qmat& element : mata_storage) qmat_alloc(element, m, n, q);
  dinvar.matacount = count;
  dinvar.matacap = count;
  dinvar.matamem = 1;
}

void mata_free() {
  if (dinvar.matamem == 0) return;
  const bool was_null = mata_storage.empty();
  for (qmat& element : mata_storage) qmat_free(element);
  std::vector<qmat>().swap(mata_storage);
  dinvar.matamem = 0;
  if (was_null) KODRA_FAIL(kUnit, "NULL==&(c[-1])");
}

void mata_init(int32_t m, int32_t n, int32_t q, int32_t count) {
  dinvar.matacount = count;
  bool fits = dinvar.matamem == 1 && count <= dinvar.matacap &&
              mata_storage.size() == static_cast<std::size_t>(dinvar.matacap) + 1;
  for (int32_t i = -1; fits && i <= count - 1; ++i) {
    const qmat& e = mata(i);
    fits = e.mem == 1 && n <= e.ncap && m <= e.mcap;
  }
  if (fits) {
    for (int32_t i = -1; i <= count - 1; ++i) {
      qmat& e = mata(i);
      e.n = n;
      e.m = m;
      e.q = q;
      e.k = 0;
    }
    return;
  }
  if (dinvar.matamem == 1) mata_free();
  mata_alloc(m, n, q, count);
}

// ---- mataw ----

void mataw_alloc(int32_t m, int32_t w, int32_t q, int32_t count) {
  if (count < 0) KODRA_FAIL(kUnit, "count<0");
  if (!records_alloc(mataw_storage, static_cast<std::size_t>(count) + 1))
    KODRA_FAIL(kUnit, "NULL==mataw");
  for (wmat& element : mataw_storage) wmat_alloc(element, m, w, q);
  dinvar.matawcount = count;
  dinvar.matawcap = count;
  dinvar.matawmem = 1;
}

void mataw_free() {
  if (dinvar.matawmem == 0) return;
  const bool was_null = mataw_storage.empty();
  for (wmat& element : mataw_storage)
    if (element.mem != 0) wmat_free(element);
  std::vector<wmat>().swap(mataw_storage);
  dinvar.matawmem = 0;
  if (was_null) KODRA_FAIL(kUnit, "NULL==&(c[-1])");
}

void mataw_init(int32_t m, int32_t w, int32_t q, int32_t count) {
  dinvar.matawcount = count;
  bool fits = dinvar.matawmem == 1 && count <= dinvar.matawcap &&
              mataw_storage.size() == static_cast<std::size_t>(dinvar.matawcap) + 1;
  for (int32_t i = -1; fits && i <= count - 1; ++i) {
    const wmat& e = mataw(i);
    fits = e.mem == 1 && w <= e.ncap && m <= e.mcap;
  }
  if (fits) {
    for (int32_t i = -1; i <= count - 1; ++i) {
      wmat& e = mataw(i);
      e.n = w;
      e.m = m;
      e.q = q;
      e.k = 0;
    }
    return;
  }
  if (dinvar.matawmem == 1) mataw_free();
  mataw_alloc(m, w, q, count);
}

}  // namespace kodra
