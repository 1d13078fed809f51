// Spectra by full enumeration: codes from the literature, agreement with the
// fast transform, with brute force and with GAP/GUAVA, the MacWilliams
// identities, the sort by weight, the full-enumeration distance test,
// projective columns, and the refusal of codes whose codewords cannot be
// stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/fromall.h"
#include "distance/spectrum.h"
#include "distance/transform.h"
#include "support/codes.h"
#include "support/guava.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using kodra_test::Rows;

// Returns a copy of entries 0..n, n + 1 in all, because infsettv is shared and the next
// enumeration writes its own spectrum there.
std::vector<uint64_t> aspec(int n) { return {infsettv.Aspec.begin(), infsettv.Aspec.begin() + n + 1}; }

// Sets the field and the store mode: bit-sliced rows for q <= 4 when packed.
void use_field(int q, bool packed) {
  // ASSERT_TRUE returns from the function it stands in, so this helper must be void, and a failure
  // here does not by itself end the calling test.
  ASSERT_TRUE(set_field(q));
  // A packed request with q > 4 falls back to byte rows without notice, so tests that loop over
  // both modes simply run the byte store twice for such fields.
  word_packing = packed && q <= 4;
  pair_invariant_option = 0;
}

// The field and store mode are set before the code is built and enumerated. The result counts one
// word per scalar class, not all words, and has n + 1 entries indexed by weight.
std::vector<uint64_t> enumerated(const Rows& G, int q, bool packed) {
  use_field(q, packed);
  qmat code = kodra_test::code_from_rows(G, q);
  spectrum_count(code);
  return aspec(code.n);
}

class Spectrum : public scratch_dir_test {
 protected:
  void SetUp() override {
    scratch_dir_test::SetUp();
    init_globals();
  }
};

struct known {
  const char* name;
  Rows G;
  int q;
  std::vector<std::pair<int, uint64_t>> A;  // true counts A_w, w >= 1
};

// The counts of each entry must add up to q^k - 1, which is a quick check when adding one: the
// hexacode has 45 + 18 = 63 = 4^3 - 1, the ternary Golay [11,6] code 132 + 132 + 330 + 110 + 24 =
// 728 = 3^6 - 1.
std::vector<known> famous_codes() {
  using namespace kodra_test;
  std::vector<known> codes = {
      {"Hamming [7,4]", hamming7_generator(), 2, {{3, 7}, {4, 7}, {7, 1}}},
      {"Golay [23,12]", golay23_generator(), 2, {{7, 253}, {8, 506}, {11, 1288}, {12, 1288}, {15, 506}, {16, 253}, {23, 1}}},
      {"Golay [24,12]", golay24_generator(), 2, {{8, 759}, {12, 2576}, {16, 759}, {24, 1}}},
      {"RM(1,4)", reed_muller14_generator(), 2, {{8, 30}, {16, 1}}},
      {"ternary Golay [11,6]", ternary_golay11_generator(), 3, {{5, 132}, {6, 132}, {8, 330}, {9, 110}, {11, 24}}},
      {"ternary Golay [12,6]", ternary_golay12_generator(), 3, {{6, 264}, {9, 440}, {12, 24}}},
      {"hexacode", hexacode_generator(), 4, {{4, 45}, {6, 18}}},
      {"simplex [15,4] GF(2)", simplex_generator(4, 2), 2, {{8, 15}}},
      {"simplex [40,4] GF(3)", simplex_generator(4, 3), 3, {{27, 80}}},
      {"simplex [21,3] GF(4)", simplex_generator(3, 4), 4, {{16, 63}}},
      {"simplex [31,3] GF(5)", simplex_generator(3, 5), 5, {{25, 124}}},
      {"simplex [8,2] GF(7)", simplex_generator(2, 7), 7, {{7, 48}}},
      {"simplex [73,3] GF(8)", simplex_generator(3, 8), 8, {{64, 511}}},
      {"simplex [10,2] GF(9)", simplex_generator(2, 9), 9, {{9, 80}}},
      {"simplex [91,3] GF(9)", simplex_generator(3, 9), 9, {{81, 728}}},
  };
  // Every non-zero word of the simplex code [q + 1, 2] weighs q.
  for (int q : {11, 13, 16, 25, 27, 32, 49, 64}) {
    // All q^2 - 1 non-zero words share one weight. For q = 11 that is 120 words, or 120 / 10 = 12
    // scalar classes once the test divides by q - 1.
    const uint64_t words = static_cast<uint64_t>(q) * static_cast<uint64_t>(q) - 1;
    codes.push_back({"simplex [q+1,2]", simplex_generator(2, q), q, {{q, words}}});
  }
  return codes;
}

