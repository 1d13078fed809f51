// The hidden items of the equivalence menu (333, 111, 33, 34, 101) on small
// files, driven through the built binary, each case in a fresh folder.
// Group orders come from mathematics: the simplex [7,3,4] has GL(3,2)
// (168); the conic of PG(2,5) is stabilised by PGL(2,5) (120); the
// hexacode's six points form a hyperoval of PG(2,4), stabilised by a group
// of order 720 in PGammaL(3,4); a set of four points of PG(1,q) is
// stabilised in PGL(2,q) by 8 elements when it is harmonic, by 12 when it is
// equianharmonic (checked here by running over all of PGL(2,7)).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/file_run_output.h"
#include "support/run_binary.h"

namespace kodra {
namespace {

using kodra_test::block_text;
using kodra_test::parse_run_frame;
using kodra_test::parse_run_output;
using kodra_test::run_frame;
using kodra_test::run_output;
using Rows = std::vector<std::vector<int>>;

const Rows simplex_2_3 = {{0, 0, 0, 1, 1, 1, 1}, {0, 1, 1, 0, 0, 1, 1}, {1, 0, 1, 0, 1, 0, 1}};
const Rows conic_5 = {{1, 1, 1, 1, 1, 0}, {0, 1, 2, 3, 4, 0}, {0, 1, 4, 4, 1, 1}};
const Rows hexacode = {{1, 0, 0, 1, 2, 2}, {0, 1, 0, 2, 1, 2}, {0, 0, 1, 2, 2, 1}};
const Rows ext_hamming = {{1, 1, 1, 1, 0, 0, 0, 0},
                          {0, 0, 1, 1, 1, 1, 0, 0},
                          {0, 0, 0, 0, 1, 1, 1, 1},
                          {0, 1, 0, 1, 0, 1, 0, 1}};

struct HiddenRun : ::testing::Test {
  temp_dir dir;
  void SetUp() override { std::filesystem::create_directory(at("RES_DIR0")); }
  std::string at(const std::string& name) const { return dir.path + "/" + name; }
  void input(const std::string& text) const { write_file(at("RES_DIR0/EXAM"), text); }
  run_result run(const std::string& stdin_text, double timeout = 60) const {
    run_result r = run_binary(KODRA_BIN, dir.path, stdin_text, timeout);
    EXPECT_FALSE(r.timed_out) << stdin_text;
    EXPECT_EQ(r.status, 0) << stdin_text << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    return r;
  }
  run_output output() const {
    const run_output o = parse_run_output(read_file(at("RES_DIR0/EXAM_r")));
    EXPECT_TRUE(o.ok) << read_file(at("RES_DIR0/EXAM_r"));
    return o;
  }
};

// Item 101 keeps a code under its ordinal exactly when its hull is {0}.
TEST_F(HiddenRun, LcdFilterKeepsTheCodesWithTrivialHull) {
  input(block_text({{1, 1, 1}}, 2) +                 // 1: G G^T = 1, kept
        block_text(ext_hamming, 2) +                 // 2: self-dual, dropped
        block_text({{1, 1, 0}}, 2) +                 // 3: zero column; 11 is self-orthogonal
        block_text({{1, 0, 0, 0}, {0, 0, 1, 0}}, 3) +  // 4: zero columns; G G^T = I, kept
        block_text({{1, 0, 1, 1}, {0, 1, 1, 2}}, 3) +  // 5: the tetracode, self-dual
        block_text({{1, 2}}, 5) +                    // 6: 1 + 4 = 0 over GF(5)
        block_text({{1, 1}}, 5));                    // 7: kept
  const run_result r = run("101\n10\n");
  EXPECT_EQ(read_file(at("RES_DIR0/EXAM_r")),
            "\n? 1 3 2 1 \n111\n"
            "\n? 2 4 3 4 \n1000\n0010\n"
            "\n? 1 2 5 7 \n11\n"
            "END; ALL NONEQU 0\n");
  EXPECT_NE(r.out.find("END; ALL NONEQU 0\n==  Elapsed EQU time: "), std::string::npos);
}

TEST_F(HiddenRun, GeometryRunGivesTheOrderOfThePointSetStabiliser) {
  const Rows conic_copy = {{0, 1, 1, 1, 1, 1}, {0, 4, 3, 2, 1, 0}, {1, 2, 0, 0, 2, 1}};
  input(block_text(simplex_2_3, 2) + block_text(conic_5, 5) + block_text(hexacode, 4) +
        // The conic with its columns reversed and row 1 added to row 3: equal.
        block_text(conic_copy, 5) +
        // The simplex with a repeated and a zero column: another point
        // multiset.
        block_text({{0, 0, 0, 1, 1, 1, 1, 1, 0}, {0, 1, 1, 0, 0, 1, 1, 1, 0}, {1, 0, 1, 0, 1, 0, 1, 1, 0}}, 2));
  const run_result r = run("33\n10\n");
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), 4u);
  EXPECT_EQ(o.blocks[0].order, "168");
  EXPECT_EQ(o.blocks[1].order, "120");
  EXPECT_EQ(o.blocks[2].order, "720");
  // The point 7 counted twice: the stabiliser of a point in GL(3,2).
  EXPECT_EQ(o.blocks[3].order, "24");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o.blocks[i].number, i + 1);
  ASSERT_EQ(o.equivalences.size(), 1u);
  EXPECT_EQ(o.equivalences[0].input, 4);
  EXPECT_EQ(o.equivalences[0].output, 2);
  const run_frame f = parse_run_frame(r.out);
  ASSERT_TRUE(f.ok) << r.out;
  EXPECT_EQ(f.blocks, 5);
  EXPECT_EQ(f.ne, 4);
  EXPECT_EQ(f.count_lines, 1);
  // The conic's coarse group S_6 is not linear; the hexacode always takes
  // the finer structure; so do both conics.
  EXPECT_TRUE(std::regex_match(f.elapsed_line,
                               std::regex(R"(==  Elapsed time: \d+\.\d\ds  WRONg \d+ alllpg 3 numpr 0  allaut \d+)")))
      << f.elapsed_line;
}

