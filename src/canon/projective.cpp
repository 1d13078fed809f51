/*
 * Numbers projective points, turns numbers back into column vectors, and builds a cached table of
 * simplex codewords from them. Encoding and decoding walk the same blocks of sizes 1, q, q^2 and
 * so on, so the two must change together. Column scaling and codeword addition read the current
 * field tables, which therefore have to belong to the q in use. The codeword build fills a point
 * matrix first, then follows the Gray code so that each row comes from the previous one by a
 * single vector addition.
 */
#include "canon/projective.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "core/field.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "linalg/row_ops.h"

namespace kodra {

qmat pcwords;
int32_t pcwords_k = 0;
int32_t pcwords_q = 0;
qmat point_matrix;

namespace {

constexpr const char* kUnit = "orbit";
// Larger than the limits the functions below test, so a saturated count fails their size checks
// like any oversized space.
constexpr int64_t kSaturated = std::numeric_limits<int64_t>::max();

}  // namespace

int64_t pg_point_count(int32_t q, int32_t k) {
  if (k <= 0 || q < 2) return 0;
  int64_t count = 0;
  int64_t power = 1;  // q^t
  for (int32_t t = 0; t < k; ++t) {
    count += power;
    if (t + 1 < k) {
      // Tested by division before multiplying, so power itself cannot overflow.
      if (power > (int64_t{1} << 62) / q) return kSaturated;
      power *= q;
    }
    if (count > (int64_t{1} << 62)) return kSaturated;
  }
  return count;
}

// Strips whole blocks off p, then writes the rest in base q. For q = 3, k = 3, p = 7: removing
// blocks 1 and 3 leaves r = 3 in block t = 2, so v[1] = 1, x = 2 and the vector is (1,0,2).
void pg_point_vector(int32_t q, int32_t k, int64_t p, int32_t* v) {
  if (p < 1 || p > pg_point_count(q, k)) KODRA_FAIL(kUnit, "(p<1)||(p>(q^k-1)/(q-1))");
  for (int32_t i = 1; i <= k; ++i) v[i] = 0;
  int64_t r = p;
  int64_t block = 1;  // q^t, the size of block t
  int32_t t = 0;
  while (r > block) {
    r -= block;
    block *= q;
    ++t;
  }
  v[k - t] = 1;
  int64_t x = r - 1;
  // x is below q^t, so its digits stay under the leading 1.
  for (int32_t i = k; x > 0; --i) {
    v[i] = static_cast<int32_t>(x % q);
    x /= q;
  }
}

void pg_point_to_column(qmat& M, int64_t p) {
  const int32_t k = M.m;
  std::vector<int32_t> v(static_cast<std::size_t>(k) + 1);
  pg_point_vector(M.q, k, p, v.data());
  const int32_t column = static_cast<int32_t>(p);
  for (int32_t i = 1; i <= k; ++i) M.a[i][column] = static_cast<uint8_t>(v[static_cast<std::size_t>(i)]);
}

void pg_points_matrix(qmat& M, int32_t q) {
  // Set first because pg_point_to_column takes the field size from M.
  M.q = q;
  const int64_t P = pg_point_count(q, M.m);
  for (int64_t p = 1; p <= P; ++p) pg_point_to_column(M, p);
}

// Inverse of pg_point_vector: with q = 3, column (1,0,2) has i = 1, before = 1 + 3 = 4 and value =
// 2, giving point 7.
int32_t pg_column_to_point(qmat& M, int32_t j) {
  const int32_t k = M.m;
  const int32_t q = M.q;
  if (pg_point_count(q, k) > std::numeric_limits<int32_t>::max())
    KODRA_FAIL(kUnit, "(q^k-1)/(q-1)>INT_MAX");
  int32_t i = 1;
  while (i <= k && M.a[i][j] == 0) ++i;
  if (i > k) return 0;
  const int a = M.a[i][j];
  if (a != 1) {
    const int* mul = gf_mul[gf_inv[a]];
    for (int32_t r = i; r <= k; ++r) M.a[r][j] = static_cast<uint8_t>(mul[M.a[r][j]]);
  }
  // Points before block t = k - i: 1 + q + ... + q^(t-1); then the offset.
  int64_t before = 0;
  int64_t power = 1;
  for (int32_t s = 0; s < k - i; ++s) {
    before += power;
    power *= q;
  }
  int64_t value = 0;
  for (int32_t r = i + 1; r <= k; ++r) value = value * q + M.a[r][j];
  return static_cast<int32_t>(1 + before + value);
}

int32_t columns_to_points(qmat& M) {
  const int32_t n = M.n;
  // The arrays are cleared at indices 0..n, hence the limit of MAXH - 1.
  if (n > MAXH - 1) KODRA_FAIL(kUnit, "(MAXH-1)<M.n");
  invt_allocate();
  for (int32_t j = 0; j <= n; ++j) {
    invt.pointnum[j] = 0;
    invt.INPinvcolval[j] = 0;
    invt.pointrank[j] = 0;
  }
  // vecrank is read only where infsettv has it (columns 1..infsettv.n).
  const int32_t marked = infsettv.mem == 1
                             ? std::min<int32_t>(infsettv.n,
                                                 static_cast<int32_t>(infsettv.vecrank.size()) - 1)
                             : 0;
  std::unordered_map<int32_t, int32_t> index_of;  // point number -> its v
  int32_t count = 0;
  int32_t largest = 1;
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t p = pg_column_to_point(M, j);
    if (p == 0) continue;
    // A repeated point keeps the index and rank of its first column; only its multiplicity grows.
    auto [it, fresh] = index_of.try_emplace(p, count + 1);
    if (!fresh) {
      const int32_t v = it->second;
      invt.INPinvcolval[v] += 1;
      largest = std::max(largest, invt.INPinvcolval[v]);
      continue;
    }
    ++count;
    invt.pointnum[count] = p;
    invt.INPinvcolval[count] = 1;
    if (j <= marked && infsettv.vecrank[static_cast<std::size_t>(j)] > 0)
      invt.pointrank[count] = infsettv.vecrank[static_cast<std::size_t>(j)];
  }
  invt.pointnum[0] = largest;
  return count;
}