TEST_F(Spectrum, FamousCodesInBothStoreModes) {
  for (const known& c : famous_codes()) {
    const int n = static_cast<int>(c.G[0].size());
    std::vector<uint64_t> expected(static_cast<std::size_t>(n) + 1, 0);
    // The q - 1 non-zero multiples of a word have the same weight, so the division is exact: the
    // hexacode's 45 and 18 words become 15 and 6 classes.
    for (auto [w, a] : c.A) expected[static_cast<std::size_t>(w)] = a / static_cast<uint64_t>(c.q - 1);
    for (bool packed : {true, false}) {
      EXPECT_EQ(enumerated(c.G, c.q, packed), expected)
          << c.name << " over GF(" << c.q << ")" << (packed ? " packed" : " bytes");
      // The number of words reported must equal the sum over the spectrum, for the hexacode 15 + 6
      // = 21 = (4^3 - 1) / 3.
      uint64_t classes = 0;
      for (uint64_t a : expected) classes += a;
      EXPECT_EQ(static_cast<uint64_t>(infsettv.nwords), classes) << c.name;
    }
  }
}

TEST_F(Spectrum, EnumerationAndTransformAgreeOnRandomCodes) {
  std::mt19937 rng(4111);
  for (int q : {2, 3, 4, 5, 7}) {
    for (int trial = 0; trial < 100; ++trial) {
      use_field(q, trial % 2 == 0);
      // The rows may be dependent, which is why the rank r is computed apart from the row count k.
      // Lengths 63, 64 and 65 lie on both sides of a 64-bit word boundary.
      const Rows G = kodra_test::awkward_random_rows(q, {1, 3, 7, 12, 17, 63, 64, 65, 130}, rng);
      const int k = static_cast<int>(G.size()), n = static_cast<int>(G[0].size());
      const int r = kodra_test::rank_of(G, q);
      qmat code = kodra_test::code_from_rows(G, q);
      spectrum_count(code);
      // Copied before the transform runs, so the comparison holds whatever the transform does to
      // the shared fields.
      const std::vector<uint64_t> A = aspec(n);
      ASSERT_TRUE(spectrum_by_transform(code));
      // Each non-zero codeword is the image of q^(k-r) points.
      uint64_t fibre = 1;
      // The number of messages that map to one codeword, q^(k-r). It is 1 when the rows are
      // independent, and then both methods must give the same counts.
      for (int i = r; i < k; ++i) fibre *= static_cast<uint64_t>(q);
      EXPECT_EQ(A[0], 0u);
      // The transform counts message classes, so non-zero messages giving the zero word land at
      // weight 0, while the enumeration leaves that word out. With q = 3, k = 3 and r = 2 the
      // fibre is 3, and the 2 non-zero messages in it form (3 - 1) / 2 = 1 class.
      EXPECT_EQ(infsettv.Bspec[0], (fibre - 1) / static_cast<uint64_t>(q - 1));
      for (int w = 1; w <= n; ++w)
        ASSERT_EQ(infsettv.Bspec[w], fibre * A[w]) << "q " << q << " trial " << trial << " weight " << w;
    }
  }
}

TEST_F(Spectrum, AgreesWithBruteForceOverFieldsWithoutTransform) {
  std::mt19937 rng(8);
  for (int q : {8, 9, 11, 13, 16, 25, 27, 32, 49, 64}) {
    for (int trial = 0; trial < 15; ++trial) {
      use_field(q, false);
      std::uniform_int_distribution<int> kd(1, 3), nd(1, 12);
      Rows G = kodra_test::uniform_rows(kd(rng), nd(rng), q, rng);
      const Rows H = kodra_test::dual_rows(kodra_test::dual_rows(G, q), q);  // a basis: one message per word
      // An all-zero G has no basis rows, so there is nothing to enumerate.
      if (H.empty()) continue;
      auto expected = kodra_test::brute_class_spectrum(H, q);
      EXPECT_EQ(enumerated(H, q, false), expected) << "q " << q << " trial " << trial;
    }
  }
}

