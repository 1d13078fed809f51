#include "support/code_classes.h"

#include <algorithm>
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

// dreadnaut text of the code graph (see the header), ended by the canonical
// labelling command and a separator line.
std::string code_graph_text(const Rows& G, int q) {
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
  text << "-a -m +c x b\n\"=====\\n\"\n";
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
  for (const Rows& G : codes) input += code_graph_text(G, q);
  input += "q\n";
  return canonical_graphs(dreadnaut_run(input), codes.size());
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

}  // namespace

std::vector<std::string> projective_line_class_keys(const std::vector<Rows>& codes, int q,
                                                    bool semilinear) {
  const int p = characteristic(q);
  int m = 1;
  if (semilinear)
    for (int t = p; t < q; t *= p) ++m;
  std::vector<std::string> keys;
  for (const Rows& G0 : codes) {
    const Rows words = nonzero_codewords(G0, q);
    // Any two independent codewords generate the code: the first word and
    // the first one not a multiple of it.
    const std::vector<int>& a = words.front();
    std::vector<int> b;
    for (const auto& w : words) {
      bool multiple = false;
      for (int c = 1; c < q && !multiple; ++c) {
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
    int zeros = 0;
    for (std::size_t j = 0; j < a.size(); ++j) {
      if (a[j] == 0 && b[j] == 0)
        ++zeros;
      else
        points.push_back({a[j], b[j]});
    }
    keys.push_back(std::to_string(zeros) + ":" + least_image(points, q, m));
  }
  return keys;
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
