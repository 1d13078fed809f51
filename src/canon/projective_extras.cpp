// Routines on the points of PG(k-1, q) that the programs do not call: a
// printed Gray code and tables of inner products between points.
#include <cstdio>

#include "canon/projective.h"
#include "core/field.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "core/writers.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "orbit";

// P for a table of PG(k-1, q); larger spaces end the run.
int32_t table_points(int32_t q, int32_t k) {
  const int64_t P = pg_point_count(q, k);
  if (k < 1 || P > PG_MAX_POINTS) KODRA_FAIL(kUnit, "(k<1)||((q^k-1)/(q-1)>PG_MAX_POINTS)");
  return static_cast<int32_t>(P);
}

void build_points(qmat& points, int32_t q, int32_t k) {
  qmat_init(points, k, table_points(q, k), q);
  pg_points_matrix(points, q);
}

// Inner product of columns i and j of the points over GF(q).
int field_product(const qmat& points, int32_t i, int32_t j) {
  int sum = 0;
  for (int32_t r = 1; r <= points.m; ++r) sum = gf_add[sum][gf_mul[points.a[r][i]][points.a[r][j]]];
  return sum;
}

void fill_inner_products(const qmat& points, qmat& T) {
  const int32_t P = points.n;
  qmat_init(T, P, P, points.q);
  for (int32_t i = 1; i <= P; ++i)
    for (int32_t j = 1; j <= P; ++j) T.a[i][j] = static_cast<uint8_t>(field_product(points, i, j));
}

}  // namespace

void gray_points_print(qmat& M, int32_t q, int32_t k) {
  const int32_t P = table_points(q, k);
  qmat_init(M, k, P, q);
  gray_code g;
  gray_start(g, q, k);
  int32_t old = 0;
  int32_t column = 0;
  while (gray_next(g, &old) != 0) {
    ++column;
    for (int32_t d = 1; d <= k; ++d) std::printf("%d", g.a[static_cast<std::size_t>(d)]);
    std::printf("\n");
    for (int32_t r = 1; r <= k; ++r)
      M.a[r][column] = static_cast<uint8_t>(g.a[static_cast<std::size_t>(k + 1 - r)]);
  }
}

void pg_orthogonality_binary(qmat& points, qmat& T, int32_t q, int32_t k) {
  build_points(points, q, k);
  const int32_t P = points.n;
  qmat_init(T, P, P, 2);
  for (int32_t i = 1; i <= P; ++i) {
    for (int32_t j = 1; j <= P; ++j) {
      int64_t sum = 0;  // integer sum of the products of the element numbers
      for (int32_t r = 1; r <= k; ++r) sum += points.a[r][i] * points.a[r][j];
      T.a[i][j] = sum % q == 0 ? 1 : 0;
    }
  }
  write_infsets_and_mat("RRR", points, k, 1);
  write_infsets_and_mat("RRR", T, P, 2);
}

void pg_inner_product_matrix(qmat& points, qmat& T, int32_t q, int32_t k) {
  build_points(points, q, k);
  write_infsets_and_mat("RRR", points, k, 1);
  fill_inner_products(points, T);
}

void pg_orthogonality_marked(qmat& T, int32_t q, int32_t k) {
  qmat points;
  build_points(points, q, k);
  const int32_t P = points.n;
  if (P > MAXH - 1) KODRA_FAIL(kUnit, "(MAXH-1)<P");
  invt_allocate();
  qmat_init(T, P, P, 2);
  for (int32_t i = 1; i <= P; ++i)
    for (int32_t j = 1; j <= P; ++j)
      T.a[i][j] = (invt.pointnum[j] > 0 && field_product(points, i, j) == 0) ? 1 : 0;
  write_infsets_and_mat("RRR", T, P, 3);
}

void set_field_wrapper(int32_t q) { set_field(q); }

void pg_product_test(int32_t q, int32_t k) {
  if (!set_field(q)) return;
  qmat points;
  qmat T;
  for (int count = 1; count <= 100; ++count) {
    std::printf(" %d n", count);
    for (int32_t t = 1; t <= k && pg_point_count(q, t) <= PG_MAX_POINTS; ++t) {
      build_points(points, q, t);
      fill_inner_products(points, T);
    }
  }
}

void empty_stub2() {}

}  // namespace kodra
