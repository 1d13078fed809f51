/*
 * Enumerates one codeword per scalar class of a code and derives its weight spectrum, a
 * minimum-distance test, a store ordered by weight and, per coordinate, how many of the lightest
 * words are non-zero there. The entry points put their mode flags into the shared record infsettv,
 * and spectrum_all_codewords then checks the size, prepares the information set and starts the
 * enumeration. Results come back in the same record, so the next run replaces them. The sort
 * relies on Aspec, nwords and the stored rows all coming from one run. Merging proportional
 * columns of a matrix is a separate job that shares only infsettv.
 */
#include "distance/spectrum.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "distance/enumerate.h"
#include "linalg/infsets.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "dist";

// Bytes of one stored row with its row pointer and allocation overhead.
uint64_t store_row_bytes(const qmat& code) {
  constexpr uint64_t overhead = 24 + 8 + 16;  // vector header, row pointer, allocator
  if (word_packing) {
    const uint64_t words = static_cast<uint64_t>((code.n - 1) / 64 + 1) + 2;
    // Doubled for the two bit planes. For n = 100 a plane row has 2 data words and 2 header words,
    // 32 bytes, plus 48 of overhead, so one codeword costs 160 bytes.
    return 2 * (words * 8 + overhead);
  }
  return static_cast<uint64_t>(qmat_column_capacity(code.n)) + 2 + overhead;
}

// Also clears exact, found and nwords, so that no outcome of an earlier run is taken for this
// one's.
void set_modes(uint8_t countmode, uint8_t savewords, int stopw, int wtarget) {
  infsettv.countmode = countmode;
  infsettv.savewords = savewords;
  infsettv.exact = 0;
  infsettv.found = 0;
  infsettv.stopw = stopw;
  infsettv.wtarget = wtarget;
  infsettv.nwords = 0;
}

// Stable counting sort of rows 1..nwords by weight, moving row pointers only.
// Before: Aspec holds the spectrum of those rows. After: Bspec[w] is the last
// row of weight w (0 when no row has weight w); row 0 and the rows past
// nwords keep their pointers.
template <class T, class Weight>
void place_by_weight(std::vector<T*>& a, std::vector<T*>* b, int64_t count, int n, Weight weight) {
  // Placement overwrites pointers that are still to be read, so it works from a copy; entry 0 is
  // included to keep the row numbers equal to the indices.
  const std::vector<T*> old_a(a.begin(), a.begin() + count + 1);  // the old order
  std::vector<T*> old_b;
  if (b != nullptr) old_b.assign(b->begin(), b->begin() + count + 1);
  for (int64_t i = 1; i <= count; ++i) {
    const auto r = static_cast<std::size_t>(i);
    const uint64_t w = weight(old_a[r]);
    // The check must come before the weight is used as an index into Bspec.
    if (w > static_cast<uint64_t>(n)) KODRA_FAIL(kUnit, "stored weight > n");
    const auto to = static_cast<std::size_t>(++infsettv.Bspec[static_cast<std::size_t>(w)]);
    a[to] = old_a[r];
    if (b != nullptr) (*b)[to] = old_b[r];
  }
}

void sort_store_by_weight(int n) {
  const int64_t count = infsettv.nwords;
  int64_t s = 0;
  for (int w = 0; w <= n; ++w) {
    infsettv.Bspec[static_cast<std::size_t>(w)] = 0;
    if (infsettv.Aspec[static_cast<std::size_t>(w)] != 0) {
      // Bspec starts as the number of lighter rows and is raised before each placement. With two
      // words of weight 3 and five of weight 4 it starts at 0 and 2 and ends at 2 and 7, the last
      // row of each weight.
      infsettv.Bspec[static_cast<std::size_t>(w)] = static_cast<uint64_t>(s);
      s += static_cast<int64_t>(infsettv.Aspec[static_cast<std::size_t>(w)]);
    }
  }
  // If the counts and the stored rows disagreed, the destinations would be wrong or leave part of
  // the store unsorted.
  if (s != count) KODRA_FAIL(kUnit, "Aspec does not sum to nwords");
  if (count == 0) return;
  if (word_packing) {
    wmat& S = codeword_store;
    place_by_weight(S.a.ptr, S.b.null() ? nullptr : &S.b.ptr, count, n,
                    [](const uint64_t* row) { return row[0]; });
  } else {
    // Byte rows split the weight over two header bytes, high byte at -1: weight 300 is stored as 1
    // and 44.
    place_by_weight(dmatq.a.ptr, static_cast<std::vector<uint8_t*>*>(nullptr), count, n,
                    [](const uint8_t* row) { return static_cast<uint64_t>(row[-1]) * 256 + row[0]; });
  }
}

