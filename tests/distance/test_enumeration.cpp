// The enumeration engine: its order, the agreement of its forms (fast kernel
// and step routines, bit-sliced and byte rows), the stores, and the planning
// estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/dist.h"
#include "distance/dist_int.h"
#include "linalg/infsets.h"
#include "support/code_families.h"
#include "support/codes.h"

namespace {

using namespace kodra;
using kodra_test::Rows;

class Enumeration : public ::testing::Test {
 protected:
  void SetUp() override { init_globals(); }
  void TearDown() override {
    word_packing = 0;
    enum_fast_kernel = true;
  }
};

// The saved words as rows of entries, from whichever store the mode filled.
Rows saved_words(int n, int q) {
  Rows out;
  for (int64_t r = 1; r <= infsettv.nwords; ++r) {
    std::vector<int> w(n);
    if (word_packing) {
      const uint64_t* a = codeword_store.a[static_cast<int>(r)];
      const uint64_t* b = codeword_store.b[static_cast<int>(r)];
      for (int p = 1; p <= n; ++p) {
        const int i = 1 + (p - 1) / 64;
        const uint64_t bit = uint64_t{1} << ((p - 1) % 64);
        const int x = (a[i] & bit) != 0, y = (b[i] & bit) != 0;
        w[p - 1] = q == 2 ? x : q == 4 ? x + 2 * y : (y == 0 ? 1 : x ? 0 : 2);
      }
    } else {
      for (int p = 1; p <= n; ++p) w[p - 1] = dmatq.a[static_cast<int>(r)][p];
    }
    out.push_back(w);
  }
  return out;
}

std::vector<int> saved_weights() {
  std::vector<int> out;
  for (int64_t r = 1; r <= infsettv.nwords; ++r) {
    if (word_packing) {
      out.push_back(static_cast<int>(codeword_store.a[static_cast<int>(r)][0]));
    } else {
      const uint8_t* row = dmatq.a[static_cast<int>(r)];
      out.push_back(row[-1] * 256 + row[0]);
    }
  }
  return out;
}

// Set 1 is the whole code at depth lcv; count and save every word.
Rows listed_by_first_set(const Rows& g0, int q, int depth) {
  qmat g;
  kodra_test::load_rows(g, g0, q);
  infsettv.savewords = 1;
  infsettv.countmode = 1;
  infsettv.found = 0;
  infsettv.exact = 0;
  infsettv.nwords = 0;
  rank_and_first_infset(g);
  infsettv.wtarget = g.n;
  for (int w = 0; w <= g.n; ++w) infsettv.Aspec[w] = 0;
  infsettv.lcv[1] = depth;
  enum_inner_by_field(1, 1, 1);
  return saved_words(g.n, q);
}

TEST_F(Enumeration, OrderOfTheInnerEnumeration) {
  for (bool packed : {true, false}) {
    for (bool fast : {true, false}) {
      enum_fast_kernel = fast;
      set_field(2);
      word_packing = packed;
      // GF(2), three rows, depth 2: r1, r1+r2, r1+r3, r2, r2+r3, r3.
      const Rows id3 = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      const Rows expect2 = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
      EXPECT_EQ(listed_by_first_set(id3, 2, 2), expect2) << packed << fast;
      // GF(3), two rows, depth 2: r1, r1+r2, r1+2r2, r2.
      set_field(3);
      word_packing = packed;
      const Rows expect3 = {{1, 0}, {1, 1}, {1, 2}, {0, 1}};
      EXPECT_EQ(listed_by_first_set({{1, 0}, {0, 1}}, 3, 2), expect3) << packed << fast;
      // GF(4), two rows: r1, r1+r2, r1+w r2, r1+w^2 r2, r2.
      set_field(4);
      word_packing = packed;
      const Rows expect4 = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 1}};
      EXPECT_EQ(listed_by_first_set({{1, 0}, {0, 1}}, 4, 2), expect4) << packed << fast;
    }
  }
  // GF(5), k = 2, depth 2: (25 - 1) / 4 = 6 words, first non-zero entry 1.
  set_field(5);
  word_packing = 0;
  const Rows w5 = listed_by_first_set({{1, 0}, {0, 1}}, 5, 2);
  EXPECT_EQ(w5, (Rows{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {0, 1}}));
  EXPECT_EQ(infsettv.Aspec[0], 0u);
}

