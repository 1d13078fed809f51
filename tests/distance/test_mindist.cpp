// Minimum distance and counts of low-weight codewords over the information
// sets, against known codes and against every message listed in the test.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/dist.h"
#include "support/code_families.h"
#include "support/codes.h"
#include "support/scratch_dir.h"

namespace {

using namespace kodra;
using kodra_test::Rows;

struct mode {
  bool packed;  // word_packing (q <= 4 only)
  bool fast;    // enum_fast_kernel
};

const mode kModes[] = {{true, true}, {true, false}, {false, true}, {false, false}};

void use_mode(int q, mode m) {
  set_field(q);
  word_packing = (m.packed && q <= 4) ? 1 : 0;
  enum_fast_kernel = m.fast;
}

std::string mode_name(int q, mode m) {
  return "q=" + std::to_string(q) + (m.packed && q <= 4 ? " packed" : " bytes") +
         (m.fast ? " fast" : " steps");
}

class Distance : public ::testing::Test {
 protected:
  void SetUp() override { init_globals(); }
  void TearDown() override {
    word_packing = 0;
    enum_fast_kernel = true;
  }
};

struct famous {
  const char* name;
  int q;
  Rows rows;
  int d;
};

TEST_F(Distance, FamousCodes) {
  std::vector<famous> codes;
  codes.push_back({"Hamming [7,4]", 2, kodra_test::hamming7_generator(), 3});
  codes.push_back({"Golay [23,12]", 2, kodra_test::golay23_generator(), 7});
  codes.push_back({"Golay [24,12]", 2, kodra_test::golay24_generator(), 8});
  codes.push_back({"RM(1,4) [16,5]", 2, kodra_test::reed_muller14_generator(), 8});
  codes.push_back({"ternary Golay [11,6]", 3, kodra_test::ternary_golay11_generator(), 5});
  codes.push_back({"ternary Golay [12,6]", 3, kodra_test::ternary_golay12_generator(), 6});
  codes.push_back({"hexacode [6,3]", 4, kodra_test::hexacode_generator(), 4});
  codes.push_back({"tetracode [4,2]", 3, kodra_test::tetracode_generator(), 3});
  for (const auto& [k, q] : std::vector<std::pair<int, int>>{
           {3, 2}, {4, 2}, {5, 2}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {2, 5}, {3, 5}, {2, 7}, {2, 8},
           {2, 9}, {2, 16}, {2, 64}}) {
    set_field(q);
    int d = 1;
    for (int i = 1; i < k; ++i) d *= q;
    codes.push_back({"simplex", q, kodra_test::simplex_generator(k, q), d});
  }
  for (const famous& c : codes) {
    for (mode m : kModes) {
      use_mode(c.q, m);
      qmat g;
      kodra_test::load_rows(g, c.rows, c.q);
      EXPECT_EQ(mindist(g), c.d) << c.name << " " << mode_name(c.q, m);
      EXPECT_EQ(infsettv.minwt, c.d);
      EXPECT_EQ(mindist_greater_than(g, c.d - 1), 1) << c.name;
      EXPECT_EQ(mindist_greater_than(g, c.d), 0) << c.name;
      g.extra = c.d;
      EXPECT_EQ(mindist_atleast_required(g), 1) << c.name;
      g.extra = c.d + 1;
      EXPECT_EQ(mindist_atleast_required(g), 0) << c.name;
    }
  }
}

// A random code with q^k <= 10^6: n between k and 3k + 6, sometimes with a
// zero column or a repeated column, so that partial sets of every rank occur.
Rows random_code(int q, bool largest, std::mt19937& rng) {
  int kmax = 1;
  for (uint64_t p = q; p * q <= 1000000; p *= q) ++kmax;
  // A few codes at the largest size, the others smaller (the test lists every
  // message of each).
  std::uniform_int_distribution<int> kd(largest ? kmax : 1, largest ? kmax : std::max(2, kmax - 3));
  const int k = kd(rng);
  std::uniform_int_distribution<int> nd(k, 3 * k + 6);
  const int n = nd(rng);
  Rows g = kodra_test::random_rows(k, n, q, k, {}, rng());
  std::uniform_int_distribution<int> col(0, n - 1);
  if (n > k + 2 && rng() % 4 == 0) {
    const int z = col(rng);
    for (auto& row : g) row[z] = 0;
  }
  if (n > k + 2 && rng() % 4 == 0) {
    const int a = col(rng), b = col(rng);
    for (auto& row : g) row[b] = row[a];
  }
  return g;
}

int rank_of(const Rows& g, int q) {
  set_field(q);
  return kodra_test::gf_rank(g);
}

// 40 random codes over each sample field: the distance, the counts of
// exactly w and of at most w, each in one of the enumeration modes.
TEST_F(Distance, RandomCodesAgainstEveryMessage) {
  std::mt19937 rng(20240613);
  int cases = 0;
  for (int q : kodra_test::sample_fields()) {
    for (int t = 0; t < 40; ++t) {
      const Rows g0 = random_code(q, t % 20 == 19, rng);
      const int r = rank_of(g0, q);
      set_field(q);
      std::vector<uint64_t> A = kodra_test::brute_spectrum(g0, q);
      // Dependent rows list every codeword q^(k - r) times.
      for (int i = r; i < static_cast<int>(g0.size()); ++i)
        for (auto& a : A) a /= q;
      const int n = static_cast<int>(g0[0].size());
      const int d = kodra_test::least_weight(A);
      const mode m = kModes[t % 4];
      use_mode(q, m);
      qmat g;
      kodra_test::load_rows(g, g0, q);
      const std::string what = mode_name(q, m) + " [" + std::to_string(n) + "," + std::to_string(r) + "] case " +
                               std::to_string(t);
      ASSERT_EQ(mindist(g), d) << what;
      if (d == 0) continue;
      ++cases;
      // Exactly w for w = d, d + 1; at most w for w = d + 2 (capped at n).
      for (int w : {d, d + 1}) {
        if (w > n) continue;
        count_codewords_weight(g, w, 1);
        const uint64_t expect = A[w] / (q - 1);
        EXPECT_EQ(infsettv.Aspec[w], expect) << what << " exactly " << w;
        EXPECT_EQ(static_cast<uint64_t>(infsettv.nwords), expect) << what;
        for (int v = 0; v <= n; ++v)
          if (v != w) {
            EXPECT_EQ(infsettv.Aspec[v], 0u) << what << " weight " << v;
          }
      }
      const int w = std::min(n, d + 2);
      count_codewords_weight(g, w, 0);
      uint64_t total = 0;
      for (int v = 0; v <= n; ++v) {
        const uint64_t expect = v == 0 || v > w ? 0 : A[v] / (q - 1);
        EXPECT_EQ(infsettv.Aspec[v], expect) << what << " up to " << w << " weight " << v;
        total += expect;
      }
      EXPECT_EQ(static_cast<uint64_t>(infsettv.nwords), total) << what;
    }
  }
  EXPECT_GE(cases, 38 * static_cast<int>(kodra_test::sample_fields().size()));
}

TEST_F(Distance, FullCountIsTheWholeSpectrum) {
  std::mt19937 rng(77);
  for (int q : kodra_test::sample_fields()) {
    const int k = q <= 16 ? 4 : 3;
    for (mode m : kModes) {
      use_mode(q, m);
      const Rows g0 = kodra_test::random_rows(k, 13, q, k, {2}, rng());
      const std::vector<uint64_t> A = kodra_test::brute_spectrum(g0, q);
      qmat g;
      kodra_test::load_rows(g, g0, q);
      count_codewords_weight(g, 13, 0);
      uint64_t classes = 0;
      for (int v = 0; v <= 13; ++v) {
        EXPECT_EQ(infsettv.Aspec[v], v == 0 ? 0 : A[v] / (q - 1)) << mode_name(q, m);
        classes += infsettv.Aspec[v];
      }
      uint64_t all = 1;
      for (int i = 0; i < k; ++i) all *= q;
      EXPECT_EQ(classes, (all - 1) / (q - 1));
      EXPECT_EQ(static_cast<uint64_t>(infsettv.nwords), classes);
    }
  }
}

TEST_F(Distance, DegenerateCodes) {
  for (mode m : kModes) {
    // n == k: one full set, distance 1.
    use_mode(2, m);
    qmat g;
    kodra_test::load_rows(g, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2);
    EXPECT_EQ(mindist(g), 1);
    // k = 1 with no zero column: every position is a full set.
    use_mode(3, m);
    kodra_test::load_rows(g, {{1, 2, 2, 1, 1}}, 3);
    EXPECT_EQ(mindist(g), 5);
    // Rank 0: no word at all; every operation returns at once.
    kodra_test::load_rows(g, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 3);
    EXPECT_EQ(mindist(g), 0);
    EXPECT_EQ(mindist_greater_than(g, 4), 1);
    count_codewords_weight(g, 4, 0);
    EXPECT_EQ(infsettv.nwords, 0);
    save_codewords_weight(g, 4, 0, 0);
    EXPECT_EQ(infsettv.nwords, 0);
    qmat b1;
    wmat b2;
    EXPECT_EQ(generatingset_fromweight_inv(b1, b2, g, 1), 0);
    EXPECT_EQ(generatingset_fromweights(b1, b2, g, 0, weight_list), 0);
  }
}

// A minimum word that vanishes on the partial set: columns appended that are
// combinations of the rows a partial set leaves outside it.
TEST_F(Distance, LowWordOutsideThePartialSet) {
  std::mt19937 rng(5);
  for (int q : {2, 3, 4, 7}) {
    for (int t = 0; t < 6; ++t) {
      set_field(q);
      Rows g0 = kodra_test::random_rows(6, 15, q, 6, {}, rng());
      // Rows 5 and 6 zero on the last 3 columns, so words of the subcode
      // they span are light there.
      for (int j = 12; j < 15; ++j) g0[4][j] = g0[5][j] = 0;
      const std::vector<uint64_t> A = kodra_test::brute_spectrum(g0, q);
      for (mode m : kModes) {
        use_mode(q, m);
        qmat g;
        kodra_test::load_rows(g, g0, q);
        EXPECT_EQ(mindist(g), kodra_test::least_weight(A)) << mode_name(q, m);
      }
    }
  }
}

// The forms no program takes: the stepwise driver, the integer plan, the
// spectrum self check.
TEST_F(Distance, UnusedForms) {
  const scratch_dir dir = enter_scratch_dir();  // the self check writes "RES"
  std::mt19937 rng(17);
  for (int q : {2, 3, 5}) {
    for (mode m : {kModes[0], kModes[2]}) {
      use_mode(q, m);
      const Rows g0 = kodra_test::random_rows(5, 17, q, 5, {}, rng());
      const std::vector<uint64_t> A = kodra_test::brute_spectrum(g0, q);
      const int d = kodra_test::least_weight(A);
      qmat g;
      kodra_test::load_rows(g, g0, q);
      infsettv.step = 2;
      EXPECT_EQ(mindist_stepwise(g), d) << mode_name(q, m);
      enumerate_to_weight_intcost(g, d + 1);
      EXPECT_EQ(static_cast<uint64_t>(infsettv.nwords), (A[d] + A[d + 1]) / (q - 1)) << mode_name(q, m);
      count_codewords_weight(g, d + 1, 0);
      testing::internal::CaptureStdout();
      spectrum_selfcheck(g);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "SpecOK \n");
      // A wrong count is reported.
      count_codewords_weight(g, d + 1, 0);
      infsettv.Aspec[d] += 1;
      testing::internal::CaptureStdout();
      spectrum_selfcheck(g);
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_NE(out.find("ERRORSpec " + std::to_string(d) + " "), std::string::npos) << out;
    }
  }
  leave_scratch_dir(dir);
}

}  // namespace
