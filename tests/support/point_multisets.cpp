#include "support/point_multisets.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "support/gen_candidates.h"

namespace kodra_test {
namespace {

using kodra::small_field;
using vec = std::vector<int>;

struct geometry {
  small_field f;
  int q = 2;
  int k = 2;
  std::vector<vec> points;            // first non-zero entry 1
  std::vector<int> index_of;          // by the base-q number of a normalised vector
  std::vector<std::vector<uint8_t>> on;  // on[u][p]: point p lies on the hyperplane u.x = 0
  std::vector<int> inverse;

  geometry(int q_, int k_) : f{q_}, q(q_), k(k_) {
    inverse.assign(static_cast<std::size_t>(q), 0);
    for (int a = 1; a < q; ++a)
      for (int b = 1; b < q; ++b)
        if (f.mul(a, b) == 1) inverse[static_cast<std::size_t>(a)] = b;
    int total = 1;
    for (int i = 0; i < k; ++i) total *= q;
    index_of.assign(static_cast<std::size_t>(total), -1);
    for (int code = 1; code < total; ++code) {
      vec v = digits(code);
      if (first_nonzero(v) != 1) continue;
      index_of[static_cast<std::size_t>(code)] = static_cast<int>(points.size());
      points.push_back(v);
    }
    const std::size_t P = points.size();
    on.assign(P, std::vector<uint8_t>(P, 0));
    for (std::size_t u = 0; u < P; ++u)
      for (std::size_t p = 0; p < P; ++p) on[u][p] = dot(points[u], points[p]) == 0;
  }

  vec digits(int code) const {
    vec v(static_cast<std::size_t>(k));
    for (int i = k - 1; i >= 0; --i) {
      v[static_cast<std::size_t>(i)] = code % q;
      code /= q;
    }
    return v;
  }
  static int first_nonzero(const vec& v) {
    for (int x : v)
      if (x != 0) return x;
    return 0;
  }
  int dot(const vec& a, const vec& b) const {
    int s = 0;
    for (int i = 0; i < k; ++i) s = f.add(s, f.mul(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]));
    return s;
  }
  // Index of the point of a non-zero vector.
  int point_of(vec v) const {
    const int lead = first_nonzero(v);
    const int s = inverse[static_cast<std::size_t>(lead)];
    int code = 0;
    for (int& x : v) code = code * q + f.mul(x, s);
    return index_of[static_cast<std::size_t>(code)];
  }
  int unit_point(int i) const {
    vec e(static_cast<std::size_t>(k), 0);
    e[static_cast<std::size_t>(i)] = 1;
    return point_of(e);
  }
  // Rank of the vectors by elimination.
  int rank(std::vector<vec> rows) const {
    int r = 0;
    for (int c = 0; c < k && r < static_cast<int>(rows.size()); ++c) {
      int pivot = -1;
      for (int i = r; i < static_cast<int>(rows.size()); ++i)
        if (rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] != 0) pivot = i;
      if (pivot < 0) continue;
      std::swap(rows[static_cast<std::size_t>(r)], rows[static_cast<std::size_t>(pivot)]);
      const vec& pr = rows[static_cast<std::size_t>(r)];
      const int s = inverse[static_cast<std::size_t>(pr[static_cast<std::size_t>(c)])];
      for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (i == r) continue;
        vec& row = rows[static_cast<std::size_t>(i)];
        const int factor = f.mul(row[static_cast<std::size_t>(c)], s);
        if (factor == 0) continue;
        // row -= factor * pivot row; -x is x * (q - 1) in a prime field,
        // x itself in characteristic 2.
        const int minus = q == 4 ? factor : f.mul(factor, q - 1);
        for (int j = 0; j < k; ++j)
          row[static_cast<std::size_t>(j)] =
              f.add(row[static_cast<std::size_t>(j)], f.mul(minus, pr[static_cast<std::size_t>(j)]));
      }
      ++r;
    }
    return r;
  }
  // The inverse of the k x k matrix whose columns are `cols`.
  std::vector<vec> inverse_of_columns(const std::vector<vec>& cols) const {
    std::vector<vec> a(static_cast<std::size_t>(k), vec(static_cast<std::size_t>(2 * k), 0));
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j < k; ++j)
        a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
            cols[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      a[static_cast<std::size_t>(i)][static_cast<std::size_t>(k + i)] = 1;
    }
    for (int c = 0; c < k; ++c) {
      int pivot = c;
      while (a[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(c)] == 0) ++pivot;
      std::swap(a[static_cast<std::size_t>(c)], a[static_cast<std::size_t>(pivot)]);
      const int s = inverse[static_cast<std::size_t>(a[static_cast<std::size_t>(c)][static_cast<std::size_t>(c)])];
      for (int& x : a[static_cast<std::size_t>(c)]) x = f.mul(x, s);
      for (int i = 0; i < k; ++i) {
        if (i == c) continue;
        const int factor = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
        if (factor == 0) continue;
        const int minus = q == 4 ? factor : f.mul(factor, q - 1);
        for (int j = 0; j < 2 * k; ++j)
          a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
              f.add(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                    f.mul(minus, a[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)]));
      }
    }
    std::vector<vec> inv(static_cast<std::size_t>(k), vec(static_cast<std::size_t>(k)));
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j)
        inv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
            a[static_cast<std::size_t>(i)][static_cast<std::size_t>(k + j)];
    return inv;
  }
  vec frobenius(vec v) const {
    for (int& x : v) x = f.conj(x);
    return v;
  }
};

