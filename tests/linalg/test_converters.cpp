// File converters: a file of Hamming, Golay and random codes (dependent
// rows, more rows than columns, GF(2) to GF(9)) converted to systematic
// forms, reduced forms and parity-check matrices; the output blocks, read
// back, span the input code (up to the stated column order) or its
// orthogonal space, checked with the tests' own linear algebra.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/field.h"
#include "core/init.h"
#include "linalg/converters.h"
#include "support/qmat_blocks.h"
#include "support/gf_linear.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using kodra_test::Rows;
using kodra_test::gf_rank;

using Converters = scratch_dir_test;

// Gauss-Jordan in source order over the current field: the pivot of each
// independent row is its first non-zero column after reduction by the
// earlier pivot rows. Returns the pivots (0-based), in the order found.
std::vector<int> source_order_pivots(const Rows& source) {
  Rows rows;
  std::vector<int> pivots;
  for (std::vector<int> v : source) {
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int e = gf_neg[v[static_cast<std::size_t>(pivots[i])]];
      for (std::size_t j = 0; j < n; ++j) v[j] = gf_add[v[j]][gf_mul[e][rows[i][j]]];
    }
    std::size_t p = 0;
    while (p < n && v[p] == 0) ++p;
    if (p == n) continue;
    const int s = gf_inv[v[p]];
    for (int& x : v) x = gf_mul[s][x];
    for (auto& row : rows) {
      const int e = gf_neg[row[p]];
      for (std::size_t j = 0; j < n; ++j) row[j] = gf_add[row[j]][gf_mul[e][v[j]]];
    }
    rows.push_back(v);
    pivots.push_back(static_cast<int>(p));
  }
  return pivots;
}

bool same_row_space(const Rows& a, const Rows& b) {
  const int r = gf_rank(a);
  return r == gf_rank(b) && r == gf_rank(kodra_test::stacked(a, b));
}

// ---- The input file ----
struct code {
  int q, n;
  Rows rows;
};

std::string block_text(const code& c) {
  std::string text = "?" + std::to_string(c.rows.size()) + " " + std::to_string(c.n) + " " +
                     std::to_string(c.q) + "\n";
  for (const auto& row : c.rows) {
    for (int x : row) text += static_cast<char>('0' + x);
    text += "\n";
  }
  return text;
}

// Hamming, Golay (also with its rows reversed and one repeated) and random
// codes over GF(2) .. GF(9) whose matrices have dependent rows and often
// more rows than columns. Every result block must have rows for the reader,
// so every code has 0 < rank < n.
std::vector<code> test_codes() {
  std::vector<code> codes;
  Rows hamming = kodra_test::hamming7_generator();
  hamming.push_back({1, 1, 0, 0, 0, 1, 1});  // the sum of the first two rows
  codes.push_back({2, 7, hamming});
  codes.push_back({2, 24, kodra_test::golay24_generator()});
  Rows g = kodra_test::golay24_generator();
  std::reverse(g.begin(), g.end());
  g.push_back(g.front());
  codes.push_back({2, 24, g});
  std::mt19937 rng(77);
  const int fields[] = {2, 3, 4, 5, 7, 8, 9};
  for (uint32_t seed = 1; codes.size() < 45; ++seed) {
    const int q = fields[seed % 7];
    const int n = std::uniform_int_distribution<int>(2, 12)(rng);
    const int m = std::uniform_int_distribution<int>(1, 9)(rng);
    const int r = std::uniform_int_distribution<int>(1, std::min(m, n - 1))(rng);
    set_field(q);
    const Rows rows = kodra_test::random_rows(m, n, q, r, {}, seed);
    const int k = gf_rank(rows);
    if (k > 0 && k < n) codes.push_back({q, n, rows});
  }
  return codes;
}

// Writes the codes to "codes" (with text between the blocks), runs the
// converter and reads back "codesr", one block per input code.
template <class Converter>
std::vector<qmat> converted(const std::vector<code>& codes, Converter convert) {
  std::string text = "codes for the converters\n";
  for (const code& c : codes) text += block_text(c) + "G= 1 \n";
  write_file("codes", text);
  std::remove("codesr");
  convert("codes");
  std::vector<qmat> blocks = read_qmat_blocks(read_file("codesr"));
  EXPECT_EQ(blocks.size(), codes.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(std::stoi(blocks[i].label), static_cast<int>(i) + 1);
  return blocks;
}

// Converts the test codes and hands each code with the rows of its result
// block (same q and n) to `check`, with the code's field current.
template <class Converter, class Check>
void check_each_block(Converter convert, Check check) {
  const std::vector<code> codes = test_codes();
  const std::vector<qmat> out = converted(codes, convert);
  ASSERT_EQ(out.size(), codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(i + 1));
    const code& c = codes[i];
    EXPECT_EQ(out[i].q, c.q);
    ASSERT_EQ(out[i].n, c.n);
    set_field(c.q);
    check(c, kodra_test::rows_of(out[i], out[i].m, out[i].n));
  }
}