// Two rows whose columns are all q^2 pairs (a, b) of field elements, (1, 0)
// and (0, 1) first. A word u1 r1 + u2 r2 is zero on the q pairs with
// u1 a + u2 b = 0, so every non-zero word weighs q^2 - q; and the words
// r1 + c r2 of set 1 at depth 2 add every multiple of every element to every
// element, the sums whose digits overflow included.
Rows every_pair_code(int q) {
  Rows g(2, std::vector<int>{1, 0});
  g[1] = {0, 1};
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b)
      if (!(a == 1 && b == 0) && !(a == 0 && b == 1)) {
        g[0].push_back(a);
        g[1].push_back(b);
      }
  return g;
}

TEST_F(Enumeration, EveryPairOfElementsInEveryField) {
  for (int q : kodra_test::sample_fields()) {
    set_field(q);
    const Rows g0 = every_pair_code(q);
    const int n = q * q, weight = q * q - q;
    // r1, r1 + c r2 for c = 1..q-1, r2, from the field tables.
    Rows expect = {g0[0]};
    for (int c = 1; c < q; ++c) {
      std::vector<int> w(static_cast<std::size_t>(n));
      for (int j = 0; j < n; ++j) w[j] = gf_add[g0[0][j]][gf_mul[c][g0[1][j]]];
      expect.push_back(w);
    }
    expect.push_back(g0[1]);
    std::vector<uint64_t> spectrum(static_cast<std::size_t>(n) + 1, 0);
    spectrum[static_cast<std::size_t>(weight)] = static_cast<uint64_t>(q) + 1;
    for (bool packed : {true, false}) {
      if (packed && q > 4) continue;
      for (bool fast : {true, false}) {
        const std::string what = "q=" + std::to_string(q) + " packed=" + std::to_string(packed) +
                                 " fast=" + std::to_string(fast);
        set_field(q);
        word_packing = packed;
        enum_fast_kernel = fast;
        EXPECT_EQ(listed_by_first_set(g0, q, 2), expect) << what;
        qmat g;
        kodra_test::load_rows(g, g0, q);
        spectrum_count(g);
        EXPECT_EQ(std::vector<uint64_t>(infsettv.Aspec.begin(), infsettv.Aspec.begin() + n + 1), spectrum) << what;
        // Over all information sets (q^2 / 2 of them; the random codes of the
        // distance tests cover the larger fields there).
        if (q > 32) continue;
        count_codewords_weight(g, weight, 1);
        EXPECT_EQ(infsettv.nwords, q + 1) << what;
        EXPECT_EQ(mindist(g), weight) << what;
      }
    }
  }
}

// Everything a count or a minimum search leaves behind, for comparing forms.
struct outcome {
  std::vector<uint64_t> spectrum;
  int64_t nwords = 0;
  Rows words;
  std::vector<int> weights;
  int minwt = 0;
  uint64_t steps = 0;
  bool operator==(const outcome&) const = default;
};

outcome save_and_search(const Rows& g0, int q, int w) {
  qmat g;
  kodra_test::load_rows(g, g0, q);
  outcome o;
  save_codewords_weight(g, w, 0, 0);
  o.spectrum.assign(infsettv.Aspec.begin(), infsettv.Aspec.begin() + g.n + 1);
  o.nwords = infsettv.nwords;
  o.words = saved_words(g.n, q);
  o.weights = saved_weights();
  minstep_count = 0;
  o.minwt = mindist(g);
  o.steps = minstep_count;
  return o;
}