TEST_F(HiddenRun, MissingInputOpensAndEmptiesNothing) {
  // Each hidden item on a missing input: the message, the pause word, the
  // menu again, no output file. Repeated often enough that a run leaking
  // its store handles would run out of file descriptors.
  std::string stdin_text = "5\nnofile\n\n";
  for (int i = 0; i < 30; ++i)
    for (const char* item : {"333", "111", "33", "34", "101"})
      stdin_text += std::string(item) + "\nword\n";
  write_file(at("RES_DIR0/EXAM"), block_text(simplex_2_3, 2));
  stdin_text += "5\nEXAM\n\n33\n10\n";
  const run_result r = run(stdin_text);
  int messages = 0;
  for (std::size_t p = r.out.find("File with name RES_DIR0/nofile do not exist");
       p != std::string::npos; p = r.out.find("File with name RES_DIR0/nofile do not exist", p + 1))
    ++messages;
  EXPECT_EQ(messages, 150);
  EXPECT_FALSE(file_exists(at("RES_DIR0/nofile_r")));
  const run_output o = output();
  ASSERT_EQ(o.blocks.size(), 1u);
  EXPECT_EQ(o.blocks[0].order, "168");
}

TEST_F(HiddenRun, OutputThatIsTheInputIsRefused) {
  const std::string text = block_text(simplex_2_3, 2);
  input(text);
  for (const char* item : {"333", "111", "33", "34"}) {
    const run_result r = run(std::string("88\nEXAM\n") + item + "\n10\n");
    EXPECT_NE(r.out.find(" The file RES_DIR0/EXAM is the input file RES_DIR0/EXAM; nothing is written\n"),
              std::string::npos)
        << item;
    EXPECT_EQ(read_file(at("RES_DIR0/EXAM")), text) << item;
  }
}

}  // namespace
}  // namespace kodra