bool sorted_by_weight(const qmat& code, bool set_byte_count) {
  if (!spectrum_save(code)) return false;
  if (word_packing) codeword_store.m = static_cast<int32_t>(infsettv.nwords);
  sort_store_by_weight(code.n);
  if (!word_packing && set_byte_count) dmatq.m = static_cast<int32_t>(infsettv.nwords);
  return true;
}

}  // namespace

uint64_t scalar_classes(int k, int q) {
  if (k <= 0 || q < 2) return 0;
  const uint64_t top = std::numeric_limits<uint64_t>::max();
  uint64_t t = 0;
  for (int i = 1; i <= k; ++i) {
    // Tested before multiplying, so the step cannot wrap. For q = 3 the values run 1, 4, 13.
    if (t > (top - 1) / static_cast<uint64_t>(q)) return top;
    t = t * static_cast<uint64_t>(q) + 1;
  }
  return t;
}

bool all_codewords_fit(const qmat& code, int copies) {
  const uint64_t rows = scalar_classes(code.k, code.q);
  const uint64_t max_rows = static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) - 1;
  const uint64_t row_bytes = store_row_bytes(code) * static_cast<uint64_t>(std::max(copies, 1));
  // Dividing the byte limit instead of multiplying by the row count keeps a saturated count from
  // overflowing.
  if (rows <= max_rows && rows <= kAllCodewordsMaxBytes / row_bytes) return true;
  std::printf("\n Code %d [%d,%d] over GF(%d): %llu codewords (one per scalar class) are too many to store"
              " (limit %llu rows and %llu MiB); code skipped\n",
              code.number, code.n, code.k, code.q, static_cast<unsigned long long>(rows),
              static_cast<unsigned long long>(std::min(max_rows, kAllCodewordsMaxBytes / row_bytes)),
              static_cast<unsigned long long>(kAllCodewordsMaxBytes >> 20));
  return false;
}

bool spectrum_all_codewords(const qmat& code) {
  // Cleared before the size check, so a refused code leaves a word count of 0.
  infsettv.nwords = 0;
  if (infsettv.savewords && !all_codewords_fit(code, 1)) return false;
  if (code.m < 1) {
    // No rows: no non-zero codeword, and an empty store.
    infset_init(infsettv, 1, code.n, 3);
    std::fill(infsettv.Aspec.begin(), infsettv.Aspec.begin() + code.n + 1, uint64_t{0});
    infsettv.b = 0;
    // Rank 0 makes mindist_atleast_required_full answer 0 for an empty matrix whenever code.k is
    // positive.
    infsettv.k[1] = 0;
    infsettv.lcv[1] = 0;
    if (word_packing) codeword_store.m = 0;
    else dmatq.m = 0;
    return true;
  }
  rank_and_first_infset(code);
  std::fill(infsettv.Aspec.begin(), infsettv.Aspec.begin() + code.n + 1, uint64_t{0});
  mata(0).n = code.n;
  enum_inner_by_field(1, 1, 1);
  return true;
}

// With savewords 0 the size check is not reached, so the ignored result is true.
void spectrum_count(const qmat& code) {
  set_modes(1, 0, 0, code.n);
  spectrum_all_codewords(code);
}

bool spectrum_save(const qmat& code) {
  set_modes(1, 1, 0, code.n);
  return spectrum_all_codewords(code);
}

int mindist_atleast_required_full(const qmat& code) {
  set_modes(0, 0, code.extra - 1, code.n);
  infsettv.minwt = code.n;
  spectrum_all_codewords(code);
  // The rank is tested before found: dependent rows have a non-trivial combination equal to zero,
  // which fails the test whatever the enumeration met.
  if (infsettv.k[1] < code.k) return 0;
  return infsettv.found ? 0 : 1;
}

bool all_codewords_sorted_by_weight(const qmat& code) { return sorted_by_weight(code, true); }

