// Layouts of the incidence matrix of a code: the normal form for GF(2),
// GF(3), GF(4) with its tie rows and their marker column, the real form's
// word pass, the field-block layouts, the class values, the column limit and
// the memory estimate.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "core/bits.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "equivalence/store.h"
#include "prepare/code_incidence.h"
#include "prepare/packed_words.h"
#include "prepare/word_sources.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

struct Word {
  std::vector<int> entries;
  int pair = 0;   // pair invariant
  int mark = 1;   // 0: not selected
};

int weight_of(const Word& w) {
  int t = 0;
  for (int x : w.entries) t += x != 0;
  return t;
}

int class_value(const Word& w) { return (w.pair + 10 * weight_of(w)) % 1111; }

// The current code: length n over q (mata[1]); the words in codeword_store
// (q <= 4) with their headers, or in dmatq (q >= 5); the form `real`.
void set_code(int q, int n, const std::vector<Word>& words, int real = 0) {
  init_globals();
  real_aut_mode = static_cast<uint8_t>(real);
  set_field(q);
  invt_allocate();
  invt.addinp = 0;
  mata_init(1, n, q, 2);
  mata(1).q = q;
  mata(1).n = n;
  const int S = static_cast<int>(words.size());
  qmat rows;
  qmat_init(rows, S, n, q);
  for (int r = 1; r <= S; ++r)
    for (int j = 1; j <= n; ++j) rows.a[r][j] = static_cast<uint8_t>(words[r - 1].entries[j - 1]);
  if (q >= 5) {
    qmat_init(dmatq, S, n, q);
    for (int r = 1; r <= S; ++r)
      for (int j = 1; j <= n; ++j) dmatq.a[r][j] = rows.a[r][j];
    return;
  }
  wmat_init(codeword_store, S, (n - 1) / 64 + 1, q);
  for (int r = 1; r <= S; ++r) {
    if (q == 2) wmat_pack_row_binary(codeword_store, rows, r);
    if (q == 3) wmat_pack_row_ternary(codeword_store, rows, r);
    if (q == 4) wmat_pack_row_quaternary(codeword_store, rows, r);
    codeword_store.a[r][0] = static_cast<uint64_t>(weight_of(words[r - 1]));
    codeword_store.a[r][-1] = static_cast<uint64_t>(words[r - 1].pair);
    codeword_store.b[r][0] = 1;
    codeword_store.b[r][-1] = static_cast<uint64_t>(words[r - 1].mark);
  }
}

std::vector<int> row_of(int i) { return std::vector<int>(mat.a[i] + 1, mat.a[i] + 1 + mat.n); }

std::vector<int> block(int row, int col, int size) {
  std::vector<int> b;
  for (int t = 0; t < size; ++t)
    for (int s = 0; s < size; ++s) b.push_back(mat.a[row + t][col + s]);
  return b;
}

