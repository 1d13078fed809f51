#include "support/code_classes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <map>
#include <set>
#include <sstream>

#include "core/field.h"
#include "support/equivalent_codes.h"
#include "support/structures.h"

namespace kodra_test {

namespace {

using kodra::gf_add;
using kodra::gf_mul;

std::vector<int> row_combination(const Rows& G, const std::vector<int>& u) {
  const std::size_t n = G.empty() ? 0 : G[0].size();
  std::vector<int> x(n, 0);
  for (std::size_t r = 0; r < G.size(); ++r)
    for (std::size_t j = 0; j < n; ++j) x[j] = gf_add[x[j]][gf_mul[u[r]][G[r][j]]];
  return x;
}

// Calls f(u) for every message u in GF(q)^m.
template <class F>
void for_each_message(int m, int q, F f) {
  std::vector<int> u(static_cast<std::size_t>(m), 0);
  for (;;) {
    f(u);
    int i = 0;
    while (i < m && ++u[static_cast<std::size_t>(i)] == q) u[static_cast<std::size_t>(i++)] = 0;
    if (i == m) return;
  }
}

int characteristic(int q) {
  for (int p = 2; p <= q; ++p)
    if (q % p == 0) return p;
  return q;
}

// dreadnaut text of the code graph (see the header), ended by `commands`
// and a separator line.
std::string code_graph_text(const Rows& G, int q, const std::string& commands) {
  const Rows words = nonzero_codewords(G, q);
  const int W = static_cast<int>(words.size());
  const int n = G.empty() ? 0 : static_cast<int>(G[0].size());
  const int e = q - 1;
  const int pairs = W;             // first (j, mu) vertex
  const int coords = W + n * e;    // first coordinate vertex
  const int total = coords + n;
  // log_of[mu] = s with mu = g^s.
  std::vector<int> log_of(static_cast<std::size_t>(q), 0);
  // GF(2) keeps no logarithm table of its own.
  for (int mu = 1; mu < q; ++mu) log_of[static_cast<std::size_t>(mu)] = q == 2 ? 0 : kodra::gf_log[mu] - 1;
  std::vector<std::set<int>> out(static_cast<std::size_t>(total));
  auto edge = [&](int a, int b) {
    out[static_cast<std::size_t>(a)].insert(b);
    out[static_cast<std::size_t>(b)].insert(a);
  };
  for (int w = 0; w < W; ++w)
    for (int j = 0; j < n; ++j) {
      const int x = words[static_cast<std::size_t>(w)][static_cast<std::size_t>(j)];
      if (x != 0) edge(w, pairs + j * e + log_of[static_cast<std::size_t>(x)]);
    }
  for (int j = 0; j < n; ++j)
    for (int s = 0; s < e; ++s) {
      edge(pairs + j * e + s, coords + j);
      if (q > 2) out[static_cast<std::size_t>(pairs + j * e + s)].insert(pairs + j * e + (s + 1) % e);
    }
  std::ostringstream text;
  text << "l=0 n=" << total << " $=0 +d g\n";
  for (int v = 0; v < total; ++v) {
    text << v << ":";
    for (int u : out[static_cast<std::size_t>(v)]) text << " " << u;
    text << (v + 1 < total ? ";\n" : ".\n");
  }
  text << "f=[";
  if (W > 0) text << "0:" << W - 1 << " | ";
  text << pairs << ":" << coords - 1 << " | " << coords << ":" << total - 1 << "]\n";
  text << commands << "\n\"=====\\n\"\n";
  return text.str();
}

// The canonical graph of each chunk of dreadnaut's output: its adjacency
// lines (those with " : ").
std::vector<std::string> canonical_graphs(const std::string& output, std::size_t count) {
  std::vector<std::string> keys;
  std::istringstream lines(output);
  std::string line, key;
  while (std::getline(lines, line)) {
    if (line == "=====") {
      keys.push_back(key);
      key.clear();
    } else if (line.find(" : ") != std::string::npos) {
      key += line + "\n";
    }
  }
  keys.resize(count);
  return keys;
}

}  // namespace

Rows frobenius_image(const Rows& G, int q, int i) {
  const int p = characteristic(q);
  Rows H = G;
  for (auto& row : H)
    for (int& x : row)
      for (int t = 0; t < i; ++t) {
        int y = 1;
        for (int s = 0; s < p; ++s) y = gf_mul[y][x];
        x = y;
      }
  return H;
}

int field_degree(int q) {
  const int p = characteristic(q);
  int m = 0;
  for (int x = q; x > 1; x /= p) ++m;
  return m;
}

Rows random_monomial_image(const Rows& G, int q, int extra, std::mt19937& rng) {
  Rows out = equivalent_copy(G, q, rng);
  const int m = static_cast<int>(G.size());
  std::uniform_int_distribution<int> any(0, q - 1);
  for (int t = 0; t < extra; ++t) {
    std::vector<int> u(static_cast<std::size_t>(m));
    for (int& x : u) x = any(rng);
    const auto at = std::uniform_int_distribution<int>(0, static_cast<int>(out.size()))(rng);
    out.insert(out.begin() + at, row_combination(out, u));
  }
  return out;
}

Rows nonzero_codewords(const Rows& G, int q) {
  std::set<std::vector<int>> words;
  for_each_message(static_cast<int>(G.size()), q, [&](const std::vector<int>& u) {
    std::vector<int> x = row_combination(G, u);
    if (std::any_of(x.begin(), x.end(), [](int v) { return v != 0; })) words.insert(x);
  });
  return Rows(words.begin(), words.end());
}

bool indecomposable(const Rows& G, int q) {
  // The components of a code are those of its matroid, whose cocircuits are
  // the supports of the codewords of minimal support: two coordinates lie in
  // one component exactly when a chain of such supports joins them.
  const Rows words = nonzero_codewords(G, q);
  const int n = G.empty() ? 0 : static_cast<int>(G[0].size());
  auto support = [&](const std::vector<int>& x) {
    std::vector<int> s;
    for (int j = 0; j < n; ++j)
      if (x[static_cast<std::size_t>(j)] != 0) s.push_back(j);
    return s;
  };
  std::vector<std::vector<int>> supports;
  for (const auto& x : words) supports.push_back(support(x));
  std::vector<int> parent(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  std::function<int(int)> find = [&](int x) {
    return parent[static_cast<std::size_t>(x)] == x ? x
                                                    : parent[static_cast<std::size_t>(x)] = find(parent[static_cast<std::size_t>(x)]);
  };
  for (const auto& s : supports) {
    const bool minimal = std::none_of(supports.begin(), supports.end(), [&](const std::vector<int>& t) {
      return t.size() < s.size() && std::includes(s.begin(), s.end(), t.begin(), t.end());
    });
    if (!minimal) continue;
    for (std::size_t i = 1; i < s.size(); ++i) parent[static_cast<std::size_t>(find(s[i]))] = find(s[0]);
  }
  std::set<int> roots;
  for (int j = 0; j < n; ++j) {
    const bool met = std::any_of(supports.begin(), supports.end(), [&](const std::vector<int>& s) {
      return std::find(s.begin(), s.end(), j) != s.end();
    });
    if (met) roots.insert(find(j));
  }
  return roots.size() <= 1;
}

std::vector<std::string> monomial_class_keys(const std::vector<Rows>& codes, int q) {
  std::string input;
  for (const Rows& G : codes) input += code_graph_text(G, q, "-a -m +c x b");
  input += "q\n";
  return canonical_graphs(dreadnaut_run(input), codes.size());
}

std::vector<std::string> monomial_group_orders(const std::vector<Rows>& codes, int q) {
  std::string input;
  for (const Rows& G : codes) input += code_graph_text(G, q, "-a +m -c x");
  input += "q\n";
  // The order is the product of the indices of dreadnaut's levels ("level
  // L: ... index a" or "index a/b") of each chunk.
  std::vector<std::string> orders;
  std::istringstream lines(dreadnaut_run(input));
  std::string line, order = "1";
  bool seen = false;
  while (std::getline(lines, line)) {
    if (line == "=====") {
      orders.push_back(seen ? order : "");
      order = "1";
      seen = false;
    } else if (line.rfind("level ", 0) == 0 && line.find("index ") != std::string::npos) {
      order = big_mul(order, std::strtoull(line.c_str() + line.find("index ") + 6, nullptr, 10));
    } else if (line.find("grpsize=") != std::string::npos) {
      seen = true;
    }
  }
  orders.resize(codes.size());
  return orders;
}

std::vector<std::string> semilinear_class_keys(const std::vector<Rows>& codes, int q) {
  const int p = characteristic(q);
  int m = 0;
  for (int t = 1; t < q; t *= p) ++m;
  std::vector<Rows> all;
  for (const Rows& G : codes)
    for (int i = 0; i < m; ++i) all.push_back(frobenius_image(G, q, i));
  const std::vector<std::string> keys = monomial_class_keys(all, q);
  std::vector<std::string> least;
  for (std::size_t c = 0; c < codes.size(); ++c)
    least.push_back(*std::min_element(keys.begin() + static_cast<long>(c * m),
                                      keys.begin() + static_cast<long>((c + 1) * m)));
  return least;
}

namespace {

// The normal form of the point (x, y) != 0: first non-zero entry 1, coded
// as one number (x * q + y).
int point_code(int x, int y, int q) {
  const int lead = x != 0 ? x : y;
  const int s = kodra::gf_inv[lead];
  return gf_mul[s][x] * q + gf_mul[s][y];
}

int field_div(int a, int b) { return gf_mul[a][kodra::gf_inv[b]]; }
int field_sub(int a, int b) { return gf_add[a][kodra::gf_neg[b]]; }

// The columns of a code of rank 2 as points (x, y), read from two
// independent rows of G (they generate the code: the first non-zero row and
// the first one not a multiple of it); `zeros` gets the number of zero
// columns.
std::vector<std::pair<int, int>> line_points(const Rows& G, int q, int& zeros) {
  std::vector<int> a;
  for (const auto& row : G)
    if (a.empty() && std::any_of(row.begin(), row.end(), [](int x) { return x != 0; })) a = row;
  std::vector<int> b;
  for (const auto& w : G) {
    bool multiple = false;  // also the zero row (c = 0)
    for (int c = 0; c < q && !multiple; ++c) {
      bool all = true;
      for (std::size_t j = 0; j < w.size() && all; ++j) all = w[j] == gf_mul[c][a[j]];
      multiple = all;
    }
    if (!multiple) {
      b = w;
      break;
    }
  }
  std::vector<std::pair<int, int>> points;
  zeros = 0;
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (a[j] == 0 && b[j] == 0)
      ++zeros;
    else
      points.push_back({a[j], b[j]});
  }
  return points;
}

// The least sorted list of point codes over every image of `points` under
// PGL(2, q), after the field automorphisms x -> x^(p^i), i < m. PGL(2, q)
// is sharply 3-transitive: every image is fixed by where it sends three
// distinct points, so the maps that send an ordered triple of distinct
// points to (1:0), (0:1), (1:1) meet every orbit's least image.
std::string least_image(const std::vector<std::pair<int, int>>& points, int q, int m) {
  std::set<int> distinct;
  for (const auto& [x, y] : points) distinct.insert(point_code(x, y, q));
  if (distinct.size() < 3) {
    // PGL(2, q) is 2-transitive: only the multiplicities count.
    std::map<int, int> count;
    for (const auto& [x, y] : points) ++count[point_code(x, y, q)];
    std::vector<int> mult;
    for (const auto& [c, k] : count) mult.push_back(k);
    std::sort(mult.begin(), mult.end());
    std::string key = "few";
    for (int k : mult) key += " " + std::to_string(k);
    return key;
  }
  const int p = characteristic(q);
  std::vector<int> best, image(points.size());
  for (int i = 0; i < m; ++i) {
    std::vector<std::pair<int, int>> P = points;
    for (auto& [x, y] : P)
      for (int t = 0; t < i; ++t) {
        int xp = 1, yp = 1;
        for (int s = 0; s < p; ++s) {
          xp = gf_mul[xp][x];
          yp = gf_mul[yp][y];
        }
        x = xp;
        y = yp;
      }
    const std::size_t N = P.size();
    for (std::size_t a = 0; a < N; ++a)
      for (std::size_t b = 0; b < N; ++b)
        for (std::size_t c = 0; c < N; ++c) {
          const auto [ax, ay] = P[a];
          const auto [bx, by] = P[b];
          const auto [cx, cy] = P[c];
          const int det = field_sub(gf_mul[ax][by], gf_mul[ay][bx]);
          if (det == 0) continue;  // a and b the same point
          const int lambda = field_div(field_sub(gf_mul[cx][by], gf_mul[cy][bx]), det);
          const int mu = field_div(field_sub(gf_mul[ax][cy], gf_mul[ay][cx]), det);
          if (lambda == 0 || mu == 0) continue;  // c equal to a or b
          // N = (lambda a | mu b) sends (1:0), (0:1), (1:1) to a, b, c; the
          // image of x is N^-1 x, up to the factor 1/det(N).
          const int n11 = gf_mul[lambda][ax], n12 = gf_mul[mu][bx];
          const int n21 = gf_mul[lambda][ay], n22 = gf_mul[mu][by];
          for (std::size_t t = 0; t < N; ++t) {
            const auto [x, y] = P[t];
            image[t] = point_code(field_sub(gf_mul[n22][x], gf_mul[n12][y]),
                                  field_sub(gf_mul[n11][y], gf_mul[n21][x]), q);
          }
          std::sort(image.begin(), image.end());
          if (best.empty() || image < best) best = image;
        }
  }
  std::string key;
  for (int x : best) key += " " + std::to_string(x);
  return key;
}

// The normal form of the image of the point (x, y) under the matrix
// (m11 m12 / m21 m22), acting on columns.
int map_point(const std::array<int, 4>& M, int x, int y, int q) {
  return point_code(gf_add[gf_mul[M[0]][x]][gf_mul[M[1]][y]], gf_add[gf_mul[M[2]][x]][gf_mul[M[3]][y]], q);
}

// A matrix that sends (1:0), (0:1), (1:1) to the distinct points a, b, c
// (point codes x * q + y), and its inverse up to a scalar (its adjugate).
std::array<int, 4> frame_matrix(int a, int b, int c, int q) {
  const int ax = a / q, ay = a % q, bx = b / q, by = b % q, cx = c / q, cy = c % q;
  const int det = field_sub(gf_mul[ax][by], gf_mul[ay][bx]);
  const int lambda = field_div(field_sub(gf_mul[cx][by], gf_mul[cy][bx]), det);
  const int mu = field_div(field_sub(gf_mul[ax][cy], gf_mul[ay][cx]), det);
  return {gf_mul[lambda][ax], gf_mul[mu][bx], gf_mul[lambda][ay], gf_mul[mu][by]};
}

std::array<int, 4> adjugate(const std::array<int, 4>& M) {
  return {M[3], kodra::gf_neg[M[1]], kodra::gf_neg[M[2]], M[0]};
}

std::array<int, 4> product(const std::array<int, 4>& A, const std::array<int, 4>& B) {
  auto dot = [](int a, int b, int c, int d) { return gf_add[gf_mul[a][b]][gf_mul[c][d]]; };
  return {dot(A[0], B[0], A[1], B[2]), dot(A[0], B[1], A[1], B[3]), dot(A[2], B[0], A[3], B[2]),
          dot(A[2], B[1], A[3], B[3])};
}

}  // namespace

uint64_t projective_line_group_order(const Rows& G, int q) {
  int zeros = 0;
  std::map<int, int> points;  // point code -> multiplicity
  uint64_t order = static_cast<uint64_t>(q - 1);
  for (const auto& [x, y] : line_points(G, q, zeros))
    order *= static_cast<uint64_t>(++points[point_code(x, y, q)]);
  for (int z = 1; z <= zeros; ++z) order *= static_cast<uint64_t>(q - 1) * static_cast<uint64_t>(z);
  std::vector<int> support;
  for (const auto& [p, count] : points) support.push_back(p);
  if (support.size() < 3) return 0;
  // Every element of PGL(2, q) that keeps the multiset sends the first three
  // points to three distinct points of the support, and is the only one to
  // do so.
  const std::array<int, 4> back = adjugate(frame_matrix(support[0], support[1], support[2], q));
  uint64_t stabiliser = 0;
  for (int x : support)
    for (int y : support)
      for (int z : support) {
        if (x == y || y == z || x == z) continue;
        const std::array<int, 4> g = product(frame_matrix(x, y, z, q), back);
        bool kept = true;
        for (const auto& [p, count] : points) {
          const auto it = points.find(map_point(g, p / q, p % q, q));
          kept = kept && it != points.end() && it->second == count;
        }
        stabiliser += kept ? 1 : 0;
      }
  return order * stabiliser;
}

std::vector<std::string> projective_line_class_keys(const std::vector<Rows>& codes, int q,
                                                    bool semilinear) {
  const int p = characteristic(q);
  int m = 1;
  if (semilinear)
    for (int t = p; t < q; t *= p) ++m;
  std::vector<std::string> keys;
  for (const Rows& G : codes) {
    int zeros = 0;
    const std::vector<std::pair<int, int>> points = line_points(G, q, zeros);
    keys.push_back(std::to_string(zeros) + ":" + least_image(points, q, m));
  }
  return keys;
}

std::vector<Rows> code_components(const Rows& G, int& zeros) {
  // Reduced row echelon form R: the components of the matroid of R = [I | A]
  // (columns reordered) are those of the graph joining row i and column j
  // of A where A is not 0; a zero column is a component of its own.
  Rows R = G;
  const std::size_t n = G.empty() ? 0 : G[0].size();
  std::vector<std::size_t> pivot;
  std::size_t rank = 0;
  for (std::size_t c = 0; c < n && rank < R.size(); ++c) {
    std::size_t r = rank;
    while (r < R.size() && R[r][c] == 0) ++r;
    if (r == R.size()) continue;
    std::swap(R[r], R[rank]);
    const int inv = kodra::gf_inv[R[rank][c]];
    for (int& x : R[rank]) x = gf_mul[inv][x];
    for (std::size_t i = 0; i < R.size(); ++i) {
      if (i == rank || R[i][c] == 0) continue;
      const int f = kodra::gf_neg[R[i][c]];
      for (std::size_t j = 0; j < n; ++j) R[i][j] = gf_add[R[i][j]][gf_mul[f][R[rank][j]]];
    }
    pivot.push_back(c);
    ++rank;
  }
  R.resize(rank);
  std::vector<std::size_t> parent(rank);
  std::iota(parent.begin(), parent.end(), 0);
  std::function<std::size_t(std::size_t)> find = [&](std::size_t x) {
    return parent[x] == x ? x : parent[x] = find(parent[x]);
  };
  std::vector<int> row_of_column(n, -1);  // a row meeting the column, -1 for a zero column
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < rank; ++i) {
      if (R[i][j] == 0) continue;
      if (row_of_column[j] < 0)
        row_of_column[j] = static_cast<int>(i);
      else
        parent[find(i)] = find(static_cast<std::size_t>(row_of_column[j]));
    }
  zeros = static_cast<int>(std::count(row_of_column.begin(), row_of_column.end(), -1));
  // Rows and columns of every component, by its root row.
  std::map<std::size_t, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> parts;
  for (std::size_t i = 0; i < rank; ++i) parts[find(i)].first.push_back(i);
  for (std::size_t j = 0; j < n; ++j)
    if (row_of_column[j] >= 0) parts[find(static_cast<std::size_t>(row_of_column[j]))].second.push_back(j);
  std::vector<Rows> out;
  for (const auto& [root, part] : parts) {
    Rows X;
    for (std::size_t i : part.first) {
      std::vector<int> row;
      for (std::size_t j : part.second) row.push_back(R[i][j]);
      X.push_back(row);
    }
    out.push_back(X);
  }
  return out;
}