// One multiset: the distinct points and their multiplicities.
struct multiset {
  std::vector<int> point;
  std::vector<int> mult;
};

class classifier {
 public:
  explicit classifier(const class_filter& f) : f_(f), g_(f.q, f.k) {}

  // Calls `take` with the key and the multiset of every admissible multiset.
  void run(const std::function<void(const vec&, const multiset&)>& take) {
    const int P = static_cast<int>(g_.points.size());
    mult_.assign(static_cast<std::size_t>(P), 0);
    for (int i = 0; i < f_.k; ++i) ++mult_[static_cast<std::size_t>(g_.unit_point(i))];
    list(0, f_.n - f_.k, take);
  }

 private:
  const class_filter& f_;
  geometry g_;
  std::vector<int> mult_;
  std::vector<int> hyper_;  // points of the multiset on each hyperplane

  void list(int from, int left, const std::function<void(const vec&, const multiset&)>& take) {
    if (left == 0) {
      multiset m;
      for (std::size_t p = 0; p < mult_.size(); ++p)
        if (mult_[p] != 0) {
          m.point.push_back(static_cast<int>(p));
          m.mult.push_back(mult_[p]);
        }
      if (admissible(m)) take(key(m), m);
      return;
    }
    for (int p = from; p < static_cast<int>(mult_.size()); ++p) {
      ++mult_[static_cast<std::size_t>(p)];
      list(p, left - 1, take);
      --mult_[static_cast<std::size_t>(p)];
    }
  }

  bool admissible(const multiset& m) {
    const int P = static_cast<int>(g_.points.size());
    hyper_.assign(static_cast<std::size_t>(P), 0);
    for (int u = 0; u < P; ++u) {
      int s = 0;
      for (std::size_t i = 0; i < m.point.size(); ++i)
        if (g_.on[static_cast<std::size_t>(u)][static_cast<std::size_t>(m.point[i])]) s += m.mult[i];
      hyper_[static_cast<std::size_t>(u)] = s;
      const int w = f_.n - s;
      if (w < f_.d || w % f_.divisor != 0) return false;
      if (std::find(f_.banned.begin(), f_.banned.end(), w) != f_.banned.end()) return false;
    }
    if (f_.self_orthogonal && !self_orthogonal(m)) return false;
    return dual_distance_ok(m);
  }

