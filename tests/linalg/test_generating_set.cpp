// Generating sets from lists of saved codewords and from low weights.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/dist.h"
#include "linalg/generating_set.h"
#include "linalg/infsets.h"
#include "support/code_families.h"
#include "support/gf_linear.h"

namespace {

using namespace kodra;
using kodra_test::Rows;

class GeneratingSet : public ::testing::Test {
 protected:
  void SetUp() override { init_globals(); }
  void TearDown() override {
    word_packing = 0;
    pair_invariant_option = 0;
  }
};

// Rows 1..nwords of the store of the current mode.
Rows listed(int n, int q) {
  Rows out;
  for (int64_t r = 1; r <= infsettv.nwords; ++r) {
    std::vector<int> w(n);
    for (int p = 1; p <= n; ++p) {
      if (!word_packing) {
        w[p - 1] = dmatq.a[static_cast<int>(r)][p];
        continue;
      }
      const int i = 1 + (p - 1) / 64;
      const uint64_t bit = uint64_t{1} << ((p - 1) % 64);
      const int x = (codeword_store.a[static_cast<int>(r)][i] & bit) != 0;
      const int y = (codeword_store.b[static_cast<int>(r)][i] & bit) != 0;
      w[p - 1] = q == 2 ? x : q == 4 ? x + 2 * y : (y == 0 ? 1 : x ? 0 : 2);
    }
    out.push_back(w);
  }
  return out;
}

// The rank reached after each prefix of the list equals the rank of the
// listed words, whether the list is added at once or in pieces.
TEST_F(GeneratingSet, RankIsTheRankOfTheListedWords) {
  std::mt19937 rng(21);
  for (int q : {2, 3, 4, 5, 7}) {
    for (bool packed : {true, false}) {
      if (packed && q > 4) continue;
      set_field(q);
      word_packing = packed;
      const Rows g0 = kodra_test::random_rows(5, 14, q, 5, {}, rng());
      qmat g;
      kodra_test::load_rows(g, g0, q);
      // Save the words of weight <= 7 (a list that may or may not span).
      save_codewords_weight(g, 7, 0, 0);
      const int64_t total = infsettv.nwords;
      const Rows words = listed(14, q);
      ASSERT_GT(total, 0);
      qmat b1;
      wmat b2;
      for (int64_t cut : {int64_t{1}, total / 2, total}) {
        if (cut < 1) continue;
        infsettv.nwords = cut;
        const int r = generatingset_fromlist(b1, b2, 1);
        set_field(q);
        const int expect = kodra_test::gf_rank(Rows(words.begin(), words.begin() + cut));
        EXPECT_EQ(r, expect) << "q=" << q << " packed=" << packed << " cut=" << cut;
        // Going on from the rows after the cut reaches the rank of the whole list.
        infsettv.nwords = total;
        EXPECT_EQ(generatingset_fromlist(b1, b2, cut + 1), kodra_test::gf_rank(words));
      }
    }
  }
}

TEST_F(GeneratingSet, WordsZeroOnTheFirstSetNeverRaiseTheRank) {
  set_field(3);
  word_packing = 0;
  qmat g;
  kodra_test::load_rows(g, {{1, 0, 1, 1}, {0, 1, 1, 2}}, 3);
  infsettv.savewords = 1;
  disjoint_infsets(g);
  // Set 1 is columns 1, 2; the list: (0 0 1 2) (zero there), then a real word.
  qmat_init(dmatq, 3, 4, 3);
  const int rows[2][4] = {{0, 0, 1, 2}, {1, 0, 1, 1}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) dmatq.a[r + 1][c + 1] = static_cast<uint8_t>(rows[r][c]);
  infsettv.nwords = 1;
  qmat b1;
  wmat b2;
  EXPECT_EQ(generatingset_fromlist(b1, b2, 1), 0);
  infsettv.nwords = 2;
  EXPECT_EQ(generatingset_fromlist(b1, b2, 2), 1);
}

// Classes that raised the rank mark all their words, including words after
// the one that completed the basis; class_table keeps the later rank.
TEST_F(GeneratingSet, ClassBookkeeping) {
  set_field(2);
  word_packing = 1;
  pair_invariant_option = 1;
  qmat g;
  kodra_test::load_rows(g, {{1, 0, 0, 1, 1}, {0, 1, 0, 1, 0}, {0, 0, 1, 0, 1}}, 2);
  infsettv.savewords = 1;
  disjoint_infsets(g);
  // Words (on set 1 = columns 1..3) with classes: e1 c2, e1+e2 c1, e1 c3,
  // e2 c2, e3 c3, e1+e2+e3 c4.
  const int words[6][3] = {{1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  const uint64_t classes[6] = {2, 1, 3, 2, 3, 4};
  wmat_init(codeword_store, 6, 1, 2);
  for (int r = 1; r <= 6; ++r) {
    codeword_store.a[r][1] = 0;
    for (int c = 0; c < 3; ++c)
      if (words[r - 1][c]) codeword_store.a[r][1] |= uint64_t{1} << c;
    codeword_store.b[r][0] = classes[r - 1];
    codeword_store.b[r][-1] = 99;
  }
  infsettv.nwords = 6;
  qmat b1;
  wmat b2;
  EXPECT_EQ(generatingset_fromlist(b1, b2, 1), 3);
  // Rank 1 by class 2, rank 2 by class 1, rank 3 by class 3 (row 5); row 6
  // is never added.
  EXPECT_EQ(class_table[2], 1);
  EXPECT_EQ(class_table[1], 2);
  EXPECT_EQ(class_table[3], 3);
  EXPECT_EQ(class_table[4], -1);
  const uint64_t marks[6] = {2, 1, 3, 2, 3, 0};
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(codeword_store.b[r][-1], marks[r - 1]) << r;
  // Two words of one class both raising the rank: the later rank is kept.
  codeword_store.b[1][0] = 5;
  codeword_store.b[2][0] = 5;
  generatingset_fromlist(b1, b2, 1);
  EXPECT_EQ(class_table[5], 2);
  // Without the pair invariant the class words are not read: stale values
  // (here 5, 99) make no classes; the whole list is class 1 and every word
  // up to the one that completes the rank is marked.
  pair_invariant_option = 0;
  for (int r = 1; r <= 6; ++r) codeword_store.b[r][0] = r % 2 ? 5 : 99;
  EXPECT_EQ(generatingset_fromlist_w(b2, 1), 3);
  EXPECT_EQ(class_table[1], 3);
  EXPECT_EQ(class_table[5], -1);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(codeword_store.b[r][-1], 1u) << r;
}

TEST_F(GeneratingSet, FromWeightsStartAtTheLeastWeight) {
  for (int q : {2, 3, 4, 5}) {
    for (bool packed : {true, false}) {
      if (packed && q > 4) continue;
      set_field(q);
      word_packing = packed;
      std::mt19937 rng(31 + q);
      const Rows g0 = kodra_test::random_rows(4, 12, q, 4, {}, rng());
      const std::vector<uint64_t> A = kodra_test::brute_spectrum(g0, q);
      const int d = kodra_test::least_weight(A);
      qmat g;
      kodra_test::load_rows(g, g0, q);
      qmat b1;
      wmat b2;
      EXPECT_EQ(generatingset_fromweights(b1, b2, g, 0, weight_list), 4);
      // Words come weight by weight from d on: all of weight d first.
      ASSERT_GE(infsettv.nwords, static_cast<int64_t>(A[d] / (q - 1)));
      const Rows words = listed(12, q);
      for (uint64_t i = 0; i < A[d] / (q - 1); ++i) {
        int w = 0;
        for (int x : words[i]) w += x != 0;
        EXPECT_EQ(w, d);
      }
      EXPECT_EQ(static_cast<int64_t>(word_packing ? codeword_store.m : dmatq.m), infsettv.nwords);
      set_field(q);
      EXPECT_EQ(kodra_test::gf_rank(words), 4);
      EXPECT_EQ(generatingset_fromweight_inv(b1, b2, g, d), 4);
    }
  }
}

TEST_F(GeneratingSet, WeightListThatNeverSpansStopsAfterLengthN) {
  set_field(2);
  word_packing = 1;
  qmat g;
  kodra_test::load_rows(g, kodra_test::hamming7_generator(), 2);
  // Only weight 7 admitted: one word, rank 1, and the loop ends.
  qmat list;
  qmat_init(list, 0, 7, 2);
  for (int w = 0; w <= 7; ++w) list.a[0][w] = w == 7 ? 1 : 0;
  qmat b1;
  wmat b2;
  EXPECT_EQ(generatingset_fromweights(b1, b2, g, 0, list), 1);
  EXPECT_EQ(infsettv.nwords, 1);
  // The same with class_mode: every weight taken.
  class_mode = 1;
  EXPECT_EQ(generatingset_fromweights(b1, b2, g, 0, list), 4);
  class_mode = 0;
}

TEST_F(GeneratingSet, TrimCutsAfterTheCompletingWeight) {
  for (bool packed : {true, false}) {
    set_field(2);
    word_packing = packed;
    qmat g;
    kodra_test::load_rows(g, kodra_test::hamming7_generator(), 2);
    // Weight-sorted list of every word of weight <= 4: 7 of weight 3 (rank 4),
    // then 7 of weight 4; the cut keeps the 7 of weight 3.
    qmat b1;
    wmat b2;
    generatingset_fromweights(b1, b2, g, 0, weight_list);  // weights 3 only
    const int64_t three = infsettv.nwords;
    ASSERT_EQ(three, 7);
    save_codewords_weight(g, 3, 1, 0);
    save_codewords_weight(g, 4, 1, 7);
    infsettv.Aspec[3] = 7;
    infsettv.Aspec[4] = 7;
    if (packed) {
      codeword_store.m = 14;
      EXPECT_EQ(generatingset_trim_w(b2, codeword_store), 4);
      EXPECT_EQ(codeword_store.m, 7);
    } else {
      dmatq.m = 14;
      EXPECT_EQ(generatingset_trim(b1, dmatq), 4);
      EXPECT_EQ(dmatq.m, 7);
    }
  }
}

}  // namespace