TEST(CodeIncidence, BinaryOrientationAndValues) {
  const std::vector<Word> words = {{{1, 1, 0, 0, 0}, 7}, {{0, 1, 1, 1, 0}, 0}, {{1, 0, 0, 0, 1}, 3}};
  set_code(2, 5, words);
  build_code_incidence();
  // Fewer words than coordinates: the coordinates on the rows.
  EXPECT_EQ(tr_flag, 1);
  ASSERT_EQ(mat.m, 5);
  ASSERT_EQ(mat.n, 3);
  for (int j = 1; j <= 5; ++j)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(mat.a[j][k], words[k - 1].entries[j - 1]);
  // Column k carries weight * class value of word k; they differ, so cells.
  EXPECT_EQ(invt_on, 1);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(invt.invcolval[k], weight_of(words[k - 1]) * class_value(words[k - 1]));
  EXPECT_EQ(marker_cols, 0);

  // As many words as coordinates: the words on the rows, each coordinate the
  // sum of the class values of the words that meet it.
  const std::vector<Word> square = {{{1, 1, 0}, 1}, {{0, 1, 1}, 2}, {{1, 0, 1}, 4}};
  set_code(2, 3, square);
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  ASSERT_EQ(mat.m, 3);
  EXPECT_EQ(row_of(2), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(invt.invcolval[1], class_value(square[0]) + class_value(square[2]));
  EXPECT_EQ(invt.invcolval[3], class_value(square[1]) + class_value(square[2]));

  // The real form always puts the words on the rows; unmarked words are left out.
  std::vector<Word> marked = words;
  marked[1].mark = 0;
  set_code(2, 5, marked, 1);
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  ASSERT_EQ(mat.m, 2);
  ASSERT_EQ(mat.n, 5);
  EXPECT_EQ(row_of(1), (std::vector<int>{1, 1, 0, 0, 0}));
  EXPECT_EQ(row_of(2), (std::vector<int>{1, 0, 0, 0, 1}));
  EXPECT_EQ(invt.invcolval[1], class_value(marked[0]) + class_value(marked[2]));
}

TEST(CodeIncidence, TernaryBlocksTieRowsAndMarker) {
  // S = 3 words, n = 3 coordinates: words on the rows.
  const std::vector<Word> words = {{{1, 2, 0}, 5}, {{0, 1, 1}, 9}, {{2, 0, 2}, 1}};
  set_code(3, 3, words);
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  ASSERT_EQ(mat.m, 2 * 3 + 3);
  ASSERT_EQ(mat.n, 2 * 3 + 1);
  const std::vector<int> exchange = {0, 1, 1, 0}, identity = {1, 0, 0, 1}, zero = {0, 0, 0, 0};
  EXPECT_EQ(block(1, 1, 2), exchange);  // entry 1
  EXPECT_EQ(block(1, 3, 2), identity);  // entry 2
  EXPECT_EQ(block(1, 5, 2), zero);
  EXPECT_EQ(block(5, 5, 2), identity);
  // Tie rows: ones on the pair of their coordinate and in the marker column.
  EXPECT_EQ(row_of(7), (std::vector<int>{1, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(row_of(9), (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(mat.a[i][7], 0) << "word row " << i;
  EXPECT_EQ(marker_cols, 1);
  const int v1 = class_value(words[0]) + class_value(words[2]);
  const int v3 = class_value(words[1]) + class_value(words[2]);
  EXPECT_EQ(invt.invcolval[1], v1);
  EXPECT_EQ(invt.invcolval[2], v1);
  EXPECT_EQ(invt.invcolval[5], v3);
  int top = 0;
  for (int j = 1; j <= 6; ++j) top = std::max(top, invt.invcolval[j]);
  EXPECT_EQ(invt.invcolval[7], top + 1);
  EXPECT_EQ(col_colours.a[0][7], invt.nbranch) << "the marker is the last cell";

  // Two words, three coordinates: coordinates on the rows, a tie row per word.
  set_code(3, 3, {words[0], words[1]});
  build_code_incidence();
  EXPECT_EQ(tr_flag, 1);
  ASSERT_EQ(mat.m, 2 * 3 + 2);
  ASSERT_EQ(mat.n, 2 * 2 + 1);
  EXPECT_EQ(block(3, 1, 2), identity);  // coordinate 2 of word 1: entry 2
  EXPECT_EQ(row_of(8), (std::vector<int>{0, 0, 1, 1, 1}));
  EXPECT_EQ(invt.invcolval[1], 2 * class_value(words[0]));
}

// Over GF(4): blocks, tie rows with their marker column (10), then, for a
// code of more than one component, the orientation columns Y_c,t (11..19)
// and F_0, F_1 (20, 21) with the rows {Y_c,t, element t+1 of c, F_0} and
// {Y_c,t, element t+2 of c, F_1}.
TEST(CodeIncidence, QuaternaryBlocksTieRowsAndOrientation) {
  // The words span GF(4)^3: three components.
  const std::vector<Word> words = {{{1, 2, 0}, 4}, {{0, 0, 1}, 8}, {{3, 3, 0}, 1}};
  set_code(4, 3, words);
  build_code_incidence();
  ASSERT_EQ(tr_flag, 0);
  ASSERT_EQ(mat.m, 3 * 3 + 3 + 6 * 3);
  ASSERT_EQ(mat.n, 3 * 3 + 1 + 3 * 3 + 2);
  EXPECT_EQ(marker_cols, 1 + 9 + 2);
  EXPECT_EQ(block(1, 1, 3), (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(block(1, 4, 3), (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(block(7, 1, 3), (std::vector<int>{0, 1, 0, 0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(block(1, 7, 3), (std::vector<int>(9, 0)));
  std::vector<int> tie(21, 0);
  tie[3] = tie[4] = tie[5] = tie[9] = 1;
  EXPECT_EQ(row_of(11), tie);
  for (int c = 1; c <= 3; ++c)
    for (int t = 0; t < 3; ++t)
      for (int j = 0; j < 2; ++j) {
        std::vector<int> expected(21, 0);
        expected[static_cast<std::size_t>(10 + 3 * (c - 1) + t)] = 1;
        expected[static_cast<std::size_t>(3 * (c - 1) + (t + 1 + j) % 3)] = 1;
        expected[static_cast<std::size_t>(19 + j)] = 1;
        EXPECT_EQ(row_of(12 + 6 * (c - 1) + 2 * t + j + 1), expected) << c << " " << t << " " << j;
      }
  // The marker columns come after every coordinate's value, by kind: the
  // tie rows' marker, the orientation columns, the F columns.
  const int v1 = class_value(words[0]) + class_value(words[2]);
  const int v3 = class_value(words[1]);
  const int top = std::max(v1, v3);
  EXPECT_EQ(invt.invcolval[4], v1);
  EXPECT_EQ(invt.invcolval[9], v3);
  EXPECT_EQ(invt.invcolval[10], top + 1);
  for (int c = 11; c <= 19; ++c) EXPECT_EQ(invt.invcolval[c], top + 2) << c;
  EXPECT_EQ(invt.invcolval[20], top + 3);
  EXPECT_EQ(invt.invcolval[21], top + 3);

  // Words that span a code of one component ((1, 0, 1), (0, 1, 1) in
  // reduced form): the tie rows and their marker only.
  set_code(4, 3, {{{1, 2, 3}}, {{0, 1, 1}}, {{3, 3, 0}}});
  build_code_incidence();
  EXPECT_EQ(mat.m, 3 * 3 + 3);
  EXPECT_EQ(mat.n, 3 * 3 + 1);
  EXPECT_EQ(marker_cols, 1);
  EXPECT_EQ(row_of(11), (std::vector<int>{0, 0, 0, 1, 1, 1, 0, 0, 0, 1}));
}

// No word selected (the zero code): the coordinates stay the columns, so
// the matrix keeps its length and field (a matrix without columns would keep
// only its number of rows, which zero codes over other fields share).
TEST(CodeIncidence, NoWordsKeepTheCoordinatesAsColumns) {
  set_code(2, 4, {{{1, 1, 0, 0}, 0, 0}});  // stored but not selected
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  EXPECT_EQ(mat.m, 0);
  EXPECT_EQ(mat.n, 4);
  EXPECT_EQ(invt_on, 0);
  for (int q : {3, 4}) {
    set_code(q, 4, {{{1, 1, 0, 0}, 0, 0}});
    build_code_incidence();
    EXPECT_EQ(tr_flag, 0) << q;
    // The tie rows, over GF(4) the orientation rows after them.
    ASSERT_EQ(mat.m, q == 3 ? 4 : 4 + 6 * 4) << q;
    ASSERT_EQ(mat.n, q == 3 ? 2 * 4 + 1 : 3 * 4 + 1 + 3 * 4 + 2) << q;
    std::vector<int> tie(static_cast<std::size_t>(mat.n), 0);
    for (int c = q - 1; c < 2 * (q - 1); ++c) tie[static_cast<std::size_t>(c)] = 1;
    tie[static_cast<std::size_t>(4 * (q - 1))] = 1;
    EXPECT_EQ(row_of(2), tie) << q;
    EXPECT_EQ(marker_cols, q == 3 ? 1 : 1 + 12 + 2) << q;
    // The coordinates' values (all 0) become 1, the marker columns' kinds
    // come after them.
    EXPECT_EQ(invt_on, 1) << q;
    EXPECT_EQ(invt.invcolval[1], 1) << q;
    EXPECT_EQ(invt.invcolval[4 * (q - 1) + 1], 2) << q;
  }
  set_code(7, 4, {});
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  EXPECT_EQ(mat.m, 12 * 4);  // structure rows only
  EXPECT_EQ(mat.n, 12 * 4);
  // GF(8): the structure rows and the ties of the four coordinate units.
  set_code(8, 4, {});
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  EXPECT_EQ(mat.m, 14 * 4 + 7 * 3 * 4);
  EXPECT_EQ(mat.n, 7 * 4 + 3);
  EXPECT_EQ(marker_cols, 3);
}

// Over GF(4) the normal form puts the words on the rows even when there are
// fewer of them than coordinates.
TEST(CodeIncidence, QuaternaryWordsStayOnTheRows) {
  set_code(4, 5, {{{1, 2, 3, 0, 1}}, {{0, 1, 1, 1, 0}}});
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  ASSERT_EQ(mat.m, 3 * 2 + 5);
  ASSERT_EQ(mat.n, 3 * 5 + 1);
  EXPECT_EQ(block(1, 4, 3), (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}));  // entry 2
  EXPECT_EQ(block(4, 1, 3), (std::vector<int>(9, 0)));                      // entry 0
  EXPECT_EQ(row_of(7), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

// The extension layout in both orientations: after the blocks and the
// structure rows of its units, one row per unit, element column s and power
// p^j with ones in the unit's element columns s and s + p^j and in the tie
// column of p^j.
void expect_extension_ties(int units, int first_row, const char* what) {
  ASSERT_EQ(mat.m, first_row - 1 + 8 * 2 * units) << what;
  ASSERT_EQ(mat.n, 8 * units + 2) << what;
  EXPECT_EQ(marker_cols, 2) << what;
  for (int c = 1; c <= units; ++c)
    for (int s = 0; s < 8; ++s)
      for (int j = 0; j < 2; ++j) {
        std::vector<int> expected(static_cast<std::size_t>(mat.n), 0);
        expected[static_cast<std::size_t>((c - 1) * 8 + s)] = 1;
        expected[static_cast<std::size_t>((c - 1) * 8 + (s + (j == 0 ? 1 : 3)) % 8)] = 1;
        expected[static_cast<std::size_t>(8 * units + j)] = 1;
        EXPECT_EQ(row_of(first_row + ((c - 1) * 8 + s) * 2 + j), expected) << what << " " << c << " " << s << " " << j;
      }
  // The tie columns have a value of their own above the units' (0, so 1):
  // the search starts from cells.
  EXPECT_EQ(invt_on, 1) << what;
  EXPECT_EQ(invt.invcolval[8 * units + 1], 2) << what;
  EXPECT_EQ(invt.invcolval[1], 1) << what;
}

TEST(FieldBlocks, UnitsOfTheExtensionLayoutTakeOneFieldAutomorphism) {
  // GF(9) = GF(3^2): powers 1 and 3; 3 words, 5 coordinates: the words are
  // the units.
  set_code(9, 5, {{{1, 2, 0, 3, 8}}, {{0, 1, 1, 1, 1}}, {{5, 0, 0, 7, 1}}});
  build_code_incidence();
  EXPECT_EQ(tr_flag, 1);
  // Coordinate 4 of word 1 is 3 = x: gf_log 2, so row t of that block has
  // its one in element column (1 + t) mod 8 of unit 1.
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mat.a[3 * 8 + 1 + t][1 + (1 + t) % 8], 1) << t;
  expect_extension_ties(3, 8 * 5 + 2 * 8 * 3 + 1, "word units");
  // More words than coordinates: the words on the rows, the coordinates are
  // the units.
  set_code(9, 2, {{{1, 2}}, {{0, 1}}, {{5, 0}}});
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  expect_extension_ties(2, 8 * 3 + 2 * 8 * 2 + 1, "coordinate units");
}

TEST(CodeIncidence, RealFormWordPassForTernaryCodes) {
  // A word of weight w and pair invariant p: the four columns of each
  // coordinate it meets carry 2 * ((p + 10 w) mod 1111).
  const std::vector<Word> words = {{{1, 0, 2, 0}, 17}, {{0, 0, 1, 1}, 40, 0}};
  set_code(3, 4, words, 1);
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  ASSERT_EQ(dmatq.m, 1);
  EXPECT_EQ(std::vector<int>(dmatq.a[1] + 1, dmatq.a[1] + 5), (std::vector<int>{1, 0, 2, 0}));
  ASSERT_EQ(mat.n, 4 * 4);
  ASSERT_EQ(mat.m, 2 * 1 + 4 * 4);
  const int v = 2 * class_value(words[0]);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(invt.invcolval[c], v) << c;
  for (int c = 5; c <= 8; ++c) EXPECT_EQ(invt.invcolval[c], 0) << c;
  for (int c = 9; c <= 12; ++c) EXPECT_EQ(invt.invcolval[c], v) << c;
}

TEST(FieldBlocks, PrimeBlocksAndStructureRows) {
  // GF(5), primitive element 2, gf_log = 1, 2, 4, 3: entry 1 puts rows
  // t = 0..3 in element columns 0..3 (unit columns 5..8), entry 2 in 1, 2, 3, 0.
  set_code(5, 2, {{{1, 2}}}, 1);
  build_code_incidence();
  ASSERT_EQ(mat.m, 4 * 1 + 8 * 2);
  ASSERT_EQ(mat.n, 16);
  for (int t = 0; t < 4; ++t) {
    std::vector<int> unit1(8, 0), unit2(8, 0);
    unit1[4 + t] = 1;
    unit2[4 + (1 + t) % 4] = 1;
    const std::vector<int> row = row_of(1 + t);
    EXPECT_EQ(std::vector<int>(row.begin(), row.begin() + 8), unit1) << t;
    EXPECT_EQ(std::vector<int>(row.begin() + 8, row.end()), unit2) << t;
  }
  // Structure rows of unit 2: gf_struct on its columns 9..16.
  for (int r = 1; r <= 8; ++r)
    for (int t = 1; t <= 8; ++t) {
      EXPECT_EQ(mat.a[4 + 8 + r][8 + t], gf_struct[r][t]) << r << "," << t;
      EXPECT_EQ(mat.a[4 + 8 + r][t], 0) << r << "," << t;
    }
  EXPECT_EQ(invt_on, 0);  // no values
}

// Over GF(p^m), m > 1, the prime layout (the real form) ends with tag rows
// and m F columns: for every unit, residue r mod d and power p^j a row with
// the unit's links t = r and elements s = r + p^j (mod d), and F_j; d is the
// least divisor of q - 1 modulo which p has order m.
TEST(FieldBlocks, PrimeLayoutTagsOverExtensionFields) {
  struct Field {
    int q, m, d;
  };
  // ord_3(2) = 2, ord_7(2) = 3, 3 = -1 mod 4, ord_5(2) = 4, 5 = -1 mod 3,
  // 27 = 1 mod 13, 31 prime, 7 = -1 mod 4, ord_9(2) = 6 (2^3 = -1 mod 9).
  const Field fields[] = {{4, 2, 3},   {8, 3, 7},   {9, 2, 4},  {16, 4, 5}, {25, 2, 3},
                          {27, 3, 13}, {32, 5, 31}, {49, 2, 4}, {64, 6, 9}};
  for (const Field& f : fields) {
    EXPECT_EQ(field_degree(f.q), f.m) << f.q;
    EXPECT_EQ(prime_tag_modulus(f.q), f.d) << f.q;
  }
  for (int q : {2, 3, 5, 7, 61}) {
    EXPECT_EQ(field_degree(q), 1) << q;
    EXPECT_EQ(prime_tag_modulus(q), 1) << q;
  }

  // GF(9): the words (1, 0) and (0, 2), two components; two units of 16
  // columns; d = 4, powers 1 and 3.
  set_code(9, 2, {{{1, 0}}, {{0, 2}}}, 1);
  build_code_incidence();
  const int first_tag = 8 * 2 + 16 * 2 + 1;
  ASSERT_EQ(mat.m, first_tag - 1 + 2 * 4 * 2);
  ASSERT_EQ(mat.n, 32 + 2);
  EXPECT_EQ(marker_cols, 2);
  for (int c = 1; c <= 2; ++c)
    for (int r = 0; r < 4; ++r)
      for (int j = 0; j < 2; ++j) {
        std::vector<int> expected(34, 0);
        for (int t = 0; t < 8; ++t) {
          if (t % 4 == r) expected[static_cast<std::size_t>((c - 1) * 16 + t)] = 1;
          if (t % 4 == (r + (j == 0 ? 1 : 3)) % 4) expected[static_cast<std::size_t>((c - 1) * 16 + 8 + t)] = 1;
        }
        expected[static_cast<std::size_t>(32 + j)] = 1;
        EXPECT_EQ(row_of(first_tag + ((c - 1) * 4 + r) * 2 + j), expected) << c << " " << r << " " << j;
      }
  // No structure row or word row meets an F column.
  for (int i = 1; i < first_tag; ++i) EXPECT_EQ(mat.a[i][33] + mat.a[i][34], 0) << i;
  EXPECT_EQ(invt_on, 1);
  EXPECT_EQ(invt.invcolval[1], 1);
  EXPECT_EQ(invt.invcolval[33], 2);
  EXPECT_EQ(invt.invcolval[34], 2);

  // The code of the word (1, 2) has one component: no tags.
  set_code(9, 2, {{{1, 2}}}, 1);
  build_code_incidence();
  EXPECT_EQ(mat.m, 8 + 16 * 2);
  EXPECT_EQ(mat.n, 32);
  EXPECT_EQ(marker_cols, 0);
}

// The components of the codes spanned by the rows: the parts of the finest
// split of the coordinates on which the code is a direct sum, each zero
// coordinate one part.
TEST(FieldBlocks, ComponentsOfTheCodeOfTheWords) {
  struct Case {
    int q;
    std::vector<std::vector<int>> rows;
    int n, components;
  };
  const Case cases[] = {
      {4, {{1, 1, 1, 1}, {0, 1, 2, 3}}, 4, 1},          // MDS [4,2,3]
      {4, {{1, 1, 0, 0}, {0, 0, 1, 1}}, 4, 2},          // two repetition codes
      {4, {{1, 1, 1, 1}, {0, 0, 1, 1}}, 4, 2},          // the same code, other rows
      {4, {{1, 1, 0}, {2, 2, 0}}, 3, 2},                // dependent rows and a zero coordinate
      {4, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3, 3},     // the whole space
      {4, {}, 3, 3},                                    // no word: three zero coordinates
      {16, {{1, 1, 1, 1, 0, 0}, {12, 13, 14, 15, 0, 0}, {0, 0, 0, 0, 1, 1}}, 6, 2},
      {9, {{1, 2, 0, 1, 0}, {0, 0, 1, 1, 0}}, 5, 2},  // [4,2] with a zero coordinate
  };
  for (const Case& c : cases) {
    set_field(c.q);
    qmat words;
    qmat_init(words, static_cast<int>(c.rows.size()), c.n, c.q);
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      for (int j = 0; j < c.n; ++j) words.a[i + 1][j + 1] = static_cast<uint8_t>(c.rows[i][static_cast<std::size_t>(j)]);
    EXPECT_EQ(code_component_count(words), c.components) << "q " << c.q << ", " << c.rows.size() << " rows";
  }
}

TEST(FieldBlocks, NormalFormOrientationAndSizes) {
  // GF(7), S = n = 4: coordinates on the rows, 6*4 + 12*4 rows, 12*4 columns.
  std::vector<Word> four(4, Word{{1, 1, 0, 3}});
  four[2].entries = {0, 5, 1, 1};
  set_code(7, 4, four);
  build_code_incidence();
  EXPECT_EQ(tr_flag, 1);
  EXPECT_EQ(mat.m, 72);
  EXPECT_EQ(mat.n, 48);
  // Row block 3 (coordinate 3) meets word 3 with entry 1 and word 1 with 0.
  for (int t = 0; t < 6; ++t) {
    for (int c = 1; c <= 12; ++c) EXPECT_EQ(mat.a[12 + 1 + t][c], 0) << "zero entry";
    EXPECT_EQ(mat.a[12 + 1 + t][24 + 7 + t], 1) << t;
  }

  // GF(8), S = 10, n = 6: words on the rows, 7 * (10 + 12) rows and the 7 * 3
  // ties of each coordinate, 7 * 6 columns and 3 tie columns, the extension
  // layout (no link columns), values on the tie columns only.
  std::vector<Word> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(Word{{1, i % 8, 2, 0, 7, (3 * i) % 8}});
  set_code(8, 6, ten);
  build_code_incidence();
  EXPECT_EQ(tr_flag, 0);
  EXPECT_EQ(mat.m, 154 + 7 * 3 * 6);
  EXPECT_EQ(mat.n, 42 + 3);
  EXPECT_EQ(invt_on, 1);
  // Entry 2 = x: log 1, so row t of the block has its one in column 1 + t + 1.
  for (int t = 0; t < 7; ++t) EXPECT_EQ(mat.a[1 + t][14 + 1 + (1 + t) % 7], 1) << t;
  for (int r = 1; r <= 14; ++r)
    for (int t = 1; t <= 7; ++t) EXPECT_EQ(mat.a[70 + r][t], gf_struct[r][7 + t]) << r << "," << t;
}

TEST(CodeIncidence, ColumnLimit) {
  EXPECT_EQ(incidence_columns(2, 10, 4, 0), 4);
  EXPECT_EQ(incidence_columns(2, 10, 4, 1), 10);
  EXPECT_EQ(incidence_columns(3, 10, 12, 0), 21);
  EXPECT_EQ(incidence_columns(3, 10, 0, 0), 21);  // no word: the coordinates are the columns
  EXPECT_EQ(incidence_columns(3, 10, 4, 0), 9);
  // GF(4): the coordinates are the columns, the marker, 3 orientation
  // columns per coordinate, F_0 and F_1.
  EXPECT_EQ(incidence_columns(4, 10, 0, 0), 30 + 1 + 30 + 2);
  EXPECT_EQ(incidence_columns(4, 10, 0, 1), 60 + 2);
  EXPECT_EQ(incidence_columns(16, 10, 3, 0), 15 * 3 + 4);  // the words and 4 tie columns
  EXPECT_EQ(incidence_columns(16, 10, 30, 0), 15 * 10 + 4);  // the coordinates and 4 tie columns
  EXPECT_EQ(incidence_columns_bound(16, 10, 0), 15 * 10 + 4);
  EXPECT_EQ(incidence_columns(13, 10, 3, 0), 72);   // GF(13): the three words
  EXPECT_EQ(incidence_columns(13, 10, 3, 1), 240);  // prime fields: no F columns
  EXPECT_EQ(incidence_columns(7, 4, 4, 0), 48);
  EXPECT_EQ(incidence_columns(8, 6, 10, 0), 42 + 3);
  EXPECT_EQ(incidence_columns(64, 3, 1, 1), 378 + 6);
  EXPECT_EQ(incidence_columns_bound(64, 10403, 1), 126 * 10403 + 6);
  EXPECT_EQ(incidence_columns_bound(4, 10, 0), 63);
  qmat code;
  code.q = 64;
  code.n = 10402;
  EXPECT_TRUE(code_incidence_fits(code, 1));  // 1310658 columns
  code.n = 10403;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(code_incidence_fits(code, 1));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(code_incidence_fits(code, 0));  // 63 columns per coordinate
}

// Rows and columns of the layouts, from their definitions (e = q - 1):
// GF(2): words x coordinates, transposed when there are fewer words; GF(3),
// GF(4) normal: e per row unit plus a tie row per column unit, e per column
// unit plus the marker column; prime fields: e per row unit and 2e per
// column unit, 2e columns per unit; extension fields with the coordinates on
// the rows: e per column unit and the m tie columns, e m S Frobenius rows;
// real form: words on the rows, 2e columns per coordinate. A code of more
// than one component (tied) over GF(p^m) has its coordinate units tied too:
// over GF(4) 6 rows and 3 columns per coordinate and 2 more columns, over
// GF(16) e m rows per coordinate and m columns, in the real form over GF(64)
// 9 * 6 tag rows per coordinate and 6 columns. The estimate
// holds at least the matrix and its packed canonical rows (9/8 of a byte per
// entry) when the matrix is held in bytes; a field-block layout of 2^24
// entries and more is held by its ones, and holds at least 12 bytes per
// entry 1 of the blocks for the lists and the pairs they are built from.
// Beyond that a bounded amount per row, column and entry 1.
TEST(CodeIncidence, MemoryEstimateFollowsTheLayouts) {
  const struct {
    int q, n;
    int64_t S;
    int real;
    bool tied;
    uint64_t rows, columns;
  } cases[] = {
      {2, 50, 1000, 1, false, 1000, 50},
      {2, 2000, 10, 0, false, 2000, 10},
      {3, 40, 500, 0, false, 2 * 500 + 40, 2 * 40 + 1},
      {4, 100, 30, 0, false, 3 * 30 + 100, 3 * 100 + 1},
      {4, 100, 30, 0, true, 3 * 30 + 100 + 6 * 100, 3 * 100 + 1 + 3 * 100 + 2},
      {3, 50, 100, 1, false, 2 * 100 + 4 * 50, 4 * 50},
      {13, 200, 3, 0, false, 12 * 200 + 24 * 3, 24 * 3},
      {16, 100, 5, 0, false, 15 * 100 + 30 * 5 + 15 * 4 * 5, 15 * 5 + 4},
      {16, 5, 100, 0, true, 15 * 100 + 30 * 5 + 15 * 4 * 5, 15 * 5 + 4},
      {64, 500, 52, 1, false, 63 * 52 + 126 * 500, 126 * 500},
      {64, 500, 52, 1, true, 63 * 52 + 126 * 500 + 9 * 6 * 500, 126 * 500 + 6},
      {64, 10402, 1, 1, false, 63 + 126 * 10402, 126 * 10402},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.q) + " " + std::to_string(c.n) + " " + std::to_string(c.S));
    const int64_t weights = c.S * c.n / 2;
    const uint64_t bytes = incidence_memory_bytes(c.q, c.n, c.S, weights, c.real, c.tied);
    const incidence_estimate e = estimate_incidence(c.q, c.n, c.S, weights, c.real, c.tied);
    EXPECT_EQ(e.rows, c.rows);
    EXPECT_EQ(e.columns, c.columns);
    EXPECT_EQ(e.bytes, bytes);
    const uint64_t entries = c.rows * c.columns;
    const bool by_incidences = c.q >= 3 && (c.real != 0 || c.q >= 5) && entries >= (uint64_t{1} << 24);
    if (by_incidences)
      EXPECT_GE(bytes, 12 * static_cast<uint64_t>(c.q - 1) * static_cast<uint64_t>(weights));
    else
      EXPECT_GE(bytes, entries + entries / 8);
    EXPECT_LE(bytes, entries + entries / 8 + 4096 * (c.rows + c.columns) + 64 * static_cast<uint64_t>(c.q) *
                                                                           static_cast<uint64_t>(weights));
  }
  // Held by its ones, the real form of a GF(64) [500,2] code fits the bound
  // (with its 52 words, and with two), and so does that of a [1000,2] code;
  // a [10402,1] code with 100 words of full weight does not.
  EXPECT_LT(incidence_memory_bytes(64, 500, 52, 52 * 492, 1), kIncidenceMaxBytes);
  EXPECT_LT(incidence_memory_bytes(64, 500, 2, 2 * 492, 1), kIncidenceMaxBytes);
  EXPECT_LT(incidence_memory_bytes(64, 1000, 2, 2 * 985, 1), kIncidenceMaxBytes);
  EXPECT_GT(incidence_memory_bytes(64, 10402, 100, 100 * 10402, 1), kIncidenceMaxBytes);
  // It grows with the words and the length across the size from which the
  // refinement builds no bit matrices (2^28 entries: 68 * 3947580 below it).
  const int64_t S = 3947580;
  EXPECT_LE(incidence_memory_bytes(2, 68, S, S * 30, 1), incidence_memory_bytes(2, 68, S + 1, S * 30, 1));
  EXPECT_LE(incidence_memory_bytes(2, 68, S, S * 30, 1), incidence_memory_bytes(2, 69, S, S * 30, 1));
  // Sizes past 64 bits saturate instead of wrapping below the bound.
  EXPECT_EQ(incidence_memory_bytes(2, 100, INT64_MAX, INT64_MAX, 1), UINT64_MAX);
  EXPECT_EQ(incidence_memory_bytes(64, 300, int64_t{1} << 60, int64_t{1} << 62, 1), UINT64_MAX);
}

// A code past the bound is named with the shape of its matrix before
// anything is built: the real form of a code of length 10402 over GF(64)
// with 40 selected words of full weight has 63 * 40 + 126 * 10402 rows and
// 126 * 10402 columns. Its normal form (the coordinates on the rows) fits.
TEST(CodeIncidence, CodePastTheMemoryBoundIsNamed) {
  set_code(64, 10402, std::vector<Word>(40, Word{std::vector<int>(10402, 1)}), 1);
  qmat code;
  code.number = 7;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(code_incidence_memory_fits(code));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" for its incidence matrix of 1313172 x 1310652 (limit 4096 MiB) and is skipped\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find(" Code 7 needs "), 0u) << out;
  real_aut_mode = 0;
  EXPECT_TRUE(code_incidence_memory_fits(code));
}

uint64_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// In a fresh process (no storage kept from earlier codes): a code of k
// pseudo-random rows over GF(q) with an identity in front, its words
// selected, its matrix built and labelled, its form stored; exits 0 when the
// estimate from its selected words lies within 0.8 and 1.5 times the heap
// that took, after printing both.
[[noreturn]] void measure_against_estimate(int q, int k, int n, int real) {
  init_globals();
  form_store_init(11, 30000);
  set_field(q);
  qmat code;
  qmat_init(code, k, n, q);
  code.k = k;
  code.number = 1;
  uint32_t x = 12345;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= n; ++j) {
      x = x * 1103515245u + 12345u;
      code.a[i][j] = static_cast<uint8_t>(j == i ? 1 : (j <= k ? 0 : (x >> 16) % q));
    }
  real_aut_mode = static_cast<uint8_t>(real);
  const uint8_t packed = q > 4 ? 0 : 1;
  word_packing = pair_invariant_option = invt_on = packed;
  const uint64_t before = heap_in_use();
  if (prepare_by_generating_set(code) < 0) std::_Exit(2);
  const double estimate = static_cast<double>(selected_incidence_estimate().bytes);
  mat_canonize(invt_on);
  store_canonical_form(1);
  const double used = static_cast<double>(heap_in_use() - before);
  std::fprintf(stderr, "estimate %.0f, allocated %.0f\n", estimate, used);
  std::_Exit(estimate >= 0.8 * used && estimate <= 1.5 * used ? 0 : 1);
}

// The estimate against the memory the allocations really take, where the
// matrix, the search's rows or its columns dominate.
TEST(CodeIncidenceDeath, MemoryEstimateMatchesWhatIsAllocated) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator keeps its own books of the heap";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    int q, k, n, real;
  } cases[] = {{64, 2, 40, 1}, {27, 2, 300, 0}, {2, 10, 2000, 0}, {4, 4, 200, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.q) + " " + std::to_string(c.n));
    EXPECT_EXIT(measure_against_estimate(c.q, c.k, c.n, c.real), testing::ExitedWithCode(0), "estimate");
  }
}

TEST(CodeIncidenceDeath, TooManyColumnsEndTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        set_code(64, 2, {}, 1);
        mata(1).n = 10403;
        dmatq.n = 10403;
        build_code_incidence();
      },
      testing::ExitedWithCode(1), "assertion failed: \\(\\(MAXH-1\\)<mat.n\\)");
}

}  // namespace
}  // namespace kodra
