// The information-set record and the code arrays: sizes, keep rules, -1 indexing.
#include <gtest/gtest.h>

#include <string>

#include "core/infset.h"
#include "core/records.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// Checks when storage is kept and when it is replaced, for the infset record and for the global
// mata and mataw arrays. An init call reuses its memory while the requested sizes fit the recorded
// capacities, and otherwise allocates anew. The tests leave marks and row pointers in the arrays,
// call init again and see which survive. The arrays are shared through dinvar and their storage
// vectors, so these tests free them at the end. The scratch constant matters only for its
// initialiser, which registers the temporary folder before the tests run.
[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

// Each array is one longer than its capacity, so the capacity itself is a valid index. The first
// group is sized by setscap, the second by ncap; the sizes follow capacities, not the current sets
// or n.
void expect_sizes(const infset& c) {
  EXPECT_EQ(c.a.ptr.size(), static_cast<std::size_t>(c.setscap) + 1);
  for (int i = 0; i <= c.setscap; ++i) EXPECT_EQ(c.a.block[i].size(), static_cast<std::size_t>(c.kcap) + 1);
  EXPECT_EQ(c.k.size(), static_cast<std::size_t>(c.setscap) + 1);
  EXPECT_EQ(c.lcv.size(), static_cast<std::size_t>(c.setscap) + 1);
  EXPECT_EQ(c.vecrank.size(), static_cast<std::size_t>(c.ncap) + 1);
  EXPECT_EQ(c.prop.size(), static_cast<std::size_t>(c.ncap) + 1);
  EXPECT_EQ(c.Aspec.size(), static_cast<std::size_t>(c.ncap) + 1);
  EXPECT_EQ(c.Bspec.size(), static_cast<std::size_t>(c.ncap) + 1);
}

// With last argument 1, the set counts here fit n / k + 4 in integer division: 30 / 6 + 4 = 9, 24
// / 5 + 4 = 8, 24 / 3 + 4 = 12, 24 / 7 + 4 = 7. With 3, the count is 3 whatever k and n are.
TEST(InfsetRecord, KeepsArraysWhileEverySizeFits) {
  infset c;
  c.step = 5;
  infset_init(c, 6, 30, 1);
  EXPECT_EQ(c.sets, 9);
  EXPECT_EQ(c.mem, 1);
  EXPECT_EQ(c.step, 0);
  EXPECT_EQ(c.ncap, 30);
  EXPECT_EQ(c.kcap, 6);
  EXPECT_EQ(c.setscap, 9);
  expect_sizes(c);
  // Marks at the far corner of the allocation, together with the row pointer, tell a kept block
  // from a new one.
  c.a[9][6] = 42;
  c.Aspec[30] = 7;
  int32_t* row = c.a[9];

  infset_init(c, 5, 24, 1);  // 8 sets: kept, contents untouched
  EXPECT_EQ(c.sets, 8);
  EXPECT_EQ(c.n, 24);
  EXPECT_EQ(c.kdim, 5);
  EXPECT_EQ(c.setscap, 9);
  EXPECT_EQ(c.a[9], row);
  EXPECT_EQ(c.a[9][6], 42);
  EXPECT_EQ(c.Aspec[30], 7u);

  // A new allocation takes exactly the requested sizes, so kcap falls from 6 to 3 and ncap from 30
  // to 24. One size that does not fit replaces them all.
  infset_init(c, 3, 24, 1);  // 12 sets: reallocated
  EXPECT_EQ(c.sets, 12);
  EXPECT_EQ(c.setscap, 12);
  EXPECT_EQ(c.kcap, 3);
  EXPECT_EQ(c.ncap, 24);
  expect_sizes(c);

  infset_init(c, 7, 24, 1);  // sets 7 and n fit, but k exceeds kcap
  EXPECT_EQ(c.sets, 7);
  EXPECT_EQ(c.kcap, 7);
  EXPECT_EQ(c.setscap, 7);
  expect_sizes(c);

  for (auto [k, n] : {std::pair{1, 100}, std::pair{7, 7}, std::pair{50, 60}}) {
    infset_init(c, k, n, 3);
    EXPECT_EQ(c.sets, 3);
    EXPECT_GE(c.setscap, 3);
  }
  infset_free(c);
  EXPECT_EQ(c.mem, 0);
  infset_free(c);  // mem 0: nothing
  EXPECT_EQ(c.mem, 0);
}

// EXPECT_EXIT runs the call in a child process, so the exit with code 1 leaves this process and c
// as they were.
TEST(InfsetRecordDeathTest, DimensionBelowOneIsReported) {
  infset c;
  EXPECT_EXIT(infset_init(c, 0, 20, 1), ::testing::ExitedWithCode(1), "assertion failed: \\(k<1\\)");
  EXPECT_EXIT(infset_init(c, -2, 20, 3), ::testing::ExitedWithCode(1), "k<1");
}

TEST(CodeArrays, MataIsIndexedFromMinusOneAndKeepsItsBlock) {
  mata_free();  // matamem 0: nothing
  EXPECT_EQ(dinvar.matamem, 0);
  mata_init(5, 20, 3, 7);
  EXPECT_EQ(dinvar.matamem, 1);
  EXPECT_EQ(dinvar.matacount, 7);
  EXPECT_EQ(dinvar.matacap, 7);
  EXPECT_EQ(mata_storage.size(), 8u);  // indices -1..6
  for (int i = -1; i <= 6; ++i) {
    EXPECT_EQ(mata(i).mem, 1);
    EXPECT_EQ(mata(i).m, 5);
    EXPECT_EQ(mata(i).n, 20);
    EXPECT_EQ(mata(i).q, 3);
    mata(i).k = 9;
    // Each element gets its own non-zero byte, 1 for index -1 up to 8 for index 6, in the last
    // cell of the shape.
    mata(i).a[5][20] = static_cast<uint8_t>(i + 2);
  }
  EXPECT_EQ(&mata_at(-1), &mata_storage[0]);
  uint8_t* row = mata(1).a[5];

  mata_init(4, 10, 2, 4);  // kept; elements -1..3 shaped, 4..6 untouched
  EXPECT_EQ(dinvar.matacount, 4);
  EXPECT_EQ(dinvar.matacap, 7);
  EXPECT_EQ(mata(1).a[5], row);
  for (int i = -1; i <= 3; ++i) {
    EXPECT_EQ(mata(i).m, 4);
    EXPECT_EQ(mata(i).n, 10);
    EXPECT_EQ(mata(i).q, 2);
    EXPECT_EQ(mata(i).k, 0);
    // Cell [5][20] lies outside the new 4 x 10 shape but inside the kept block, so its byte is
    // still there: reshaping clears k, not the entries.
    EXPECT_EQ(mata(i).a[5][20], i + 2);
  }
  for (int i = 4; i <= 6; ++i) {
    EXPECT_EQ(mata(i).m, 5);
    EXPECT_EQ(mata(i).n, 20);
    EXPECT_EQ(mata(i).q, 3);
    EXPECT_EQ(mata(i).k, 9);
  }

  // The first init asked for 20 columns and got room for 32; 33 columns now get 48, in both cases
  // the next multiple of 16.
  mata_init(5, 33, 2, 4);  // more columns than the capacity 32: reallocated
  EXPECT_EQ(dinvar.matacap, 4);
  EXPECT_EQ(mata_storage.size(), 5u);
  EXPECT_EQ(mata(3).ncap, 48);
  mata_init(5, 33, 2, 9);  // more elements: reallocated
  EXPECT_EQ(dinvar.matacap, 9);
  EXPECT_EQ(mata(8).n, 33);
  mata_free();
  EXPECT_EQ(dinvar.matamem, 0);
  EXPECT_TRUE(mata_storage.empty());
}

TEST(CodeArrays, MatawFollowsTheSameRules) {
  mataw_init(3, 2, 2, 5);
  EXPECT_EQ(dinvar.matawmem, 1);
  EXPECT_EQ(dinvar.matawcap, 5);
  EXPECT_EQ(mataw_storage.size(), 6u);
  for (int i = -1; i <= 4; ++i) {
    EXPECT_EQ(mataw(i).n, 2);
    EXPECT_EQ(mataw(i).m, 3);
    mataw(i).a[3][-1] = 11;  // row headers are real storage
  }
  // The pointer and the value at index -1 must both outlive the smaller init that follows. Element
  // 4 lies past its count of 3 and keeps q = 2.
  uint64_t* row = mataw_at(1).a[3];
  mataw_init(2, 1, 3, 3);
  EXPECT_EQ(mataw(1).a[3], row);
  EXPECT_EQ(mataw(1).a[3][-1], 11u);
  EXPECT_EQ(mataw(2).q, 3);
  EXPECT_EQ(mataw(2).n, 1);
  EXPECT_EQ(mataw(4).q, 2);
  mataw_init(2, 3, 3, 3);  // more words: reallocated
  // Word capacity is taken as requested, 3 for 3, without the rounding seen for mata.
  EXPECT_EQ(mataw(1).ncap, 3);
  EXPECT_EQ(dinvar.matawcap, 3);
  mataw_free();
  EXPECT_EQ(dinvar.matawmem, 0);
  mataw_free();
}

TEST(CodeArrays, OneArgumentGrowersUseTheSavedWordCount) {
  qmat d;
  qmat_init(d, 2, 5, 2);
  wmat w;
  wmat_init(w, 2, 1, 2);
  // The growers take no size but compare the capacity with this global. 2 words fit a capacity of
  // 2, so nothing happens; 3 do not, and qmat gains 10000 rows, wmat 100.
  infsettv.nwords = 2;
  qmat_grow(d);
  wmat_grow(w);
  EXPECT_EQ(d.mcap, 2);
  EXPECT_EQ(w.mcap, 2);
  infsettv.nwords = 3;
  qmat_grow(d);
  wmat_grow(w);
  EXPECT_EQ(d.mcap, 10002);
  EXPECT_EQ(w.mcap, 102);
  // Shared state, put back so that later tests do not inherit the 3.
  infsettv.nwords = 0;
}

}  // namespace
}  // namespace kodra
