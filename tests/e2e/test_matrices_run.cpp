// Menu item 2, the classification of 0/1 matrices under row and column
// permutations, driven through the built binary. Class counts come from
// mathematics (a projective plane against a look-alike, an exhaustive count
// of the 3 x 3 matrices); every equivalence line's column map is checked
// against the input matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_run_output.h"
#include "support/run_binary.h"
#include "support/structures.h"

namespace kodra {
namespace {

using kodra_test::Matrix;

std::string block_text(const Matrix& M) {
  std::string s = "? " + std::to_string(M.size()) + " " + std::to_string(M[0].size()) + " 2\n";
  for (const auto& row : M) {
    for (uint8_t e : row) s += static_cast<char>('0' + e);
    s += "\n";
  }
  return s;
}

std::string file_of(const std::vector<Matrix>& inputs) {
  std::string s;
  for (const Matrix& M : inputs) s += block_text(M) + "some text between blocks\n";
  return s;
}

struct Equivalence {
  int input = 0, output = 0, tr = -1;
  std::map<int, int> map;  // coordinate of the input -> coordinate of the stored one
};

struct Results {
  std::map<int, Matrix> blocks;  // by output number
  std::vector<Equivalence> equivalences;
  int nonequ = -1;
  bool ok = false;
};

// Reads the results file: the matrix blocks of print code 1, the
// equivalence lines and the end line; anything else (group lines, times) is
// skipped. ok is false when a block or line is malformed.
Results parse_results(const std::string& text) {
  Results r;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("? ", 0) == 0) {
      std::istringstream h(line.substr(2));
      int m = 0, n = 0, q = 0, number = 0;
      if (!(h >> m >> n >> q >> number) || q != 2) return r;
      Matrix M(m, std::vector<uint8_t>(n));
      for (int i = 0; i < m; ++i) {
        std::string row;
        if (!std::getline(in, row) || static_cast<int>(row.size()) != n) return r;
        for (int j = 0; j < n; ++j) M[i][j] = static_cast<uint8_t>(row[j] - '0');
      }
      r.blocks[number] = M;
    } else if (line.find(" from input file  equivalent to ->> ") != std::string::npos) {
      kodra_test::equivalence_line read;
      if (!kodra_test::read_equivalence_line(in, line, read)) return r;
      Equivalence e{read.input, read.output, read.tr, {}};
      for (std::size_t c = 0; c < read.map.size(); ++c) e.map[static_cast<int>(c) + 1] = read.map[c];
      r.equivalences.push_back(e);
    } else if (line.rfind("END; ALL NONEQU ", 0) == 0) {
      r.nonequ = std::stoi(line.substr(16));
    }
  }
  r.ok = true;
  return r;
}

std::vector<std::vector<uint8_t>> sorted_rows(Matrix M) {
  std::sort(M.begin(), M.end());
  return M;
}

// Every equivalence line: moving column c of input I to column map[c] gives
// a row permutation of the stored matrix J; the map is a permutation of the
// columns. Every block is one of the inputs.
void check_equivalences(const Results& r, const std::vector<Matrix>& inputs) {
  ASSERT_TRUE(r.ok);
  for (const Equivalence& e : r.equivalences) {
    ASSERT_GE(e.input, 1);
    ASSERT_LE(e.input, static_cast<int>(inputs.size()));
    ASSERT_EQ(r.blocks.count(e.output), 1u) << "input " << e.input;
    EXPECT_EQ(e.tr, 0);
    const Matrix& A = inputs[e.input - 1];
    const Matrix& S = r.blocks.at(e.output);
    const int n = static_cast<int>(A[0].size());
    ASSERT_EQ(static_cast<int>(e.map.size()), n) << "input " << e.input;
    std::set<int> images;
    Matrix B(A.size(), std::vector<uint8_t>(n));
    for (const auto& [c, d] : e.map) {
      ASSERT_TRUE(c >= 1 && c <= n && d >= 1 && d <= n) << "input " << e.input;
      images.insert(d);
      for (std::size_t i = 0; i < A.size(); ++i) B[i][d - 1] = A[i][c - 1];
    }
    ASSERT_EQ(static_cast<int>(images.size()), n) << "input " << e.input;
    EXPECT_EQ(sorted_rows(B), sorted_rows(S)) << "input " << e.input << " -> " << e.output;
  }
  for (const auto& [number, M] : r.blocks)
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), M), inputs.end()) << "block " << number;
}

