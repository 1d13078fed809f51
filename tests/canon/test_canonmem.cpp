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
