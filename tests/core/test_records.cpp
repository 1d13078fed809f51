// Matrix records: capacities, keep rules, mem modes and the growers.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/records.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// The initialiser runs before the tests start, so the environment is registered in time; the
// pointer is not read afterwards, hence maybe_unused.
[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

// Capacities are multiples of 16 and at least 16, so even n = 0 gets a usable block. An exact
// multiple is left as it is (16 stays 16), while one column more takes the next step (17 gives
// 32).
TEST(QmatShaping, ColumnCapacityIsRoundedUpToSixteen) {
  const std::pair<int, int> cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}, {100, 112}};
  for (auto [n, cap] : cases) {
    EXPECT_EQ(qmat_column_capacity(n), cap) << n;
    qmat c;
    qmat_init(c, 2, n, 2);
    EXPECT_EQ(c.ncap, cap) << n;
    // Every row is a block of ncap + 2 bytes with the row pointer one byte in.
    for (int i = 0; i <= 2; ++i) {
      // The two extra bytes are the slots for indices -1 and 0, in front of columns 1..ncap. For n
      // = 17 a block has 34 bytes: a[i][-1] is byte 0 and a[i][32] is byte 33, the last one.
      EXPECT_EQ(c.a.block[i].size(), static_cast<std::size_t>(cap) + 2);
      EXPECT_EQ(c.a[i], c.a.block[i].data() + 1);
    }
  }
  // Near the int range the capacity is computed in 64 bits.
  EXPECT_EQ(qmat_column_capacity(INT32_MAX), int64_t{1} << 31);
  // 2^31 - 17 rounds up to 2^31 - 16, the largest multiple of 16 that an int can hold; the line
  // above goes one step further and needs the 64-bit result.
  EXPECT_EQ(qmat_column_capacity(INT32_MAX - 16), (int64_t{1} << 31) - 16);
  qmat v = qmat_alloc_ptrs(3, 20, 2);  // pointer mode: ncap = n unrounded
  EXPECT_EQ(v.ncap, 20);
  EXPECT_EQ(v.mem, 3);
  // Row pointers 0..3 exist but no blocks: a pointer-mode record owns no row bytes, and its
  // pointers have to be set by the caller.
  EXPECT_EQ(v.a.ptr.size(), 4u);
  EXPECT_TRUE(v.a.block.empty());
}

// Storage is kept when both the rows and the columns asked for fit the capacities, and replaced
// when either does not. Each byte is filled first, so a silent reallocation would show in the
// contents as well as in the addresses.
TEST(QmatShaping, KeepsRowsWhileTheyFitReallocatesOtherwise) {
  qmat c;
  qmat_init(c, 5, 20, 3);
  EXPECT_EQ(c.ncap, 32);
  EXPECT_EQ(c.mcap, 5);
  EXPECT_EQ(c.mem, 1);
  ASSERT_EQ(c.a.ptr.size(), 6u);  // rows 0..5
  for (int i = 0; i <= 5; ++i) {
    c.a[i][-1] = static_cast<uint8_t>(100 + i);
    c.a[i][0] = static_cast<uint8_t>(200 + i);
    for (int j = 1; j <= 32; ++j) c.a[i][j] = static_cast<uint8_t>(i + j);
  }
  // Comparing these addresses after the next qmat_init shows that no row moved, including rows 4
  // and 5, which are beyond the new m.
  std::vector<uint8_t*> rows(c.a.ptr.begin(), c.a.ptr.end());
  c.k = 4;
  c.extra = 3;
  c.number = 17;
  c.label = "kept";
  c.valid = 1;

  // 3 rows fit into 5 and 30 columns into 32, so only m, n and q change. The capacities must not
  // shrink with them, or later calls would reallocate without need.
  qmat_init(c, 3, 30, 2);
  EXPECT_EQ(c.n, 30);
  EXPECT_EQ(c.m, 3);
  EXPECT_EQ(c.q, 2);  // qmat_init updates q also when it keeps the storage
  EXPECT_EQ(c.ncap, 32);
  EXPECT_EQ(c.mcap, 5);
  EXPECT_EQ(std::vector<uint8_t*>(c.a.ptr.begin(), c.a.ptr.end()), rows);
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(c.a[i][-1], 100 + i);
    EXPECT_EQ(c.a[i][0], 200 + i);
    for (int j = 1; j <= 32; ++j) ASSERT_EQ(c.a[i][j], i + j);
  }
  EXPECT_EQ(c.k, 4);
  EXPECT_EQ(c.extra, 3);
  EXPECT_EQ(c.number, 17);
  EXPECT_EQ(c.label, "kept");
  EXPECT_EQ(c.valid, 1);

  qmat_init(c, 6, 20, 3);  // one row more than the capacity
  EXPECT_EQ(c.mcap, 6);
  EXPECT_EQ(c.m, 6);
  EXPECT_EQ(c.ncap, 32);
  EXPECT_EQ(c.a.ptr.size(), 7u);
  EXPECT_EQ(c.k, 4);  // the other fields keep their values
  EXPECT_EQ(c.label, "kept");

  qmat_init(c, 6, 33, 3);  // wider than the capacity
  EXPECT_EQ(c.ncap, 48);

  // qmat_init would have kept the 6 by 48 storage for this request; the fresh variant ignores what
  // is there and allocates for exactly 2 rows and the minimum of 16 columns.
  qmat_init_fresh(c, 2, 5, 7);
  EXPECT_EQ(c.mem, 1);
  EXPECT_EQ(c.mcap, 2);
  EXPECT_EQ(c.ncap, 16);

  qmat_free(c);
  EXPECT_EQ(c.mem, 0);
  qmat_free(c);  // mem 0: nothing
  EXPECT_EQ(c.mem, 0);
}

