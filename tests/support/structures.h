// Test matrices with known automorphism groups, and an independent group
// order from nauty's `dreadnaut` program.
//
// Every builder returns a 0/1 matrix as rows of bytes (row r, column c at
// M[r][c], both from 0). load_into_mat copies one into the global `mat`
// (rows 1..m, columns 1..n, q = 2), which is what the canonical search reads.
//
// Group orders are carried as exact decimal strings; big_* below does the
// little arbitrary-precision arithmetic the checks need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kodra_test {

using Matrix = std::vector<std::vector<uint8_t>>;

// ---- Builders ----
Matrix identity_matrix(int n);
Matrix all_ones(int m, int n);
// Points (rows) against lines (columns) of the projective plane over GF(q),
// q a prime or prime power (q = 2 is the Fano plane): q^2+q+1 square.
// The field is built here from an irreducible polynomial found by search.
Matrix pg2_incidence(int q);
Matrix fano_plane();  // pg2_incidence(2)
// Points (rows) against lines (columns) of the affine plane over GF(q):
// q^2 x (q^2 + q).
Matrix ag2_incidence(int q);
// Vertices (rows) against edges (columns) of the Petersen graph: 10 x 15.
Matrix petersen_vertex_edge();
// Points (rows) against lines (columns) of PG(d, 2): 2^(d+1)-1 points, each
// line {a, b, a+b}; a Steiner triple system for d >= 2.
Matrix pg2_lines_of_pgd(int d);
// Points (rows) against triples (columns) of a Steiner triple system on v
// points, v = 1 or 3 mod 6, v >= 7: Bose's construction for v = 3 mod 6,
// Skolem's for v = 1 mod 6. Checked: every pair lies in exactly one triple.
Matrix steiner_triple_system(int v);
// Entries 1 with probability density, from std::mt19937(seed).
Matrix random_matrix(int m, int n, double density, uint32_t seed);
// Rows and columns shuffled by std::mt19937(seed).
Matrix permute_randomly(const Matrix& M, uint32_t seed);
Matrix transpose(const Matrix& M);

// Copies M into `mat` (qmat_init(mat, m, n, 2); every entry 1..m x 1..n
// written) and returns nothing. M must have at least one row and column.
void load_into_mat(const Matrix& M);

// ---- Exact decimal arithmetic ----
std::string big_mul(const std::string& a, uint64_t b);
// a / b, which must divide exactly (checked with a test failure otherwise).
std::string big_div_exact(const std::string& a, uint64_t b);
std::string factorial_text(int n);

// Product of the factorials of the multiplicities of identical rows of M:
// the row swaps that move no column, which the column group does not count.
std::string identical_row_factor(const Matrix& M);

// ---- dreadnaut ----
bool dreadnaut_available();

struct NautyResult {
  bool ok = false;            // dreadnaut ran and its output was understood
  std::string group_order;    // exact order of the automorphism group of the graph
  std::string grpsize_text;   // dreadnaut's own "grpsize=" field
  int orbits = 0;             // number of vertex orbits
  // The vertex orbits, each ascending, ordered by smallest vertex (rows are
  // vertices 0..m-1, columns m..m+n-1).
  std::vector<std::vector<int>> orbit_cells;
  double cpu_seconds = 0;     // dreadnaut's reported cpu time
  std::string error;          // what went wrong when !ok
};

// Runs dreadnaut on the bipartite graph of M: vertices 0..m-1 the rows,
// m..m+n-1 the columns, an edge for every 1, rows and columns fixed as two
// colour classes. The order is the product of the stabiliser indices that
// dreadnaut reports level by level, cross-checked against its grpsize field.
// canonical: also ask for the canonical labelling (the benchmark's job).
// Needs no test framework state: the benchmark calls it too.
// column_colours (one value per column, or empty): the columns are further
// split into colour classes, in ascending value, that no automorphism mixes.
NautyResult dreadnaut_group(const Matrix& M, bool canonical = false,
                            const std::vector<int>& column_colours = {});

// The order of the column group that the canonical search reports for M:
// dreadnaut's order divided by identical_row_factor(M). Empty when
// dreadnaut failed.
std::string expected_column_group_order(const Matrix& M, const std::vector<int>& column_colours = {});

}  // namespace kodra_test

// Inside a GoogleTest body: skip the test when dreadnaut is not installed.
#define KODRA_SKIP_WITHOUT_DREADNAUT()                                      \
  do {                                                                      \
    if (!::kodra_test::dreadnaut_available())                               \
      GTEST_SKIP() << "dreadnaut (nauty) is not installed on this machine"; \
  } while (0)
