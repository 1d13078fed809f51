// Work memory of the search: the first sizing, the growth rule and its
// thresholds, and release.
#include <gtest/gtest.h>

#include "canon/canon.h"
#include "canon/canonmem.h"
#include "core/records.h"
#include "core/shared_state.h"

using namespace kodra;

namespace {

void shape_mat(int m, int n) {
  qmat_init(mat, m, n, 2);
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= n; ++c) mat.a[r][c] = 0;
}

void reset() { ASSERT_TRUE(canonmem_free(cap_levels, cap_gens, cap_cols, cap_rows)); }

struct Caps {
  int L, G, C, R;
  bool operator==(const Caps&) const = default;
};
Caps caps() { return {cap_levels, cap_gens, cap_cols, cap_rows}; }

}  // namespace

TEST(CanonMem, CapacityCases) {
  reset();
  EXPECT_EQ(canonmem_ready, 0);
  EXPECT_EQ(caps(), (Caps{0, 0, 0, 0}));

  // First call: (levels + 1, gens + 1, n + 1, m + 1).
  shape_mat(5, 8);
  canonmem_ensure(30, 30);
  EXPECT_EQ(canonmem_ready, 1);
  EXPECT_EQ(caps(), (Caps{31, 31, 9, 6}));
  EXPECT_EQ(colpart.size(), 32u);
  EXPECT_EQ(colpart[31].elements.size(), 10u);
  EXPECT_EQ(rowpart[31].elements.size(), 7u);
  EXPECT_EQ(col_gens.count(), 0);
  EXPECT_EQ(row_gens.count(), 0);
  EXPECT_EQ(split_count.size(), 16u);
  EXPECT_EQ(aut_factors.size(), 32u);

  // Exactly cap_cols columns regrows (the test is "at least"), to n + 3;
  // the rows keep their capacity.
  shape_mat(5, 9);
  canonmem_ensure(30, 30);
  EXPECT_EQ(caps(), (Caps{31, 31, 12, 6}));

  // Smaller matrix, same requests: nothing changes, the larger arrays stay.
  shape_mat(2, 3);
  canonmem_ensure(30, 30);
  EXPECT_EQ(caps(), (Caps{31, 31, 12, 6}));
  EXPECT_EQ(col_new.elements.size(), 13u);

  // 40 levels against 31: 34 (old capacity + 3, not request + 3).
  canonmem_ensure(40, 30);
  EXPECT_EQ(caps(), (Caps{34, 31, 12, 6}));
  EXPECT_EQ(cand.size(), 35u);

  // Generators reaching their capacity grow the same way.
  canonmem_ensure(30, 31);
  EXPECT_EQ(caps(), (Caps{34, 34, 12, 6}));

  reset();
  EXPECT_EQ(caps(), (Caps{0, 0, 0, 0}));
  EXPECT_TRUE(colpart.empty());
  EXPECT_TRUE(canonmem_free(0, 0, 0, 0));  // nothing allocated: true at once
}

TEST(CanonMem, AllocAndFree) {
  reset();
  ASSERT_TRUE(canonmem_alloc(5, 6, 7, 8));
  EXPECT_EQ(canonmem_ready, 1);
  EXPECT_EQ(caps(), (Caps{5, 6, 7, 8}));
  EXPECT_EQ(piece_elems.size(), 16u);
  EXPECT_EQ(num.a.size(), 9u);
  EXPECT_TRUE(canonmem_free(5, 6, 7, 8));
  EXPECT_EQ(canonmem_ready, 0);
  // A release that misses an array reports false.
  ASSERT_TRUE(canonmem_alloc(5, 6, 7, 8));
  std::vector<int32_t>().swap(stab_min);
  EXPECT_FALSE(canonmem_free(5, 6, 7, 8));
  ASSERT_TRUE(canonmem_alloc(5, 6, 7, 8));
  EXPECT_TRUE(canonmem_free(5, 6, 7, 8));
}

TEST(CanonMem, EndOfRunRelease) {
  reset();
  shape_mat(3, 3);
  mat_canonize(0);
  ASSERT_EQ(canonmem_ready, 1);
  testing::internal::CaptureStdout();
  release_all_globals();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(canonmem_ready, 0);
  EXPECT_EQ(mat.mem, 0);
  EXPECT_EQ(out, "okb10\nokb11\nokb12\nokb\nokb1 \nokb3\nokb4\nokb5\n");
}

// The generator stores hold each permutation by the points it moves: the
// images read back are those of the map given, the supports are the moved
// points in increasing order, and a map that moves nothing takes a number
// but no room.
TEST(CanonMem, PermutationStoreByMovedPoints) {
  perm_store s;
  perm_store_clear(s);
  EXPECT_EQ(s.count(), 0);
  const std::vector<std::vector<int32_t>> maps = {
      {0, 2, 1, 3, 4, 5, 6},  // (1 2)
      {0, 1, 2, 3, 4, 5, 6},  // the identity
      {0, 1, 5, 3, 2, 6, 4},  // (2 5 6 4)
      {0, 6, 5, 4, 3, 2, 1},  // the reversal: every point but none fixed
  };
  for (const auto& map : maps) ASSERT_TRUE(perm_store_add(s, map.data(), 6));
  ASSERT_EQ(s.count(), 4);
  EXPECT_EQ(s.point.size(), 2u + 0u + 4u + 6u);
  for (int32_t j = 1; j <= 4; ++j) {
    const auto& map = maps[static_cast<std::size_t>(j - 1)];
    std::vector<int32_t> moved;
    for (int32_t x = 1; x <= 6; ++x) {
      EXPECT_EQ(perm_image(s, j, x), map[static_cast<std::size_t>(x)]) << j << " " << x;
      if (map[static_cast<std::size_t>(x)] != x) moved.push_back(x);
    }
    const perm_support g = perm_moved(s, j);
    ASSERT_EQ(g.size, static_cast<int32_t>(moved.size()));
    for (int32_t k = 0; k < g.size; ++k) {
      EXPECT_EQ(g.moved[k], moved[static_cast<std::size_t>(k)]);
      EXPECT_EQ(g.images[k], map[static_cast<std::size_t>(g.moved[k])]);
    }
    std::vector<int32_t> expanded;
    perm_expand(s, j, expanded, 6);
    EXPECT_EQ(expanded, map);
  }
  // Outside the store, and points beyond the ones it was given: fixed.
  EXPECT_EQ(perm_image(s, 0, 3), 3);
  EXPECT_EQ(perm_image(s, 5, 3), 3);
  EXPECT_EQ(perm_image(s, 1, 9), 9);
  // Expanded on fewer points, the moved points beyond them are left out.
  std::vector<int32_t> part;
  perm_expand(s, 3, part, 4);
  EXPECT_EQ(part, (std::vector<int32_t>{0, 1, 5, 3, 2}));
  perm_store_clear(s);
  EXPECT_EQ(s.count(), 0);
  EXPECT_TRUE(s.point.empty());
}
