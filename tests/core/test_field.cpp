// Field tables checked against the field axioms and independent arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/shared_state.h"

namespace kodra {
namespace {

// Compares the shared gf_ tables with facts worked out separately: field identities, modular
// arithmetic for primes, polynomial reduction for extensions and hand-listed values. set_field
// writes global tables and keeps them as they are when q is unchanged, so a test that needs a
// fresh build first moves to some other field, mostly through build. Elements are the numbers 0 to
// q-1, and in an extension their base-p digits are polynomial coefficients. GF(2) leaves some
// tables of the previous field standing, which is why several loops skip it. The list of orders
// also serves as the expected set of supported fields.
const std::vector<int> kFields = {2,  3,  4,  5,  7,  8,  9,  11, 13, 16, 17, 19, 23, 25,
                                  27, 29, 31, 32, 37, 41, 43, 47, 49, 53, 59, 61, 64};

// p and the primitive polynomial (c0..cm) of each extension field.
struct extension {
  int q, p;
  // Lowest power first, with the leading 1 stored, so the degree m is size() - 1. For q = 9, {2,
  // 1, 1} is 2 + x + x^2, which gives x^2 = 1 + 2x, element 1 + 2 * 3 = 7.
  std::vector<int> f;
};
const std::vector<extension> kExtensions = {
    {4, 2, {1, 1, 1}},          {8, 2, {1, 1, 0, 1}},  {16, 2, {1, 1, 0, 0, 1}},
    {32, 2, {1, 0, 1, 0, 0, 1}}, {64, 2, {1, 1, 0, 0, 0, 0, 1}}, {9, 3, {2, 1, 1}},
    {27, 3, {1, 2, 0, 1}},       {25, 5, {2, 1, 1}},    {49, 7, {3, 1, 1}},
};

// Switches to q through another field so that the tables are rebuilt.
void build(int q) {
  // The detour field must differ from q, or the next call would find nothing to change. Both 3 and
  // 5 are prime, so this step prints no listing and can stay outside the capture.
  ASSERT_TRUE(set_field(q == 3 ? 5 : 3));
  testing::internal::CaptureStdout();  // extension builds print their listing
  ASSERT_TRUE(set_field(q));
  testing::internal::GetCapturedStdout();
}

// Digits of e in base p.
std::vector<int> digits(int e, int p, int m) {
  // The lowest digit comes first, matching the order of extension::f: digits(7, 3, 2) gives {1,
  // 2}. The caller picks m so that e < p^m, since higher digits would be dropped.
  std::vector<int> d(m);
  for (int i = 0; i < m; ++i) {
    d[i] = e % p;
    e /= p;
  }
  return d;
}
// Inverse of digits, by Horner's rule from the top digit down: {1, 2} in base 3 becomes 2, then 2
// * 3 + 1 = 7.
int number(const std::vector<int>& d, int p) {
  int e = 0;
  for (int i = static_cast<int>(d.size()) - 1; i >= 0; --i) e = e * p + d[i];
  return e;
}

// Tries all q^3 triples for associativity and distributivity, 262144 of them for q = 64, so
// nothing rests on sampling. The inner checks use ASSERT to stop at the first bad entry instead of
// printing thousands.
TEST(FieldTables, EveryFieldSatisfiesTheAxioms) {
  for (int q : kFields) {
    SCOPED_TRACE("q = " + std::to_string(q));
    build(q);
    EXPECT_EQ(field_q, q);
    for (int a = 0; a < q; ++a) {
      EXPECT_EQ(gf_add[0][a], a);
      EXPECT_EQ(gf_mul[1][a], a);
      EXPECT_EQ(gf_mul[0][a], 0);
      EXPECT_EQ(gf_add[a][gf_neg[a]], 0);
      if (a != 0) {
        EXPECT_EQ(gf_mul[a][gf_inv[a]], 1);
      }
      for (int b = 0; b < q; ++b) {
        // The range checks come before the triple loop because that loop uses these entries as
        // indices; a value outside 0..q-1 would read the wrong part of a table.
        ASSERT_GE(gf_add[a][b], 0);
        ASSERT_LT(gf_add[a][b], q);
        ASSERT_GE(gf_mul[a][b], 0);
        ASSERT_LT(gf_mul[a][b], q);
        ASSERT_EQ(gf_add[a][b], gf_add[b][a]);
        ASSERT_EQ(gf_mul[a][b], gf_mul[b][a]);
        // A product of two non-zero elements must not vanish. This catches a table built modulo a
        // reducible polynomial, which can still be associative and distributive.
        if (a != 0 && b != 0) {
          ASSERT_NE(gf_mul[a][b], 0);
        }
        for (int c = 0; c < q; ++c) {
          ASSERT_EQ(gf_add[gf_add[a][b]][c], gf_add[a][gf_add[b][c]]);
          ASSERT_EQ(gf_mul[gf_mul[a][b]][c], gf_mul[a][gf_mul[b][c]]);
          ASSERT_EQ(gf_mul[a][gf_add[b][c]], gf_add[gf_mul[a][b]][gf_mul[a][c]]);
        }
      }
    }
    // Zero has no inverse; the table stores 0 there by convention, so callers must test for zero
    // themselves.
    EXPECT_EQ(gf_inv[0], 0);
    EXPECT_EQ(gf_neg[0], 0);
    // x^(q-1) = 1 for every non-zero x.
    for (int a = 1; a < q; ++a) {
      int power = 1;
      for (int i = 0; i < q - 1; ++i) power = gf_mul[power][a];
      EXPECT_EQ(power, 1) << "a = " << a;
    }
  }
}

// The stored value is the exponent plus one, which leaves 0 free to mark the element zero. In
// GF(5) the logs of 3 and 4 are 4 and 3; their product is 2, and (3 + 2) % 4 = 1 is the exponent
// of 2, stored as 2.
TEST(FieldTables, LogarithmIsABijectionOntoOneToQMinusOne) {
  for (int q : kFields) {
    if (q == 2) continue;  // GF(2) keeps the logarithm of the field built before
    SCOPED_TRACE("q = " + std::to_string(q));
    build(q);
    EXPECT_EQ(gf_log[0], 0);
    EXPECT_EQ(gf_log[1], 1);
    // Counts how often each log value occurs. The two range assertions below keep the index inside
    // the vector, and a count of exactly 1 for 1..q-1 proves the bijection.
    std::vector<int> seen(q, 0);
    for (int a = 1; a < q; ++a) {
      ASSERT_GE(gf_log[a], 1);
      ASSERT_LE(gf_log[a], q - 1);
      ++seen[gf_log[a]];
    }
    for (int v = 1; v < q; ++v) EXPECT_EQ(seen[v], 1);
    // A logarithm: log(ab) - 1 = (log a - 1) + (log b - 1) mod q - 1.
    for (int a = 1; a < q; ++a)
      for (int b = 1; b < q; ++b)
        ASSERT_EQ(gf_log[gf_mul[a][b]] - 1, (gf_log[a] - 1 + gf_log[b] - 1) % (q - 1));
  }
}

TEST(FieldTables, PrimeFieldsAreResiduesWithTheLeastPrimitiveRoot) {
  for (int q : kFields) {
    // charq holds the characteristic, so it equals q just for primes. q = 2 has to be left out as
    // well: the root search below starts at g = 2, which is 0 modulo 2, and its inner loop would
    // not reach 1.
    if (q != charq[q] || q == 2) continue;
    SCOPED_TRACE("q = " + std::to_string(q));
    build(q);
    for (int a = 0; a < q; ++a)
      for (int b = 0; b < q; ++b) {
        ASSERT_EQ(gf_add[a][b], (a + b) % q);
        ASSERT_EQ(gf_mul[a][b], (a * b) % q);
      }
    // gf_log[g] = 2 for the least primitive root g.
    int g = 2;
    // No upper bound is needed, because the multiplicative group of a prime field is cyclic and a
    // generator below q exists. For q = 7, g = 2 runs 2, 4, 1 and has order 3; g = 3 needs 6 steps
    // and is taken.
    for (;; ++g) {
      int x = 1, order = 0;
      do {
        x = x * g % q;
        ++order;
      } while (x != 1);
      if (order == q - 1) break;
    }
    EXPECT_EQ(gf_log[g], 2);
  }
}

// Addition is compared digit by digit, multiplication only for the factor x. That is enough
// together with the axioms test: each element is a polynomial in x, so associativity and
// distributivity fix the remaining products.
TEST(FieldTables, ExtensionFieldsFollowTheirPolynomialAndNumbering) {
  for (const extension& ext : kExtensions) {
    SCOPED_TRACE("q = " + std::to_string(ext.q));
    build(ext.q);
    const int p = ext.p, q = ext.q, m = static_cast<int>(ext.f.size()) - 1;
    EXPECT_EQ(field_char, p);
    for (int a = 0; a < q; ++a) {
      const auto da = digits(a, p, m);
      for (int b = 0; b < q; ++b) {
        const auto db = digits(b, p, m);
        std::vector<int> sum(m);
        for (int i = 0; i < m; ++i) sum[i] = (da[i] + db[i]) % p;
        ASSERT_EQ(gf_add[a][b], number(sum, p));
      }
      // x * a: shift the coefficients up and subtract the top one times f.
      std::vector<int> shifted(m + 1, 0);
      for (int i = 0; i < m; ++i) shifted[i + 1] = da[i];
      // Saved before the loop, since the pass with i = m overwrites shifted[m].
      const int top = shifted[m];
      // C++ gives a negative remainder for a negative operand, hence the added p. In GF(9) with a
      // = 7 the digits {1, 2} shift to {0, 1, 2}; taking off 2 * {2, 1, 1} leaves {2, 2, 0},
      // element 8. The last entry becomes 0 because f has leading coefficient 1, so the resize
      // loses nothing.
      for (int i = 0; i <= m; ++i) shifted[i] = ((shifted[i] - top * ext.f[i]) % p + p) % p;
      shifted.resize(m);
      ASSERT_EQ(gf_mul[p][a], number(shifted, p)) << "a = " << a;
    }
    // Element p (the class of x) is primitive.
    EXPECT_EQ(gf_log[p], 2);
  }
}

// Fixed values pin the numbering itself, which the axioms alone would not: a relabelled field
// would still satisfy them.
TEST(FieldTables, ListedValues) {
  build(4);
  // With x^2 = x + 1, element 2 is x and 3 is x + 1. So x * x = 3, x * (x + 1) = x^2 + x = 1, and
  // the sum of 2 and 3 is 1.
  EXPECT_EQ(gf_mul[2][2], 3);
  EXPECT_EQ(gf_mul[2][3], 1);
  EXPECT_EQ(gf_add[2][3], 1);
  EXPECT_EQ(std::vector<int>(gf_inv, gf_inv + 4), (std::vector<int>{0, 1, 3, 2}));
  EXPECT_EQ(std::vector<int>(gf_log, gf_log + 4), (std::vector<int>{0, 1, 2, 3}));
  build(8);
  // Inverses can be read off the logs in the next check: 2 has exponent 1, so its inverse has
  // exponent 7 - 1 = 6, stored as 7, which belongs to element 5.
  EXPECT_EQ(std::vector<int>(gf_inv, gf_inv + 8), (std::vector<int>{0, 1, 5, 6, 7, 2, 3, 4}));
  EXPECT_EQ(std::vector<int>(gf_log, gf_log + 8), (std::vector<int>{0, 1, 2, 4, 3, 7, 5, 6}));
  build(9);
  // Negation works on each base-3 digit: 4 is {1, 1}, its negative {2, 2} is 8, while 5 is {2, 1}
  // and goes to {1, 2}, which is 7.
  EXPECT_EQ(std::vector<int>(gf_neg, gf_neg + 9), (std::vector<int>{0, 2, 1, 6, 8, 7, 3, 5, 4}));
  EXPECT_EQ(std::vector<int>(gf_log, gf_log + 9), (std::vector<int>{0, 1, 5, 2, 8, 7, 6, 3, 4}));
  build(7);
  EXPECT_EQ(std::vector<int>(gf_log, gf_log + 7), (std::vector<int>{0, 1, 3, 2, 5, 6, 4}));
  build(5);
  EXPECT_EQ(std::vector<int>(gf_log, gf_log + 5), (std::vector<int>{0, 1, 2, 4, 3}));
}

// Rows come back in ascending order, so expected lists must be sorted too. Row 0 is scanned
// although the pattern starts at row 1, so a stray one there would show up.
std::vector<int> column_rows(int q, int col) {
  std::vector<int> rows;
  for (int r = 0; r <= 2 * q - 2; ++r)
    if (gf_struct[r][col] == 1) rows.push_back(r);
  return rows;
}

TEST(FieldTables, StructurePattern) {
  build(3);
  EXPECT_EQ(column_rows(3, 1), (std::vector<int>{1, 2}));
  EXPECT_EQ(column_rows(3, 2), (std::vector<int>{3, 4}));
  EXPECT_EQ(column_rows(3, 3), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(column_rows(3, 4), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(column_rows(3, 0), std::vector<int>{});
  build(4);
  // Column q + s with s = 0 and powers d = 1 and 2: row 1 from 2s + 1, then pairs -1 mod 3 = 2
  // (rows 5, 6) and -2 mod 3 = 1 (rows 3, 4).
  EXPECT_EQ(column_rows(4, 4), (std::vector<int>{1, 3, 4, 5, 6}));
  EXPECT_EQ(column_rows(4, 5), (std::vector<int>{1, 2, 3, 5, 6}));
  EXPECT_EQ(column_rows(4, 6), (std::vector<int>{1, 2, 3, 4, 5}));
  // Prime q: column q + s has ones in rows 2s-1, 2s, 2s+1 read cyclically in 1..2q-2.
  for (int q : {5, 7, 11}) {
    build(q);
    for (int s = 0; s <= q - 2; ++s) {
      std::vector<int> expected;
      // Adding a full cycle before the remainder keeps it non-negative. For q = 5 and s = 0 the
      // rows -1, 0, 1 become 7, 8, 1, which is why the list is sorted afterwards.
      for (int r : {2 * s - 1, 2 * s, 2 * s + 1}) expected.push_back((r - 1 + 2 * (q - 1)) % (2 * (q - 1)) + 1);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(column_rows(q, q + s), expected) << "q = " << q << " s = " << s;
      EXPECT_EQ(column_rows(q, s + 1), (std::vector<int>{2 * s + 1, 2 * s + 2}));
    }
    for (int c = 0; c <= 2 * q - 2; ++c) EXPECT_EQ(gf_struct[0][c], 0);
  }
}

// Every field from q = 3 on, against the pattern's definition: column t + 1
// holds exactly the two rows of pair t; column q + s holds row 2s + 1 and
// both rows of pair (s - d) mod (q - 1) for each power d = p^j below q.
TEST(FieldTables, StructurePatternOfEveryField) {
  for (int q : kFields) {
    if (q == 2) continue;  // GF(2) keeps the pattern of the field built before
    SCOPED_TRACE("q = " + std::to_string(q));
    build(q);
    const int p = charq[q];
    // Row 0 and column 0 are included and stay zero, so the comparison also proves that the
    // pattern leaves them blank.
    std::vector<std::vector<int>> expected(2 * q - 1, std::vector<int>(2 * q - 1, 0));
    for (int t = 0; t <= q - 2; ++t) expected[2 * t + 1][t + 1] = expected[2 * t + 2][t + 1] = 1;
    for (int s = 0; s <= q - 2; ++s) {
      expected[2 * s + 1][q + s] = 1;
      // Runs over 1, p, p^2, ... below q, for q = 8 over d = 1, 2, 4. With s = 0 these give pairs
      // 6, 5 and 3, so the column holds row 1 and six more rows. For a prime q only d = 1 remains.
      for (int d = 1; d < q; d *= p) {
        const int t = ((s - d) % (q - 1) + (q - 1)) % (q - 1);
        expected[2 * t + 1][q + s] = expected[2 * t + 2][q + s] = 1;
      }
    }
    for (int r = 0; r <= 2 * q - 2; ++r)
      for (int c = 0; c <= 2 * q - 2; ++c)
        ASSERT_EQ(gf_struct[r][c], expected[r][c]) << "row " << r << " column " << c;
  }
}

TEST(FieldTables, PowersOfQ) {
  build(64);
  EXPECT_EQ(qpow[0], 1u);
  // 64^10 = 2^60 still fits. 64^11 = 2^66 is 0 modulo 2^64, and further products stay 0, hence the
  // zeros from index 11 on.
  EXPECT_EQ(qpow[10], 1ull << 60);
  for (int j = 11; j <= 64; ++j) EXPECT_EQ(qpow[j], 0u) << j;
  build(3);
  // 3^40 is about 1.2 * 10^19 and still below 2^64, so the running product is exact for all
  // compared entries. The last multiplication wraps, but its result is not used.
  uint64_t p = 1;
  for (int j = 0; j <= 40; ++j, p *= 3) EXPECT_EQ(qpow[j], p) << j;
  // A mark behind the last entry GF(2) writes, which is 2^63 at index 63. Finding it unchanged
  // shows where the filling stops.
  qpow[64] = 12345;
  ASSERT_TRUE(set_field(2));
  for (int j = 0; j <= 63; ++j) EXPECT_EQ(qpow[j], 1ull << j) << j;
  EXPECT_EQ(qpow[64], 12345u);
  qpow[41] = 777;
  ASSERT_TRUE(set_field(3));
  EXPECT_EQ(qpow[41], 777u);  // 3^40 is past 2^63: the loop stops there
}

TEST(FieldTables, RebuildsOnlyOnAChangeOfQ) {
  build(3);
  gf_add[1][1] = 99;  // a mark a rebuild would erase
  ASSERT_TRUE(set_field(3));
  EXPECT_EQ(gf_add[1][1], 99);
  ASSERT_TRUE(set_field(2));
  EXPECT_EQ(gf_add[1][1], 0);
  EXPECT_EQ(gf_mul[1][1], 1);
  // GF(2) keeps the logarithm of GF(3).
  EXPECT_EQ(std::vector<int>(gf_log, gf_log + 3), (std::vector<int>{0, 1, 2}));
  // Going back to 3 is a change of q, so the mark 99 is gone and 1 + 1 = 2, 2 + 2 = 1 hold again.
  ASSERT_TRUE(set_field(3));
  EXPECT_EQ(gf_add[1][1], 2);
  EXPECT_EQ(gf_add[2][2], 1);
}

TEST(FieldTables, UnsupportedFieldsAreRefusedWithoutTouchingAnything) {
  int supported = 0;
  for (int q = -5; q <= 200; ++q) supported += field_supported(q) ? 1 : 0;
  EXPECT_EQ(supported, 27);
  for (int q : kFields) EXPECT_TRUE(field_supported(q));

  build(5);
  // Full copies of the tables, read as one run of 65 * 65 entries, so that a partial write during
  // a refused call is noticed even outside the 5 x 5 corner in use.
  std::vector<int> add(&gf_add[0][0], &gf_add[0][0] + 65 * 65);
  std::vector<int> log(gf_log, gf_log + 72);
  std::vector<uint64_t> pw(qpow, qpow + 65);
  // Covers composites that are no prime power (6, 10, 12, 100), the prime 67 above the largest
  // order 64, the neighbour 65, and 0, 1 and a negative value.
  for (int q : {6, 10, 67, 0, 1, -3, 100, 12, 65}) {
    EXPECT_FALSE(set_field(q)) << q;
    EXPECT_EQ(field_q, 5);
    EXPECT_EQ(add, std::vector<int>(&gf_add[0][0], &gf_add[0][0] + 65 * 65));
    EXPECT_EQ(log, std::vector<int>(gf_log, gf_log + 72));
    EXPECT_EQ(pw, std::vector<uint64_t>(qpow, qpow + 65));
  }
}

TEST(FieldTables, BitSlicedModesAreClearedAboveFour) {
  // Starting from 3 makes the step to 4 a real change of field. Both options must survive it, and
  // only the step to 5 sets them to 0.
  build(3);
  word_packing = 1;
  pair_invariant_option = 1;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(set_field(4));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(word_packing, 1);
  EXPECT_EQ(pair_invariant_option, 1);
  ASSERT_TRUE(set_field(5));
  EXPECT_EQ(word_packing, 0);
  EXPECT_EQ(pair_invariant_option, 0);
}

TEST(FieldTables, ExtensionBuildPrintsItsListing) {
  ASSERT_TRUE(set_field(2));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(set_field(4));
  // Entries follow the powers x^0, x^1, x^2. Each shows the degree after st=, the coefficients
  // from the lowest up, and the element number: x^2 = 1 + x prints as degree 1, coefficients 1 1,
  // number 3.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n st=0  1   -- 1   \n\n st=1  0  1   -- 2   \n\n st=1  1  1   -- 3   \n");

  testing::internal::CaptureStdout();
  ASSERT_TRUE(set_field(16));
  const std::string out = testing::internal::GetCapturedStdout();
  int entries = 0;
  for (std::size_t at = out.find("\n st="); at != std::string::npos; at = out.find("\n st=", at + 1))
    ++entries;
  EXPECT_EQ(entries, 15);
  EXPECT_NE(out.find("\n st=1  1  1   -- 3   \n"), std::string::npos);  // x^4 = 1 + x
  const std::string last = "\n st=3  1  0  0  1   -- 9   \n";  // x^14 = 1 + x^3
  // Must hold before the substr below, whose start is an unsigned difference that would wrap for a
  // shorter output.
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);

  testing::internal::CaptureStdout();
  ASSERT_TRUE(set_field(16));  // same field: no build, no listing
  ASSERT_TRUE(set_field(13));  // prime field: no listing
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(FieldTables, ElementBlocksOfTheBasePrimeField) {
  ASSERT_TRUE(set_field(2));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(set_field(25));
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(gf_block_p, 5);
  // GF(5), root 2: log 1 = 0, log 2 = 1, log 4 = 2, log 3 = 3.
  EXPECT_EQ(gf_block_row[1][0], 1);
  EXPECT_EQ(gf_block_row[2][0], 2);
  EXPECT_EQ(gf_block_row[3][0], 4);
  // Logs count from 0 here, unlike gf_log. The checked rows fit (log a + s) mod 4 + 1: for a = 3
  // and s = 1 that is (3 + 1) mod 4 + 1 = 1.
  EXPECT_EQ(gf_block_row[3][1], 1);
  // Pattern row t: ones at 2t-2, 2t, 2t+1 modulo 8.
  EXPECT_EQ(std::vector<int>(gf_block_pattern[4], gf_block_pattern[4] + 8),
            (std::vector<int>{1, 1, 0, 0, 0, 0, 1, 0}));
  // For t = 1 the ones sit at 0, 2 and 3 with no wrap, while t = 4 above gives 6, 8 and 9, reduced
  // to 6, 0 and 1.
  EXPECT_EQ(std::vector<int>(gf_block_pattern[1], gf_block_pattern[1] + 8),
            (std::vector<int>{1, 0, 1, 1, 0, 0, 0, 0}));
}

TEST(FieldTables, PolynomialPowerReachesOne) {
  build(16);  // leaves the GF(2) base tables in place
  // Coefficients run from the constant term up and the last member is the degree, so this is 1 + x
  // + x^4.
  poly f{{1, 1, 0, 0, 1}, 2, 4};
  poly x{{0, 1}, 2, 1};
  poly r{};
  // x has order 15 modulo f, so the result is the constant 1 with degree 0. The same r is then
  // reused for x^4 = 1 + x, value 3, so the call must replace what r held.
  poly_powmod(r, x, 15, f);
  EXPECT_EQ(r.deg, 0);
  EXPECT_EQ(poly_value(r, 2), 1);
  poly_powmod(r, x, 4, f);
  EXPECT_EQ(poly_value(r, 2), 3);
  EXPECT_EQ(base_add_mul(1, 1, 1), 0);
  EXPECT_EQ(base_inverse(1), 1);
}

}  // namespace
}  // namespace kodra
