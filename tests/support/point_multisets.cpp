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
  std::vector<int> point_of_code;  // point of every non-zero vector, by its base-q number
  std::vector<int> mul_table;      // a * b at a * q + b
  std::vector<int> add_table;      // a + b at a * q + b
  std::vector<int> negative;       // -a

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
    point_of_code.assign(static_cast<std::size_t>(total), -1);
    for (int code = 1; code < total; ++code) point_of_code[static_cast<std::size_t>(code)] = point_of(digits(code));
    mul_table.assign(static_cast<std::size_t>(q * q), 0);
    add_table.assign(static_cast<std::size_t>(q * q), 0);
    negative.assign(static_cast<std::size_t>(q), 0);
    for (int a = 0; a < q; ++a)
      for (int b = 0; b < q; ++b) {
        mul_table[static_cast<std::size_t>(a * q + b)] = f.mul(a, b);
        add_table[static_cast<std::size_t>(a * q + b)] = f.add(a, b);
        if (f.add(a, b) == 0) negative[static_cast<std::size_t>(a)] = b;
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

struct classifier {
 public:
  explicit classifier(const class_filter& f) : f_(f), g_(f.q, f.k) {}

  // Calls `take` with the key and the multiset of every admissible multiset.
  void run(const std::function<void(const vec&, const multiset&)>& take) {
    const int P = static_cast<int>(g_.points.size());
    mult_.assign(static_cast<std::size_t>(P), 0);
    hyper_.assign(static_cast<std::size_t>(P), 0);
    incident_.assign(static_cast<std::size_t>(P), {});
    for (int u = 0; u < P; ++u)
      for (int p = 0; p < P; ++p)
        if (g_.on[static_cast<std::size_t>(u)][static_cast<std::size_t>(p)])
          incident_[static_cast<std::size_t>(p)].push_back(u);
    for (int i = 0; i < f_.k; ++i)
      if (!add(g_.unit_point(i))) return;
    list(0, f_.n - f_.k, take);
  }

  // ---- internals ----
  const class_filter& f_;
  geometry g_;
  std::vector<int> mult_;
  std::vector<int> hyper_;                  // points of the multiset on each hyperplane
  std::vector<std::vector<int>> incident_;  // hyperplanes through each point

  // Adds point p; false when some hyperplane now holds more than n - d
  // points (a word of weight below d, whatever points follow). The point is
  // added either way; remove() takes it back.
  bool add(int p) {
    ++mult_[static_cast<std::size_t>(p)];
    bool ok = true;
    for (int u : incident_[static_cast<std::size_t>(p)])
      if (++hyper_[static_cast<std::size_t>(u)] > f_.n - f_.d) ok = false;
    return ok;
  }
  void remove(int p) {
    --mult_[static_cast<std::size_t>(p)];
    for (int u : incident_[static_cast<std::size_t>(p)]) --hyper_[static_cast<std::size_t>(u)];
  }

  void list(int from, int left, const std::function<void(const vec&, const multiset&)>& take) {
    if (left == 0) {
      multiset m;
      for (std::size_t p = 0; p < mult_.size(); ++p)
        if (mult_[p] != 0) {
          m.point.push_back(static_cast<int>(p));
          m.mult.push_back(mult_[p]);
        }
      if (admissible(m) && unit_frame_follows_rule(m)) take(key(m), m);
      return;
    }
    // Dual distance 3 or more: no point twice.
    const bool simple = f_.dual_distance >= 3;
    for (int p = from; p < static_cast<int>(mult_.size()); ++p) {
      if (simple && mult_[static_cast<std::size_t>(p)] != 0) continue;
      if (add(p)) list(simple ? p + 1 : p, left - 1, take);
      remove(p);
    }
  }

  bool admissible(const multiset& m) {
    for (int s : hyper_) {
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

  // The number of (ordered basis of distinct points, scaling, field map)
  // whose image of the multiset equals the image under the first basis: the
  // order of the multiset's stabiliser in PGL (PGammaL).
  uint64_t stabiliser(const multiset& m) {
    const int k = f_.k;
    const int count = static_cast<int>(m.point.size());
    const int frobenius_maps = f_.semilinear && f_.q == 4 ? 2 : 1;
    std::vector<int> tuple;
    vec reference;
    uint64_t found = 0;
    std::function<void()> extend = [&]() {
      if (static_cast<int>(tuple.size()) == k) {
        for (int s = 0; s < frobenius_maps; ++s)
          each_image(m, tuple, s == 1, [&](const vec& image) {
            if (reference.empty()) reference = image;
            if (image == reference) ++found;
          });
        return;
      }
      for (int i = 0; i < count; ++i) {
        if (std::find(tuple.begin(), tuple.end(), i) != tuple.end()) continue;
        std::vector<vec> rows;
        for (int t : tuple) rows.push_back(g_.points[static_cast<std::size_t>(m.point[static_cast<std::size_t>(t)])]);
        rows.push_back(g_.points[static_cast<std::size_t>(m.point[static_cast<std::size_t>(i)])]);
        if (g_.rank(rows) != static_cast<int>(rows.size())) continue;
        tuple.push_back(i);
        extend();
        tuple.pop_back();
      }
    };
    extend();
    return found;
  }

  // The multiset of the columns of G (zero columns left out).
  multiset from_columns(const std::vector<std::vector<int>>& G) const {
    std::map<int, int> count;
    for (std::size_t c = 0; c < G[0].size(); ++c) {
      vec v;
      for (const auto& row : G) v.push_back(row[c]);
      if (geometry::first_nonzero(v) == 0) continue;
      ++count[g_.point_of(v)];
    }
    multiset m;
    for (auto [p, x] : count) {
      m.point.push_back(p);
      m.mult.push_back(x);
    }
    return m;
  }

  // The key is taken over the frames (b_1, ..., b_k) in which every b_i has
  // the least point invariant among the points outside the span of b_1 ..
  // b_(i-1): a rule that equivalences respect, so equivalent multisets still
  // meet the same images.
  // An echelon basis of the tuple's points: reduce() leaves a vector zero
  // exactly when it lies in their span.
  struct echelon {
    std::vector<vec> rows;
    std::vector<int> pivot;
  };
  vec reduce(const echelon& e, vec v) const {
    const int q = f_.q;
    const int* mul = g_.mul_table.data();
    const int* add = g_.add_table.data();
    for (std::size_t r = 0; r < e.rows.size(); ++r) {
      const int c = e.pivot[r];
      const int x = v[static_cast<std::size_t>(c)];
      if (x == 0) continue;
      // v -= x * row (the row has 1 at its pivot).
      const int minus = g_.negative[static_cast<std::size_t>(x)];
      for (int j = 0; j < f_.k; ++j)
        v[static_cast<std::size_t>(j)] = add[v[static_cast<std::size_t>(j)] * q + mul[minus * q + e.rows[r][static_cast<std::size_t>(j)]]];
    }
    return v;
  }
  static int leading(const vec& v) {
    for (std::size_t j = 0; j < v.size(); ++j)
      if (v[j] != 0) return static_cast<int>(j);
    return -1;
  }

  // The frame rule holds for the unit points when e_1 has the least
  // invariant of all points and each e_i the least of the points outside
  // the span of e_1 .. e_(i-1) (those with a non-zero entry after i - 1).
  bool unit_frame_follows_rule(const multiset& m) const {
    const int count = static_cast<int>(m.point.size());
    std::vector<vec> inv(static_cast<std::size_t>(count));
    std::vector<int> lead(static_cast<std::size_t>(count));
    std::vector<int> unit(static_cast<std::size_t>(f_.k), -1);
    for (int i = 0; i < count; ++i) {
      const vec& v = g_.points[static_cast<std::size_t>(m.point[static_cast<std::size_t>(i)])];
      inv[static_cast<std::size_t>(i)] = point_invariant(m.point[static_cast<std::size_t>(i)], m.mult[static_cast<std::size_t>(i)]);
      int last = -1;
      for (int j = 0; j < f_.k; ++j)
        if (v[static_cast<std::size_t>(j)] != 0) last = j;
      lead[static_cast<std::size_t>(i)] = last;
      if (std::count_if(v.begin(), v.end(), [](int x) { return x != 0; }) == 1) unit[static_cast<std::size_t>(last)] = i;
    }
    for (int d = 0; d < f_.k; ++d) {
      const vec& mine = inv[static_cast<std::size_t>(unit[static_cast<std::size_t>(d)])];
      for (int i = 0; i < count; ++i)
        if (lead[static_cast<std::size_t>(i)] >= d && inv[static_cast<std::size_t>(i)] < mine) return false;
    }
    return true;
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
    std::vector<echelon> basis(static_cast<std::size_t>(k) + 1);
    std::vector<int> tuple;
    vec best;
    const int frobenius_maps = f_.semilinear && q == 4 ? 2 : 1;
    std::function<void()> extend = [&]() {
      const std::size_t depth = tuple.size();
      if (static_cast<int>(depth) == k) {
        for (int s = 0; s < frobenius_maps; ++s) images(m, tuple, s == 1, best);
        return;
      }
      const echelon& e = basis[depth];
      std::vector<int> free;
      std::vector<vec> reduced(static_cast<std::size_t>(count));
      const vec* least = nullptr;
      for (int i = 0; i < count; ++i) {
        vec r = reduce(e, g_.points[static_cast<std::size_t>(m.point[static_cast<std::size_t>(i)])]);
        if (leading(r) < 0) continue;
        if (least == nullptr || inv[static_cast<std::size_t>(i)] < *least) least = &inv[static_cast<std::size_t>(i)];
        free.push_back(i);
        reduced[static_cast<std::size_t>(i)] = std::move(r);
      }
      for (int i : free) {
        if (inv[static_cast<std::size_t>(i)] != *least) continue;
        echelon& next = basis[depth + 1];
        next = e;
        vec r = reduced[static_cast<std::size_t>(i)];
        const int c = leading(r);
        const int s = g_.inverse[static_cast<std::size_t>(r[static_cast<std::size_t>(c)])];
        for (int& x : r) x = g_.mul_table[static_cast<std::size_t>(x * q + s)];
        next.rows.push_back(r);
        next.pivot.push_back(c);
        tuple.push_back(i);
        extend();
        tuple.pop_back();
      }
    };
    extend();
    return best;
  }

  // Calls `take` with the sorted image of the multiset under every map that
  // sends the tuple's points to the unit points (diagonal scalings, the first
  // one 1), after the Frobenius map when `frob`.
  template <class Take>
  void each_image(const multiset& m, const std::vector<int>& tuple, bool frob, Take take) const {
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
    // The scaled vectors by their base-q numbers: digit i of pre-image t
    // times lambda_i, looked up as a point.
    vec lambda(static_cast<std::size_t>(k), 1);
    int columns = 0;
    for (int x : m.mult) columns += x;
    vec image(static_cast<std::size_t>(columns));
    const int* mul = g_.mul_table.data();
    for (;;) {
      std::size_t at = 0;
      for (std::size_t t = 0; t < pre.size(); ++t) {
        int code = 0;
        for (int i = 0; i < k; ++i)
          code = code * q + mul[pre[t][static_cast<std::size_t>(i)] * q + lambda[static_cast<std::size_t>(i)]];
        const int p = g_.point_of_code[static_cast<std::size_t>(code)];
        for (int r = 0; r < m.mult[t]; ++r) image[at++] = p;
      }
      std::sort(image.begin(), image.end());
      take(image);
      int i = 1;
      while (i < k && lambda[static_cast<std::size_t>(i)] == q - 1) lambda[static_cast<std::size_t>(i++)] = 1;
      if (i == k) break;
      ++lambda[static_cast<std::size_t>(i)];
    }
  }

  void images(const multiset& m, const std::vector<int>& tuple, bool frob, vec& best) const {
    each_image(m, tuple, frob, [&](const vec& image) {
      if (best.empty() || image < best) best = image;
    });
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

uint64_t point_multiset_group_order(const std::vector<std::vector<int>>& G, int q,
                                    bool semilinear) {
  class_filter f;
  f.q = q;
  f.k = static_cast<int>(G.size());
  f.semilinear = semilinear;
  classifier c(f);
  return static_cast<uint64_t>(q - 1) * c.stabiliser(c.from_columns(G));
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