std::vector<semilinear_class> semilinear_classes_by_components(const std::vector<Rows>& codes, int q) {
  const int p = characteristic(q);
  int m = 0;
  for (int t = 1; t < q; t *= p) ++m;
  // Every component of every code, and its conjugates.
  std::vector<int> zeros(codes.size());
  std::vector<std::vector<Rows>> parts(codes.size());
  std::vector<Rows> lines, others, other_bases;
  for (std::size_t c = 0; c < codes.size(); ++c) {
    parts[c] = code_components(codes[c], zeros[c]);
    for (const Rows& X : parts[c]) {
      if (X.size() >= 3) other_bases.push_back(X);
      for (int i = 0; i < m; ++i) {
        if (X.size() == 2) lines.push_back(frobenius_image(X, q, i));
        if (X.size() >= 3) others.push_back(frobenius_image(X, q, i));
      }
    }
  }
  const std::vector<std::string> line_keys = projective_line_class_keys(lines, q, false);
  const std::vector<std::string> other_keys = monomial_class_keys(others, q);
  const std::vector<std::string> other_orders = monomial_group_orders(other_bases, q);
  std::size_t next_line = 0, next_other = 0, next_order = 0;
  std::vector<semilinear_class> out;
  for (std::size_t c = 0; c < codes.size(); ++c) {
    // key[l][i]: the monomial class of s^i of component l; a code of rank 1
    // without zero columns is one point, of any weight w: w! (q-1) maps.
    std::vector<std::vector<std::string>> key;
    std::string order = "1";
    bool failed = false;
    for (const Rows& X : parts[c]) {
      std::vector<std::string> k;
      for (int i = 0; i < m; ++i) {
        if (X.size() == 1) k.push_back("point " + std::to_string(X[0].size()));
        if (X.size() == 2) k.push_back("line " + line_keys[next_line++]);
        if (X.size() >= 3) k.push_back("space " + other_keys[next_other++]);
        failed = failed || k.back().size() == 6;
      }
      key.push_back(k);
      if (X.size() == 1) {
        order = big_mul(order, static_cast<uint64_t>(q - 1));
        for (std::size_t t = 2; t <= X[0].size(); ++t) order = big_mul(order, t);
      } else if (X.size() == 2) {
        order = big_mul(order, projective_line_group_order(X, q));
      } else {
        const std::string& x = other_orders[next_order++];
        failed = failed || x.empty();
        order = big_mul(order, x.empty() ? 0 : std::stoull(x));
      }
    }
    // The zero columns, and the exchanges of equivalent components.
    for (int z = 1; z <= zeros[c]; ++z)
      order = big_mul(big_mul(order, static_cast<uint64_t>(q - 1)), static_cast<uint64_t>(z));
    auto classes = [&](int i) {
      std::vector<std::string> list;
      for (const auto& k : key) list.push_back(k[static_cast<std::size_t>(i)]);
      std::sort(list.begin(), list.end());
      return list;
    };
    const std::vector<std::string> own = classes(0);
    for (std::size_t a = 0, b; a < own.size(); a = b) {
      for (b = a; b < own.size() && own[b] == own[a]; ++b) order = big_mul(order, b - a + 1);
    }
    std::vector<std::string> least = own;
    uint64_t kept = 0;  // automorphisms of the field that keep the class
    for (int i = 0; i < m; ++i) {
      const std::vector<std::string> image = classes(i);
      least = std::min(least, image);
      kept += image == own ? 1 : 0;
    }
    semilinear_class x;
    x.key = std::to_string(zeros[c]) + " zero columns";
    for (const std::string& k : least) x.key += " | " + k;
    x.order = failed ? "" : big_mul(order, kept);
    if (failed) x.key.clear();
    out.push_back(x);
  }
  return out;
}

std::string code_blocks_text(const std::vector<Rows>& codes, int q) {
  std::ostringstream text;
  for (const Rows& G : codes) {
    text << "? " << G.size() << " " << (G.empty() ? 0 : G[0].size()) << " " << q << "\n";
    for (const auto& row : G) {
      for (int x : row) {
        text << x;
        if (q > 9) text << ",";
      }
      text << "\n";
    }
  }
  return text.str();
}

}  // namespace kodra_test
