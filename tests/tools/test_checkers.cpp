// Debug checkers and the letter-shift exercise: matrix equality, the ordered
// check of "RRR" against "RRR_new", the word printer against the words of a
// given weight, and the shift on short, full and overlong words.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/init.h"
#include "core/records.h"
#include "tools/checkers.h"
#include "support/qmat_blocks.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using Checkers = scratch_dir_test;

template <class F>
std::string printed_by(F run) {
  ::testing::internal::CaptureStdout();
  run();
  std::cout.flush();
  return ::testing::internal::GetCapturedStdout();
}

TEST_F(Checkers, MatrixEqualComparesShapeAndEntries) {
  init_globals();
  const std::vector<qmat> m = read_qmat_blocks(
      "?2 3 2\n011\n101\n"   // 0
      "?3 2 2\n01\n11\n01\n"  // 1: the transposed shape
      "?2 3 2\n011\n101\n"   // 2: a copy of 0
      "?2 3 2\n011\n100\n"   // 3: one entry differs
      "?2 3 3\n011\n101\n");  // 4: same entries over GF(3)
  EXPECT_EQ(matrix_equal(m[0], m[1]), 0);
  EXPECT_EQ(matrix_equal(m[0], m[2]), 1);
  EXPECT_EQ(matrix_equal(m[0], m[0]), 1);
  EXPECT_EQ(matrix_equal(m[0], m[3]), 0);
  EXPECT_EQ(matrix_equal(m[3], m[0]), 0);
  // Only the entries count, not the field.
  EXPECT_EQ(matrix_equal(m[0], m[4]), 1);
}

TEST_F(Checkers, RrrBlocksMustOccurInOrderInRrrNew) {
  init_globals();
  const std::string a = "?2 3 2\n110\n011\n", b = "?1 4 2\n1111\n", c = "?2 2 3\n12\n21\n",
                    x = "?1 3 2\n111\n";
  // Every block found in order; a repeated block matches the same block again.
  write_file("RRR", "dump 1\n" + a + b + b + "text\n" + c);
  write_file("RRR_new", x + a + b + c);
  feed_stdin("");
  EXPECT_EQ(printed_by([] { check_rrr_in_rrr_new(); }), " 1 \n 2 \n 3 \n 4 \n");

  // c stands before b in RRR_new, so b is not found after c: ERROR1 and a
  // number read from the console, then the check goes on.
  write_file("RRR", a + c + b + x);
  feed_stdin("7\n8\n");
  EXPECT_EQ(printed_by([] { check_rrr_in_rrr_new(); }), " 1 \n 2 \n 3 \nERROR1 4 \nERROR1");
  EXPECT_EQ(std::getchar(), '\n');  // the one number was read, nothing more

  std::remove("RRR_new");
  EXPECT_EQ(printed_by([] { check_rrr_in_rrr_new(); }),
            " 1 \nFile with name RRR_new do not exist\n");
  std::remove("RRR");
  EXPECT_EQ(printed_by([] { check_rrr_in_rrr_new(); }), "File with name RRR do not exist\n");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(Checkers, BinaryWordPrinter) {
  EXPECT_EQ(printed_by([] { print_binary_words_start(2, 1); }), "\n0\n01\n2\n1\n10\n1\n");

  // Every word of length n and weight w exactly once, each followed by the
  // positions of its ones; against the words counted here.
  struct row {
    int n, w;
  };
  for (const row r : {row{5, 2}, row{6, 3}, row{4, 0}, row{3, 3}, row{10, 1}}) {
    SCOPED_TRACE(std::to_string(r.n) + " " + std::to_string(r.w));
    const std::vector<std::string> lines = lines_of(printed_by([&] { print_binary_words_start(r.n, r.w); }));
    std::set<std::string> words;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].size() != static_cast<std::size_t>(r.n) || i + 1 == lines.size()) continue;
      const std::string& word = lines[i];
      std::string positions;
      for (int j = 0; j < r.n; ++j)
        if (word[static_cast<std::size_t>(j)] == '1') positions += std::to_string(j + 1);
      ASSERT_EQ(lines[i + 1], positions) << word;
      EXPECT_TRUE(words.insert(word).second) << word;
      ++i;  // the positions line
    }
    std::set<std::string> expected;
    for (int v = 0; v < (1 << r.n); ++v) {
      if (__builtin_popcount(static_cast<unsigned>(v)) != r.w) continue;
      std::string word;
      for (int j = 0; j < r.n; ++j) word += ((v >> j) & 1) ? '1' : '0';
      expected.insert(word);
    }
    EXPECT_EQ(words, expected);
  }
  // A weight the length cannot hold prints nothing; a length past 10 is refused.
  EXPECT_EQ(printed_by([] { print_binary_words_start(3, 4); }), "");
  EXPECT_EQ(printed_by([] { print_binary_words_start(11, 2); }),
            " Words longer than 10 digits are not printed\n");
  EXPECT_EQ(printed_by([] { print_binary_words(5, 2, 8, 0); }), "");
}

TEST_F(Checkers, LetterShift) {
  struct row {
    const char* what;
    std::string word, key, encrypted;
  };
  const std::string forty = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
  ASSERT_EQ(forty.size(), 40u);
  const std::vector<row> rows = {
      {"one letter", "a", "b", "c"},
      {"abc by b", "abc", "b", "cde"},
      {"26 + 26 is reduced to 26", "zz", "z", "zz"},
      {"twelve letters, key repeated", "abcdefghijkl", "ab", "bddffhhjjlln"},
      {"forty letters: the first twelve take part", forty, "abc", "bdfegihjlkmo"},
      {"a long key: its first twelve letters", "yyy", "bcdefghijklmnop", "abc"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    feed_stdin(r.word + "\n" + r.key + "\n");
    EXPECT_EQ(printed_by([] { word_cipher_demo(); }),
              "Enter the word to be encrypted:\nEnter the key word:\nThe encrypted word is:" + r.encrypted);
  }
}

}  // namespace
}  // namespace kodra
