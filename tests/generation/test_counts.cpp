// The number of codes a generation run writes, against an independent
// classification by brute force over point multisets (support/point_multisets.h),
// and the group orders it writes, against the stabilisers of the point
// multisets and the orders of famous unique codes.
//
// What a run lists: one code per class of [N, K] codes over GF(q) with every
// non-zero weight at least D, a multiple of W div and not switched off,
// self-orthogonal when ORT = 1 (q = 2, 3: Euclidean; q = 4: Hermitian), with
// dual distance at least DD (DD = 2: no zero coordinate; DD <= 1: zero
// coordinates allowed, so codes of every shorter length count too). Classes
// are under permutations (q = 2), monomial maps (prime q) and monomial maps
// with a field automorphism (q = 4).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/init.h"
#include "generation/tamsa.h"
#include "support/gen_run.h"
#include "support/point_multisets.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using kodra_test::class_filter;

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

struct count_case {
  int q, N, K, D, DD;
  int W_div = 1;
  int ORT = 0;
  std::vector<int> off = {};
};

std::string describe(const count_case& c) {
  std::string s = "[" + std::to_string(c.N) + "," + std::to_string(c.K) + ",>=" +
                  std::to_string(c.D) + "]_" + std::to_string(c.q) + " DD=" + std::to_string(c.DD);
  if (c.W_div > 1) s += " divisible by " + std::to_string(c.W_div);
  if (c.ORT == 1) s += " self-orthogonal";
  for (int w : c.off) s += " no weight " + std::to_string(w);
  return s;
}

// The class of codes the case asks for, stated without the program.
uint64_t independent_count(const count_case& c) {
  class_filter f;
  f.q = c.q;
  f.k = c.K;
  f.n = c.N;
  f.d = c.D;
  f.divisor = c.W_div;
  f.banned = c.off;
  f.self_orthogonal = c.ORT == 1 && c.q <= 4;
  f.dual_distance = c.DD;
  f.semilinear = c.q == 4;
  return c.DD <= 1 ? kodra_test::count_classes_with_zero_columns(f)
                   : kodra_test::count_full_length_classes(f);
}

gen_result generate(const count_case& c) {
  gen_params p;
  p.q = c.q;
  p.N = c.N;
  p.K = c.K;
  p.D = c.D;
  p.DD = c.DD;
  p.W_div = c.W_div;
  p.ORT = c.ORT;
  p.weights_off = c.off;
  return run_generation(p);
}

void expect_counts(const std::vector<count_case>& cases) {
  for (const count_case& c : cases) {
    SCOPED_TRACE(describe(c));
    const uint64_t want = independent_count(c);
    const gen_result r = generate(c);
    EXPECT_EQ(static_cast<uint64_t>(r.constructed), want);
    EXPECT_EQ(r.blocks, r.constructed);
  }
}

// Cases over a range of N and D for one q and K, with and without zero
// coordinates.
std::vector<count_case> grid(int q, int K, int N_from, int N_to, int D_to) {
  std::vector<count_case> cases;
  for (int N = N_from; N <= N_to; ++N)
    for (int D = 1; D <= D_to; ++D)
      for (int DD : {0, 2}) cases.push_back({q, N, K, D, DD});
  return cases;
}

TEST(generation_counts, binary_codes) {
  expect_counts(grid(2, 2, 2, 8, 5));
  expect_counts(grid(2, 3, 3, 8, 4));
  expect_counts(grid(2, 4, 6, 9, 4));
  expect_counts({{2, 10, 4, 3, 2}, {2, 10, 4, 4, 0}, {2, 11, 4, 5, 2}, {2, 12, 4, 6, 0}});
}

TEST(generation_counts, ternary_codes) {
  expect_counts(grid(3, 2, 2, 7, 5));
  expect_counts(grid(3, 3, 3, 7, 4));
  expect_counts(grid(3, 4, 5, 7, 3));
  expect_counts({{3, 8, 3, 5, 2}, {3, 9, 3, 6, 0}, {3, 8, 4, 4, 2}});
}

