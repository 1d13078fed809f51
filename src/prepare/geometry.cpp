#include "prepare/geometry.h"

#include <cstdio>
#include <vector>

#include "canon/canon.h"
#include "canon/invariant_order.h"
#include "canon/projective.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "linalg/rank.h"
#include "prepare/incidence.h"
#include "prepare/linear_map.h"

namespace kodra {

int32_t pgn = 0;
int32_t allaut = 0;
int32_t WRONg = 0;
int32_t alllpg = 0;

namespace {

constexpr const char* kUnit = "canon_int";
// The sums s_v are kept modulo this prime.
constexpr int64_t kValueModulus = 113;

void label_structure() {
  invt_sort(invt);
  invt_branches(invt);
  set_invt_mainval(invt);
  invt_cells(invt);
  invt_on = 1;
  mat_canonize(1);
}

// Coarse structure on the d distinct points of invt, with its colours.
void build_coarse(int32_t d) {
  qmat_init(mat, pgn, d, 2);
  std::vector<int64_t> sums(static_cast<std::size_t>(d) + 1, 0);
  for (int32_t i = 1; i <= pgn; ++i) {
    const uint8_t* word = pcwords.a[i];
    uint8_t* row = mat.a[i];
    int64_t weight = 0;  // weight of the code's codeword of hyperplane i
    for (int32_t v = 1; v <= d; ++v) {
      row[v] = word[invt.pointnum[v]] != 0 ? 1 : 0;
      if (row[v] != 0) weight += invt.INPinvcolval[v];
    }
    for (int32_t v = 1; v <= d; ++v)
      if (row[v] != 0) sums[static_cast<std::size_t>(v)] += weight;
  }
  for (int32_t v = 1; v <= d; ++v) {
    const int64_t s = sums[static_cast<std::size_t>(v)] % kValueModulus;
    invt.invcolval[v] = static_cast<int32_t>(invt.INPinvcolval[v] * kValueModulus + s);
  }
  invt.n = d;
}

// Finer structure: every point of the space, coloured by multiplicity.
void build_finer(int32_t d) {
  if (pgn > MAXH - 1) KODRA_FAIL(kUnit, "(MAXH-1)<pgn");
  qmat_init(mat, pgn, pgn, 2);
  for (int32_t i = 1; i <= pgn; ++i) {
    const uint8_t* word = pcwords.a[i];
    uint8_t* row = mat.a[i];
    for (int32_t p = 1; p <= pgn; ++p) row[p] = word[p] != 0 ? 1 : 0;
  }
  for (int32_t p = 1; p <= pgn; ++p) invt.invcolval[p] = 0;
  for (int32_t v = 1; v <= d; ++v) invt.invcolval[invt.pointnum[v]] = invt.INPinvcolval[v];
  // The point list stays 1..d; what lies past it is cleared, so nothing
  // of an earlier code is read as a point label of this structure.
  for (int32_t p = d + 1; p <= pgn; ++p) invt.pointnum[p] = invt.INPinvcolval[p] = invt.pointrank[p] = 0;
  invt.n = pgn;
}

// 1 when every generator of the last search passes the linear-map check;
// the images of the unit points e_1..e_k (the distinct points with a
// positive pointrank) are written into the frame first.
bool generators_linear(int32_t d, int32_t k, int32_t q) {
  if (ngens <= 0) return true;
  allaut += 1;
  linear_map_tables_fit(k, q);
  for (int32_t u = 1; u <= ngens; ++u) {
    for (int32_t v = 1; v <= d; ++v)
      if (invt.pointrank[v] > 0) point_to_vector(v, k, invt.pointnum[perm_image(col_gens, u, v)]);
    if (verify_generator_linear(k, q, u) != 1) {
      WRONg += 1;
      return false;
    }
  }
  return true;
}

}  // namespace

int build_geometry_structure(const qmat& code) {
  static int32_t calls = 0;
  ++calls;
  const int32_t m = code.m;
  const int32_t n = code.n;
  const int32_t q = code.q;
  if (q != field_q) KODRA_FAIL(kUnit, "code.q!=field_q");
  if (calls == 187) write_infsets_and_mat("RRR", code, m, 10);

  qmat S;
  qmat R;
  const int32_t k = m > 0 && n > 0 ? qmat_systematic(S, code) : 0;
  if (k == 0) {
    std::printf(" Code skipped: rank 0, no points of a projective space\n");
    return -1;
  }
  const int64_t points = pg_point_count(q, k);
  if (points > PG_MAX_POINTS) {
    std::printf(" Code skipped: PG(%d,%d) has %lld points, more than %lld\n", k - 1, q,
                static_cast<long long>(points), static_cast<long long>(PG_MAX_POINTS));
    return -1;
  }

  // R := S reduced on the open columns, which marks its pivot columns (the
  // first k, S being [I | A]) in vecrank: the distinct points 1..k are then
  // e_1..e_k, and only they get a positive pointrank.
  infset_init(infsettv, m, n, 3);
  infsettv.b = 0;
  infsettv.stamp = 0;
  infsettv.nfull = 0;
  for (int32_t j = 1; j <= n; ++j) infsettv.vecrank[static_cast<std::size_t>(j)] = 0;
  qmat_init(R, m, n, q);
  systematic_form_next(R, S);
  R.m = k;
  if (calls == 4640) {
    write_infsets_and_mat("RRR", S, k, 12);
    write_infsets_and_mat("RRR", R, k, 1);
  }

  simplex_codewords(q, k);
  pgn = static_cast<int32_t>(points);
  const int32_t d = columns_to_points(R);
  invt.q = q;
  build_coarse(d);
  label_structure();

  const bool linear = generators_linear(d, k, q);
  if (q != 4 && linear) return 1;
  alllpg += 1;
  build_finer(d);
  label_structure();
  return 0;
}

}  // namespace kodra