// Fast kernel against step routines, bit-sliced against byte rows: the same
// counts, the same saved words in the same order, the same minimum steps.
TEST_F(Enumeration, AllFormsListTheSameWords) {
  std::mt19937 rng(99);
  for (int q : {2, 3, 4}) {
    for (int n : {9, 17, 63, 64, 65, 127, 128, 129, 200, 300}) {
      set_field(q);
      const int k = n < 20 ? 4 : (q == 2 ? 9 : 6);
      Rows g0 = kodra_test::random_rows(k, n, q, k, {}, rng());
      const int w = n < 20 ? n : (n * (q - 1)) / q - static_cast<int>(std::sqrt(n) / 2);
      outcome ref;
      bool first = true;
      for (bool packed : {true, false}) {
        for (bool fast : {true, false}) {
          set_field(q);
          word_packing = packed;
          enum_fast_kernel = fast;
          outcome o = save_and_search(g0, q, w);
          if (!packed) {
            o.steps = ref.steps;  // counted on bit-sliced GF(2) only
          }
          if (first) {
            ref = o;
            first = false;
            EXPECT_GT(ref.nwords, 0) << "q=" << q << " n=" << n;
          } else {
            EXPECT_TRUE(o == ref) << "q=" << q << " n=" << n << " packed=" << packed << " fast=" << fast;
          }
        }
      }
    }
  }
  // Byte rows over the other fields: fast kernel against step routines.
  for (int q : kodra_test::sample_fields()) {
    if (q <= 4) continue;
    set_field(q);
    const Rows g0 = kodra_test::random_rows(3, 40, q, 3, {}, rng());
    enum_fast_kernel = true;
    const outcome a = save_and_search(g0, q, 40);
    enum_fast_kernel = false;
    const outcome b = save_and_search(g0, q, 40);
    EXPECT_TRUE(a == b) << "q=" << q;
  }
}

TEST_F(Enumeration, FirstWordAtTheThresholdEndsTheSearch) {
  for (bool fast : {true, false}) {
    set_field(2);
    word_packing = 1;
    enum_fast_kernel = fast;
    qmat g;
    // Set 1 = the whole code (already reduced) at depth 4.
    kodra_test::load_rows(g, {{1, 0, 0, 0, 1, 1, 0, 0}, {0, 1, 0, 0, 1, 0, 0, 0},
                              {0, 0, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1, 1, 1}}, 2);
    infsettv.savewords = 0;
    rank_and_first_infset(g);
    infsettv.countmode = 0;
    infsettv.found = 0;
    infsettv.minwt = 8;
    infsettv.stopw = 2;
    minstep_count = 0;
    enum_inner_by_field(1, 1, 1);
    // r1 (3), r1+r2 (3), r1+r2+r3 (4), r1+r2+r3+r4 (7), r1+r2+r4 (6),
    // r1+r3 (4), r1+r3+r4 (5), r1+r4 (4), r2 (2): found at the ninth word.
    EXPECT_EQ(infsettv.found, 1);
    EXPECT_EQ(infsettv.minwt, 2);
    EXPECT_EQ(minstep_count, 9u) << fast;
    // Every entry routine returns without work while found is set.
    enum_inner_by_field(1, 1, 1);
    enum_infset(1);
    EXPECT_EQ(minstep_count, 9u);
    // Depth 0 lists nothing.
    infsettv.found = 0;
    infsettv.lcv[1] = 0;
    enum_infset(1);
    EXPECT_EQ(minstep_count, 9u);
  }
}

TEST_F(Enumeration, StoresGrowAndKeepTheirRows) {
  // Bit-sliced: 2^9 - 1 = 511 words into a store shaped for 9 rows, grown by
  // 100 rows at a time; rows written before a growth keep contents and address.
  set_field(2);
  word_packing = 1;
  std::mt19937 rng(3);
  const Rows g0 = kodra_test::random_rows(9, 70, 2, 9, {}, rng());
  qmat g;
  kodra_test::load_rows(g, g0, 2);
  save_codewords_weight(g, 70, 0, 0);
  ASSERT_EQ(infsettv.nwords, 511);
  EXPECT_GE(codeword_store.mcap, 511);
  const Rows first = saved_words(70, 2);
  // Plane b of GF(2) rows is never written.
  for (int r = 1; r <= 511; ++r) codeword_store.b[r][1] = 0x5a5a;
  uint64_t* row1 = codeword_store.a[1];
  // Saving from a start row beyond the capacity grows as far as needed.
  save_codewords_weight(g, 70, 0, 400);
  EXPECT_EQ(infsettv.nwords, 911);
  EXPECT_GE(codeword_store.mcap, 911);
  EXPECT_EQ(codeword_store.a[1], row1);
  for (int r = 1; r <= 511; ++r) EXPECT_EQ(codeword_store.b[r][1], 0x5a5au);
  Rows again = saved_words(70, 2);
  EXPECT_EQ(Rows(again.begin() + 400, again.end()), first);
}

