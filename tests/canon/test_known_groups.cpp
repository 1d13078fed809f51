// Group orders of matrices whose automorphism groups are known from theory.
//
// The order reported is that of the column group: the permutations of the
// columns that, together with some permutation of the rows, fix the matrix.
// For the geometries below the columns determine the whole automorphism, so
// it is the full collineation group: PGammaL(3,q) for the projective plane
// (q^3 (q^3-1)(q^2-1) e for q = p^e), AGammaL(2,q) for the affine plane,
// PGL(d+1,2) for the lines of PG(d,2), S_5 for the Petersen graph.
// Where dreadnaut is installed it confirms every expected value as well.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "core/shared_state.h"
#include "support/structures.h"

namespace kodra {
namespace {

using kodra_test::Matrix;

struct known_group {
  std::string name;
  std::function<Matrix()> build;
  std::string order;
};

std::string pgaml3(int p, int e) {  // |PGammaL(3, p^e)|
  uint64_t q = 1;
  for (int i = 0; i < e; ++i) q *= static_cast<uint64_t>(p);
  return std::to_string(q * q * q * (q * q * q - 1) * (q * q - 1) * static_cast<uint64_t>(e));
}

std::vector<known_group> known_groups() {
  using namespace kodra_test;
  std::vector<known_group> t;
  for (int n : {1, 2, 3, 5, 12, 20, 21, 25})
    t.push_back({"identity " + std::to_string(n), [n] { return identity_matrix(n); }, factorial_text(n)});
  for (auto [m, n] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 7}, {3, 4}, {4, 1}, {6, 22}, {2, 25}})
    t.push_back({"all-ones " + std::to_string(m) + "x" + std::to_string(n), [m, n] { return all_ones(m, n); },
                 factorial_text(n)});
  t.push_back({"Fano 7x7", fano_plane, "168"});
  t.push_back({"AG(2,3) 9x12", [] { return ag2_incidence(3); }, "432"});
  t.push_back({"AG(2,3) lines x points 12x9", [] { return transpose(ag2_incidence(3)); }, "432"});
  t.push_back({"AG(2,4) 16x20", [] { return ag2_incidence(4); }, std::to_string(16 * 180 * 2)});
  t.push_back({"PG(2,3) 13x13", [] { return pg2_incidence(3); }, "5616"});
  t.push_back({"PG(2,4) 21x21", [] { return pg2_incidence(4); }, "120960"});
  t.push_back({"PG(2,5) 31x31", [] { return pg2_incidence(5); }, "372000"});
  // |PGL(3,7)| = 5630688; PSL(3,7), of order 1876896, is a subgroup of index 3.
  t.push_back({"PG(2,7) 57x57", [] { return pg2_incidence(7); }, "5630688"});
  t.push_back({"PG(2,8) 73x73", [] { return pg2_incidence(8); }, pgaml3(2, 3)});
  t.push_back({"PG(2,9) 91x91", [] { return pg2_incidence(9); }, pgaml3(3, 2)});
  t.push_back({"PG(2,5) shuffled", [] { return permute_randomly(pg2_incidence(5), 17); }, "372000"});
  t.push_back({"Petersen vertex-edge 10x15", petersen_vertex_edge, "120"});
  t.push_back({"Petersen edge-vertex 15x10", [] { return transpose(petersen_vertex_edge()); }, "120"});
  t.push_back({"PG(3,2) points x lines 15x35", [] { return pg2_lines_of_pgd(3); }, "20160"});
  t.push_back({"PG(3,2) lines x points 35x15", [] { return transpose(pg2_lines_of_pgd(3)); }, "20160"});
  t.push_back({"PG(4,2) points x lines 31x155", [] { return pg2_lines_of_pgd(4); }, "9999360"});
  // Deeper than the first level capacity of the search: 39 individualised columns.
  t.push_back({"identity 40", [] { return identity_matrix(40); }, factorial_text(40)});
  // Aut(Fano) wr S_6: 168^6 * 6!.
  t.push_back({"6 disjoint Fano planes", [] { return direct_sum(std::vector<Matrix>(6, fano_plane())); }, [] {
                 std::string r = factorial_text(6);
                 for (int i = 0; i < 6; ++i) r = big_mul(r, 168);
                 return r;
               }()});
  // The octads of the Golay code: the Mathieu group M24.
  t.push_back({"Golay octads 759x24", golay_octads, "244823040"});
  t.push_back({"Golay octads transposed 24x759", [] { return transpose(golay_octads()); }, "244823040"});
  return t;
}

TEST(KnownGroups, ColumnGroupOrderMatchesTheory) {
  for (const known_group& g : known_groups()) {
    SCOPED_TRACE(g.name);
    Matrix M = g.build();
    ASSERT_FALSE(M.empty());
    kodra_test::load_into_mat(M);
    ASSERT_EQ(mat_canonize(0), 0);
    EXPECT_EQ(search_status, 0);
    EXPECT_EQ(aut_order_text(), g.order);
    // The 64-bit order is the same number reduced mod 2^64 (equal below 2^64).
    uint64_t wrapped = 0;
    for (char d : g.order) wrapped = wrapped * 10 + static_cast<uint64_t>(d - '0');
    EXPECT_EQ(aut_order, wrapped);
  }
}

TEST(KnownGroups, DreadnautAgreesWithTheory) {
  KODRA_SKIP_WITHOUT_DREADNAUT();
  for (const known_group& g : known_groups()) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(kodra_test::expected_column_group_order(g.build()), g.order);
  }
}

TEST(KnownGroups, SteinerTripleSystemsAreWellFormed) {
  // The builder checks the pair condition itself; here the counts.
  for (int v : {7, 9, 13, 15, 19, 21, 25, 27, 31, 33, 37, 39, 43, 45}) {
    SCOPED_TRACE(v);
    Matrix M = kodra_test::steiner_triple_system(v);
    ASSERT_EQ(static_cast<int>(M.size()), v);
    EXPECT_EQ(static_cast<int>(M[0].size()) * 6, v * (v - 1));
  }
  // On 7 and 9 points the system is unique: PG(2,2) and AG(2,3).
  KODRA_SKIP_WITHOUT_DREADNAUT();
  EXPECT_EQ(kodra_test::expected_column_group_order(kodra_test::steiner_triple_system(7)), "168");
  EXPECT_EQ(kodra_test::expected_column_group_order(kodra_test::steiner_triple_system(9)), "432");
}

}  // namespace
}  // namespace kodra
