// Bit-sliced rows: coordinate layout, plane encodings and packers.
#include <gtest/gtest.h>

#include <vector>

#include "core/bits.h"
#include "core/init.h"
#include "core/records.h"
#include "core/shared_state.h"

namespace kodra {
namespace {

// Checks how matrix entries are laid out as bits in 64-bit words: first the arithmetic from
// coordinate to word and mask, then the packers that turn a byte matrix into one or two bit
// planes. Packed rows are read back one coordinate at a time and compared with the source bytes.
// Rows are filled with ones before most packs, so a word the packer failed to clear shows up, and
// a word it must not touch can be recognised. The positions sit on both sides of the word
// boundaries.
const int kPositions[] = {1, 63, 64, 65, 128, 129};

TEST(BitLayout, WordAndMaskOfACoordinate) {
  // Coordinates and words count from 1 but bits from 0, so 64 is the top bit of word 1 and 65 the
  // lowest bit of word 2.
  struct { int p, word, bit; } cases[] = {
      {1, 1, 0}, {63, 1, 62}, {64, 1, 63}, {65, 2, 0}, {128, 2, 63}, {129, 3, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(coord_word(c.p), c.word) << c.p;
    EXPECT_EQ(coord_mask(c.p), 1ull << c.bit) << c.p;
    EXPECT_EQ(coord_mask(c.p), bitmask[(c.p - 1) % 64]) << c.p;
  }
}

TEST(BitLayout, SetAndTestSingleBits) {
  for (int p : kPositions) {
    std::vector<uint64_t> block(6, 0);
    // Shifting the base by one keeps the header indices -1 and 0 inside the block, so a stray
    // write there can be detected. The highest coordinate set, 130, falls in word 3.
    uint64_t* row = block.data() + 1;  // word indices -1..4
    set_bit_in_words(p, row);
    for (int r = 1; r <= 130; ++r) EXPECT_EQ(wrow_test_bit(r, row), r == p ? 1 : 0) << p << " " << r;
    EXPECT_EQ(row[-1], 0u);
    EXPECT_EQ(row[0], 0u);
    wrow_set_bit_if_one(2, p + 1, row);  // only an entry 1 sets its bit
    EXPECT_EQ(wrow_test_bit(p + 1, row), 0);
    wrow_set_bit_if_one(1, p + 1, row);
    EXPECT_EQ(wrow_test_bit(p + 1, row), 1);
  }
}

// Entry at position p read back through the table of plane encodings.
int decode(int q, const wmat& w, int i, int p) {
  const int a = wrow_test_bit(p, w.a[i]);
  if (q == 2) return a;
  const int b = wrow_test_bit(p, w.b[i]);
  if (q == 4) return a + 2 * b;
  if (a == 1 && b == 1) return 0;
  if (a == 1) return 1;
  if (b == 1) return 2;
  return 5;  // no entry
}

// Sets both planes up to the allocated capacity, not just the words in use, and includes the two
// header words at -1 and 0.
void fill_stale(wmat& w, int i) {
  for (int j = -1; j <= w.ncap; ++j) {
    w.a[i][j] = ~0ull;
    w.b[i][j] = ~0ull;
  }
}

TEST(Packers, PositionsRoundTripInEveryEncoding) {
  const int n = 130;
  for (int q : {2, 3, 4}) {
    for (int p : kPositions) {
      for (int value = 1; value < q; ++value) {
        SCOPED_TRACE(testing::Message() << "q " << q << " p " << p << " value " << value);
        qmat c;
        qmat_init(c, 1, n, q);
        for (int j = 1; j <= n; ++j) c.a[1][j] = 0;
        c.a[1][p] = static_cast<uint8_t>(value);
        // For p 65 and 129 the neighbour lies in the preceding word, so the packer has to carry on
        // correctly across the boundary.
        c.a[1][p == 1 ? 2 : p - 1] = static_cast<uint8_t>(q - 1);  // a neighbour
        wmat w;
        wmat_init(w, 1, 3, q);
        fill_stale(w, 1);
        if (q == 2)
          wmat_pack_row_binary(w, c, 1);
        else if (q == 3)
          wmat_pack_row_ternary(w, c, 1);
        else
          wmat_pack_row_quaternary(w, c, 1);
        for (int j = 1; j <= n; ++j) ASSERT_EQ(decode(q, w, 1, j), c.a[1][j]) << j;
        // Bits past the last coordinate of a cleared word are 0.
        for (int j = n + 1; j <= 192; ++j) {
          ASSERT_EQ(wrow_test_bit(j, w.a[1]), 0) << j;
          if (q != 2) {
            ASSERT_EQ(wrow_test_bit(j, w.b[1]), 0) << j;
          }
        }
        EXPECT_EQ(w.a[1][-1], ~0ull);  // headers untouched
        EXPECT_EQ(w.a[1][0], ~0ull);
        if (q == 2) {
          EXPECT_EQ(w.b[1][1], ~0ull);  // plane b unused for GF(2)
        }

        if (q == 2) {
          // Refilling wipes the first packer's result, so the decode below can only succeed
          // through the second packer's own writes.
          fill_stale(w, 1);
          wmat_pack_row_binary_b(w, c, 1);
          for (int j = 1; j <= n; ++j) ASSERT_EQ(decode(q, w, 1, j), c.a[1][j]) << j;
        }
      }
    }
  }
}

TEST(Packers, ListedRows) {
  qmat c;
  qmat_init(c, 1, 3, 3);
  c.a[1][1] = 0;
  c.a[1][2] = 1;
  c.a[1][3] = 2;
  wmat w;
  wmat_init(w, 1, 1, 3);
  fill_stale(w, 1);
  wmat_pack_row_ternary(w, c, 1);
  // Coordinate 1 is the lowest bit, so the literals read right to left: entries 0, 1, 2 give plane
  // a 1, 1, 0 and plane b 1, 0, 1.
  EXPECT_EQ(w.a[1][1], 0b011u);
  EXPECT_EQ(w.b[1][1], 0b101u);

  qmat_init(c, 1, 4, 4);
  c.a[1][1] = 3;
  c.a[1][2] = 0;
  c.a[1][3] = 2;
  c.a[1][4] = 1;
  wmat_init(w, 1, 1, 4);
  fill_stale(w, 1);
  wmat_pack_row_quaternary(w, c, 1);
  // Entries 3, 0, 2, 1 set the low bit at coordinates 1 and 4 and the high bit at 1 and 3.
  EXPECT_EQ(w.a[1][1], 0b1001u);
  EXPECT_EQ(w.b[1][1], 0b0101u);

  // The zero vector over GF(3) is ones in both planes over its coordinates.
  qmat_init(c, 1, 3, 3);
  c.a[1][1] = c.a[1][2] = c.a[1][3] = 0;
  fill_stale(w, 1);
  wmat_pack_row_ternary(w, c, 1);
  EXPECT_EQ(w.a[1][1], 0b111u);
  EXPECT_EQ(w.b[1][1], 0b111u);
}

TEST(Packers, BinaryWalkClearsOnlyTheWordsItEnters) {
  qmat c;
  qmat_init(c, 1, 65, 2);
  for (int j = 1; j <= 65; ++j) c.a[1][j] = static_cast<uint8_t>(j % 2);
  wmat w;
  // Room for three words lets the cases below narrow w.n by hand and still inspect the words
  // beyond it.
  wmat_alloc(w, 1, 3, 2);
  // Length 64 into one word per row: only word 1 is written.
  c.n = 64;
  w.n = 1;
  fill_stale(w, 1);
  wmat_pack_row_binary(w, c, 1);
  // Odd coordinates hold 1 and land on even bit numbers, hence the pattern 0101 in each hex digit.
  EXPECT_EQ(w.a[1][1], 0x5555555555555555ull);
  EXPECT_EQ(w.a[1][2], ~0ull);
  EXPECT_EQ(w.a[1][3], ~0ull);
  // Length 65 into two words: word 2 is cleared when position 65 is reached.
  c.n = 65;
  w.n = 2;
  fill_stale(w, 1);
  wmat_pack_row_binary(w, c, 1);
  EXPECT_EQ(w.a[1][1], 0x5555555555555555ull);
  EXPECT_EQ(w.a[1][2], 1u);
  EXPECT_EQ(w.a[1][3], ~0ull);
  // More coordinates than words: the walk stops at the row's last word.
  w.n = 1;
  fill_stale(w, 1);
  wmat_pack_row_binary(w, c, 1);
  EXPECT_EQ(w.a[1][1], 0x5555555555555555ull);
  EXPECT_EQ(w.a[1][2], ~0ull);
}

TEST(Packers, LoadBinaryShapesBitPositionsAndTheCodewordStore) {
  qmat c;
  qmat_init(c, 3, 70, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 70; ++j) c.a[i][j] = static_cast<uint8_t>((i * j) % 3 == 0);
  wmat w;
  wmat_init(w, 3, 2, 2);
  wmat_load_binary(w, c);
  EXPECT_EQ(codeword_store.m, 3);
  EXPECT_EQ(codeword_store.n, 2);
  // The table runs past the 70 columns and even past the 128 bits of two words; positions 129 to
  // 134 map to word 3.
  EXPECT_EQ(bitpos.n, 134);
  for (int p = 1; p <= bitpos.n; ++p) {
    ASSERT_EQ(bitpos.a[0][p], coord_word(p));
    // Row 1 of the table stores the bit counted from 1, while bitmask is indexed from 0.
    ASSERT_EQ(bitmask[bitpos.a[1][p] - 1], coord_mask(p));
  }
  EXPECT_EQ(bitpos.a[0][64], 1);
  EXPECT_EQ(bitpos.a[1][64], 64);
  EXPECT_EQ(bitpos.a[0][65], 2);
  EXPECT_EQ(bitpos.a[1][65], 1);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 70; ++j) ASSERT_EQ(wrow_test_bit(j, w.a[i]), c.a[i][j]);
  // Ternary and quaternary matrices pack row by row.
  qmat t;
  qmat_init(t, 2, 5, 3);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 5; ++j) t.a[i][j] = static_cast<uint8_t>((i + j) % 3);
  wmat_pack_ternary(w, t);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(decode(3, w, i, j), t.a[i][j]);
  qmat_init(t, 2, 5, 4);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 5; ++j) t.a[i][j] = static_cast<uint8_t>((i + j) % 4);
  wmat_pack_quaternary(w, t);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(decode(4, w, i, j), t.a[i][j]);
}

}  // namespace
}  // namespace kodra
