// The two word sources: what they leave for the incidence matrix, and that
// they select the same words of a code.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "prepare/code_incidence.h"
#include "prepare/packed_words.h"
#include "prepare/word_sources.h"
#include "support/code_families.h"
#include "support/codes.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using kodra_test::Rows;

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

qmat byte_basis;
wmat packed_basis;

// The modes the codes run sets for a code over q.
void set_modes(int q) {
  init_globals();
  set_field(q);
  const uint8_t packed = q <= 4 ? 1 : 0;
  word_packing = packed;
  pair_invariant_option = packed;
  real_aut_mode = 0;
}

// The selected words, each scaled to a leading 1.
std::set<std::vector<int>> selected_words(int q, int n) {
  std::set<std::vector<int>> words;
  auto add = [&](std::vector<int> w) {
    const auto lead = std::find_if(w.begin(), w.end(), [](int x) { return x != 0; });
    if (lead == w.end()) return;
    const int s = gf_inv[*lead];
    for (int& x : w) x = gf_mul[s][x];
    words.insert(w);
  };
  if (q <= 4) {
    std::vector<uint8_t> buffer(static_cast<std::size_t>(n) + 1);
    for (int32_t r : selected_packed_rows()) {
      decode_packed_word(r, q, n, buffer.data());
      add(std::vector<int>(buffer.begin() + 1, buffer.end()));
    }
  } else {
    for (int r = 1; r <= dmatq.m; ++r) add(std::vector<int>(dmatq.a[r] + 1, dmatq.a[r] + 1 + n));
  }
  return words;
}

int weight(const std::vector<int>& w) {
  return static_cast<int>(std::count_if(w.begin(), w.end(), [](int x) { return x != 0; }));
}

TEST(WordSources, BothSourcesSelectTheSameWords) {
  std::mt19937 rng(17);
  for (int q : {2, 3, 4, 5, 7, 8}) {
    for (int t = 0; t < 8; ++t) {
      set_modes(q);
      const int k = 2 + t % 3;
      const int n = k + 2 + t % 5;
      // Dependent rows now and then: the sources work on the code, not its rows.
      const Rows G = t % 4 == 3 ? kodra_test::awkward_random_rows(q, {n}, rng) : kodra_test::uniform_rows(k, n, q, rng);
      qmat code = kodra_test::code_from_rows(G, q);
      code.number = t + 1;
      const int32_t rows = prepare_by_generating_set(code);
      ASSERT_GE(rows, 0);
      EXPECT_EQ(mat.k, mat.m);
      const auto listed = selected_words(q, code.n);
      prepare_by_infoset_words(code, byte_basis, packed_basis);
      EXPECT_EQ(mat.k, mat.m);
      const auto found = selected_words(q, code.n);
      EXPECT_EQ(listed, found) << "q " << q << " case " << t;
      if (q >= 5) {
        EXPECT_EQ(dmatq.q, q);
        EXPECT_EQ(dmatq.k, dmatq.m);
      }
      // They span the code.
      Rows span(found.begin(), found.end());
      if (!span.empty()) {
        EXPECT_EQ(kodra_test::rank_of(span, q), kodra_test::rank_of(G, q)) << "q " << q << " case " << t;
      }
    }
  }
}

TEST(WordSources, MinimumWeightWordsThatSpanAreAllThatIsTaken) {
  // The Hamming [7,4,3] code is spanned by its 7 words of weight 3; the
  // hexacode by its 15 classes of weight 4; the [5,2,4] Reed-Solomon code
  // over GF(5) by its 5 classes of weight 4.
  struct Case {
    Rows G;
    int q, d, count;
  };
  for (const Case& c : {Case{kodra_test::hamming7_generator(), 2, 3, 7}, Case{kodra_test::hexacode_generator(), 4, 4, 15},
                        Case{{{1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}}, 5, 4, 5}}) {
    set_modes(c.q);
    qmat code = kodra_test::code_from_rows(c.G, c.q);
    for (int source = 0; source < 2; ++source) {
      if (source == 0)
        prepare_by_generating_set(code);
      else
        prepare_by_infoset_words(code, byte_basis, packed_basis);
      const auto words = selected_words(c.q, code.n);
      EXPECT_EQ(static_cast<int>(words.size()), c.count) << "q " << c.q << " source " << source;
      for (const auto& w : words) EXPECT_EQ(weight(w), c.d);
    }
  }
}

}  // namespace
}  // namespace kodra