TEST_F(Converters, ReducedFormsSpanTheCode) {
  check_each_block(file_rref_forms, [](const code& c, const Rows& r) {
    EXPECT_EQ(static_cast<int>(r.size()), gf_rank(c.rows));
    EXPECT_TRUE(same_row_space(r, c.rows));
    // Reduced: each row leads with a 1 that is 0 in every other row.
    for (std::size_t a = 0; a < r.size(); ++a) {
      std::size_t p = 0;
      while (r[a][p] == 0) ++p;
      EXPECT_EQ(r[a][p], 1);
      for (std::size_t b = 0; b < r.size(); ++b) {
        if (b != a) {
          EXPECT_EQ(r[b][p], 0);
        }
      }
    }
  });
}

TEST_F(Converters, SystematicFormsSpanTheCodeInPivotOrder) {
  check_each_block(file_systematic_forms, [](const code& c, const Rows& s) {
    const std::vector<int> pivots = source_order_pivots(c.rows);
    const std::size_t r = pivots.size();
    ASSERT_EQ(s.size(), r);
    // [I | A]: the identity on the first r columns.
    for (std::size_t a = 0; a < r; ++a)
      for (std::size_t t = 0; t < r; ++t) EXPECT_EQ(s[a][t], a == t ? 1 : 0);
    // Output column t is input column order[t]: the pivots, then the other
    // columns in increasing order. Moved back, the rows span the input code.
    std::vector<int> order = pivots;
    for (int j = 0; j < c.n; ++j)
      if (std::find(pivots.begin(), pivots.end(), j) == pivots.end()) order.push_back(j);
    std::vector<int> inverse(order.size());
    for (std::size_t t = 0; t < order.size(); ++t) inverse[static_cast<std::size_t>(order[t])] = static_cast<int>(t);
    EXPECT_TRUE(same_row_space(kodra_test::columns_permuted(s, inverse), c.rows));
  });
}

TEST_F(Converters, ParityCheckMatricesSpanTheOrthogonalSpace) {
  int self_dual = 0;
  check_each_block(file_parity_check, [&](const code& c, const Rows& h) {
    // n - k independent rows, each orthogonal to every input row.
    const int k = gf_rank(c.rows);
    EXPECT_EQ(static_cast<int>(h.size()), c.n - k);
    EXPECT_EQ(gf_rank(h), c.n - k);
    EXPECT_TRUE(kodra_test::all_zero(kodra_test::gf_product_transpose(h, c.rows)));
    // The Golay code is self-dual: its parity-check matrix spans it.
    if (c.rows == kodra_test::golay24_generator()) {
      EXPECT_TRUE(same_row_space(h, c.rows));
      self_dual += 1;
    }
  });
  EXPECT_EQ(self_dual, 1);
}

TEST_F(Converters, ExactBlocksEmptyResultsAndAMissingFile) {
  init_globals();
  // Rows (0 1 1), (1 0 1) have the pivots 2 and 1: the systematic form takes
  // the columns 2, 1, 3. An all-zero matrix has rank 0 and no result rows;
  // a square matrix of full rank has no parity-check rows.
  write_file("small", "?2 3 2\n011\n101\n?2 3 2\n000\n000\n?2 2 3\n10\n01\n");
  file_systematic_forms("small");
  EXPECT_EQ(read_file("smallr"),
            " information sets:\n \n\n? 2 3 2 1 \n101 tt= 2  0\n011 tt= 2  0\n"
            " information sets:\n \n\n? 0 3 2 2 \n"
            " information sets:\n \n\n? 2 2 3 3 \n10 tt= 1  0\n01 tt= 1  0\n");
  std::remove("smallr");
  file_parity_check("small");
  EXPECT_EQ(read_file("smallr"),
            " information sets:\n \n\n? 1 3 2 1 \n111 tt= 3  0\n"
            " information sets:\n \n\n? 3 3 2 2 \n100 tt= 1  0\n010 tt= 1  0\n001 tt= 1  0\n"
            " information sets:\n \n\n? 0 2 3 3 \n");
  // The output is added to, not replaced.
  file_rref_forms("small");
  EXPECT_NE(read_file("smallr").find("? 0 2 3 3 \n information sets:\n \n\n? 2 3 2 1 \n011 tt= 2  0\n101"),
            std::string::npos);

  ::testing::internal::CaptureStdout();
  file_systematic_forms("nofile");
  file_rref_forms("nofile");
  file_parity_check("nofile");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "File with name nofile do not exist\n"
            "File with name nofile do not exist\n"
            "File with name nofile do not exist\n");
  EXPECT_FALSE(file_exists("nofiler"));
}

}  // namespace
}  // namespace kodra