TEST(generation_counts, quaternary_codes) {
  expect_counts(grid(4, 2, 2, 7, 5));
  expect_counts(grid(4, 3, 3, 7, 4));
  expect_counts(grid(4, 4, 5, 6, 3));
  expect_counts({{4, 8, 3, 6, 2}, {4, 9, 3, 6, 0}});
}

TEST(generation_counts, quinary_codes) {
  expect_counts(grid(5, 2, 2, 6, 5));
  expect_counts(grid(5, 3, 3, 6, 4));
  expect_counts(grid(5, 4, 4, 6, 3));
}

// Dual distance 3 (projective codes) and 4 (no three columns dependent).
TEST(generation_counts, dual_distance_three_and_four) {
  expect_counts({{2, 7, 3, 1, 3},  {2, 7, 3, 4, 3},  {2, 6, 3, 3, 3},  {2, 8, 4, 2, 3},
                 {2, 10, 4, 3, 3}, {2, 8, 4, 4, 4},  {2, 8, 4, 2, 4},  {2, 7, 4, 2, 4},
                 {2, 5, 2, 2, 3},  {3, 7, 3, 3, 3},  {3, 9, 3, 5, 3},  {3, 4, 3, 2, 4},
                 {3, 8, 4, 3, 4},  {3, 10, 4, 5, 4}, {4, 6, 3, 4, 4},  {4, 8, 3, 5, 3},
                 {4, 7, 4, 2, 4},  {5, 6, 3, 4, 4},  {5, 6, 2, 3, 3},  {5, 7, 3, 4, 3}});
}

// Divisible codes: by 2 and 4 over GF(2), by 3 over GF(3), by 2 over GF(4)
// (all self-orthogonal), and divisors that no rule implies (weights tested).
TEST(generation_counts, divisible_codes) {
  expect_counts({{2, 9, 4, 2, 0, 2},  {2, 10, 4, 2, 2, 2}, {2, 8, 3, 4, 0, 4},
                 {2, 12, 3, 4, 2, 4}, {2, 12, 4, 4, 0, 4}, {2, 9, 3, 3, 2, 3},
                 {2, 10, 3, 3, 0, 3}, {3, 9, 3, 3, 0, 3},  {3, 9, 4, 3, 2, 3},
                 {3, 6, 2, 2, 2, 2},  {3, 8, 3, 2, 0, 2},  {4, 6, 3, 2, 0, 2},
                 {4, 8, 3, 4, 2, 2},  {5, 6, 2, 2, 2, 2},  {5, 8, 2, 4, 0, 4}});
}

TEST(generation_counts, self_orthogonal_codes) {
  expect_counts({{2, 8, 3, 2, 0, 1, 1},  {2, 10, 4, 2, 2, 1, 1}, {2, 10, 4, 2, 0, 1, 1},
                 {2, 12, 4, 4, 2, 1, 1}, {3, 8, 3, 3, 0, 1, 1},  {3, 9, 3, 3, 2, 1, 1},
                 {3, 8, 4, 3, 0, 1, 1},  {4, 6, 3, 2, 0, 1, 1},  {4, 8, 3, 2, 2, 1, 1}});
}

// Weights switched off one by one (item 3).
TEST(generation_counts, weights_switched_off) {
  expect_counts({{2, 8, 3, 2, 0, 1, 0, {3}},  {2, 9, 3, 2, 2, 1, 0, {4, 5}},
                 {2, 10, 4, 3, 0, 1, 0, {6}}, {3, 7, 3, 2, 2, 1, 0, {3}},
                 {4, 7, 3, 3, 0, 1, 0, {5}},  {5, 6, 3, 2, 2, 1, 0, {4}}});
}