// In pointer mode only the pointer array belongs to the record. Shaping and freeing therefore act
// on that array alone, and the rows stay with their owner.
TEST(QmatShaping, PointerModeKeepsOrReplacesTheArray) {
  qmat owner;
  qmat_init(owner, 4, 10, 2);
  for (int i = 0; i <= 4; ++i) owner.a[i][1] = static_cast<uint8_t>(i);
  qmat v;
  qmat_init_ptrs(v, 4, 10, 2);
  EXPECT_EQ(v.mem, 3);
  EXPECT_EQ(v.ncap, 10);
  for (int i = 0; i <= 4; ++i) v.a[i] = owner.a[4 - i];  // a reordering view
  EXPECT_EQ(v.a[0][1], 4);
  qmat_init_ptrs(v, 3, 8, 2);  // fits: array kept
  EXPECT_EQ(v.a[0], owner.a[4]);
  EXPECT_EQ(v.m, 3);
  EXPECT_EQ(v.n, 8);
  // Marks the record. qmat_init leaves k alone even when it reallocates, but qmat_init_ptrs starts
  // from a blank record when the rows do not fit, so the 5 has to be gone after the call for 6
  // rows.
  v.k = 5;
  qmat_init_ptrs(v, 6, 8, 2);  // more rows: a new record
  EXPECT_EQ(v.mcap, 6);
  EXPECT_EQ(v.mem, 3);
  EXPECT_EQ(v.a.ptr.size(), 7u);
  EXPECT_EQ(v.k, 0);
  qmat_free_ptrs(v);
  EXPECT_EQ(v.mem, 0);
  qmat_free_ptrs(v);
  EXPECT_EQ(v.mem, 0);
  EXPECT_EQ(owner.a[4][1], 4);  // the owner's rows are untouched
}