std::string mask_times(const std::string& text) {
  return std::regex_replace(text, std::regex("time: [0-9]+\\.[0-9][0-9]s"), "time: T.TTs");
}

// The circulant of a set of residues mod v: row i has ones at i + s.
Matrix circulant(int v, const std::vector<int>& set) {
  Matrix M(v, std::vector<uint8_t>(v, 0));
  for (int i = 0; i < v; ++i)
    for (int s : set) M[i][(i + s) % v] = 1;
  return M;
}

struct MatricesRun : ::testing::Test {
  temp_dir dir;
  void SetUp() override { std::filesystem::create_directory(at("RES_DIR0")); }
  std::string at(const std::string& name) const { return dir.path + "/" + name; }
  run_result run(const std::string& input, double timeout = 120) {
    run_result r = run_binary(KODRA_BIN, dir.path, input, timeout);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }
  std::string results() const { return read_file(at("RES_DIR0/EXAM_r")); }
};

TEST_F(MatricesRun, TheSameOneByOneMatrixTwice) {
  write_file(at("RES_DIR0/EXAM"), "? 1 1 2\n1\n? 1 1 2\n1\n");
  const std::string expected =
      "\n? 1 1 2 1      \n1\n |AUT|=  1   TRANS 0 \n\n ==  Elapsed time: T.TTs     \n"
      "\n 2 from input file  equivalent to ->> 1 from output file TR -0\n PERM COL\n 1 -> 1 ;\n"
      "END; ALL NONEQU 1\n";
  const run_result r = run("2\n10\n");
  EXPECT_EQ(mask_times(results()), expected);
  EXPECT_NE(r.out.find(" Calculate inequivalent matrices\nEND; ALL NONEQU 1\n==  Elapsed EQU time: "),
            std::string::npos)
      << r.out;
  // A second run in the same process starts from an empty store.
  run("2\n2\n10\n");
  EXPECT_EQ(mask_times(results()), expected);
}

// The results file in input order: a block for each new matrix, numbered by
// the store (not by its ordinal in the input), the equivalence line of an
// equal one between them, the end line last. "10" has no automorphism, so
// "01" corresponds to it only by swapping the columns; "11" has the swap as
// its one non-trivial automorphism (|AUT| = 2) and is the second new form.
TEST_F(MatricesRun, ResultsFileKeepsTheInputOrder) {
  write_file(at("RES_DIR0/EXAM"), "? 1 2 2\n10\n? 1 2 2\n01\n? 1 2 2\n11\n");
  run("2\n10\n");
  EXPECT_EQ(mask_times(results()),
            "\n? 1 2 2 1      \n10\n |AUT|=  1   TRANS 0 \n\n ==  Elapsed time: T.TTs     \n"
            "\n 2 from input file  equivalent to ->> 1 from output file TR -0\n PERM COL\n"
            " 1 -> 2 ; 2 -> 1 ;\n"
            "\n? 1 2 2 2      \n11\n |AUT|=  2   TRANS 0 \n\n ==  Elapsed time: T.TTs     \n"
            "END; ALL NONEQU 2\n");
}

TEST_F(MatricesRun, NoBlockGivesOnlyTheEndLine) {
  write_file(at("RES_DIR0/EXAM"), "no blocks here\n");
  const run_result r = run("2\n10\n");
  EXPECT_EQ(results(), "END; ALL NONEQU 0\n");
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex(" Calculate inequivalent matrices\nEND; ALL NONEQU 0\n"
                        "==  Elapsed EQU time: [0-9]+\\.[0-9][0-9]s     \n")))
      << r.out;
}