  // The Gram matrix sum m_p p conj(p)^T is zero.
  bool self_orthogonal(const multiset& m) const {
    const int k = f_.k;
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        int s = 0;
        for (std::size_t t = 0; t < m.point.size(); ++t) {
          const vec& p = g_.points[static_cast<std::size_t>(m.point[t])];
          const int e = g_.f.mul(p[static_cast<std::size_t>(i)], g_.f.conj(p[static_cast<std::size_t>(j)]));
          for (int r = 0; r < m.mult[t]; ++r) s = g_.f.add(s, e);
        }
        if (s != 0) return false;
      }
    return true;
  }

  // Every set of fewer than dual_distance columns is independent.
  bool dual_distance_ok(const multiset& m) const {
    const int dd = f_.dual_distance;
    if (dd <= 2) return true;  // no zero column by construction
    for (int x : m.mult)
      if (x > 1) return false;
    const int count = static_cast<int>(m.point.size());
    for (int s = 3; s < dd; ++s) {
      if (s > count) break;
      std::vector<int> pick(static_cast<std::size_t>(s));
      std::function<bool(int, int)> all_independent = [&](int from, int depth) -> bool {
        if (depth == s) {
          std::vector<vec> rows;
          for (int i : pick) rows.push_back(g_.points[static_cast<std::size_t>(m.point[static_cast<std::size_t>(i)])]);
          return g_.rank(rows) == s;
        }
        for (int i = from; i < count; ++i) {
          pick[static_cast<std::size_t>(depth)] = i;
          if (!all_independent(i + 1, depth + 1)) return false;
        }
        return true;
      };
      if (!all_independent(0, 0)) return false;
    }
    return true;
  }

  // Invariant of a point of the multiset: its multiplicity and the sorted
  // counts of the hyperplanes through it.
  vec point_invariant(int p, int mult) const {
    vec inv;
    for (std::size_t u = 0; u < hyper_.size(); ++u)
      if (g_.on[u][static_cast<std::size_t>(p)]) inv.push_back(hyper_[u]);
    std::sort(inv.begin(), inv.end());
    inv.insert(inv.begin(), mult);
    return inv;
  }

  // The key is taken over the frames (b_1, ..., b_k) in which every b_i has
  // the least point invariant among the points outside the span of b_1 ..
  // b_(i-1): a rule that equivalences respect, so equivalent multisets still
  // meet the same images.
  vec key(const multiset& m) const {
    const int k = f_.k;
    const int q = f_.q;
    const int count = static_cast<int>(m.point.size());
    std::vector<vec> inv(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      inv[static_cast<std::size_t>(i)] = point_invariant(m.point[static_cast<std::size_t>(i)], m.mult[static_cast<std::size_t>(i)]);
    std::vector<int> tuple;
    auto independent_with = [&](int i) {
      if (std::find(tuple.begin(), tuple.end(), i) != tuple.end()) return false;
      std::vector<vec> rows;
      for (int t : tuple) rows.push_back(g_.points[static_cast<std::size_t>(m.point[static_cast<std::size_t>(t)])]);
      rows.push_back(g_.points[static_cast<std::size_t>(m.point[static_cast<std::size_t>(i)])]);
      return g_.rank(rows) == static_cast<int>(rows.size());
    };
    vec best;
    const int frobenius_maps = f_.semilinear && q == 4 ? 2 : 1;
    std::function<void()> extend = [&]() {
      if (static_cast<int>(tuple.size()) == k) {
        for (int s = 0; s < frobenius_maps; ++s) images(m, tuple, s == 1, best);
        return;
      }
      std::vector<int> free;
      for (int i = 0; i < count; ++i)
        if (independent_with(i)) free.push_back(i);
      vec least;
      for (int i : free)
        if (least.empty() || inv[static_cast<std::size_t>(i)] < least) least = inv[static_cast<std::size_t>(i)];
      for (int i : free) {
        if (inv[static_cast<std::size_t>(i)] != least) continue;
        tuple.push_back(i);
        extend();
        tuple.pop_back();
      }
    };
    extend();
    return best;
  }

  // The sorted images of the multiset under every map that sends the tuple's
  // points to the unit points (diagonal scalings, the first one 1), after
  // the Frobenius map when `frob`; the least kept in best.
  void images(const multiset& m, const std::vector<int>& tuple, bool frob, vec& best) const {
    const int k = f_.k;
    const int q = f_.q;
    std::vector<vec> cols;
    for (int t : tuple) {
      const vec& p = g_.points[static_cast<std::size_t>(m.point[static_cast<std::size_t>(t)])];
      cols.push_back(frob ? g_.frobenius(p) : p);
    }
    const std::vector<vec> a = g_.inverse_of_columns(cols);
    std::vector<vec> pre;  // A sigma(p) for every distinct point
    for (int p : m.point) {
      const vec v = frob ? g_.frobenius(g_.points[static_cast<std::size_t>(p)]) : g_.points[static_cast<std::size_t>(p)];
      vec w(static_cast<std::size_t>(k), 0);
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
          w[static_cast<std::size_t>(i)] = g_.f.add(w[static_cast<std::size_t>(i)], g_.f.mul(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], v[static_cast<std::size_t>(j)]));
      pre.push_back(w);
    }
    vec lambda(static_cast<std::size_t>(k), 1);
    vec image;
    for (;;) {
      image.clear();
      for (std::size_t t = 0; t < pre.size(); ++t) {
        vec w = pre[t];
        for (int i = 0; i < k; ++i) w[static_cast<std::size_t>(i)] = g_.f.mul(w[static_cast<std::size_t>(i)], lambda[static_cast<std::size_t>(i)]);
        const int p = g_.point_of(w);
        for (int r = 0; r < m.mult[t]; ++r) image.push_back(p);
      }
      std::sort(image.begin(), image.end());
      if (best.empty() || image < best) best = image;
      int i = 1;
      while (i < k && lambda[static_cast<std::size_t>(i)] == q - 1) lambda[static_cast<std::size_t>(i++)] = 1;
      if (i == k) break;
      ++lambda[static_cast<std::size_t>(i)];
    }
  }
};

}  // namespace

uint64_t count_full_length_classes(const class_filter& f) {
  if (f.n < f.k) return 0;
  std::set<vec> keys;
  classifier(f).run([&](const vec& key, const multiset&) { keys.insert(key); });
  return keys.size();
}

uint64_t count_classes_with_zero_columns(class_filter f) {
  uint64_t total = 0;
  const int n = f.n;
  for (int m = f.k; m <= n; ++m) {
    f.n = m;
    total += count_full_length_classes(f);
  }
  return total;
}

std::vector<std::vector<std::vector<int>>> full_length_class_representatives(const class_filter& f) {
  std::map<vec, std::vector<std::vector<int>>> reps;
  if (f.n < f.k) return {};
  geometry g(f.q, f.k);
  classifier(f).run([&](const vec& key, const multiset& m) {
    if (reps.count(key)) return;
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(f.k));
    for (std::size_t t = 0; t < m.point.size(); ++t)
      for (int r = 0; r < m.mult[t]; ++r)
        for (int i = 0; i < f.k; ++i)
          rows[static_cast<std::size_t>(i)].push_back(g.points[static_cast<std::size_t>(m.point[t])][static_cast<std::size_t>(i)]);
    reps.emplace(key, std::move(rows));
  });
  std::vector<std::vector<std::vector<int>>> out;
  for (auto& [key, rows] : reps) out.push_back(std::move(rows));
  return out;
}

}  // namespace kodra_test
