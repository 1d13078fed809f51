// The search on matrices past 2^31 rows x columns, where the products of two
// cell indices that the node values sum pass 32 bits: automorphic nodes must
// get equal values whatever the labels of their rows, or automorphisms are
// lost and the canonical form depends on the labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "canon/canon.h"
#include "canon/search.h"
#include "core/records.h"
#include "core/shared_state.h"
#include "support/structures.h"

using namespace kodra;

namespace {

// A 0/1 matrix by the columns (from 0, increasing) of each row.
struct sparse_matrix {
  int m = 0, n = 0;
  std::vector<std::vector<int>> rows;
};

// m rows of lo..hi ones each, spread evenly over n columns at random: with
// these degrees a connected matrix with no automorphism but the identity,
// whose rows and columns the refinement tells apart (the test checks the
// group it expects against nauty where it is installed).
sparse_matrix random_rigid(int m, int n, int lo, int hi, std::mt19937& rng) {
  std::uniform_int_distribution<int> degree(lo, hi);
  std::vector<int> row_of, col_of;
  for (int r = 0; r < m; ++r)
    for (int d = degree(rng); d > 0; --d) row_of.push_back(r);
  for (int c = 0; col_of.size() < row_of.size(); c = (c + 1) % n) col_of.push_back(c);
  std::shuffle(col_of.begin(), col_of.end(), rng);
  std::vector<std::set<int>> rows(static_cast<std::size_t>(m));
  for (std::size_t k = 0; k < row_of.size(); ++k) rows[static_cast<std::size_t>(row_of[k])].insert(col_of[k]);
  sparse_matrix s{m, n, {}};
  for (const auto& r : rows) s.rows.emplace_back(r.begin(), r.end());
  return s;
}

// Rows and columns relabelled at random; the columns within blocks of
// columns [b_i, b_(i+1)) only, so that column colours given by block stay.
sparse_matrix relabelled(const sparse_matrix& a, const std::vector<int>& blocks, std::mt19937& rng) {
  std::vector<int> rp(static_cast<std::size_t>(a.m)), cp(static_cast<std::size_t>(a.n));
  std::iota(rp.begin(), rp.end(), 0);
  std::iota(cp.begin(), cp.end(), 0);
  std::shuffle(rp.begin(), rp.end(), rng);
  for (std::size_t b = 0; b + 1 < blocks.size(); ++b) std::shuffle(cp.begin() + blocks[b], cp.begin() + blocks[b + 1], rng);
  sparse_matrix s{a.m, a.n, std::vector<std::vector<int>>(static_cast<std::size_t>(a.m))};
  for (int r = 0; r < a.m; ++r) {
    auto& row = s.rows[static_cast<std::size_t>(rp[static_cast<std::size_t>(r)])];
    for (int c : a.rows[static_cast<std::size_t>(r)]) row.push_back(cp[static_cast<std::size_t>(c)]);
    std::sort(row.begin(), row.end());
  }
  return s;
}

sparse_matrix direct_sum(const std::vector<sparse_matrix>& parts) {
  sparse_matrix s;
  for (const auto& p : parts) {
    for (const auto& r : p.rows) {
      s.rows.emplace_back();
      for (int c : r) s.rows.back().push_back(c + s.n);
    }
    s.m += p.m;
    s.n += p.n;
  }
  return s;
}

// `mat` held by its incidences, and the column colours of mode 1.
void load(const sparse_matrix& s, const std::vector<int>& colours) {
  kodra_test::load_into_mat_by_incidences(s.n, s.rows);
  imat_init(col_colours, 0, s.n, 2);
  for (int c = 1; c <= s.n; ++c) col_colours.a[0][c] = colours[static_cast<std::size_t>(c - 1)];
}

// The canonical form: the incidences at their canonical positions.
std::vector<std::pair<int, int>> canonical_incidences(const sparse_matrix& s) {
  std::vector<int> row_at(static_cast<std::size_t>(s.m) + 1), col_at(static_cast<std::size_t>(s.n) + 1);
  for (int i = 1; i <= s.m; ++i) row_at[static_cast<std::size_t>(canon_rows.elements[i])] = i;
  for (int k = 1; k <= s.n; ++k) col_at[static_cast<std::size_t>(canon_cols.elements[k])] = k;
  std::vector<std::pair<int, int>> out;
  for (int r = 0; r < s.m; ++r)
    for (int c : s.rows[static_cast<std::size_t>(r)])
      out.emplace_back(row_at[static_cast<std::size_t>(r) + 1], col_at[static_cast<std::size_t>(c) + 1]);
  std::sort(out.begin(), out.end());
  return out;
}

// nauty's order of the group of the bipartite graph, the columns of each
// colour a cell of their own.
std::string nauty_order(const sparse_matrix& s, const std::vector<int>& colours) {
  std::string t = "As\nn=" + std::to_string(s.m + s.n) + " $=0 g\n";
  for (int i = 0; i < s.m; ++i) {
    t += std::to_string(i) + ":";
    for (int c : s.rows[static_cast<std::size_t>(i)]) t += " " + std::to_string(s.m + c);
    t += ";\n";
  }
  t += ".\nf=[0:" + std::to_string(s.m - 1);
  std::map<int, std::string> cells;
  for (int j = 0; j < s.n; ++j) {
    std::string& cell = cells[colours[static_cast<std::size_t>(j)]];
    cell += (cell.empty() ? "" : ",") + std::to_string(s.m + j);
  }
  for (const auto& [colour, cell] : cells) t += "|" + cell;
  t += "]\n-a -m x q\n";
  const std::string out = kodra_test::dreadnaut_run(t);
  const std::size_t p = out.find("grpsize=");
  if (p == std::string::npos) return "dreadnaut said: " + out.substr(0, 200);
  return out.substr(p + 8, out.find(';', p) - p - 8);
}

// A rigid matrix R of 60000 rows x 236000 columns (colour 1) and four
// copies Y1..Y4 of a rigid 10000 x 10000 matrix, each relabelled (colour 2):
// the group permutes the four copies, S4 of order 24. The columns of R come
// first, so the path columns stand in cells past 236000 and their products
// with the row cells' indices cross 2^31: summed in 32 bits row by row, the
// values of automorphic nodes differed and 6 or 3 was found (seeds 1 and 3).
TEST(SearchLargeMatrices, AutomorphicNodesKeepTheirAutomorphisms) {
  for (uint32_t seed : {1u, 3u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int rows_r = 60000, cols_r = 236000, side_y = 10000;
    const sparse_matrix r = random_rigid(rows_r, cols_r, 10, 14, rng);
    const sparse_matrix y = random_rigid(side_y, side_y, 4, 9, rng);
    const std::vector<int> one_block = {0, side_y};
    const sparse_matrix s = direct_sum({r, y, relabelled(y, one_block, rng), relabelled(y, one_block, rng),
                                        relabelled(y, one_block, rng)});
    std::vector<int> colours(static_cast<std::size_t>(s.n), 2);
    std::fill(colours.begin(), colours.begin() + cols_r, 1);
    load(s, colours);
    mat_canonize(1);
    EXPECT_EQ(aut_order_text(), "24");
    const auto form = canonical_incidences(s);
    const auto cert = canon_cert;

    // The same matrix under other labels: the same form and group.
    const sparse_matrix t = relabelled(s, {0, cols_r, s.n}, rng);
    load(t, colours);
    mat_canonize(1);
    EXPECT_EQ(aut_order_text(), "24");
    EXPECT_EQ(canon_cert, cert);
    EXPECT_TRUE(canonical_incidences(t) == form);

    if (seed == 1 && kodra_test::dreadnaut_available()) {
      EXPECT_EQ(nauty_order(s, colours), "24");
    }
  }
}

}  // namespace