TEST_F(MatricesRun, MissingInputReadsOneWordAndWritesNothing) {
  const run_result r = run("5\nnofile\n\n2\nx\n10\n");
  EXPECT_NE(r.out.find("File with name RES_DIR0/nofile do not exist"
                       "===================================================="),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(file_exists(at("RES_DIR0/nofile_r")));
  // The word was taken: the menu did not see "x" as a choice, so it was shown
  // three times (at start, after 5, after 2).
  int menus = 0;
  for (std::size_t p = r.out.find("    Choose: "); p != std::string::npos;
       p = r.out.find("    Choose: ", p + 1))
    ++menus;
  EXPECT_EQ(menus, 3);
}

TEST_F(MatricesRun, ResultsFileThatCannotBeCreatedStopsTheRun) {
  write_file(at("RES_DIR0/EXAM"), "? 1 1 2\n1\n");
  std::filesystem::create_directory(at("RES_DIR0/EXAM_r"));
  const run_result r = run("2\n10\n");
  EXPECT_NE(r.out.find(" The file RES_DIR0/EXAM_r is not a regular file; nothing is written\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("END; ALL NONEQU"), std::string::npos) << r.out;
}

TEST_F(MatricesRun, BlocksWithOtherEntriesAreReportedAndSkipped) {
  // (1, 2) over GF(3) would otherwise be filed under its 0/1 part (1, 0).
  write_file(at("RES_DIR0/EXAM"), "? 1 2 2\n10\n? 1 2 3\n12\n? 1 2 3\n01\n");
  const run_result r = run("2\n10\n");
  EXPECT_NE(r.out.find(" Matrix 2 has an entry other than 0 and 1 and is skipped\n"),
            std::string::npos)
      << r.out;
  const Results parsed = parse_results(results());
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.nonequ, 1);
  ASSERT_EQ(parsed.equivalences.size(), 1u);
  EXPECT_EQ(parsed.equivalences[0].input, 3);
  EXPECT_EQ(parsed.equivalences[0].output, 1);
  check_equivalences(parsed, {Matrix{{1, 0}}, Matrix{{1, 2}}, Matrix{{0, 1}}});
}

TEST_F(MatricesRun, CodeOptionsDoNotReachTheMatricesRun) {
  // The codes menu's All options switches on codes that describe a
  // processed code; the matrices run writes only matrix blocks.
  write_file(at("RES_DIR0/EXAM"), "? 2 3 2\n110\n011\n? 2 3 2\n011\n110\n");
  run("3\n14\n16\n2\n10\n");
  const std::string text = results();
  for (const char* code_only : {" k= ", " d= ", "Weight spectrum", "Generating set",
                                "Information sets", "Generetor matrices"})
    EXPECT_EQ(text.find(code_only), std::string::npos) << code_only << "\n" << text;
  const Results parsed = parse_results(text);
  EXPECT_EQ(parsed.nonequ, 1);
  check_equivalences(parsed, {Matrix{{1, 1, 0}, {0, 1, 1}}, Matrix{{0, 1, 1}, {1, 1, 0}}});
}

TEST_F(MatricesRun, OneStoreFileWithOneSlotKeepsDistinctForms) {
  // Every form lands in the same chain; 1 x n matrices differ only in their
  // one (last) canonical row.
  write_file(at("RES_DIR0/EXAM"), "? 1 3 2\n100\n? 1 3 2\n110\n? 1 3 2\n111\n");
  const run_result r = run("12\n1\n11\n1\n2\n10\n");
  EXPECT_NE(r.out.find("END; ALL NONEQU 3\n"), std::string::npos) << r.out;
  const Results parsed = parse_results(results());
  EXPECT_EQ(parsed.nonequ, 3);
  EXPECT_EQ(parsed.blocks.size(), 3u);
  // Three records of 24 + 8 (1 + 3) + 1 bytes each.
  EXPECT_EQ(read_file(at("RES_DIR0/comp_file0")).size(), 3u * 57u);
}

TEST_F(MatricesRun, ProjectivePlaneAgainstALookAlike) {
  // PG(2,3) is the circulant of the difference set {0, 1, 3, 9} mod 13 (any
  // two rows share exactly one column); the circulant of {0, 1, 2, 4} has the
  // same row and column sums but rows 0 and 1 share two columns, so the two
  // are not equivalent. Thirty random row and column permutations of each.
  const Matrix plane = kodra_test::pg2_incidence(3);
  const Matrix other = circulant(13, {0, 1, 2, 4});
  auto common = [](const Matrix& M, int a, int b) {
    int c = 0;
    for (std::size_t j = 0; j < M[a].size(); ++j) c += M[a][j] & M[b][j];
    return c;
  };
  ASSERT_EQ(plane.size(), 13u);
  for (int a = 0; a < 13; ++a)
    for (int b = a + 1; b < 13; ++b) ASSERT_EQ(common(plane, a, b), 1);
  ASSERT_EQ(common(other, 0, 1), 2);
  for (const Matrix* M : {&plane, &other})
    for (const auto& row : *M) ASSERT_EQ(std::count(row.begin(), row.end(), 1), 4);
  std::vector<Matrix> inputs;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    inputs.push_back(kodra_test::permute_randomly(plane, 2 * seed));
    inputs.push_back(kodra_test::permute_randomly(other, 2 * seed + 1));
  }
  write_file(at("RES_DIR0/EXAM"), file_of(inputs));
  run("2\n10\n");
  const Results parsed = parse_results(results());
  EXPECT_EQ(parsed.nonequ, 2);
  EXPECT_EQ(parsed.blocks.size(), 2u);
  EXPECT_EQ(parsed.equivalences.size(), 58u);
  check_equivalences(parsed, inputs);
}

// Independent count of the classes of m x n 0/1 matrices under row and
// column permutations: the least bit pattern over all permutation pairs.
int count_classes(int m, int n) {
  std::vector<int> rows(m), cols(n);
  std::set<unsigned> forms;
  for (unsigned code = 0; code < (1u << (m * n)); ++code) {
    unsigned least = ~0u;
    for (int i = 0; i < m; ++i) rows[i] = i;
    do {
      for (int j = 0; j < n; ++j) cols[j] = j;
      do {
        unsigned v = 0;
        for (int i = 0; i < m; ++i)
          for (int j = 0; j < n; ++j)
            if (code >> (rows[i] * n + cols[j]) & 1u) v |= 1u << (i * n + j);
        least = std::min(least, v);
      } while (std::next_permutation(cols.begin(), cols.end()));
    } while (std::next_permutation(rows.begin(), rows.end()));
    forms.insert(least);
  }
  return static_cast<int>(forms.size());
}

TEST_F(MatricesRun, AllThreeByThreeMatrices) {
  ASSERT_EQ(count_classes(3, 3), 36);
  std::vector<Matrix> inputs;
  for (unsigned code = 0; code < 512; ++code) {
    Matrix M(3, std::vector<uint8_t>(3));
    for (int b = 0; b < 9; ++b) M[b / 3][b % 3] = (code >> b) & 1u;
    inputs.push_back(M);
  }
  write_file(at("RES_DIR0/EXAM"), file_of(inputs));
  const run_result r = run("2\n10\n", 300);
  std::smatch time;
  if (std::regex_search(r.out, time, std::regex("Elapsed EQU time: ([0-9.]+)s")))
    std::printf("[ info ] item 2 on the 512 matrices: %s s of processor time\n",
                time[1].str().c_str());
  const Results parsed = parse_results(results());
  EXPECT_EQ(parsed.nonequ, 36);
  EXPECT_EQ(parsed.blocks.size(), 36u);
  EXPECT_EQ(parsed.equivalences.size(), 512u - 36u);
  check_equivalences(parsed, inputs);
}

}  // namespace
}  // namespace kodra