// Self-dual codes are the self-orthogonal [2k, k] codes; their numbers up to
// length 20 and the doubly-even ones up to 24 (Pless, Sloane and Conway).
TEST(generation_counts, binary_self_dual_codes_from_the_literature) {
  const int self_dual[] = {1, 1, 1, 2, 2, 3, 4, 7, 9};  // n = 2, 4, ..., 18
  for (int k = 1; k <= 9; ++k) {
    if (k == 1) continue;  // K = 1 gives no codes (the first level is not written out)
    SCOPED_TRACE("self-dual n = " + std::to_string(2 * k));
    gen_params p;
    p.N = 2 * k;
    p.K = k;
    p.D = 2;
    p.ORT = 1;
    p.DD = 2;
    EXPECT_EQ(run_generation(p).constructed, self_dual[k - 1]);
  }
  const struct {
    int n, count;
  } doubly_even[] = {{8, 1}, {16, 2}, {24, 9}};
  for (const auto& c : doubly_even) {
    SCOPED_TRACE("doubly-even self-dual n = " + std::to_string(c.n));
    gen_params p;
    p.N = c.n;
    p.K = c.n / 2;
    p.D = 4;
    p.W_div = 4;
    p.DD = 2;
    EXPECT_EQ(run_generation(p).constructed, c.count);
  }
}

// The order written after each code is that of the maps that preserve its
// points with their multiplicities (the code's group when no point
// repeats); codes with repeated points that are not neighbours in the
// column order show whether the points, not runs of columns, are the
// classes. The projective [5,3] codes over GF(4) hold direct sums (rows
// 11100, 12010, 00001: 216 maps, one automorphism of the field for both
// summands).
TEST(generation_counts, group_orders_are_those_of_the_point_multisets) {
  const count_case cases[] = {{3, 7, 3, 3, 2}, {3, 8, 3, 4, 0}, {4, 7, 3, 4, 2},
                              {4, 6, 3, 3, 0}, {2, 9, 3, 4, 2}, {5, 6, 3, 3, 2},
                              {3, 7, 4, 3, 2}, {2, 10, 4, 4, 2}, {4, 5, 3, 1, 3},
                              {4, 7, 4, 2, 3}};
  for (const count_case& c : cases) {
    SCOPED_TRACE(describe(c));
    const gen_result r = generate(c);
    const std::vector<generated_code> codes = parse_generated(r.output);
    ASSERT_EQ(static_cast<int>(codes.size()), r.constructed);
    ASSERT_GT(codes.size(), 0u);
    for (const generated_code& g : codes) {
      const uint64_t want = kodra_test::point_multiset_group_order(g.rows, c.q, c.q == 4);
      EXPECT_EQ(g.order, std::to_string(want)) << "code " << g.number;
    }
  }
}

// Codes unique with their parameters and the orders of their groups.
TEST(generation_counts, famous_unique_codes_and_their_groups) {
  const struct {
    const char* name;
    count_case c;
    const char* order;
  } cases[] = {
      {"Hamming [7,4,3]", {2, 7, 4, 3, 2}, "168"},
      {"extended Hamming [8,4,4]", {2, 8, 4, 4, 2}, "1344"},
      {"simplex [7,3,4]", {2, 7, 3, 4, 2}, "168"},
      {"extended Golay [24,12,8]", {2, 24, 12, 8, 2, 4}, "244823040"},
      {"ternary Golay [11,6,5]", {3, 11, 6, 5, 2}, "15840"},
      {"extended ternary Golay [12,6,6]", {3, 12, 6, 6, 2}, "190080"},
      {"tetracode [4,2,3]", {3, 4, 2, 3, 2}, "48"},
      {"ternary simplex [13,3,9]", {3, 13, 3, 9, 2}, "11232"},
      {"hexacode [6,3,4]", {4, 6, 3, 4, 2}, "2160"},
  };
  for (const auto& u : cases) {
    SCOPED_TRACE(u.name);
    const gen_result r = generate(u.c);
    ASSERT_EQ(r.constructed, 1);
    const std::vector<generated_code> codes = parse_generated(r.output);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].order, u.order);
  }
}

}  // namespace
}  // namespace kodra
