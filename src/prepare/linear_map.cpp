#include "prepare/linear_map.h"

#include <cstring>

#include "canon/canon.h"
#include "canon/projective.h"
#include "core/field.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "prepare/code_incidence.h"
#include "linalg/row_ops.h"

namespace kodra {

imat map_table;
std::vector<int32_t> cover_marks;
int32_t uncovered_count = 0;
std::vector<int32_t> level_mult;
std::vector<int32_t> stored_point_image;

namespace {

constexpr const char* kUnit = "distw";
constexpr int32_t kCovered = 3;

bool tables_fit(int32_t k, int32_t q) {
  const auto need = static_cast<std::size_t>(k) + 1;
  return frame_table.mem == 1 && frame_table.m >= k && frame_table.n >= k && map_table.mem == 1 &&
         map_table.m >= k && map_table.n >= k + q - 1 && cover_marks.size() >= need &&
         level_mult.size() >= need;
}

// Point number of the image of distinct point v: under generator u of the
// last search, or (u = 0) under the correspondence with the stored form.
int32_t image_point(int32_t u, int32_t v) {
  if (u == 0) return stored_point_image[static_cast<std::size_t>(v)];
  return invt.pointnum[perm_image(col_gens, u, v)];
}

void write_point(imat& table, int32_t c, int32_t k, int32_t p) {
  if (table.mem != 1 || k > table.m || c > table.n) KODRA_FAIL(kUnit, "(k>table.m)||(c>table.n)");
  std::vector<int32_t> v(static_cast<std::size_t>(k) + 1);
  pg_point_vector(field_q, k, p, v.data());
  for (int32_t r = 1; r <= k; ++r) table.a[r][c] = v[static_cast<std::size_t>(r)];
}

// Column 0 of frame_table (rows 1..k) as a vector v[1..k].
std::vector<int32_t> frame_column0(int32_t k) {
  std::vector<int32_t> v(static_cast<std::size_t>(k) + 1);
  for (int32_t r = 1; r <= k; ++r) v[static_cast<std::size_t>(r)] = frame_table.a[r][0];
  return v;
}

// The frame point of level L: the generator form keeps the first point with
// the most non-zero uncovered coordinates (at level 1 a point equal to some
// a_c counts none); the stored form takes, in order, every point with an
// uncovered coordinate whose count or whose number of non-zero coordinates
// is at least the chosen one's. Then level L's rows of P (column -1: x,
// column 0: w, column c: a_c x_c; column k+1 cleared in the stored form).
int choose_frame_point(qmat& P, int32_t k, int32_t u, int32_t L, bool stored) {
  int32_t best = 0;
  int32_t best_count = 0;
  int32_t best_nonzero = 0;
  for (int32_t v = 1; v <= invt.n; ++v) {
    point_to_vector(0, k, invt.pointnum[v]);
    int32_t count = 0;
    int32_t nonzero = 0;
    for (int32_t r = 1; r <= k; ++r) {
      if (frame_table.a[r][0] == 0) continue;
      ++nonzero;
      if (cover_marks[static_cast<std::size_t>(r)] == 0) ++count;
    }
    if (stored) {
      if (count >= 1 && (count >= best_count || nonzero >= best_nonzero)) {
        best = v;
        best_count = count;
        best_nonzero = nonzero;
      }
      continue;
    }
    if (L == 1 && no_column_like_first(k) == 0) count = 0;
    if (count > best_count) {
      best = v;
      best_count = count;
    }
  }
  if (best == 0) return 0;

  point_to_vector(0, k, invt.pointnum[best]);
  const std::vector<int32_t> x = frame_column0(k);
  uncovered_count = 0;
  for (int32_t r = 1; r <= k; ++r) {
    if (x[static_cast<std::size_t>(r)] != 0) cover_marks[static_cast<std::size_t>(r)] = kCovered;
    if (cover_marks[static_cast<std::size_t>(r)] == 0) ++uncovered_count;
  }
  point_to_vector(0, k, image_point(u, best));
  const std::vector<int32_t> w = frame_column0(k);

  for (int32_t i = 1; i <= k; ++i) {
    uint8_t* row = P.a[(L - 1) * k + i];
    row[-1] = static_cast<uint8_t>(x[static_cast<std::size_t>(i)]);
    row[0] = static_cast<uint8_t>(w[static_cast<std::size_t>(i)]);
    for (int32_t c = 1; c <= k; ++c)
      row[c] = static_cast<uint8_t>(gf_mul[frame_table.a[i][c]][x[static_cast<std::size_t>(c)]]);
    if (stored) row[k + 1] = 0;
  }
  P.m = P.k = k * L;
  return 1;
}

// 1 when the map in map_table columns 1..k sends every distinct point to a
// multiple of its image. Each point matches at most one multiple (the image
// is normalised, so two multiples of one vector cannot both equal it), so
// stopping at the first point without a match gives the full count's answer.
int points_onto_images(int32_t k, int32_t q, int32_t u) {
  imat& t = map_table;
  for (int32_t v = 1; v <= invt.n; ++v) {
    point_to_vector_b(0, k, invt.pointnum[v]);
    for (int32_t r = 1; r <= k; ++r) {
      int sum = 0;
      for (int32_t c = 1; c <= k; ++c) sum = gf_add[sum][gf_mul[t.a[r][c]][t.a[c][0]]];
      t.a[r][k + 1] = sum;
    }
    point_to_vector_b(0, k, image_point(u, v));
    for (int32_t s = 2; s <= q - 1; ++s)
      for (int32_t r = 1; r <= k; ++r) t.a[r][k + s] = gf_mul[s][t.a[r][k + 1]];
    bool matched = false;
    for (int32_t s = 1; s <= q - 1 && !matched; ++s) {
      matched = true;
      for (int32_t r = 1; r <= k && matched; ++r) matched = t.a[r][k + s] == t.a[r][0];
    }
    if (!matched) return 0;
  }
  return 1;
}

// No frame point at level 1: every distinct point equals some a_c. The unit
// vectors are among the points, so the points are exactly e_1..e_k = a_1..a_k
// and M e_c = a_c (every lambda 1) is the map to test.
int unit_frame_passes(int32_t k, int32_t q, int32_t u) {
  for (int32_t r = 1; r <= k; ++r)
    for (int32_t c = 1; c <= k; ++c) map_table.a[r][c] = frame_table.a[r][c];
  return points_onto_images(k, q, u);
}

// The point whose vector is that of `point` with every entry raised to the
// power p (`frobenius` holds a^p): still normalised, as 0 and 1 are fixed.
int32_t frobenius_point(int32_t q, int32_t k, int32_t point, const std::vector<int32_t>& frobenius) {
  std::vector<int32_t> v(static_cast<std::size_t>(k) + 1);
  pg_point_vector(q, k, point, v.data());
  int64_t number = 0;  // the base-q value of the entries below the leading 1
  int32_t lead = 0;
  for (int32_t r = 1; r <= k; ++r) {
    const int32_t e = frobenius[static_cast<std::size_t>(v[static_cast<std::size_t>(r)])];
    if (lead != 0) number = number * q + e;
    if (lead == 0 && e != 0) lead = r;
  }
  return static_cast<int32_t>(pg_point_count(q, k - lead) + 1 + number);
}

int verify_linear(int32_t k, int32_t q, int32_t u) {
  qmat P;
  qmat Q;
  qmat_init(P, k * k, k + q - 1, q);  // room for k levels of k rows
  for (int32_t r = 0; r <= k; ++r) cover_marks[static_cast<std::size_t>(r)] = 0;
  uncovered_count = k;
  for (int32_t L = 1; L <= k; ++L) {
    const int chosen = u == 0 ? choose_basis_point_stored(P, k, L) : choose_basis_point(P, k, u, L);
    if (chosen == 0) return L == 1 ? unit_frame_passes(k, q, u) : 0;
    if (uncovered_count == 0) {
      int result = 0;
      search_multipliers(1, L, q, result, Q, P, u);
      return result;
    }
  }
  return 0;  // not reached: every level covers a new coordinate
}

}  // namespace

void linear_map_tables_fit(int32_t k, int32_t q) {
  imat_init(frame_table, k, k, q);
  imat_init(map_table, k, k + q - 1, q);
  const auto need = static_cast<std::size_t>(k) + 1;
  if (cover_marks.size() < need) cover_marks.resize(need, 0);
  if (level_mult.size() < need) level_mult.resize(need, 1);
}

void point_to_vector(int32_t c, int32_t k, int32_t p) { write_point(frame_table, c, k, p); }
void point_to_vector_b(int32_t c, int32_t k, int32_t p) { write_point(map_table, c, k, p); }

int verify_generator_linear(int32_t k, int32_t q, int32_t u) {
  if (k < 1 || q != field_q || u < 1 || u > ngens) KODRA_FAIL(kUnit, "(k<1)||(q!=field_q)||(u<1)||(u>ngens)");
  if (!tables_fit(k, q)) KODRA_FAIL(kUnit, "frame_table and map_table shaped for k and q");
  return verify_linear(k, q, u);
}

int choose_basis_point(qmat& P, int32_t k, int32_t u, int32_t L) {
  return choose_frame_point(P, k, u, L, false);
}

void search_multipliers(int32_t l, int32_t L, int32_t q, int& result, qmat& Q, qmat& P,
                        int32_t u) {
  if (result == 1) return;
  if (l > L) {
    if (check_linear_map(Q, P, L, u) == 1) result = 1;
    return;
  }
  // mu and M scale together, so level 1 can keep mu = 1.
  const int32_t last = l == 1 ? 1 : q - 1;
  for (int32_t mu = 1; mu <= last && result == 0; ++mu) {
    level_mult[static_cast<std::size_t>(l)] = mu;
    search_multipliers(l + 1, L, q, result, Q, P, u);
  }
}

int check_linear_map(qmat& Q, qmat& P, int32_t L, int32_t u) {
  const int32_t k = P.k / L;
  const int32_t q = P.q;
  const int32_t rows = k * L;
  const int32_t width = k + 1;
  for (int32_t l = 1; l <= L; ++l) {
    const int* mul = gf_mul[level_mult[static_cast<std::size_t>(l)]];
    for (int32_t i = 1; i <= k; ++i) {
      uint8_t* row = P.a[(l - 1) * k + i];
      row[width] = static_cast<uint8_t>(mul[row[0]]);
    }
  }

  // Gauss-Jordan on [coefficients | right-hand side] in Q's own rows; at most
  // k pivots lie in columns 1..k, so row c never passes rows + 1.
  qmat_init(Q, rows + 1, width, q);
  std::vector<int32_t> piv(static_cast<std::size_t>(width) + 1, 0);
  int32_t c = 1;
  for (int32_t i = 1; i <= rows; ++i) {
    uint8_t* x = Q.a[c];
    std::memcpy(x + 1, P.a[i] + 1, static_cast<std::size_t>(width));
    reduce_by_pivot_rows(Q, x, piv.data(), c - 1, width);
    const int p = first_nonzero(x, width);
    if (p == 0) continue;
    if (p == width) return 0;  // inconsistent: the right-hand side is a pivot
    piv[static_cast<std::size_t>(c)] = p;
    pivot_and_clear(Q, x, p, c - 1, width);
    ++c;
  }
  Q.k = c - 1;
  if (Q.k < k) return 0;  // some lambda undetermined

  std::vector<int32_t> lambda(static_cast<std::size_t>(k) + 1, 0);
  for (int32_t t = 1; t <= k; ++t) {
    const int value = Q.a[t][width];
    if (value == 0) return 0;
    lambda[static_cast<std::size_t>(piv[static_cast<std::size_t>(t)])] = value;
  }
  for (int32_t r = 1; r <= k; ++r)
    for (int32_t col = 1; col <= k; ++col)
      map_table.a[r][col] = gf_mul[frame_table.a[r][col]][lambda[static_cast<std::size_t>(col)]];
  return points_onto_images(k, q, u);
}

int verify_stored_linear(int32_t k, int32_t q) {
  if (k < 1 || q != field_q) KODRA_FAIL(kUnit, "(k<1)||(q!=field_q)");
  linear_map_tables_fit(k, q);
  const int64_t P = pg_point_count(q, k);
  if (invt.n < k || stored_point_image.size() < static_cast<std::size_t>(invt.n) + 1) return 0;
  for (int32_t v = 1; v <= invt.n; ++v) {
    const int32_t p = stored_point_image[static_cast<std::size_t>(v)];
    if (p < 1 || p > P) return 0;
  }
  // x -> sigma(M x) sends every point onto its image w exactly when M x is a
  // multiple of sigma^-1(w): the linear check on the images conjugated by
  // each field automorphism in turn (x -> x^(p^e), e = 0..m-1).
  std::vector<int32_t> frobenius(static_cast<std::size_t>(q));
  for (int32_t a = 0; a < q; ++a) {
    int32_t power = 1;
    for (int32_t t = 0; t < charq[q]; ++t) power = gf_mul[power][a];
    frobenius[static_cast<std::size_t>(a)] = power;
  }
  const std::vector<int32_t> images = stored_point_image;
  int result = 0;
  const int32_t degree = field_degree(q);  // the automorphisms of the field
  for (int32_t e = 0; e < degree && result == 0; ++e) {
    if (e > 0)
      for (int32_t v = 1; v <= invt.n; ++v)
        stored_point_image[static_cast<std::size_t>(v)] =
            frobenius_point(q, k, stored_point_image[static_cast<std::size_t>(v)], frobenius);
    for (int32_t v = 1; v <= k; ++v)
      point_to_vector(v, k, stored_point_image[static_cast<std::size_t>(v)]);
    result = verify_linear(k, q, 0);
  }
  stored_point_image = images;
  return result;
}

int choose_basis_point_stored(qmat& P, int32_t k, int32_t L) {
  return choose_frame_point(P, k, 0, L, true);
}

void search_multipliers_stored(int32_t l, int32_t L, int32_t q, int& result, qmat& Q, qmat& P) {
  search_multipliers(l, L, q, result, Q, P, 0);
}

int check_linear_map_stored(qmat& Q, qmat& P, int32_t L) { return check_linear_map(Q, P, L, 0); }

void load_stored_correspondence(const imat& labels, const opart& cols, int32_t n) {
  stored_point_image.assign(static_cast<std::size_t>(n) + 1, 0);
  if (labels.mem != 1 || labels.n < n || static_cast<int32_t>(cols.elements.size()) <= n) return;
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t v = cols.elements[static_cast<std::size_t>(j)];
    if (v >= 1 && v <= n) stored_point_image[static_cast<std::size_t>(v)] = labels.a[0][j];
  }
}

int check_value_for_level(int32_t k, int32_t unused, int32_t level) {
  (void)unused;
  return level >= 2 ? 1 : no_column_like_first(k);
}

int check_map_preserves_points(int32_t k) {
  const int32_t q = field_q;
  qmat y;
  qmat_init(y, k, 1, q);
  std::vector<int32_t> x(static_cast<std::size_t>(k) + 1);
  for (int32_t v = 1; v <= invt.n; ++v) {
    pg_point_vector(q, k, invt.pointnum[v], x.data());
    for (int32_t r = 1; r <= k; ++r) {
      int sum = 0;
      for (int32_t c = 1; c <= k; ++c)
        sum = gf_add[sum][gf_mul[frame_table.a[r][c]][x[static_cast<std::size_t>(c)]]];
      y.a[r][1] = static_cast<uint8_t>(sum);
    }
    const int32_t image = pg_column_to_point(y, 1);
    int32_t found = 0;
    for (int32_t w = 1; w <= invt.n && found == 0; ++w)
      if (invt.pointnum[w] == image) found = w;
    if (found == 0 || invt.INPinvcolval[found] != invt.INPinvcolval[v]) return 0;
  }
  return 1;
}

}  // namespace kodra
