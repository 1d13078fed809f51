// The group the canonical search finds, against nauty's dreadnaut on the same
// matrices, over a few hundred random and structured matrices.
//
// dreadnaut sees the bipartite graph (rows and columns as two fixed colour
// classes); its group also swaps identical rows, which move no column, so the
// column group the search reports is nauty's order divided by the product of
// the factorials of the identical-row multiplicities. The column orbits must
// be nauty's orbits on the column vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "core/shared_state.h"
#include "support/structures.h"

namespace kodra {
namespace {

using kodra_test::Matrix;

struct sample {
  std::string name;
  Matrix M;
};

// Circulant: row i is the first row shifted by i (a cyclic group at least).
Matrix circulant(int n, double density, uint32_t seed) {
  Matrix first = kodra_test::random_matrix(1, n, density, seed);
  Matrix M(static_cast<std::size_t>(n), std::vector<uint8_t>(static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = first[0][static_cast<std::size_t>((j - i + n) % n)];
  return M;
}

// Columns of A followed by the columns of B (same row count).
Matrix side_by_side(const Matrix& A, const Matrix& B) {
  Matrix M = A;
  for (std::size_t i = 0; i < M.size(); ++i) M[i].insert(M[i].end(), B[i].begin(), B[i].end());
  return M;
}

// Cai-Fuerer-Immerman graph over a cubic base graph (vertices 0..V-1, edges
// E), optionally with the first edge twisted: equitable refinement splits
// nothing, so the search has to branch deeply. Vertices (rows) against edges.
Matrix cfi_vertex_edge(int V, const std::vector<std::pair<int, int>>& E, bool twisted) {
  std::vector<std::vector<int>> incident(static_cast<std::size_t>(V));
  for (int e = 0; e < static_cast<int>(E.size()); ++e) {
    incident[static_cast<std::size_t>(E[static_cast<std::size_t>(e)].first)].push_back(e);
    incident[static_cast<std::size_t>(E[static_cast<std::size_t>(e)].second)].push_back(e);
  }
  // End vertex (v, e, bit) for every incidence; a middle vertex for every
  // even subset of the edges at v, joined to the ends its subset selects.
  std::map<std::tuple<int, int, int>, int> end;
  int N = 0;
  for (int v = 0; v < V; ++v)
    for (int e : incident[static_cast<std::size_t>(v)])
      for (int b = 0; b < 2; ++b) end[{v, e, b}] = N++;
  std::vector<std::pair<int, int>> edges;
  for (int v = 0; v < V; ++v) {
    const auto& inc = incident[static_cast<std::size_t>(v)];
    for (int S = 0; S < (1 << inc.size()); ++S) {
      if (__builtin_popcount(static_cast<unsigned>(S)) % 2) continue;
      const int mid = N++;
      for (std::size_t i = 0; i < inc.size(); ++i) edges.push_back({mid, end[{v, inc[i], (S >> i) & 1}]});
    }
  }
  for (int e = 0; e < static_cast<int>(E.size()); ++e)
    for (int b = 0; b < 2; ++b)
      edges.push_back({end[{E[static_cast<std::size_t>(e)].first, e, b}],
                       end[{E[static_cast<std::size_t>(e)].second, e, twisted && e == 0 ? 1 - b : b}]});
  Matrix M(static_cast<std::size_t>(N), std::vector<uint8_t>(edges.size(), 0));
  for (std::size_t k = 0; k < edges.size(); ++k) {
    M[static_cast<std::size_t>(edges[k].first)][k] = 1;
    M[static_cast<std::size_t>(edges[k].second)][k] = 1;
  }
  return M;
}

std::vector<sample> samples() {
  using namespace kodra_test;
  std::vector<sample> s;
  uint32_t seed = 1000;
  // Random matrices: small ones have many identical rows and columns and
  // non-trivial groups; large ones mostly trivial groups found by refinement.
  const std::vector<std::pair<int, int>> sizes = {{1, 6},  {6, 1},  {3, 3},   {4, 7},   {7, 4},   {5, 5},
                                                  {8, 8},  {10, 3}, {3, 10},  {12, 12}, {20, 6},  {6, 20},
                                                  {16, 16}, {25, 25}, {30, 40}, {40, 30}, {60, 60}, {50, 20}};
  for (double density : {0.1, 0.3, 0.5, 0.7, 0.9})
    for (auto [m, n] : sizes)
      for (int rep = 0; rep < 2; ++rep, ++seed)
        s.push_back({"random " + std::to_string(m) + "x" + std::to_string(n) + " d=" + std::to_string(density) +
                         " seed=" + std::to_string(seed),
                     random_matrix(m, n, density, seed)});
  // Circulants: cyclic, often dihedral or larger.
  for (int n : {5, 7, 9, 12, 13, 16, 21, 24, 31, 40, 60})
    for (double density : {0.2, 0.5})
      for (int rep = 0; rep < 2; ++rep, ++seed) {
        s.push_back({"circulant " + std::to_string(n) + " seed=" + std::to_string(seed), circulant(n, density, seed)});
      }
  // Sums and repetitions: wreath-like groups, identical rows and columns.
  for (int rep = 0; rep < 8; ++rep, ++seed) {
    Matrix A = random_matrix(4 + rep % 3, 5 + rep % 4, 0.4, seed);
    Matrix B = random_matrix(4 + rep % 3, 5 + rep % 4, 0.4, seed + 500);
    s.push_back({"A+A seed=" + std::to_string(seed), direct_sum({A, A})});
    s.push_back({"A+A+A seed=" + std::to_string(seed), direct_sum({A, A, A})});
    s.push_back({"A+B seed=" + std::to_string(seed), direct_sum({A, B})});
    s.push_back({"[A|A] seed=" + std::to_string(seed), side_by_side(A, A)});
    s.push_back({"[A|B|A] shuffled seed=" + std::to_string(seed),
                 permute_randomly(side_by_side(side_by_side(A, B), A), seed)});
  }
  // Structured matrices, in both orientations, plain and shuffled.
  std::vector<sample> structured = {
      {"identity 8", identity_matrix(8)},
      {"all-ones 3x5", all_ones(3, 5)},
      {"Fano", fano_plane()},
      {"Fano+Fano", direct_sum({fano_plane(), fano_plane()})},
      {"AG(2,3)", ag2_incidence(3)},
      {"AG(2,4)", ag2_incidence(4)},
      {"AG(2,5)", ag2_incidence(5)},
      {"PG(2,3)", pg2_incidence(3)},
      {"PG(2,4)", pg2_incidence(4)},
      {"PG(2,5)", pg2_incidence(5)},
      {"PG(2,7)", pg2_incidence(7)},
      {"Petersen", petersen_vertex_edge()},
      {"PG(3,2) lines", pg2_lines_of_pgd(3)},
      {"STS(13)", steiner_triple_system(13)},
      {"STS(15) Bose", steiner_triple_system(15)},
      {"STS(19)", steiner_triple_system(19)},
      {"STS(21)", steiner_triple_system(21)},
      {"STS(25)", steiner_triple_system(25)},
      {"STS(27)", steiner_triple_system(27)},
      {"Fano | identity", side_by_side(fano_plane(), identity_matrix(7))},
      {"CFI(K4)", cfi_vertex_edge(4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}, false)},
      {"CFI(K4) twisted", cfi_vertex_edge(4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}, true)},
      {"CFI(K3,3) twisted",
       cfi_vertex_edge(6, {{0, 3}, {0, 4}, {0, 5}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}}, true)},
      {"PG(2,3) minus a line", [] {
         Matrix M = pg2_incidence(3);
         for (auto& row : M) row.pop_back();
         return M;
       }()},
  };
  for (const sample& x : structured) {
    s.push_back(x);
    s.push_back({x.name + " transposed", transpose(x.M)});
    s.push_back({x.name + " shuffled", permute_randomly(x.M, seed++)});
  }
  return s;
}

std::string show(const Matrix& M) {
  std::string out;
  for (const auto& row : M) {
    for (uint8_t x : row) out += static_cast<char>('0' + x);
    out += '\n';
  }
  return out;
}

// Labels x (mode 1 with the given column colours, else mode 0) and compares
// the group order and the column orbits with dreadnaut's; false on a
// disagreement, which it reports with the matrix.
bool agrees_with_nauty(const sample& x, const std::vector<int>& colours = {}) {
  const int m = static_cast<int>(x.M.size()), n = static_cast<int>(x.M[0].size());
  kodra_test::NautyResult nauty = kodra_test::dreadnaut_group(x.M, false, colours);
  if (!nauty.ok) {
    ADD_FAILURE() << x.name << ": " << nauty.error;
    return false;
  }
  const std::string expected = kodra_test::expected_column_group_order(x.M, colours);

  kodra_test::load_into_mat(x.M);
  if (!colours.empty()) {
    imat_init(col_colours, 1, n, 2);
    for (int c = 1; c <= n; ++c) col_colours.a[0][c] = colours[static_cast<std::size_t>(c - 1)];
  }
  EXPECT_EQ(mat_canonize(colours.empty() ? 0 : 1), 0);
  EXPECT_EQ(search_status, 0) << x.name;
  const std::string ours = aut_order_text();

  // nauty's orbits restricted to the column vertices, as columns 1..n.
  std::vector<std::vector<int>> nauty_cols;
  for (const auto& cell : nauty.orbit_cells)
    if (cell[0] >= m) {
      std::vector<int> c;
      for (int v : cell) c.push_back(v - m + 1);
      nauty_cols.push_back(c);
    }
  std::vector<std::vector<int>> our_cols;
  for (int i = 1; i <= col_orbits.ncells; ++i) {
    auto first = col_orbits.elements.begin() + col_orbits.start[static_cast<std::size_t>(i)];
    std::vector<int> c(first, first + col_orbits.size[static_cast<std::size_t>(i)]);
    std::sort(c.begin(), c.end());
    our_cols.push_back(c);
  }
  std::sort(our_cols.begin(), our_cols.end());

  if (ours == expected && our_cols == nauty_cols) return true;
  std::string colour_text;
  for (int c : colours) colour_text += std::to_string(c) + " ";
  ADD_FAILURE() << x.name << ": " << m << "x" << n << " column group " << ours << ", dreadnaut "
                << nauty.group_order << " / " << kodra_test::identical_row_factor(x.M) << " = " << expected
                << "; column orbits " << our_cols.size() << " against " << nauty_cols.size()
                << (colours.empty() ? "" : "; colours " + colour_text) << "\n"
                << (m <= 60 && n <= 60 ? show(x.M) : std::string());
  return false;
}

TEST(NautyCrosscheck, GroupOrderAndColumnOrbitsAgree) {
  KODRA_SKIP_WITHOUT_DREADNAUT();
  const std::vector<sample> all = samples();
  ASSERT_GE(all.size(), 200u);
  int disagreements = 0;
  for (const sample& x : all) disagreements += agrees_with_nauty(x) ? 0 : 1;
  EXPECT_EQ(disagreements, 0) << "of " << all.size() << " matrices";
}

// Mode 1: the columns start in colour classes (numbers 1..k), which every
// automorphism must preserve.
TEST(NautyCrosscheck, ColouredColumnsAgree) {
  KODRA_SKIP_WITHOUT_DREADNAUT();
  std::mt19937 gen(77);
  int disagreements = 0, count = 0;
  auto run = [&](const sample& x, std::vector<int> colours) {
    // Renumber to 1..k in ascending value, the form the search expects.
    std::vector<int> values = colours;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (int& c : colours) c = 1 + static_cast<int>(std::lower_bound(values.begin(), values.end(), c) - values.begin());
    ++count;
    disagreements += agrees_with_nauty(x, colours) ? 0 : 1;
  };
  for (int rep = 0; rep < 40; ++rep) {
    const int m = 2 + static_cast<int>(gen() % 12), n = 2 + static_cast<int>(gen() % 12);
    sample x{"coloured random " + std::to_string(rep), kodra_test::random_matrix(m, n, 0.2 + 0.15 * (rep % 5), 9000u + static_cast<uint32_t>(rep))};
    std::vector<int> colours(static_cast<std::size_t>(n));
    for (int& c : colours) c = 1 + static_cast<int>(gen() % (1 + rep % 4));
    run(x, colours);
  }
  for (const sample& x : {sample{"PG(2,4)", kodra_test::pg2_incidence(4)}, sample{"AG(2,3)", kodra_test::ag2_incidence(3)},
                          sample{"identity 9", kodra_test::identity_matrix(9)},
                          sample{"PG(3,2) lines", kodra_test::pg2_lines_of_pgd(3)}}) {
    const int n = static_cast<int>(x.M[0].size());
    std::vector<int> one_marked(static_cast<std::size_t>(n), 1), two_marked, alternating(static_cast<std::size_t>(n));
    one_marked[0] = 2;
    two_marked = one_marked;
    two_marked[static_cast<std::size_t>(n - 1)] = 2;
    for (int c = 0; c < n; ++c) alternating[static_cast<std::size_t>(c)] = 1 + c % 3;
    for (const auto& colours : {one_marked, two_marked, alternating}) run(x, colours);
  }
  EXPECT_EQ(disagreements, 0) << "of " << count << " coloured matrices";
}

}  // namespace
}  // namespace kodra
