/*
 * Computes a canonical key and symmetry counts for the columns of a matrix taken as weighted
 * projective points, and generates random plane configurations. The classification merges
 * proportional columns, then moves the points by maps that send an ordered basis of them to the
 * unit vectors. Each such map yields one sorted image: the least becomes the key, and those equal
 * to the first are counted as symmetries. All arithmetic goes through the gf_ tables, which have
 * to describe the field of the q passed in.
 */
#include "support/projective_frames.h"

#include <algorithm>
#include <functional>
#include <map>

#include "core/field.h"
#include "support/code_classes.h"

namespace kodra_test {
namespace {

using kodra::gf_add;
using kodra::gf_inv;
using kodra::gf_mul;
using kodra::gf_neg;
using vec = std::vector<int>;

// Scales by the inverse of the first non-zero entry, so proportional vectors become equal; the
// zero vector comes back unchanged.
vec normalised(vec v) {
  const auto lead = std::find_if(v.begin(), v.end(), [](int x) { return x != 0; });
  if (lead == v.end()) return v;
  const int s = gf_inv[*lead];
  for (int& x : v) x = gf_mul[s][x];
  return v;
}

// The inverse of the matrix whose columns are cols; empty when singular.
Rows inverse_of_columns(const std::vector<vec>& cols) {
  // Gauss-Jordan elimination on the k by 2k matrix [A | I]; once the left half is the identity,
  // the right half is the inverse.
  const std::size_t k = cols.size();
  Rows a(k, vec(2 * k, 0));
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j < k; ++j) a[i][j] = cols[j][i];
    a[i][k + i] = 1;
  }
  for (std::size_t c = 0; c < k; ++c) {
    std::size_t pivot = c;
    while (pivot < k && a[pivot][c] == 0) ++pivot;
    if (pivot == k) return {};
    std::swap(a[c], a[pivot]);
    const int s = gf_inv[a[c][c]];
    for (int& x : a[c]) x = gf_mul[s][x];
    for (std::size_t i = 0; i < k; ++i) {
      // A copy, because the loop below overwrites a[i][c] when j reaches c.
      const int f = a[i][c];
      if (i == c || f == 0) continue;
      for (std::size_t j = 0; j < 2 * k; ++j) a[i][j] = gf_add[a[i][j]][gf_neg[gf_mul[f][a[c][j]]]];
    }
  }
  Rows inv(k);
  for (std::size_t i = 0; i < k; ++i) inv[i].assign(a[i].begin() + static_cast<long>(k), a[i].end());
  return inv;
}

}  // namespace

