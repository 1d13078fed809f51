// Menu item 1, the classification of codes, driven through the built
// binary: the results file of the default options, the real form, the
// equivalence lines switched on in the codes print menu, and a missing input.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/file_run_output.h"
#include "support/run_binary.h"

namespace kodra {
namespace {

const char* const kHamming = "? 4 7 2\n1000011\n0100101\n0010110\n0001111\n";
// The same code with columns 1 and 7 exchanged, row 2 added to row 1.
const char* const kHammingImage = "? 4 7 2\n0100111\n1100100\n0010110\n1001110\n";
const char* const kRepetition = "? 1 6 2\n111111\n";

struct CodesRun : ::testing::Test {
  temp_dir dir;
  void SetUp() override { std::filesystem::create_directory(dir.path + "/RES_DIR0"); }
  run_result run(const std::string& exam, const std::string& input) {
    write_file(dir.path + "/RES_DIR0/EXAM", exam);
    run_result r = run_binary(KODRA_BIN, dir.path, input, 120);
    EXPECT_FALSE(r.timed_out) << "input: " << input;
    EXPECT_EQ(r.status, 0);
    return r;
  }
  std::string results() const { return read_file(dir.path + "/RES_DIR0/EXAM_r"); }
};

// Elapsed times vary; the factor line of the group order depends on the
// search, only its product is fixed: both are masked.
std::string masked(const std::string& text) {
  std::string s = std::regex_replace(text, std::regex(R"(Elapsed time: \d+\.\d\ds)"), "Elapsed time: T");
  return std::regex_replace(s, std::regex(R"((TRANS \d \n)(\d+\*)+\d+ \n )"), "$1F");
}

TEST_F(CodesRun, DefaultOptionsWriteTheCodeItsGroupAndTime) {
  const run_result r = run(std::string(kHamming) + "text between blocks\n" + kHammingImage + kRepetition,
                           "1\n10\n");
  EXPECT_NE(r.out.find("END; ALL NONEQU 2\n==  Elapsed EQU time: "), std::string::npos) << r.out;
  EXPECT_EQ(masked(results()),
            "\n? 4 7 2 1      \n1000011\n0100101\n0010110\n0001111\n |AUT|=  168   TRANS 0 \nF"
            "\n ==  Elapsed time: T     \n"
            "\n? 1 6 2 2      \n111111\n |AUT|=  1   TRANS 1 \n"
            "\n ==  Elapsed time: T     \n"
            "END; ALL NONEQU 2\n");
}

TEST_F(CodesRun, RealAutomorphismFormGivesTheGroupOnCoordinates) {
  run(kRepetition, "9\n1\n10\n");
  EXPECT_NE(results().find(" |AUT|=  720   TRANS 0 \n"), std::string::npos) << results();
}

TEST_F(CodesRun, CodesMenuOption11WritesTheEquivalenceLines) {
  run(std::string(kHamming) + kHammingImage, "3\n11\n15\n10\n");
  const std::string text = results();
  const std::regex line(R"(\n 2 from input file  equivalent to ->> 1 from output file TR -0\n PERM COL\n)"
                        R"(( \d+ -> \d+ ;){7}\nEND; ALL NONEQU 1\n$)");
  EXPECT_TRUE(std::regex_search(text, line)) << text;
  // Coordinates 2..6 keep their places up to the automorphisms of the
  // code, so only check that the map is a permutation of 1..7.
  std::string seen(7, '.');
  const std::regex pair(R"( (\d+) -> (\d+) ;)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pair); it != std::sregex_iterator(); ++it)
    seen[static_cast<std::size_t>(std::stoi((*it)[2].str()) - 1)] = 'x';
  EXPECT_EQ(seen, "xxxxxxx");
}

TEST_F(CodesRun, MissingInputIsReportedAndWritesNothing) {
  const run_result r = run("", "5\nnofile\n\n1\nx\n10\n");
  EXPECT_NE(r.out.find("File with name RES_DIR0/nofile do not exist"), std::string::npos) << r.out;
  EXPECT_FALSE(file_exists(dir.path + "/RES_DIR0/nofile_r"));
}

// A block over a field without tables (q = 6) or with an entry outside the
// field is named and skipped; the blocks around it are still classified, in
// the codes run (item 1) and the matrices run (item 2).
TEST_F(CodesRun, BlocksThatCannotBeCodesAreSkippedAndTheRunGoesOn) {
  const std::string exam = std::string(kHamming) + "? 1 3 6\n123\n? 1 3 11\n12,0,1,\n" + kRepetition;
  for (const char* item : {"1\n10\n", "2\n10\n"}) {
    const run_result r = run(exam, item);
    EXPECT_NE(r.out.find("Block 2 is over 6 elements, a field size without tables, and is skipped"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("END; ALL NONEQU 2\n"), std::string::npos) << r.out;
    EXPECT_FALSE(file_exists(dir.path + "/ERRORq.txt"));
  }
}

// The memory of a code's incidence matrix is estimated before the matrix
// is built. In the real form over GF(64) a code of length n with S selected
// words has 63 S + 126 n rows and 126 n columns, held by its ones when that
// large. The [10402,3] code whose column j is (1, j mod 64, (j div 64) mod
// 64) stays below the column limit with 1310652 columns; its 2210 selected
// words give 1449882 rows and some hundred million ones, past 4 GiB: it is
// named and skipped, and the Hamming code after it is classified. The run
// is bounded, so a matrix built regardless fails the test instead of
// exhausting the machine.
TEST_F(CodesRun, CodesPastTheMemoryBoundAreSkipped) {
  std::string exam = "? 3 10402 64\n";
  for (int j = 0; j < 10402; ++j) exam += "1,";
  exam += "\n";
  for (int j = 0; j < 10402; ++j) exam += std::to_string(j % 64) + ",";
  exam += "\n";
  for (int j = 0; j < 10402; ++j) exam += std::to_string((j / 64) % 64) + ",";
  exam += "\n" + std::string(kHamming);
  write_file(dir.path + "/RES_DIR0/EXAM", exam);
  const run_result r = run_binary_bounded(KODRA_BIN, dir.path, "9\n1\n10\n", uint64_t{3} << 29, 0, 120);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  const std::regex skipped(R"( Code (\d) needs (\d+) MiB for its incidence matrix of (\d+) x (\d+) \(limit 4096 MiB\) and is skipped\n)");
  std::vector<std::string> shapes;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), skipped); it != std::sregex_iterator(); ++it) {
    shapes.push_back((*it)[1].str() + ": " + (*it)[3].str() + " x " + (*it)[4].str());
    EXPECT_GT(std::stoll((*it)[2].str()), 4096);
  }
  EXPECT_EQ(shapes, (std::vector<std::string>{"1: 1449882 x 1310652"})) << r.out;
  EXPECT_NE(r.out.find("END; ALL NONEQU 1\n"), std::string::npos);
  EXPECT_NE(results().find(" |AUT|=  168   TRANS 0 \n"), std::string::npos) << results();
  EXPECT_FALSE(file_exists(dir.path + "/ERRORq.txt"));
}

// One automorphism of the field for the whole code, in item 1 (both forms)
// and the file-to-file runs 333 and 111. C1 = the [4,2,3] code of the
// points (1:12), (1:13), (1:14), (1:15) over GF(16), s(a) = a^2: C1 + C1 and
// C1 + s(C1) are not equivalent, each has 14400 semilinear maps (60 monomial
// maps of C1, the exchange of the summands or none, and the automorphisms
// of the field that keep the code: s^0, s^2 for C1 + C1; all four for
// C1 + s(C1), s and s^3 exchanging the classes of the summands: 2 * 60^2 * 2
// = 60^2 * 4). The hexacode (2160) with a zero column: 2160 * 3 = 6480; the
// zero code of length 4 over GF(4): 4! 3^4 2 = 3888. Block 5 is s applied
// to block 2, its halves exchanged.
TEST_F(CodesRun, OneFieldAutomorphismActsOnTheWholeCode) {
  const std::string exam =
      "? 4 8 16\n1,1,1,1,0,0,0,0,\n12,13,14,15,0,0,0,0,\n0,0,0,0,1,1,1,1,\n0,0,0,0,12,13,14,15,\n"
      "? 4 8 16\n1,1,1,1,0,0,0,0,\n12,13,14,15,0,0,0,0,\n0,0,0,0,1,1,1,1,\n0,0,0,0,15,14,11,10,\n"
      "? 3 7 4\n1001220\n0102120\n0012210\n"
      "? 2 4 4\n0000\n0000\n"
      "? 4 8 16\n0,0,0,0,1,1,1,1,\n0,0,0,0,15,14,11,10,\n1,1,1,1,0,0,0,0,\n10,11,9,8,0,0,0,0,\n";
  const std::vector<std::string> orders = {"14400", "14400", "6480", "3888"};
  struct Run {
    const char* input;
    const char* count_line;
  };
  const Run runs[] = {{"1\n10\n", "END; ALL NONEQU 4\n"},
                      {"9\n1\n10\n", "END; ALL NONEQU 4\n"},
                      {"333\n10\n", "5  ne=4\n"},
                      {"111\n10\n", "5  ne=4\n"}};
  for (const Run& run_case : runs) {
    const std::string item = run_case.input;
    SCOPED_TRACE(item);
    const run_result r = run(exam, item);
    const kodra_test::run_output o = kodra_test::parse_run_output(results());
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.blocks.size(), orders.size());
    for (std::size_t i = 0; i < orders.size(); ++i) EXPECT_EQ(o.blocks[i].order, orders[i]) << "block " << i + 1;
    EXPECT_NE(r.out.find(run_case.count_line), std::string::npos);
    if (item == "111\n10\n") {
      ASSERT_EQ(o.equivalences.size(), 1u);
      EXPECT_EQ(o.equivalences[0].input, 5);
      EXPECT_EQ(o.equivalences[0].output, 2);
    }
  }
}

TEST_F(CodesRun, EndOfInputAfterTheRunEndsTheProgram) {
  const run_result r = run(kHamming, "1\n");
  EXPECT_NE(r.out.find("END; ALL NONEQU 1\n"), std::string::npos);
}

}  // namespace
}  // namespace kodra