bool all_codewords_sorted_old(const qmat& code) { return sorted_by_weight(code, false); }

void projective_columns(qmat& code) {
  const int m = code.m, n = code.n;
  // The record is shaped anew only when prop may lack room for n + 1 entries.
  if (infsettv.mem != 1 || infsettv.ncap < n) infset_init(infsettv, std::max(m, 1), n, 3);
  std::fill(infsettv.prop.begin(), infsettv.prop.begin() + n + 1, 0);
  qmat N;
  qmat_init(N, m, n, code.q);
  int c = 0;
  std::vector<int> normal(static_cast<std::size_t>(m) + 1);
  for (int j = 1; j <= n; ++j) {
    int top = 1;
    while (top <= m && code.a[top][j] == 0) ++top;
    if (top > m) {
      ++infsettv.prop[0];
      continue;
    }
    // Scaling by the inverse of the leading entry makes proportional columns equal: over GF(5) the
    // column (0, 2, 4) is multiplied by 3 and becomes (0, 1, 2).
    const int a = gf_inv[code.a[top][j]];
    for (int r = 1; r <= m; ++r) normal[static_cast<std::size_t>(r)] = gf_mul[a][code.a[r][j]];
    int same = 0;
    for (int t = 1; t <= c && same == 0; ++t) {
      int r = 1;
      while (r <= m && N.a[r][t] == normal[static_cast<std::size_t>(r)]) ++r;
      // r passes m only when all rows agree, so t is the earlier column with the same normal form.
      if (r > m) same = t;
    }
    if (same != 0) {
      ++infsettv.prop[same];
      continue;
    }
    ++c;
    infsettv.prop[c] = 1;
    for (int r = 1; r <= m; ++r) N.a[r][c] = static_cast<uint8_t>(normal[static_cast<std::size_t>(r)]);
  }
  // The code takes N's rows; its old rows go with N.
  std::swap(code.a, N.a);
  // The capacities and the allocation state must travel with the rows, so that each record still
  // describes the storage it holds when N is freed.
  std::swap(code.ncap, N.ncap);
  std::swap(code.mcap, N.mcap);
  std::swap(code.mem, N.mem);
  code.n = c;
  qmat_free(N);
}

bool minweight_support_counts(const qmat& code) {
  if (!all_codewords_sorted_by_weight(code)) return false;
  const int n = code.n;
  imat table;
  imat_init(table, 5, n, code.q);
  std::fill(table.a[1], table.a[1] + n + 1, 0);
  // If there is no non-zero word, d ends at n + 1 and a row of zeros is still appended.
  int d = 1;
  while (d <= n && infsettv.Aspec[static_cast<std::size_t>(d)] == 0) ++d;
  int32_t total = 0;
  if (d <= n) {
    const int64_t c = static_cast<int64_t>(infsettv.Aspec[static_cast<std::size_t>(d)]);
    // After the sort, the Aspec[d] words of minimum weight are exactly the first rows of the
    // store.
    for (int64_t i = 1; i <= c; ++i) {
      for (int j = 1; j <= n; ++j) {
        bool nonzero;
        if (word_packing) {
          // Coordinates are one-based and data words start at 1, so j = 65 is bit 0 of word 2.
          const int w = 1 + (j - 1) / 64;
          const uint64_t bit = uint64_t{1} << ((j - 1) % 64);
          const uint64_t a = codeword_store.a[static_cast<int>(i)][w];
          const uint64_t b = code.q == 2 ? 0 : codeword_store.b[static_cast<int>(i)][w];
          // For q = 3 a coordinate counts as non-zero when its two plane bits differ; for larger q
          // either bit is enough.
          const uint64_t support = code.q == 2 ? a : (code.q == 3 ? (a ^ b) : (a | b));
          nonzero = (support & bit) != 0;
        } else {
          nonzero = dmatq.a[static_cast<int>(i)][j] != 0;
        }
        if (nonzero) {
          ++table.a[1][j];
          ++total;
        }
      }
    }
  }
  // Each of the c words contributes d coordinates, so entry 0 holds c * d: 7 words of weight 3
  // give 21.
  table.a[1][0] = total;
  append_imat("RES", table, 1, 1);
  imat_free(table);
  return true;
}

}  // namespace kodra
