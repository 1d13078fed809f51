// Counting without saving on the fast kernels (the weight tally, and the full
// count over a table of row combinations) against the step routines, which
// count word by word, and against brute force: the same counts per weight and
// the same number of words, for rows of 1 to 5 words (bit-sliced) or 16-byte
// blocks (byte rows), over every kind of field addition.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/dist.h"
#include "distance/dist_int.h"
#include "distance/spectrum.h"
#include "linalg/infsets.h"
#include "support/codes.h"

namespace kodra {
namespace {

using kodra_test::Rows;

class FastCount : public ::testing::Test {
 protected:
  void SetUp() override { init_globals(); }
  void TearDown() override {
    word_packing = 0;
    enum_fast_kernel = true;
  }
};

struct counts {
  std::vector<uint64_t> A;  // Aspec[0..n]
  int64_t nwords = 0;
  bool operator==(const counts&) const = default;
};

counts current_counts(int n) { return {{infsettv.Aspec.begin(), infsettv.Aspec.begin() + n + 1}, infsettv.nwords}; }

// Set 1 = the whole code, counted (nothing saved) from depth 1, row r, to
// depth `depth`, words of weight <= wtarget (== while exact).
counts first_set_count(const Rows& g0, int q, int r, int depth, int wtarget, bool exact) {
  qmat g;
  kodra_test::load_rows(g, g0, q);
  infsettv.savewords = 0;
  infsettv.countmode = 1;
  infsettv.found = 0;
  infsettv.exact = exact ? 1 : 0;
  infsettv.nwords = 0;
  rank_and_first_infset(g);
  infsettv.wtarget = wtarget;
  for (int w = 0; w <= g.n; ++w) infsettv.Aspec[w] = 0;
  infsettv.lcv[1] = depth;
  enum_inner_by_field(1, r, 1);
  return current_counts(g.n);
}

struct field_case {
  int q;
  bool packed;
  int k;                  // rows: more than the full count's table holds
  std::vector<int> ns;    // lengths: 1..5 words (bit-sliced) or blocks (bytes)
};

std::vector<field_case> cases() {
  const std::vector<int> words = {40, 64, 65, 128, 190, 256, 300};
  const std::vector<int> blocks = {10, 16, 17, 40, 64, 80};
  return {
      {2, true, 15, words},   {3, true, 8, words},    {4, true, 7, words},    {2, false, 15, blocks},
      {3, false, 8, blocks},  {4, false, 7, blocks},  {5, false, 6, blocks},  {7, false, 5, blocks},
      {8, false, 5, blocks},  {9, false, 4, blocks},  {11, false, 4, blocks}, {13, false, 4, blocks},
      {16, false, 4, blocks}, {25, false, 3, blocks}, {27, false, 3, blocks}, {32, false, 3, blocks},
      {49, false, 3, blocks}, {64, false, 3, blocks},
  };
}

// f() with the fast kernels and with the step routines, in the case's mode.
void expect_same_counts(const field_case& fc, const std::string& what, const std::function<counts()>& f) {
  set_field(fc.q);
  word_packing = fc.packed;
  enum_fast_kernel = true;
  const counts fast = f();
  set_field(fc.q);
  word_packing = fc.packed;
  enum_fast_kernel = false;
  const counts step = f();
  enum_fast_kernel = true;
  EXPECT_TRUE(fast == step) << what;
  EXPECT_GT(step.nwords, 0) << what;
}

TEST_F(FastCount, FullSpectrumMatchesStepRoutinesAndBruteForce) {
  uint32_t seed = 1;
  for (const field_case& fc : cases()) {
    for (int n : fc.ns) {
      // k random rows, and k rows of which the last two are combinations of
      // the others.
      for (int independent : {fc.k, fc.k - 2}) {
        set_field(fc.q);
        const Rows g0 = kodra_test::random_rows(fc.k, n, fc.q, independent, {}, seed++);
        const int rank = kodra_test::rank_of(g0, fc.q);
        const std::string what = "q=" + std::to_string(fc.q) + " packed=" + std::to_string(fc.packed) +
                                 " n=" + std::to_string(n) + " rank=" + std::to_string(rank);
        counts fast;
        expect_same_counts(fc, what, [&] {
          const qmat code = kodra_test::code_from_rows(g0, fc.q);
          spectrum_count(code);
          fast = current_counts(n);
          return fast;
        });
        // Every class of non-zero words once: (q^rank - 1) / (q - 1), with the
        // weights of a brute-force listing of the basis messages.
        uint64_t classes = 0;
        for (int i = 0; i < rank; ++i) classes = classes * static_cast<uint64_t>(fc.q) + 1;
        EXPECT_EQ(fast.nwords, static_cast<int64_t>(classes)) << what;
        if (rank == fc.k) {
          set_field(fc.q);
          EXPECT_EQ(fast.A, kodra_test::brute_class_spectrum(g0, fc.q)) << what;
        }
      }
    }
  }
}

// Partial requests on set 1: a later first row, a target weight (at most and
// exactly), and a depth below the rank (counted word by word into the tally).
TEST_F(FastCount, BoundedCountsOfTheFirstSet) {
  uint32_t seed = 100;
  for (const field_case& fc : cases()) {
    for (int n : fc.ns) {
      set_field(fc.q);
      const Rows g0 = kodra_test::random_rows(fc.k, n, fc.q, fc.k, {}, seed++);
      const std::string what =
          "q=" + std::to_string(fc.q) + " packed=" + std::to_string(fc.packed) + " n=" + std::to_string(n);
      const int mid = n * (fc.q - 1) / fc.q;
      expect_same_counts(fc, what + " from row 3", [&] { return first_set_count(g0, fc.q, 3, fc.k, n, false); });
      expect_same_counts(fc, what + " up to weight", [&] { return first_set_count(g0, fc.q, 1, fc.k, mid, false); });
      expect_same_counts(fc, what + " exact weight", [&] { return first_set_count(g0, fc.q, 1, fc.k, mid, true); });
      expect_same_counts(fc, what + " depth 3", [&] { return first_set_count(g0, fc.q, 1, 3, n, false); });
      expect_same_counts(fc, what + " row 2 depth 2", [&] { return first_set_count(g0, fc.q, 2, 2, mid, false); });
    }
  }
}

// Counts over several information sets (the duplicate test against earlier
// sets, partial sets with outer rows) with nothing saved.
TEST_F(FastCount, CountsOverSeveralInformationSets) {
  uint32_t seed = 200;
  for (const field_case& fc : cases()) {
    for (int n : fc.ns) {
      if (n < 3 * fc.k) continue;  // fewer than two disjoint sets
      set_field(fc.q);
      const Rows g0 = kodra_test::random_rows(fc.k, n, fc.q, fc.k, {}, seed++);
      const std::string what =
          "q=" + std::to_string(fc.q) + " packed=" + std::to_string(fc.packed) + " n=" + std::to_string(n);
      const int w = n * (fc.q - 1) / fc.q - 2;
      for (int exact : {0, 1}) {
        expect_same_counts(fc, what + " exact=" + std::to_string(exact), [&] {
          qmat g;
          kodra_test::load_rows(g, g0, fc.q);
          count_codewords_weight(g, w, exact);
          return current_counts(n);
        });
      }
    }
  }
}

}  // namespace
}  // namespace kodra