// Unlike qmat_init, these shapers write q only when they allocate. After a call that keeps the
// storage, q still names the earlier field, so a caller must not take it for the one just
// requested.
TEST(OtherShapers, KeepTheQOfTheLastAllocation) {
  wmat w;
  wmat_init(w, 4, 3, 3);
  EXPECT_EQ(w.mem, 1);
  EXPECT_EQ(w.ncap, 3);
  EXPECT_EQ(w.mcap, 4);
  EXPECT_EQ(w.a.ptr.size(), 5u);
  EXPECT_EQ(w.b.ptr.size(), 5u);
  EXPECT_EQ(w.a.block[0].size(), 5u);  // word indices -1..3
  w.a[4][-1] = 9;
  w.b[4][3] = 8;
  uint64_t* a4 = w.a[4];
  wmat_init(w, 2, 1, 2);  // smaller, over GF(2)
  EXPECT_EQ(w.q, 3);
  EXPECT_EQ(w.n, 1);
  EXPECT_EQ(w.m, 2);
  EXPECT_EQ(w.a[4], a4);
  EXPECT_EQ(w.a[4][-1], 9u);
  EXPECT_EQ(w.b[4][3], 8u);
  wmat_init(w, 2, 4, 2);  // wider: reallocated over the new q
  EXPECT_EQ(w.q, 2);
  EXPECT_EQ(w.ncap, 4);
  wmat_free_if(w);
  EXPECT_EQ(w.mem, 0);
  wmat_free_if(w);

  imat x;
  imat_init(x, 2, 5, 3);
  // The marker tells which path imat_init took: 3 after an allocation, 1 when the storage was
  // kept. The three calls here give 3, 1 and 3, and q changes only along with a 3.
  EXPECT_EQ(x.marker, 3);
  EXPECT_EQ(x.a.block[0].size(), 6u);  // int[n + 1]
  imat_init(x, 2, 5, 7);
  EXPECT_EQ(x.marker, 1);
  EXPECT_EQ(x.q, 3);
  imat_init(x, 3, 5, 7);
  EXPECT_EQ(x.marker, 3);
  EXPECT_EQ(x.q, 7);
  imat_free(x);
  EXPECT_EQ(x.mem, 0);

  lmat l;
  lmat_init(l, 1, 4, 5);
  // This value does not fit in 32 bits, so finding it again after the second call also shows that
  // the entry is held at full width.
  l.a[1][4] = 1ull << 40;
  uint64_t* l1 = l.a[1];
  lmat_init(l, 1, 3, 2);
  EXPECT_EQ(l.a[1], l1);
  EXPECT_EQ(l.a[1][4], 1ull << 40);
  EXPECT_EQ(l.q, 5);
  lmat_free(l);
  EXPECT_EQ(l.mem, 0);

  wmat v;
  wmat_init_ptrs(v, 3, 2, 2);
  EXPECT_EQ(v.mem, 3);
  EXPECT_EQ(v.a.ptr.size(), 4u);
  EXPECT_EQ(v.b.ptr.size(), 4u);
  wmat_free_ptrs(v);
  EXPECT_EQ(v.mem, 0);
}

// A grower does nothing while nwords fits mcap; otherwise it adds a fixed number of rows, 10000
// for qmat and 100 for wmat, and raises m together with mcap. Only the pointer array may move,
// because other records hold copies of the row pointers.
TEST(Growers, AddFixedStepsAndNeverMoveOrLoseRows) {
  qmat d;
  qmat_init(d, 3, 20, 2);
  for (int i = 0; i <= 3; ++i) {
    d.a[i][-1] = static_cast<uint8_t>(i);
    d.a[i][0] = 7;
    for (int j = 1; j <= d.ncap; ++j) d.a[i][j] = static_cast<uint8_t>(i * 3 + j);
  }
  std::vector<uint8_t*> rows(d.a.ptr.begin(), d.a.ptr.end());
  // A view on the store's rows, as the pointer-mode users hold them.
  qmat view = qmat_alloc_ptrs(3, 20, 2);
  for (int i = 0; i <= 3; ++i) view.a[i] = d.a[3 - i];

  qmat_grow(d, 3);  // nwords = mcap: nothing
  EXPECT_EQ(d.mcap, 3);
  EXPECT_EQ(d.m, 3);
  qmat_grow(d, 4);
  EXPECT_EQ(d.mcap, 10003);
  EXPECT_EQ(d.m, 10003);
  EXPECT_EQ(d.a.ptr.size(), 10004u);
  qmat_grow(d, 10003);  // fits again: nothing
  EXPECT_EQ(d.mcap, 10003);
  // 10004 is one more than 10003, so another full step follows: 10003 + 10000 = 20003 rows, with
  // one more pointer for row 0.
  qmat_grow_full(d, 10004);
  EXPECT_EQ(d.mcap, 20003);
  ASSERT_EQ(d.a.ptr.size(), 20004u);
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(d.a[i], rows[i]);
    EXPECT_EQ(view.a[3 - i], rows[i]);
    EXPECT_EQ(view.a[3 - i][-1], i);
    EXPECT_EQ(d.a[i][0], 7);
    for (int j = 1; j <= d.ncap; ++j) ASSERT_EQ(view.a[3 - i][j], i * 3 + j);
  }
  // New rows are whole blocks of ncap + 2 bytes.
  d.a[20003][-1] = 1;
  d.a[20003][d.ncap] = 1;
  EXPECT_EQ(d.a.block.back().size(), static_cast<std::size_t>(d.ncap) + 2);

  wmat w;
  wmat_init(w, 2, 3, 2);
  w.a[2][1] = 5;
  w.b[2][-1] = 6;
  uint64_t* a2 = w.a[2];
  wmat_grow(w, 2);
  EXPECT_EQ(w.mcap, 2);
  wmat_grow(w, 3);
  EXPECT_EQ(w.mcap, 102);
  EXPECT_EQ(w.m, 102);
  EXPECT_EQ(w.a.ptr.size(), 103u);
  EXPECT_EQ(w.b.ptr.size(), 103u);
  EXPECT_EQ(w.a[2], a2);
  EXPECT_EQ(w.a[2][1], 5u);
  EXPECT_EQ(w.b[2][-1], 6u);
  // Row 102 is the last one, and 3 and -1 are the outermost word indices for ncap = 3, so these
  // writes stay in bounds only if both arrays got full-sized new rows.
  w.a[102][3] = 1;
  w.b[102][-1] = 1;
}