// G needs at least one row. If its columns do not span the space, no basis exists, no chart runs
// and the result stays as initialised.
semilinear_points classify_semilinear_points(const Rows& G, int q) {
  const std::size_t k = G.size();
  std::map<vec, int> count;
  for (std::size_t j = 0; j < G[0].size(); ++j) {
    vec v;
    for (const auto& row : G) v.push_back(row[j]);
    if (std::any_of(v.begin(), v.end(), [](int x) { return x != 0; })) count[normalised(v)] += 1;
  }
  std::vector<vec> points;
  vec mult;
  for (const auto& [v, m] : count) {
    points.push_back(v);
    mult.push_back(m);
  }
  const std::size_t d = points.size();
  const int degree = field_degree(q);
  // a^p for every element; applied e times it is sigma^e.
  vec frobenius(static_cast<std::size_t>(q));
  for (int a = 0; a < q; ++a) {
    frobenius[static_cast<std::size_t>(a)] = frobenius_image({{a}}, q, 1)[0][0];
  }

  semilinear_points out;
  vec reference_labels, reference_image;
  // Scratch of the charts, kept across them.
  vec labels(d), image(2 * d), y(k);
  std::vector<std::pair<int, int>> pairs(d);
  // One chart: the image of every point under T (after sigma, already
  // applied to `moved`), point by point and as a sorted multiset.
  auto chart = [&](const Rows& T, const std::vector<vec>& moved) {
    for (std::size_t v = 0; v < d; ++v) {
      for (std::size_t r = 0; r < k; ++r) {
        int sum = 0;
        for (std::size_t c = 0; c < k; ++c) sum = gf_add[sum][gf_mul[T[r][c]][moved[v][c]]];
        y[r] = sum;
      }
      // scale stays 0 through the leading zeros and is fixed at the first non-zero entry. With q =
      // 3, y = (0, 2, 1) gets scale 2, becomes (0, 1, 2) and is numbered 0*9 + 1*3 + 2 = 5. q^k
      // must fit in an int.
      int scale = 0, number = 0;  // the base-q number of the normalised y
      for (std::size_t r = 0; r < k; ++r) {
        if (scale == 0 && y[r] != 0) scale = gf_inv[y[r]];
        number = number * q + gf_mul[scale][y[r]];
      }
      labels[v] = number;
      pairs[v] = {number, mult[v]};
    }
    std::sort(pairs.begin(), pairs.end());
    for (std::size_t v = 0; v < d; ++v) {
      image[2 * v] = pairs[v].first;
      image[2 * v + 1] = pairs[v].second;
    }
    // The first chart is the reference. Another chart with the same image differs from it by a
    // symmetry of the multiset; equal labels mean that symmetry moves no point. This counts
    // correctly only because the loops below produce each map once.
    if (reference_image.empty()) {
      reference_image = image;
      reference_labels = labels;
    }
    if (image == reference_image) ++out.stabiliser;
    if (labels == reference_labels) ++out.fixing_every_point;
    if (out.key.empty() || image < out.key) out.key = image;
  };

  // Calls f(tuple, inverse) for every ordered k-tuple of distinct points of
  // `moved` that is a basis, inverse mapping it to e_1..e_k.
  auto for_each_basis = [&](const std::vector<vec>& moved,
                            const std::function<void(const std::vector<std::size_t>&, const Rows&)>& f) {
    std::vector<std::size_t> tuple;
    std::function<void()> extend = [&]() {
      if (tuple.size() == k) {
        std::vector<vec> cols;
        for (std::size_t t : tuple) cols.push_back(moved[t]);
        const Rows B = inverse_of_columns(cols);
        if (!B.empty()) f(tuple, B);
        return;
      }
      for (std::size_t i = 0; i < d; ++i) {
        if (std::find(tuple.begin(), tuple.end(), i) != tuple.end()) continue;
        tuple.push_back(i);
        extend();
        tuple.pop_back();
      }
    };
    extend();
  };
  // T := the diagonal matrix diag(s) times B.
  Rows T(k, vec(k));
  // Returns the shared T, which the next call overwrites, so a chart must finish with it first.
  auto scaled = [&](const Rows& B, const vec& s) -> const Rows& {
    for (std::size_t i = 0; i < k; ++i)
      for (std::size_t j = 0; j < k; ++j) T[i][j] = gf_mul[s[i]][B[i][j]];
    return T;
  };
  // The frame point of a basis: a further point with no zero coordinate in it.
  auto frame_scaling = [&](const std::vector<vec>& moved, const std::vector<std::size_t>& tuple,
                           const Rows& B, std::size_t j, vec& s) {
    // On success diag(s) times B sends point j to (1, ..., 1). With q = 3 and B times the point
    // equal to (2, 1), s is (2, 1).
    if (std::find(tuple.begin(), tuple.end(), j) != tuple.end()) return false;
    s.resize(k);
    for (std::size_t r = 0; r < k; ++r) {
      int sum = 0;
      for (std::size_t c = 0; c < k; ++c) sum = gf_add[sum][gf_mul[B[r][c]][moved[j][c]]];
      if (sum == 0) return false;
      s[r] = gf_inv[sum];
    }
    return true;
  };

  // Whether a frame exists does not change under equivalence, so equivalent inputs take the same
  // branch below and their keys stay comparable.
  bool frames = false;
  for_each_basis(points, [&](const std::vector<std::size_t>& tuple, const Rows& B) {
    vec s;
    for (std::size_t j = 0; j < d && !frames; ++j) frames = frame_scaling(points, tuple, B, j, s);
  });
  std::vector<vec> moved = points;
  for (int e = 0; e < degree; ++e) {
    for_each_basis(moved, [&](const std::vector<std::size_t>& tuple, const Rows& B) {
      if (frames) {
        // A basis and a frame point fix a projective map completely, so each pair gives exactly
        // one chart.
        vec s;
        for (std::size_t j = 0; j < d; ++j)
          if (frame_scaling(moved, tuple, B, j, s)) chart(scaled(B, s), moved);
        return;
      }
      // A common factor does not change a projective map, hence the fixed s[0]. For q = 3, k = 3
      // the scalings are (1,1,1), (1,2,1), (1,1,2), (1,2,2).
      vec s(k, 1);  // s[0] = 1; the others run over every non-zero element
      for (;;) {
        chart(scaled(B, s), moved);
        std::size_t i = 1;
        while (i < k && s[i] == q - 1) s[i++] = 1;
        if (i >= k) break;
        ++s[i];
      }
    });
    // Updated in place, so index v still means the same original point and mult[v] still applies.
    for (vec& v : moved)
      for (int& x : v) x = frobenius[static_cast<std::size_t>(x)];
  }
  return out;
}

// Requires count at most q^2 + q + 1, the number of points in the plane, or the loop cannot end;
// start must be at least 1 if count is positive, since picks are taken modulo the number of
// points.
Rows random_meet_configuration(int q, int start, int count, std::mt19937& rng) {
  auto random_point = [&]() {
    vec v(3, 0);
    while (std::all_of(v.begin(), v.end(), [](int x) { return x == 0; }))
      for (int& x : v) x = static_cast<int>(rng() % static_cast<unsigned>(q));
    return normalised(v);
  };
  // The line through two points and the meet of two lines: cross products.
  auto cross = [](const vec& a, const vec& b) {
    auto minor = [&](int i, int j) {
      return gf_add[gf_mul[a[static_cast<std::size_t>(i)]][b[static_cast<std::size_t>(j)]]]
                   [gf_neg[gf_mul[a[static_cast<std::size_t>(j)]][b[static_cast<std::size_t>(i)]]]];
    };
    return vec{minor(1, 2), minor(2, 0), minor(0, 1)};
  };
  std::vector<vec> points;
  auto add = [&](const vec& v) {
    // Equal points span no line and equal lines have no single meet; both give the zero vector,
    // dropped here.
    if (std::all_of(v.begin(), v.end(), [](int x) { return x == 0; })) return;
    const vec x = normalised(v);
    if (std::find(points.begin(), points.end(), x) == points.end()) points.push_back(x);
  };
  while (static_cast<int>(points.size()) < start) add(random_point());
  int misses = 0;
  while (static_cast<int>(points.size()) < count) {
    const std::size_t before = points.size();
    std::vector<std::size_t> pick(4);
    for (std::size_t& i : pick) i = rng() % points.size();
    add(cross(cross(points[pick[0]], points[pick[1]]), cross(points[pick[2]], points[pick[3]])));
    // Meets alone can stall: three points off a line only reproduce themselves. After 200
    // fruitless draws, not necessarily in a row, a random point is tried.
    if (points.size() == before && ++misses == 200) {
      add(random_point());
      misses = 0;
    }
  }
  Rows G(3);
  for (const vec& v : points)
    for (std::size_t i = 0; i < 3; ++i) G[i].push_back(v[i]);
  return G;
}

}  // namespace kodra_test
