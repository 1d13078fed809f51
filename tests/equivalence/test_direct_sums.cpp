// Direct sums over the fields of prime-power order: the codes run in both
// forms against the classes and group orders that the components of each
// code decide (support/code_classes.h, semilinear_classes_by_components),
// where one automorphism of the field acts on the whole code: sums A + B,
// A + s(B) and s(A) + B are told apart whenever no single automorphism
// takes one to another.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/shared_state.h"
#include "equivalence/canon_int.h"
#include "equivalence/store.h"
#include "support/code_classes.h"
#include "support/codes.h"
#include "support/file_run_output.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"
#include "support/structures.h"

namespace kodra {
namespace {

using kodra_test::Rows;

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's build runs many times slower: half the pairs of summands.
constexpr std::size_t kLinePairs = 2, kPlanePairs = 1;
#else
constexpr std::size_t kLinePairs = 4, kPlanePairs = 3;
#endif

int degree(int q) {
  int m = 0;
  for (int t = 1; t < q; t *= charq[q]) ++m;
  return m;
}

// A component of rank 2: its columns are points of the projective line, each
// scaled at random. Over GF(4) the points take the multiplicities 0, 1, 2,
// 3, 4 in a random order (with two equal multiplicities PGammaL(2, 4) = S5
// and PGL(2, 4) = A5 have the same orbits, and no code is apart from its
// conjugate); over the larger fields four points take 1, 1, 2, 3 (`marked`)
// or five points 1 each.
Rows line_component(int q, bool marked, std::mt19937& rng) {
  std::vector<std::pair<int, int>> points;  // (x, y) with x = 1 or (0, 1)
  points.push_back({0, 1});
  for (int t = 0; t < q; ++t) points.push_back({1, t});
  std::shuffle(points.begin(), points.end(), rng);
  const std::vector<int> multiplicity = q == 4 ? std::vector<int>{0, 1, 2, 3, 4}
                                        : marked ? std::vector<int>{1, 1, 2, 3}
                                                 : std::vector<int>{1, 1, 1, 1, 1};
  std::vector<std::pair<int, int>> columns;
  for (std::size_t i = 0; i < multiplicity.size(); ++i)
    for (int t = 0; t < multiplicity[i]; ++t) columns.push_back(points[i]);
  std::shuffle(columns.begin(), columns.end(), rng);
  Rows G(2);
  std::uniform_int_distribution<int> scalar(1, q - 1);
  for (const auto& [x, y] : columns) {
    const int c = scalar(rng);
    G[0].push_back(gf_mul[c][x]);
    G[1].push_back(gf_mul[c][y]);
  }
  return G;
}

// A marked component that is not monomially equivalent to its conjugate.
Rows twisted_line_component(int q, std::mt19937& rng) {
  for (;;) {
    const Rows X = line_component(q, true, rng);
    const auto keys =
        kodra_test::projective_line_class_keys({X, kodra_test::frobenius_image(X, q, 1)}, q, false);
    if (keys[0] != keys[1]) return X;
  }
}

// A component [6, 3] without zero columns, indecomposable: over GF(4),
// GF(8) and GF(9) its low-weight words outnumber its coordinates, so sums of
// two put the words on the rows of the normal form. `twisted`: not
// monomially equivalent to its conjugate (most are over GF(8) and GF(9),
// none over GF(4), whose twisted components are those of rank 2).
Rows plane_component(int q, bool twisted, std::mt19937& rng) {
  const int n = 6;
  std::uniform_int_distribution<int> any(0, q - 1);
  for (;;) {
    Rows G(3, std::vector<int>(static_cast<std::size_t>(n)));
    for (auto& row : G)
      for (int& x : row) x = any(rng);
    bool zero_column = false;
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
      zero_column = zero_column || (G[0][j] == 0 && G[1][j] == 0 && G[2][j] == 0);
    if (zero_column || kodra_test::rank_of(G, q) < 3 || !kodra_test::indecomposable(G, q)) continue;
    if (!twisted) return G;
    const auto keys = kodra_test::monomial_class_keys({G, kodra_test::frobenius_image(G, q, 1)}, q);
    if (!keys[0].empty() && keys[0] != keys[1]) return G;
  }
}

Rows direct_sum(const std::vector<Rows>& parts, int zeros) {
  std::size_t n = static_cast<std::size_t>(zeros);
  for (const Rows& X : parts) n += X[0].size();
  Rows S;
  std::size_t at = 0;
  for (const Rows& X : parts) {
    for (const auto& row : X) {
      std::vector<int> r(n, 0);
      std::copy(row.begin(), row.end(), r.begin() + static_cast<long>(at));
      S.push_back(r);
    }
    at += X[0].size();
  }
  return S;
}

// A + s^i(B) with `zeros` zero columns after them.
Rows twisted_sum(const Rows& A, const Rows& B, int i, int q, int zeros) {
  return direct_sum({A, kodra_test::frobenius_image(B, q, i)}, zeros);
}

struct Sample {
  std::vector<Rows> codes;
  std::vector<kodra_test::semilinear_class> classes;  // decided from the components
  int twisted = 0;  // pairs A + B, A + s(B) that are not equivalent
};

// Per field: sums A + B, A + s(B), s(A) + B of random components (also
// A = B), some with a zero column, each with a random monomial image that
// is now and then conjugated as a whole; shuffled.
Sample draw_sample(int q, std::mt19937& rng) {
  std::vector<Rows> parts;
  for (int i = 0; i < 2; ++i) parts.push_back(twisted_line_component(q, rng));
  parts.push_back(line_component(q, false, rng));
  if (q <= 9)
    for (int i = 0; i < 2; ++i) parts.push_back(plane_component(q, i == 0 && q > 4, rng));
  const std::vector<std::pair<int, int>> line_pairs = {{0, 1}, {0, 0}, {1, 2}, {2, 0}};
  const std::vector<std::pair<int, int>> plane_pairs = {{3, 4}, {0, 3}, {3, 3}};
  std::vector<std::pair<int, int>> pairs(line_pairs.begin(), line_pairs.begin() + kLinePairs);
  if (parts.size() > 3) pairs.insert(pairs.end(), plane_pairs.begin(), plane_pairs.begin() + kPlanePairs);
  const int m = degree(q);
  Sample s;
  for (std::size_t t = 0; t < pairs.size(); ++t) {
    const Rows& A = parts[static_cast<std::size_t>(pairs[t].first)];
    const Rows& B = parts[static_cast<std::size_t>(pairs[t].second)];
    const int zeros = t % 3 == 2 ? 1 : 0;
    for (const Rows& G : {twisted_sum(A, B, 0, q, zeros), twisted_sum(A, B, 1, q, zeros),
                          twisted_sum(B, A, 1, q, zeros)}) {
      s.codes.push_back(G);
      Rows image = kodra_test::random_monomial_image(G, q, 0, rng);
      if (std::uniform_int_distribution<int>(0, 1)(rng) == 1)
        image = kodra_test::frobenius_image(image, q, std::uniform_int_distribution<int>(1, m - 1)(rng));
      s.codes.push_back(image);
    }
  }
  std::shuffle(s.codes.begin(), s.codes.end(), rng);
  s.classes = kodra_test::semilinear_classes_by_components(s.codes, q);
  for (const auto& c : s.classes) EXPECT_FALSE(c.key.empty()) << "dreadnaut failed, q " << q;
  // A + B and A + s(B) of the same pair apart.
  for (std::size_t t = 0; t < pairs.size(); ++t) {
    const Rows& A = parts[static_cast<std::size_t>(pairs[t].first)];
    const Rows& B = parts[static_cast<std::size_t>(pairs[t].second)];
    const auto c =
        kodra_test::semilinear_classes_by_components({twisted_sum(A, B, 0, q, 0), twisted_sum(A, B, 1, q, 0)}, q);
    s.twisted += c[0].key != c[1].key ? 1 : 0;
  }
  return s;
}

const int kExtensionFields[] = {4, 8, 9, 16, 25, 27, 32, 49, 64};

TEST(DirectSums, ClassesAndGroupOrdersOverEveryExtensionField) {
  KODRA_SKIP_WITHOUT_DREADNAUT();
  form_store_init(11, 30000);
  const std::string input = work_dir + "sums";
  output_path = input + "_r";
  for (int32_t& flag : print_flags) flag = 0;
  print_flags[30] = 1;  // the group order
  std::mt19937 rng(20250117);
  for (int q : kExtensionFields) {
    set_field(q);
    const Sample s = draw_sample(q, rng);
    std::set<std::string> keys;
    for (const auto& c : s.classes) keys.insert(c.key);
    const int classes = static_cast<int>(keys.size());
    // The sample holds sums that a field automorphism on one summand only
    // would identify.
    EXPECT_GE(s.twisted, 2) << "q " << q;
    for (int real : {0, 1}) {
      const std::string form = real ? " real form" : " normal form";
      real_automorphism = real;
      write_file(input, kodra_test::code_blocks_text(s.codes, q));
      run_codes_equivalence(input);
      EXPECT_EQ(NONEQU, classes) << "q " << q << form;
      // Each class is written at its first code. With the coordinates as
      // the columns (TRANS 0) the order is that of the code's group.
      const auto lines = kodra_test::group_order_lines(read_file(output_path));
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(NONEQU)) << "q " << q << form;
      std::set<std::string> met;
      std::size_t next = 0;
      int checked = 0;
      for (std::size_t i = 0; i < s.codes.size() && next < lines.size(); ++i) {
        if (!met.insert(s.classes[i].key).second) continue;
        const auto& [order, trans] = lines[next++];
        if (real == 1) {
          EXPECT_EQ(trans, 0);
        }
        if (trans != 0) continue;
        EXPECT_EQ(order, s.classes[i].order) << "q " << q << form << ", code " << i + 1;
        ++checked;
      }
      if (real == 1) {
        EXPECT_EQ(checked, classes);
      }
    }
  }
  real_automorphism = 0;
}

// The decider of the test against nauty on whole sums over GF(4): the same
// classes, and the same orders (nauty's monomial orders times the number of
// automorphisms of the field that keep the class).
TEST(DirectSums, ComponentsDecideAsNautyDoesOnTheSums) {
  KODRA_SKIP_WITHOUT_DREADNAUT();
  std::mt19937 rng(5);
  const int q = 4;
  set_field(q);
  const Rows A = line_component(q, false, rng), B = line_component(q, false, rng);
  const Rows C = line_component(q, false, rng), P = plane_component(q, false, rng);
  std::vector<Rows> codes = {twisted_sum(A, B, 0, q, 0), twisted_sum(A, B, 1, q, 0),
                             twisted_sum(B, A, 1, q, 0), twisted_sum(A, A, 0, q, 1),
                             twisted_sum(A, A, 1, q, 1), twisted_sum(C, C, 1, q, 0),
                             twisted_sum(P, A, 0, q, 0), twisted_sum(P, A, 1, q, 0),
                             twisted_sum(A, P, 1, q, 1)};
  codes.push_back(kodra_test::random_monomial_image(codes[1], q, 0, rng));
  const auto decided = kodra_test::semilinear_classes_by_components(codes, q);
  // Both conjugates of every sum: its semilinear class is the least of
  // their monomial classes.
  std::vector<Rows> conjugates;
  for (const Rows& G : codes)
    for (int i = 0; i < 2; ++i) conjugates.push_back(kodra_test::frobenius_image(G, q, i));
  const auto keys = kodra_test::monomial_class_keys(conjugates, q);
  const auto orders = kodra_test::monomial_group_orders(codes, q);
  for (std::size_t a = 0; a < codes.size(); ++a) {
    ASSERT_FALSE(keys[2 * a].empty());
    const std::string key_a = std::min(keys[2 * a], keys[2 * a + 1]);
    for (std::size_t b = 0; b < codes.size(); ++b) {
      const std::string key_b = std::min(keys[2 * b], keys[2 * b + 1]);
      EXPECT_EQ(key_a == key_b, decided[a].key == decided[b].key) << a << ", " << b;
    }
    const uint64_t N = keys[2 * a] == keys[2 * a + 1] ? 2 : 1;
    EXPECT_EQ(kodra_test::big_mul(orders[a], N), decided[a].order) << "sum " << a;
  }
  EXPECT_NE(decided[0].key, decided[1].key) << "a sample that tells A + B from A + s(B)";
}

}  // namespace
}  // namespace kodra
