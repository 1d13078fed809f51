// Generating sets from the list of all codewords: the cut after the weight
// that completes the rank, the pair-invariant form with its marks, and the
// refusals.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/fromall.h"
#include "distance/spectrum.h"
#include "support/codes.h"

namespace kodra {
namespace {

using kodra_test::Rows;

// Packing takes effect only for q <= 4, so callers may ask for it with any q; q = 7 with packed =
// true still runs on unpacked rows.
void use_field(int q, bool packed, bool pairinv) {
  ASSERT_TRUE(set_field(q));
  word_packing = packed && q <= 4;
  pair_invariant_option = pairinv;
}

int weight(const std::vector<int>& x) {
  int w = 0;
  for (int v : x) w += v != 0;
  return w;
}

Rows stored_rows(int n, int q) {
  Rows S;
  // The row count sits in a different matrix for each storage form, so word_packing must still
  // have the value it had when the set was generated.
  const int m = word_packing ? codeword_store.m : dmatq.m;
  for (int64_t r = 1; r <= m; ++r) S.push_back(kodra_test::stored_word(r, n, q));
  return S;
}

// The store after a generating set: ascending weight, every codeword (one
// per class) of weight <= W, W the least weight at which they span the code.
void check_cut(const Rows& G, int q, const Rows& S) {
  ASSERT_FALSE(S.empty());
  // The last row gives W only if the rows ascend in weight, which the next loop checks.
  const int W = weight(S.back());
  for (std::size_t i = 1; i < S.size(); ++i) EXPECT_LE(weight(S[i - 1]), weight(S[i]));
  const auto spectrum = kodra_test::brute_class_spectrum(G, q);
  uint64_t upto = 0;
  // Starting at 1 leaves out the zero word. For needs_weight_four() the sum is 3 words of weight 2
  // plus 1 of weight 4, so S must have exactly 4 rows.
  for (int w = 1; w <= W; ++w) upto += spectrum[static_cast<std::size_t>(w)];
  EXPECT_EQ(S.size(), upto);
  const int k = kodra_test::rank_of(G, q);
  EXPECT_EQ(kodra_test::rank_of(S, q), k);
  Rows lighter;
  for (const auto& x : S)
    if (weight(x) < W) lighter.push_back(x);
  // Falling short of rank k without the weight-W words proves W is least. If all stored words have
  // weight W, nothing is lighter and the rank counts as 0.
  EXPECT_LT(lighter.empty() ? 0 : kodra_test::rank_of(lighter, q), k);
}

// The store, field and options are globals shared by the tests, so each test begins with
// init_globals() and then picks its own settings through use_field.
class FromAll : public ::testing::Test {
 protected:
  void SetUp() override { init_globals(); }
};

// [3,2,2] even-weight code (+) [4,1,4] repetition: the three weight-2 words
// span only rank 2, so the cut is at W = 4, and all weight-2 words stay.
Rows needs_weight_four() {
  return {{1, 1, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1, 1}};
}

TEST_F(FromAll, CutAfterTheSpanningWeight) {
  struct item {
    Rows G;
    int q;
    int W;
  };
  // In the last item each non-zero word has weight 7, so the cut keeps the whole code: (49 - 1) /
  // 6 = 8 classes.
  const std::vector<item> items = {
      {kodra_test::hamming7_generator(), 2, 3},       {needs_weight_four(), 2, 4},
      {kodra_test::golay24_generator(), 2, 8},          {kodra_test::hexacode_generator(), 4, 4},
      {kodra_test::ternary_golay11_generator(), 3, 5},  {kodra_test::simplex_generator(2, 7), 7, 7},
  };
  for (const item& it : items) {
    for (bool packed : {true, false}) {
      use_field(it.q, packed, false);
      const int n = static_cast<int>(it.G[0].size());
      qmat code = kodra_test::code_from_rows(it.G, it.q);
      ASSERT_TRUE(generatingset_fromall(code));
      const Rows S = stored_rows(n, it.q);
      check_cut(it.G, it.q, S);
      EXPECT_EQ(weight(S.back()), it.W);
      // The pair-invariant form needs packed rows. It may reorder words of equal weight, which
      // check_cut accepts because it compares only weights, count and rank.
      if (word_packing) {
        use_field(it.q, true, true);
        ASSERT_TRUE(generatingset_fromall_inv(code));
        check_cut(it.G, it.q, stored_rows(n, it.q));
      }
    }
  }
}

TEST_F(FromAll, WithoutPairInvariantBothFormsKeepTheSameWords) {
  std::mt19937 rng(4112);
  for (int trial = 0; trial < 20; ++trial) {
    const Rows G = kodra_test::uniform_rows(6, 20 + trial, 2, rng);
    use_field(2, true, false);
    qmat code = kodra_test::code_from_rows(G, 2);
    ASSERT_TRUE(generatingset_fromall(code));
    // Copied out now because the next generating call writes to the same store.
    const Rows plain = stored_rows(code.n, 2);
    // Class words left by an earlier run must not be read: poison them.
    for (int r = 1; r <= codeword_store.mcap; ++r) codeword_store.b[r][0] = 77;
    ASSERT_TRUE(generatingset_fromall_inv(code));
    EXPECT_EQ(stored_rows(code.n, 2), plain) << "trial " << trial;
    // With the option off, each row must get class 1, so a leftover 77 would show here.
    for (int r = 1; r <= codeword_store.m; ++r) EXPECT_EQ(codeword_store.b[r][0], 1u) << "class of row " << r;
  }
}

TEST_F(FromAll, PairInvariantBatchesAreOrderedAndMarkedClassesSpan) {
  std::mt19937 rng(5);
  for (int q : {2, 3, 4}) {
    for (int trial = 0; trial < 8; ++trial) {
      use_field(q, true, true);
      const Rows G = kodra_test::uniform_rows(4, 12, q, rng);
      qmat code = kodra_test::code_from_rows(G, q);
      ASSERT_TRUE(generatingset_fromall_inv(code));
      const int m = codeword_store.m;
      Rows marked;
      for (int r = 1; r <= m; ++r) {
        // A batch is a run of rows with equal weight in a[r][0]. Invariant and class are compared
        // only inside a batch; nothing is required across its border.
        const bool same_batch = r > 1 && codeword_store.a[r][0] == codeword_store.a[r - 1][0];
        if (same_batch) {
          EXPECT_LE(codeword_store.a[r - 1][-1], codeword_store.a[r][-1]) << "invariant order, row " << r;
          EXPECT_LE(codeword_store.b[r - 1][0], codeword_store.b[r][0]) << "class order, row " << r;
        }
        // A non-zero b[r][-1] marks a row whose class raised the rank, and it repeats the class
        // number from b[r][0].
        if (codeword_store.b[r][-1] != 0) {
          EXPECT_EQ(codeword_store.b[r][-1], codeword_store.b[r][0]);
          marked.push_back(kodra_test::stored_word(r, code.n, q));
        }
      }
      // The target is the rank of G, not 4, since randomly drawn rows can be dependent.
      EXPECT_EQ(marked.empty() ? 0 : kodra_test::rank_of(marked, q), kodra_test::rank_of(G, q))
          << "q " << q << " trial " << trial;
    }
  }
}

TEST_F(FromAll, InvariantFormNeedsBitSlicedRows) {
  use_field(5, true, true);
  qmat code = kodra_test::code_from_rows(kodra_test::simplex_generator(2, 5), 5);
  // Fills the word count and dmatq first, so that the refused call has earlier results it must
  // leave unchanged.
  ASSERT_TRUE(spectrum_save(code));
  const int64_t words = infsettv.nwords;
  const int rows = dmatq.m;
  std::vector<int> first(dmatq.a[1] + 1, dmatq.a[1] + code.n + 1);
  // Capture starts after spectrum_save, so the exact comparison sees only what the refused call
  // prints.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(generatingset_fromall_inv(code));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " ERROR in func generatingset_fromall_inv");
  EXPECT_EQ(infsettv.nwords, words);
  EXPECT_EQ(dmatq.m, rows);
  EXPECT_EQ(std::vector<int>(dmatq.a[1] + 1, dmatq.a[1] + code.n + 1), first);
}

TEST_F(FromAll, CodesTooLargeToStoreAreRefused) {
  Rows big(32, std::vector<int>(200, 0));
  // Row r has ones at columns r and 199 - r. These pairs never overlap for r < 32, so the rows are
  // independent and the code has 2^32 - 1 non-zero words.
  for (int r = 0; r < 32; ++r) big[r][r] = big[r][199 - r] = 1;
  for (bool pairinv : {false, true}) {
    use_field(2, true, pairinv);
    qmat code = kodra_test::code_from_rows(big, 2);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pairinv ? generatingset_fromall_inv(code) : generatingset_fromall(code));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("code skipped"), std::string::npos);
  }
}

}  // namespace
}  // namespace kodra