TEST_F(Spectrum, MacWilliamsBetweenRandomCodesAndDuals) {
  std::mt19937 rng(2024);
  for (int q : kodra_test::sample_fields()) {
    // Both the code and its dual are enumerated: dimensions with q^k <= 10^6.
    int kmax = 1;
    // Leaves kmax as the largest k with q^k <= 10^6: 19 for q = 2, since 2^20 = 1048576 is too
    // large, and 3 for q = 64.
    for (uint64_t p = static_cast<uint64_t>(q); p * static_cast<uint64_t>(q) <= 1000000; p *= static_cast<uint64_t>(q))
      ++kmax;
    for (int trial = 0; trial < 10; ++trial) {
      // Keeping n <= 2 kmax makes n - kmax <= kmax, so the range for the row count below is never
      // empty. For q = 64 and n = 6 it shrinks to the single value 3.
      std::uniform_int_distribution<int> nd(3, std::min(q <= 4 ? 16 : 9, 2 * kmax));
      const int n = nd(rng);
      std::uniform_int_distribution<int> kd(std::max(1, n - kmax), std::min(n - 1, kmax));
      const Rows R = kodra_test::uniform_rows(kd(rng), n, q, rng);
      const Rows H = kodra_test::dual_rows(R, q);
      // The dual of the dual is a basis of the row space of R, so k is the true dimension even if
      // the random rows were dependent.
      const Rows G = kodra_test::dual_rows(H, q);
      const int k = static_cast<int>(G.size());
      if (k == 0 || k == n) continue;
      // The identities hold for counts of words, not of scalar classes, hence the conversion. The
      // code and its dual use opposite store modes for q <= 4, so an error in one mode cannot
      // cancel itself.
      const auto A = kodra_test::true_counts(enumerated(G, q, trial % 2 == 0), q);
      const auto B = kodra_test::true_counts(enumerated(H, q, trial % 2 == 1), q);
      EXPECT_EQ(kodra_test::macwilliams_dual(A, n, q, k), B) << "q " << q << " trial " << trial;
    }
  }
}

// GUAVA's WeightDistribution, with GAP computing in its own fields, on two
// random codes [I | R] over each sample field (one of them longer than four
// 16-byte blocks); skipped where GAP with GUAVA is not installed.
TEST_F(Spectrum, AgreesWithGuava) {
  if (!kodra_test::guava_installed()) GTEST_SKIP() << "GAP with the GUAVA package is not installed";
  std::mt19937 rng(4114);
  std::vector<std::pair<Rows, int>> codes;
  for (int q : kodra_test::sample_fields()) {
    for (int n : {13, 70}) {
      // Picks the largest k <= n / 2 with q^k <= 20000, starting from 1. For q = 2 this is 6 at n
      // = 13 and 14 at n = 70, as 2^14 = 16384; for q = 64 it is 2.
      int k = 1;
      while (k < n / 2 && std::pow(q, k + 1) <= 20000) ++k;
      const Rows R = kodra_test::uniform_rows(k, n - k, q, rng);
      Rows G(static_cast<std::size_t>(k), std::vector<int>(static_cast<std::size_t>(n), 0));
      for (int r = 0; r < k; ++r) {
        // The identity block makes the rank exactly k, so different messages give different words.
        G[r][r] = 1;
        std::copy(R[r].begin(), R[r].end(), G[r].begin() + k);
      }
      codes.push_back({G, q});
    }
  }
  const std::vector<std::vector<uint64_t>> A = kodra_test::guava_weight_distributions(codes, 300);
  // Must stop the test on a mismatch, because A[i] is indexed below by the position of the code.
  ASSERT_EQ(A.size(), codes.size()) << "GAP gave no weight distributions";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto& [G, q] = codes[i];
    for (bool packed : {true, false}) {
      if (packed && q > 4) continue;
      EXPECT_EQ(kodra_test::true_counts(enumerated(G, q, packed), q), A[i])
          << "[" << G[0].size() << "," << G.size() << "] over GF(" << q << ")" << (packed ? " packed" : "");
    }
  }
}