TEST(MemoryLayer, EveryAllocationFailureIsTriedTwiceThenReported) {
  // Both kinds of failure are caught; the second attempt can succeed.
  int calls = 0;
  EXPECT_FALSE(try_twice([&] {
    ++calls;
    throw std::length_error("too long");
  }));
  EXPECT_EQ(calls, 2);
  calls = 0;
  EXPECT_TRUE(try_twice([&] {
    if (++calls == 1) throw std::bad_alloc();
  }));
  EXPECT_EQ(calls, 2);
  std::vector<int> fits;
  checked_assign(fits, 3, 7, "v==NULL");
  EXPECT_EQ(fits, (std::vector<int>{7, 7, 7}));
  checked_reserve(fits, 100, "v==NULL");
  EXPECT_GE(fits.capacity(), 100u);
  // A size no vector can hold ends in the report, not in an abort.
  EXPECT_EXIT(
      {
        std::vector<uint64_t> v;
        checked_assign(v, UINT64_MAX / 2, uint64_t{0}, "v==NULL");
      },
      ::testing::ExitedWithCode(1), "cons_str: line [0-9]+: assertion failed: \\(v==NULL\\)");
  EXPECT_EXIT(
      {
        std::vector<uint8_t> v;
        checked_reserve(v, UINT64_MAX, "v==NULL");
      },
      ::testing::ExitedWithCode(1), "assertion failed: \\(v==NULL\\)");
  // A column capacity past the int range is refused before any allocation.
  EXPECT_EXIT(
      {
        qmat c;
        qmat_init(c, 1, INT32_MAX, 2);
      },
      ::testing::ExitedWithCode(1), "cons_str: line [0-9]+: assertion failed: \\(r==NULL\\)");
  // INT32_MAX - 14 is 2^31 - 15 and rounds up to 2^31, one past the int range. It is the smallest
  // n that is refused, since 2^31 - 16 is a multiple of 16 already.
  EXPECT_EXIT(
      {
        qmat c;
        qmat_init(c, 1, INT32_MAX - 14, 2);
      },
      ::testing::ExitedWithCode(1), "assertion failed: \\(r==NULL\\)");
}

// mem is 0 for an empty record, 1 for one that owns its rows and 3 for one that only points at
// rows. The owning functions accept 0 or 1 and the pointer functions 0 or 3. The mode is checked
// even when the requested size would fit, and the report quotes the violated condition, escaped
// here for the regex.
TEST(RecordsDeathTest, WrongModeEndsTheRun) {
  EXPECT_EXIT(
      {
        qmat v = qmat_alloc_ptrs(2, 3, 2);
        qmat_init(v, 2, 3, 2);
      },
      ::testing::ExitedWithCode(1), "assertion failed: \\(!\\(\\(1==c\\.mem\\)\\|\\|\\(0==c\\.mem\\)\\)\\)");
  EXPECT_EXIT(
      {
        qmat v = qmat_alloc_ptrs(2, 3, 2);
        qmat_free(v);
      },
      ::testing::ExitedWithCode(1), "!\\(\\(1==c\\.mem\\)\\|\\|\\(0==c\\.mem\\)\\)");
  EXPECT_EXIT(
      {
        qmat c;
        qmat_init(c, 2, 3, 2);
        qmat_free_ptrs(c);
      },
      ::testing::ExitedWithCode(1), "!\\(\\(3==c\\.mem\\)\\|\\|\\(0==c\\.mem\\)\\)");
  EXPECT_EXIT(
      {
        qmat c;
        qmat_init(c, 2, 3, 2);
        qmat_init_ptrs(c, 2, 3, 2);
      },
      ::testing::ExitedWithCode(1), "!\\(\\(3==c\\.mem\\)\\|\\|\\(0==c\\.mem\\)\\)");
  EXPECT_EXIT(
      {
        wmat w;
        wmat_init(w, 2, 3, 2);
        wmat_init_ptrs(w, 2, 3, 2);
      },
      ::testing::ExitedWithCode(1), "!\\(\\(3==c\\.mem\\)\\|\\|\\(0==c\\.mem\\)\\)");
}

}  // namespace
}  // namespace kodra