TEST_F(Enumeration, ByteStoreHoldsSixteenBitWeights) {
  set_field(7);
  word_packing = 0;
  Rows g0 = {std::vector<int>(300, 3)};
  qmat g;
  kodra_test::load_rows(g, g0, 7);
  save_codewords_weight(g, 300, 1, 0);
  ASSERT_EQ(infsettv.nwords, 1);
  EXPECT_EQ(dmatq.a[1][-1], 1);
  EXPECT_EQ(dmatq.a[1][0], 44);
  EXPECT_EQ(dmatq.a[1][1], 1);  // the representative starts with 1
}

TEST_F(Enumeration, CostEstimate) {
  auto binom = [](int a, int i) {
    double r = 1;
    for (int j = 1; j <= i; ++j) r = r * (a - i + j) / j;
    return a < i ? 0.0 : r;
  };
  for (int q : {2, 3, 7}) {
    for (int a : {5, 12, 40}) {
      for (int m : {1, 3, 6, 9}) {
        double s = 0;
        for (int i = 1; i <= m; ++i) s += binom(a, i) / binom(m, i);
        const double expect = std::pow(q, m) / (q - 1) * s;
        EXPECT_NEAR(enum_cost(a, m, q), expect, 1e-9 * expect) << a << " " << m << " " << q;
      }
    }
  }
  EXPECT_EQ(enum_cost(10, 0, 2), 0.0);
  EXPECT_EQ(enum_cost_int(10, 0), 0u);
  // Integer form: t1 = 10 / 3 = 3, t2 = 3 * 9 / 2 = 13, t3 = 13 * 8 / 1 = 104.
  EXPECT_EQ(enum_cost_int(10, 3), 3u + 13u + 104u);
}

}  // namespace

namespace {

// The early GF(2) tables: every combination of at most t rows, by weight.
TEST_F(Enumeration, EarlyTablesListEveryCombination) {
  set_field(2);
  std::mt19937 rng(8);
  const Rows g0 = kodra_test::random_rows(5, 70, 2, 5, {}, rng());
  early_gf2_tables& e = early_tables();
  e.rows = 5;
  e.words = 2;
  e.set = 1;
  for (int r = 1; r <= 5; ++r)
    for (int p = 1; p <= 70; ++p)
      if (g0[r - 1][p - 1]) e.gen_row(r)[1 + (p - 1) / 64] |= uint64_t{1} << ((p - 1) % 64);
  qmat g;
  kodra_test::load_rows(g, g0, 2);
  infsettv.savewords = 0;
  word_packing = 1;
  rank_and_first_infset(g);  // shapes Aspec for n = 70, k[1] = 5
  for (int w = 0; w <= 70; ++w) infsettv.Aspec[w] = 0;
  infsettv.countmode = 1;
  enum_combinations_iter_v0(5);
  const std::vector<uint64_t> A = kodra_test::brute_spectrum(g0, 2);
  for (int w = 1; w <= 70; ++w) EXPECT_EQ(infsettv.Aspec[w], A[w]) << w;
  // The recursive form at depth 5 lists the same words.
  for (int w = 0; w <= 70; ++w) infsettv.Aspec[w] = 0;
  infsettv.found = 0;
  infsettv.lcv[1] = 5;
  enum_combinations_rec_v0(1, 1);
  for (int w = 1; w <= 70; ++w) EXPECT_EQ(infsettv.Aspec[w], A[w]) << w;
  // An outer step: base row := outer row 1 = generator row 2.
  infsettv.countmode = 0;
  infsettv.minwt = 70;
  infsettv.stopw = 0;
  xor_row_step_v0(1, 2);
  EXPECT_EQ(e.inner_row(0)[1], e.gen_row(2)[1]);
  int w2 = 0;
  for (int p = 0; p < 70; ++p) w2 += g0[1][p];
  EXPECT_EQ(infsettv.minwt, w2);
}

}  // namespace