void gray_start(gray_code& g, int32_t q, int32_t k) {
  g.q = q;
  g.k = k;
  g.a.assign(static_cast<std::size_t>(k) + 1, 0);
  g.o.assign(static_cast<std::size_t>(k) + 1, 1);
  g.f.resize(static_cast<std::size_t>(k) + 1);
  for (int32_t j = 0; j <= k; ++j) g.f[static_cast<std::size_t>(j)] = j + 1;
  g.j = 1;
}

// For q = 3, k = 2 the digits (a[1],a[2]) run (1,0), (1,1), (2,1), (0,1), then g.j = 3 ends the
// walk after P = 4 messages.
int32_t gray_next(gray_code& g, int32_t* old) {
  const int32_t j = g.j;
  if (j > g.k) return 0;
  int32_t* a = g.a.data();
  int32_t* o = g.o.data();
  int32_t* f = g.f.data();
  *old = a[j];
  a[j] = (a[j] + 1) % g.q;
  o[j] -= 1;
  f[0] = 1;
  if (o[j] == 0) {
    // An exhausted digit hands its focus pointer down, so the next higher digit moves without a
    // search loop.
    f[j - 1] = f[j];
    f[j] = j + 1;
    o[j] = g.q - 1;
    g.j = f[0];
  } else {
    g.j = 1;
  }
  return j;
}

void simplex_codewords(qmat& points, int32_t q, int32_t k) {
  // On a cache hit points stays untouched and nothing is written.
  if (pcwords.valid == 1 && pcwords_k == k && pcwords_q == q && pcwords.mem == 1) return;
  if (k - 1 > MDPG) KODRA_FAIL(kUnit, "k-1>MDPG");
  if (k < 1) KODRA_FAIL(kUnit, "k<1");
  if (q != field_q) KODRA_FAIL(kUnit, "q!=field_q");
  const int64_t P = pg_point_count(q, k);
  if (P > PG_MAX_POINTS) KODRA_FAIL(kUnit, "(q^k-1)/(q-1)>PG_MAX_POINTS");
  const int32_t count = static_cast<int32_t>(P);
  // Stays 0 until the table is complete, so a half-built one is not taken as current.
  pcwords.valid = 0;
  qmat_init(pcwords, count, count, q);
  qmat_init(points, k, count, q);
  pg_points_matrix(points, q);
  write_infsets_and_mat("RRR", points, k, 1);

  // Row i + 1 := row i + (new - old digit) x row j of the points: one vector
  // addition per codeword.
  std::memset(pcwords.a[0] + 1, 0, static_cast<std::size_t>(count));
  gray_code g;
  gray_start(g, q, k);
  int32_t old = 0;
  int32_t i = 0;
  for (int32_t j = gray_next(g, &old); j != 0; j = gray_next(g, &old)) {
    // The step is +1 on element numbers, which need not be a constant field difference when q is
    // not prime, so the delta is computed in the field each time. For q = 3, going from 2 to 0
    // gives 0 - 2 = 1.
    const int delta = gf_add[g.a[static_cast<std::size_t>(j)]][gf_neg[old]];
    uint8_t* row = pcwords.a[i + 1];
    std::memcpy(row + 1, pcwords.a[i] + 1, static_cast<std::size_t>(count));
    row_addmul(row, points.a[j], delta, count);
    ++i;
  }
  if (i != count) KODRA_FAIL(kUnit, "i!=(q^k-1)/(q-1)");

  // The point rows are needed only as addends in the loop above.
  qmat_free(points);
  pcwords.valid = 1;
  pcwords_k = k;
  pcwords_q = q;
}

}  // namespace kodra