// The sorted store holds every codeword once per scalar class, ascending by
// weight, with the enumeration order kept within a weight.
void check_sorted_store(const Rows& G, int q, bool packed) {
  use_field(q, packed);
  qmat code = kodra_test::code_from_rows(G, q);
  const int n = code.n;
  // This first run fills the store in enumeration order. The rows have to be copied into produced
  // now, since the sorting call below fills the same store again.
  ASSERT_TRUE(spectrum_save(code));
  std::vector<std::vector<int>> produced;
  for (int64_t r = 1; r <= infsettv.nwords; ++r) produced.push_back(kodra_test::stored_word(r, n, q));
  ASSERT_TRUE(all_codewords_sorted_by_weight(code));
  const int64_t N = infsettv.nwords;
  // The row count is kept by whichever store the current mode uses.
  EXPECT_EQ(word_packing ? codeword_store.m : dmatq.m, N);
  uint64_t classes = 0;
  for (int w = 0; w <= n; ++w) classes += infsettv.Aspec[w];
  EXPECT_EQ(static_cast<uint64_t>(N), classes);
  // Stable: the words of each weight in their order of production.
  std::vector<std::vector<int>> expected_order;
  // One pass over the produced words per weight gives the order of a stable sort without relying
  // on the sort under test.
  for (int w = 0; w <= n; ++w)
    for (const auto& x : produced)
      if (std::count_if(x.begin(), x.end(), [](int e) { return e != 0; }) == w) expected_order.push_back(x);
  std::set<std::vector<int>> normal_forms;
  int64_t last_of_weight = 0;
  for (int64_t r = 1; r <= N; ++r) {
    const auto x = kodra_test::stored_word(r, n, q);
    EXPECT_EQ(x, expected_order[static_cast<std::size_t>(r - 1)]) << "row " << r;
    int wt = 0, lead = 0;
    for (int e : x) {
      wt += e != 0;
      if (lead == 0 && e != 0) lead = e;
    }
    EXPECT_EQ(kodra_test::stored_weight(r), static_cast<uint64_t>(wt));
    EXPECT_GT(wt, 0);
    // Distinct up to scalars, and in the row space.
    std::vector<int> nf(x);
    // Dividing by the first non-zero entry gives all multiples of a word the same form. Over
    // GF(5), (2,4,0) times the inverse 3 becomes (1,2,0), so a second word of that class would
    // fail the insert.
    for (int& e : nf) e = gf_mul[gf_inv[lead]][e];
    EXPECT_TRUE(normal_forms.insert(nf).second) << "row " << r << " repeats a class";
    Rows plus = G;
    plus.push_back(x);
    // Appending a word of the code to its generator rows must leave the rank unchanged.
    EXPECT_EQ(kodra_test::rank_of(plus, q), kodra_test::rank_of(G, q));
    // At the last row of each weight, Bspec[wt] must hold that row number. For the Hamming code it
    // is 7, 14 and 15 at weights 3, 4 and 7. Testing r == N first avoids reading the weight of a
    // row past the end.
    if (r == N || kodra_test::stored_weight(r + 1) != static_cast<uint64_t>(wt)) {
      EXPECT_EQ(infsettv.Bspec[wt], static_cast<uint64_t>(r)) << "weight " << wt;
      last_of_weight = r;
    }
  }
  EXPECT_EQ(last_of_weight, N);
  EXPECT_EQ(infsettv.Bspec[0], 0u);
  // A weight with no words has Bspec 0 and not the running total, so a reader must check Aspec
  // first: for the Hamming code Bspec[5] is 0, not 14.
  for (int w = 1; w <= n; ++w) EXPECT_TRUE(infsettv.Aspec[w] != 0 || infsettv.Bspec[w] == 0) << "weight " << w;
}

