// Classes of random codes over every supported field: the codes run against
// nauty's canonical forms of an independent graph of each code.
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
#include "support/run_binary.h"
#include "support/scratch_dir.h"
#include "support/structures.h"

namespace kodra {
namespace {

using kodra_test::Rows;

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

const int kFields[] = {2,  3,  4,  5,  7,  8,  9,  11, 13, 16, 17, 19, 23, 25,
                       27, 29, 31, 32, 37, 41, 43, 47, 49, 53, 59, 61, 64};

bool is_prime(int q) {
  for (int p = 2; p * p <= q; ++p)
    if (q % p == 0) return false;
  return true;
}

// A random k x n generator of rank k; over prime powers only indecomposable
// codes (a direct sum may take a field automorphism on one summand only,
// which the run identifies: see the run's own test). Up to GF(9) over a small
// alphabet (0, 1 and one more element), so that equivalent codes turn up
// among random ones; over the larger fields any entries, whose codes are
// mostly MDS with a few low-weight words that span (the matrices of codes
// that need every word have some q^3 n entries).
Rows random_base(int k, int n, int q, std::mt19937& rng) {
  const int third = q > 2 ? std::uniform_int_distribution<int>(2, q - 1)(rng) : 1;
  for (;;) {
    Rows G(static_cast<std::size_t>(k), std::vector<int>(static_cast<std::size_t>(n)));
    for (auto& row : G)
      for (int& x : row) {
        if (q > 9) {
          x = std::uniform_int_distribution<int>(0, q - 1)(rng);
          continue;
        }
        const int pick = std::uniform_int_distribution<int>(0, 3)(rng);
        x = pick == 0 ? 0 : pick == 3 && q > 2 ? third : 1;
      }
    if (kodra_test::rank_of(G, q) < k) continue;
    if (!is_prime(q) && !kodra_test::indecomposable(G, q)) continue;
    return G;
  }
}

// Over the large fields the codes have rank 2 and the points of the
// projective line decide (nauty is slow on the long cycles of their graphs).
std::vector<std::string> class_keys(const std::vector<Rows>& codes, int q, int k) {
  if (k == 2 && q > 9) return kodra_test::projective_line_class_keys(codes, q, !is_prime(q));
  return is_prime(q) ? kodra_test::monomial_class_keys(codes, q) : kodra_test::semilinear_class_keys(codes, q);
}

struct Sample {
  std::vector<Rows> codes;  // bases and images, shuffled
  int classes = 0;          // classes among the bases, counted by nauty
};

Sample draw_sample(int q, int count, std::mt19937& rng) {
  const int k = q <= 9 ? std::uniform_int_distribution<int>(2, 3)(rng) : 2;
  const int n = q <= 4 ? std::uniform_int_distribution<int>(5, 7)(rng)
                       : q <= 16 ? std::uniform_int_distribution<int>(4, 5)(rng) : 4;
  int m = 0;  // degree over the prime field
  for (int t = 1; t < q; t *= charq[q]) ++m;
  std::vector<Rows> bases;
  for (int b = 0; b < count; ++b) {
    // Now and then a base that is an image of an earlier one.
    if (b > 0 && std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
      const Rows& earlier = bases[std::uniform_int_distribution<std::size_t>(0, bases.size() - 1)(rng)];
      bases.push_back(kodra_test::random_monomial_image(earlier, q, 0, rng));
    } else {
      bases.push_back(random_base(k, n, q, rng));
    }
  }
  Sample s;
  const std::vector<std::string> keys = class_keys(bases, q, k);
  for (const std::string& key : keys) EXPECT_FALSE(key.empty()) << "dreadnaut failed, q " << q;
  s.classes = static_cast<int>(std::set<std::string>(keys.begin(), keys.end()).size());
  for (const Rows& G : bases) {
    s.codes.push_back(G);
    for (int i = 0; i < 5; ++i) {
      Rows image = kodra_test::random_monomial_image(G, q, std::uniform_int_distribution<int>(0, 1)(rng), rng);
      // Over GF(p^m) every other image is also a Frobenius conjugate.
      if (m > 1 && i % 2 == 1) image = kodra_test::frobenius_image(image, q, 1 + i % (m - 1));
      s.codes.push_back(image);
    }
  }
  std::shuffle(s.codes.begin(), s.codes.end(), rng);
  return s;
}

// The two independent deciders agree where both apply.
TEST(CodeClasses, GraphAndProjectiveLineKeysAgree) {
  KODRA_SKIP_WITHOUT_DREADNAUT();
  std::mt19937 rng(7);
  for (int q : {7, 8, 9}) {
    set_field(q);
    std::vector<Rows> codes;
    for (int i = 0; i < 12; ++i) {
      codes.push_back(random_base(2, 5, q, rng));
      if (i % 3 == 2) codes.push_back(kodra_test::frobenius_image(
          kodra_test::random_monomial_image(codes.back(), q, 0, rng), q, 1));
    }
    const auto graph = is_prime(q) ? kodra_test::monomial_class_keys(codes, q)
                                   : kodra_test::semilinear_class_keys(codes, q);
    const auto line = kodra_test::projective_line_class_keys(codes, q, !is_prime(q));
    for (std::size_t a = 0; a < codes.size(); ++a)
      for (std::size_t b = 0; b < codes.size(); ++b)
        EXPECT_EQ(graph[a] == graph[b], line[a] == line[b]) << "q " << q << " codes " << a << ", " << b;
  }
}

// k unit columns e_1..e_k, each r times, then for every representative v
// the q - 1 columns (v_1..v_h, c v_(h+1)..c v_k), c != 0. Raising the last
// k - h entries of every representative to the power p gives a code whose
// selected words (the k rows, the only ones of least weight) have the same
// supports; the codes are not equivalent even with a field automorphism, but
// a layout with the words as units can map one onto the other.
Rows twisted_orbit_code(int q, int k, int h, int r, const std::vector<std::vector<int>>& reps, bool raise) {
  Rows G(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i)
    for (int t = 0; t < r; ++t)
      for (int j = 0; j < k; ++j) G[static_cast<std::size_t>(j)].push_back(i == j ? 1 : 0);
  const int p = charq[q];
  for (const auto& v : reps)
    for (int c = 1; c < q; ++c)
      for (int j = 0; j < k; ++j) {
        int x = v[static_cast<std::size_t>(j)];
        if (raise && j >= h) {
          int y = 1;
          for (int e = 0; e < p; ++e) y = gf_mul[y][x];
          x = y;
        }
        G[static_cast<std::size_t>(j)].push_back(j < h ? x : gf_mul[c][x]);
      }
  return G;
}

TEST(CodeClasses, PrimePowerCodesWithFewLightWordsStayApart) {
  KODRA_SKIP_WITHOUT_DREADNAUT();
  form_store_init(11, 30000);
  const std::string input = work_dir + "classes";
  output_path = input + "_r";
  struct Case {
    int q, k, h, r;
    std::vector<std::vector<int>> reps;
  };
  const Case cases[] = {
      {4, 6, 3, 10, {{1, 3, 1, 2, 1, 3}, {1, 2, 2, 3, 1, 2}, {1, 2, 1, 3, 3, 1}}},
      {8, 4, 2, 16, {{1, 2, 6, 3}, {1, 4, 7, 2}}},
  };
  for (const Case& c : cases) {
    set_field(c.q);
    const Rows A = twisted_orbit_code(c.q, c.k, c.h, c.r, c.reps, false);
    const Rows B = twisted_orbit_code(c.q, c.k, c.h, c.r, c.reps, true);
    const auto keys = kodra_test::semilinear_class_keys({A, B}, c.q);
    ASSERT_FALSE(keys[0].empty()) << "dreadnaut failed";
    ASSERT_NE(keys[0], keys[1]) << "q " << c.q << ": the pair must be inequivalent";
    for (int real : {0, 1}) {
      real_automorphism = real;
      write_file(input, kodra_test::code_blocks_text({A, B}, c.q));
      run_codes_equivalence(input);
      EXPECT_EQ(NONEQU, 2) << "q " << c.q << (real ? " real form" : " normal form");
    }
  }
  real_automorphism = 0;
}

TEST(CodeClasses, RandomCodesAndTheirImagesOverEveryField) {
  KODRA_SKIP_WITHOUT_DREADNAUT();
  form_store_init(11, 30000);
  const std::string input = work_dir + "classes";
  output_path = input + "_r";
  std::mt19937 rng(20240611);
  for (int q : kFields) {
    set_field(q);
    // 20 codes with 5 images each. The real form lays every field as the
    // prime fields' normal form does (words on the rows); beyond GF(16) it
    // runs on 8 codes of the extension fields only, whose gadget differs.
    const Sample normal = draw_sample(q, 20, rng);
    const Sample real = q <= 16 ? normal : draw_sample(q, is_prime(q) ? 0 : 8, rng);
    for (const Sample* s : {&normal, &real}) {
      if (s->codes.empty()) continue;
      real_automorphism = s == &real ? 1 : 0;
      write_file(input, kodra_test::code_blocks_text(s->codes, q));
      run_codes_equivalence(input);
      EXPECT_EQ(NONEQU, s->classes) << "q " << q << (real_automorphism ? " real form" : " normal form");
    }
  }
  real_automorphism = 0;
}

}  // namespace
}  // namespace kodra
