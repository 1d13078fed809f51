// The pair invariant of saved codewords and the order of a batch by it, and
// the generating sets of low-weight codewords built on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/dist.h"
#include "linalg/generating_set.h"
#include "support/code_families.h"
#include "support/gf_linear.h"

namespace {

using namespace kodra;
using kodra_test::Rows;

class PairInvariant : public ::testing::Test {
 protected:
  void SetUp() override {
    init_globals();
    set_field(2);
    word_packing = 1;
  }
  void TearDown() override {
    word_packing = 0;
    pair_invariant_option = 0;
  }
};

// A store of `count` random binary words of one word each; mata[1] says q = 2.
void random_binary_store(int count, std::mt19937& rng) {
  mata_init(1, 64, 2, 3);
  mata(1).q = 2;
  wmat_init(codeword_store, count, 1, 2);
  for (int r = 1; r <= count; ++r) {
    codeword_store.a[r][1] = rng();
    codeword_store.a[r][0] = static_cast<uint64_t>(r);  // identifies the word
  }
}

std::vector<uint64_t> store_ids(int count) {
  std::vector<uint64_t> ids;
  for (int r = 1; r <= count; ++r) ids.push_back(codeword_store.a[r][0]);
  return ids;
}

TEST_F(PairInvariant, BinaryBatchIsSortedStablyByInvariant) {
  std::mt19937 rng(11);
  for (int count : {1, 3, 17, 299}) {
    random_binary_store(count, rng);
    std::vector<uint64_t> words(count + 1);
    for (int r = 1; r <= count; ++r) words[r] = codeword_store.a[r][1];
    // inv(c) = sum over the others of wt(c + c') mod 101, computed here.
    std::vector<int> inv(count + 1, 0);
    for (int i = 1; i <= count; ++i)
      for (int j = 1; j <= count; ++j)
        if (i != j) inv[i] = (inv[i] + __builtin_popcountll(words[i] ^ words[j])) % 101;
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i + 1;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return inv[x] < inv[y]; });
    std::vector<int> values(inv.begin() + 1, inv.end());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());

    sort_codewords_by_pairinv(0, count);
    for (int t = 0; t < count; ++t) {
      const int r = t + 1;
      const int id = static_cast<int>(codeword_store.a[r][0]);
      EXPECT_EQ(id, order[t]) << count;
      EXPECT_EQ(codeword_store.a[r][-1], static_cast<uint64_t>(inv[id]));
      const int ordinal = static_cast<int>(std::lower_bound(values.begin(), values.end(), inv[id]) - values.begin()) + 1;
      EXPECT_EQ(codeword_store.b[r][0], static_cast<uint64_t>(ordinal));
    }
  }
}

TEST_F(PairInvariant, LargeBatchKeepsItsOrder) {
  std::mt19937 rng(12);
  random_binary_store(310, rng);
  // Rows 1..10 stay outside the batch of 300.
  sort_codewords_by_pairinv(10, 310);
  std::vector<uint64_t> expect(310);
  for (int i = 0; i < 310; ++i) expect[i] = i + 1;
  EXPECT_EQ(store_ids(310), expect);
  for (int r = 11; r <= 310; ++r) {
    EXPECT_EQ(codeword_store.a[r][-1], 0u);
    EXPECT_EQ(codeword_store.b[r][0], 1u);
  }
}

TEST_F(PairInvariant, OnlyBitSlicedFields) {
  std::mt19937 rng(13);
  random_binary_store(2, rng);
  mata(1).q = 5;
  codeword_store.a[1][-1] = 7;
  pairinv_add(1, 2);
  EXPECT_EQ(codeword_store.a[1][-1], 7u);
}

// The low-weight batches of known codes: every word of the batch has the
// same invariant (the codes' groups are transitive on them).
TEST_F(PairInvariant, KnownCodesLowWeightBatches) {
  struct known {
    int q;
    Rows rows;
    int d;
    uint64_t words;  // words of weight d, one per scalar class
    uint64_t inv;
  };
  Rows ext_hamming = kodra_test::hamming7_generator();
  for (auto& row : ext_hamming) {
    int p = 0;
    for (int x : row) p ^= x;
    row.push_back(p);
  }
  const std::vector<known> codes = {
      {2, kodra_test::hamming7_generator(), 3, 7, 24},
      {2, ext_hamming, 4, 14, 56},
      {4, kodra_test::hexacode_generator(), 4, 15, 91},
      {3, kodra_test::tetracode_generator(), 3, 4, 18},
  };
  for (const known& c : codes) {
    set_field(c.q);
    word_packing = 1;
    pair_invariant_option = 1;
    qmat g;
    kodra_test::load_rows(g, c.rows, c.q);
    qmat b1;
    wmat b2;
    const int rank = generatingset_fromweight_inv(b1, b2, g, c.d);
    EXPECT_EQ(rank, static_cast<int>(c.rows.size()));
    ASSERT_GE(infsettv.nwords, static_cast<int64_t>(c.words));
    for (uint64_t r = 1; r <= c.words; ++r) {
      EXPECT_EQ(codeword_store.a[r][0], static_cast<uint64_t>(c.d));
      EXPECT_EQ(codeword_store.a[r][-1], c.inv) << "q=" << c.q;
      EXPECT_EQ(codeword_store.b[r][0], 1u);
      EXPECT_EQ(codeword_store.b[r][-1], 1u);  // class 1 raised the rank
    }
  }
}

}  // namespace