TEST_F(Spectrum, SortByWeightIsStableAndComplete) {
  std::mt19937 rng(99);
  check_sorted_store(kodra_test::hamming7_generator(), 2, true);
  check_sorted_store(kodra_test::hexacode_generator(), 4, true);
  check_sorted_store(kodra_test::ternary_golay11_generator(), 3, false);
  for (int q : {2, 3, 4, 5}) {
    // Seventy columns do not fit in one 64-bit word. For q = 5 the packed flag has no effect and
    // the byte store is tested.
    check_sorted_store(kodra_test::uniform_rows(5, 70, q, rng), q, true);
    check_sorted_store(kodra_test::uniform_rows(4, 9, q, rng), q, false);
  }
  // The repeated row makes several messages yield the same word, yet each class may be stored only
  // once.
  Rows dependent = kodra_test::uniform_rows(3, 10, 3, rng);
  dependent.push_back(dependent[0]);
  check_sorted_store(dependent, 3, true);
}

TEST_F(Spectrum, OldSortLeavesTheByteRowCount) {
  use_field(5, false);
  // The third row is the sum of the first two. Three rows give (5^3 - 1) / 4 = 31 message classes,
  // but rank 2 leaves only (5^2 - 1) / 4 = 6 word classes.
  Rows G = {{1, 2, 0, 3}, {0, 1, 4, 4}, {1, 3, 4, 2}};  // rank 2: 6 of 31 shaped rows used
  ASSERT_EQ(kodra_test::rank_of(G, 5), 2);
  qmat code = kodra_test::code_from_rows(G, 5);
  ASSERT_TRUE(all_codewords_sorted_old(code));
  EXPECT_EQ(infsettv.nwords, 6);
  // After the old sort the matrix row count exceeds the number of words, so loops over the result
  // must stop at infsettv.nwords and not at dmatq.m. The sort by weight brings both to 6.
  EXPECT_EQ(dmatq.m, 31);
  for (int64_t r = 2; r <= 6; ++r) EXPECT_LE(kodra_test::stored_weight(r - 1), kodra_test::stored_weight(r));
  ASSERT_TRUE(all_codewords_sorted_by_weight(code));
  EXPECT_EQ(dmatq.m, 6);
}

TEST_F(Spectrum, DistanceTestByFullEnumeration) {
  struct item {
    Rows G;
    int q, extra, expected;
  };
  Rows dependent = kodra_test::hamming7_generator();
  dependent.push_back(dependent[1]);
  // The expected value is 1 only when the rows are independent and every non-zero word weighs at
  // least extra. The last item has distance 3, above the required 1, but five rows of rank 4, so
  // the answer is 0.
  const std::vector<item> items = {
      {kodra_test::golay23_generator(), 2, 7, 1},    {kodra_test::golay23_generator(), 2, 8, 0},
      {kodra_test::hexacode_generator(), 4, 4, 1},    {kodra_test::hexacode_generator(), 4, 5, 0},
      {kodra_test::ternary_golay12_generator(), 3, 6, 1}, {kodra_test::simplex_generator(2, 7), 7, 8, 0},
      {kodra_test::simplex_generator(2, 7), 7, 7, 1}, {kodra_test::hamming7_generator(), 2, 1, 1},
      {kodra_test::hamming7_generator(), 2, 0, 1}, {dependent, 2, 1, 0},
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (bool packed : {true, false}) {
      use_field(items[i].q, packed);
      qmat code = kodra_test::code_from_rows(items[i].G, items[i].q);
      code.extra = items[i].extra;
      EXPECT_EQ(mindist_atleast_required_full(code), items[i].expected) << "item " << i;
    }
  }
}

TEST_F(Spectrum, ProjectiveColumns) {
  // GF(3): columns (1,2), 0, (2,1) = 2(1,2), (0,1), (1,2), 0, (0,2) = 2(0,1), (1,0).
  use_field(3, false);
  qmat code = kodra_test::code_from_rows({{1, 0, 2, 0, 1, 0, 0, 1}, {2, 0, 1, 1, 2, 0, 2, 0}}, 3);
  infset_init(infsettv, 2, 8, 3);
  projective_columns(code);
  ASSERT_EQ(code.n, 3);
  // Entry 0 counts the zero columns that were dropped, and entry c the columns proportional to the
  // kept column c: 2 + 3 + 2 + 1 = 8, the original length.
  EXPECT_EQ(infsettv.prop[0], 2);
  // The kept columns stand in order of first appearance, written back into the same matrix, whose
  // n drops from 8 to 3.
  const std::vector<std::vector<int>> cols = {{1, 2}, {0, 1}, {1, 0}};
  const std::vector<int> mult = {3, 2, 1};
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(code.a[1][c], cols[c - 1][0]) << c;
    EXPECT_EQ(code.a[2][c], cols[c - 1][1]) << c;
    EXPECT_EQ(infsettv.prop[c], mult[c - 1]) << c;
  }
}

TEST_F(Spectrum, MinimumWeightSupportCounts) {
  // The 7 weight-3 words of the Hamming code cover every coordinate 3 times.
  use_field(2, true);
  qmat code = kodra_test::code_from_rows(kodra_test::hamming7_generator(), 2);
  ASSERT_TRUE(minweight_support_counts(code));
  std::ifstream in("RES");
  std::stringstream text;
  text << in.rdbuf();
  // The leading 21 is the total of the seven counts, equal to 7 words times weight 3.
  EXPECT_NE(text.str().find("\n21,3,3,3,3,3,3,3,\n"), std::string::npos) << text.str();
}

TEST_F(Spectrum, CodesTooLargeToStoreAreRefused) {
  use_field(2, true);
  // 2^32 - 1 is still given exactly, while 2^80 - 1 does not fit in 64 bits and is reported as
  // UINT64_MAX instead of wrapping round.
  EXPECT_EQ(scalar_classes(32, 2), 4294967295u);
  EXPECT_EQ(scalar_classes(80, 2), UINT64_MAX);
  Rows big(32, std::vector<int>(200, 0));
  for (int r = 0; r < 32; ++r) big[r][r] = 1;
  qmat code = kodra_test::code_from_rows(big, 2);
  code.number = 7;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(spectrum_save(code));
  EXPECT_FALSE(all_codewords_sorted_by_weight(code));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Code 7 [200,32] over GF(2): 4294967295 codewords"), std::string::npos) << out;
  EXPECT_NE(out.find("code skipped"), std::string::npos);
  // A refused code leaves no words behind, so code that loops up to nwords does nothing.
  EXPECT_EQ(infsettv.nwords, 0);
  // Counting alone needs no store: a small code still fits.
  EXPECT_TRUE(all_codewords_fit(kodra_test::code_from_rows(kodra_test::golay24_generator(), 2), 2));
}

TEST_F(Spectrum, CodesWithoutNonZeroWords) {
  for (bool packed : {true, false}) {
    use_field(3, packed);
    qmat zero = kodra_test::code_from_rows({{0, 0, 0, 0}, {0, 0, 0, 0}}, 3);
    ASSERT_TRUE(all_codewords_sorted_by_weight(zero));
    EXPECT_EQ(infsettv.nwords, 0);
    // Even entry 0 is 0, since the zero word is never counted.
    EXPECT_EQ(aspec(4), std::vector<uint64_t>(5, 0));
    zero.extra = 3;
    EXPECT_EQ(mindist_atleast_required_full(zero), 0);  // rank 0 below k = 2
    EXPECT_TRUE(generatingset_fromall(zero));
    EXPECT_EQ(word_packing ? codeword_store.m : dmatq.m, 0);

    qmat no_rows;  // four coordinates, no generator row
    qmat_init(no_rows, 1, 4, 3);
    // The matrix is created with one row and then cut to none, which keeps n = 4 for the spectrum.
    no_rows.m = no_rows.k = 0;
    ASSERT_TRUE(all_codewords_sorted_by_weight(no_rows));
    EXPECT_EQ(infsettv.nwords, 0);
    EXPECT_EQ(aspec(4), std::vector<uint64_t>(5, 0));
    // Rank 0 equals k = 0 here, and there is no non-zero word to break the bound, so the test
    // passes, unlike for the two zero rows above.
    EXPECT_EQ(mindist_atleast_required_full(no_rows), 1);
    EXPECT_TRUE(generatingset_fromall(no_rows));
    // The variant with the pair invariant is called only in the packed mode; with byte rows the
    // condition is already true and the call is not made.
    EXPECT_TRUE(!word_packing || generatingset_fromall_inv(no_rows));
  }
}

}  // namespace
}  // namespace kodra
