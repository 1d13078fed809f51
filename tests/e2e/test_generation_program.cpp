// The generation program driven through kodra-launcher, each run in a fresh
// folder: a whole run with its console and files, the prompts and their
// limits, the weight rules, brute mode, comma rows, the end of the input,
// the output read back by the equivalence program, and the state the
// programs share in one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/field.h"
#include "support/code_classes.h"
#include "support/gen_run.h"
#include "support/run_binary.h"

namespace kodra {
namespace {

struct Generation : ::testing::Test {
  temp_dir dir;
  run_result run(const std::string& input, double timeout = 120) {
    run_result r = run_binary(KODRA_LAUNCHER_BIN, dir.path, input, timeout);
    EXPECT_FALSE(r.timed_out) << "input: " << input;
    return r;
  }
  std::string at(const std::string& name) const { return dir.path + "/" + name; }
  std::string file(const std::string& name) const { return read_file(at(name)); }
};

// Item 2's answers: n, k, d, q, dw, self-orthogonal.
std::string parameters(int n, int k, int d, int q, int dw = 1, int ort = 0) {
  return "2\n" + std::to_string(n) + "\n" + std::to_string(k) + "\n" + std::to_string(d) + "\n" +
         std::to_string(q) + "\n" + std::to_string(dw) + "\n" + std::to_string(ort) + "\n";
}

int blocks(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '?')); }

TEST_F(Generation, HammingRunWithItsFiles) {
  const run_result r = run("3\n" + parameters(7, 4, 3, 2) + "5\n2\n1\n9\n4\n");
  EXPECT_EQ(r.status, 0);
  const std::size_t end = r.out.find("\n RES 0    0   0   0 ==  Elapsed time: ");
  ASSERT_NE(end, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" BR="), std::string::npos);  // no progress line in a short run
  EXPECT_NE(r.out.find("s\n Constructed codes: 1\n==========================\n\t Generating", end),
            std::string::npos);
  const std::string out = file("7_4_3.2");
  EXPECT_NE(out.find("?4 7 2 1\n"), std::string::npos);
  EXPECT_NE(out.find("\n 168 \n"), std::string::npos);
  EXPECT_EQ(blocks(file("7_4_3.2h")), 0);
  EXPECT_TRUE(file_exists(at("7_4_3.2inf")));
  const std::string settings = file("settings");
  const std::string head =
      "7  N\n4  K\n3  D\n2  Q\n1  W div\n0  ORT\n2  DD\n0  LEVof PARALEL\n0  BF\n0  LevBF\n";
  EXPECT_EQ(settings.substr(0, head.size()), head);
  EXPECT_NE(settings.find("0   WEIGHT1\n0   WEIGHT2\n1   WEIGHT3\n"), std::string::npos);
  EXPECT_NE(settings.find("320    PROPORTIONAL2\n"), std::string::npos);
  EXPECT_TRUE(file_exists(at("RES_DIR/sol.4")));
  EXPECT_TRUE(file_exists(at("RES_DIR/comp_file")));
}

TEST_F(Generation, PromptLimits) {
  // q: only 2 and the prime powers up to 64; k: at most n.
  const run_result r = run("3\n2\n3\n5\n2\n1\n6\n1\n65\n3\n1\n0\n9\n4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n Enter k = ENTER THE INTEGER BETWEEN 1 and 3 "), std::string::npos);
  const std::string refused = "\n Enter q =  q must be 2 or a prime power up to 64";
  std::size_t count = 0;
  for (std::size_t at = r.out.find(refused); at != std::string::npos; at = r.out.find(refused, at + 1))
    ++count;
  EXPECT_EQ(count, 3u);  // 6, 1 and 65
  EXPECT_NE(r.out.find("Generate [3,2,1;3]"), std::string::npos);
  // Brute mode needs n + k <= 319.
  const run_result b = run("3\n" + parameters(300, 30, 2, 2) + "6\n9\n4\n");
  EXPECT_EQ(b.status, 0);
  EXPECT_NE(b.out.find(" Brute generation needs n + k <= 319; n + k = 330\n"), std::string::npos);
  EXPECT_FALSE(file_exists(at("300_30_2.2b")));
}

TEST_F(Generation, WeightRulesAndItemThree) {
  // q = 2, ORT 0, weights 4, 8, 12 only: doubly even, so ORT becomes 1.
  run("3\n" + parameters(12, 2, 4, 2, 4) + "1\n9\n4\n");
  EXPECT_NE(file("settings").find("\n1  ORT\n"), std::string::npos);
  EXPECT_NE(file("12_2_4.2").find("self orthogonal 1,"), std::string::npos);
  // q = 2, ORT 1, weights 4..8: 5 and 7 go, 6 stays.
  run("3\n" + parameters(8, 2, 4, 2, 1, 1) + "1\n9\n4\n");
  EXPECT_NE(file("settings").find("1   WEIGHT4\n0   WEIGHT5\n1   WEIGHT6\n0   WEIGHT7\n1   WEIGHT8\n"),
            std::string::npos);
  // q = 3, ORT 0, weight 4 allowed: ORT stays 0.
  run("3\n" + parameters(6, 2, 3, 3) + "1\n9\n4\n");
  EXPECT_NE(file("settings").find("\n0  ORT\n"), std::string::npos);
  // Item 3: Y keeps a weight, n switches it off; weights already off are
  // not offered.
  const run_result r = run("3\n" + parameters(5, 2, 2, 2) + "3\nY\nn\ny\nN\n3\nY\ny\n1\n9\n4\n");
  EXPECT_NE(r.out.find("\n Weight 5 (y/n): "), std::string::npos);
  EXPECT_NE(r.out.find(" wt1= 2, wt2= 4,\n"), std::string::npos);
  EXPECT_NE(file("5_2_2.2").find("   Possible weights: \n 2 4\n"), std::string::npos);
}

TEST_F(Generation, BruteModeNamesAndColumns) {
  const run_result r = run("3\n" + parameters(7, 3, 3, 2) + "6\n1\n9\n4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Enter  starting dimension < 3 :"), std::string::npos);
  const std::string out = file("7_3_3.2b");
  EXPECT_NE(out.find(" Brute gen:\n n=7  k=3  d=3 q=2 ; divisible by 1  ; self orthogonal 0 ; dual distance 1\n"),
            std::string::npos);
  EXPECT_EQ(blocks(out), 5);  // the [7,3,>=3] codes with zero coordinates allowed
  EXPECT_NE(out.find("?3 7 2 1\n"), std::string::npos);
  // After the run the menu shows n = 7 again.
  EXPECT_NE(r.out.rfind("Generate [7,3,3;2]"), std::string::npos);
  EXPECT_NE(file("settings").find("\n1  BF\n1  LevBF\n"), std::string::npos);
}

TEST_F(Generation, RowsOverElevenElementsHaveCommas) {
  run("3\n" + parameters(4, 2, 3, 11) + "5\n2\n1\n9\n4\n");
  const std::string out = file("4_2_3.11");
  ASSERT_GT(blocks(out), 0);
  const std::size_t head = out.find("?2 4 11 1\n");
  ASSERT_NE(head, std::string::npos);
  const std::string row = out.substr(head + 10, out.find('\n', head + 10) - head - 10);
  EXPECT_EQ(std::count(row.begin(), row.end(), ','), 4) << row;
}

TEST_F(Generation, EndOfInput) {
  // At the menu: Exit, then the launcher ends with status 0.
  run_result r = run("3\n");
  EXPECT_EQ(r.status, 0);
  // At a prompt: the program ends.
  r = run("3\n2\n7\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\n End of input\n"), std::string::npos);
  r = run("3\n2\n7\n4\n3\n2\n1\n0\n3\n");
  EXPECT_NE(r.out.find("\n End of input\n"), std::string::npos);
}

// Every output file read back by the equivalence program in the same process
// holds only inequivalent codes. Over GF(4) the real-automorphism form
// (item 9) decides the same semilinear equivalence as the generation.
TEST_F(Generation, OutputReadBackHasNoEquivalentCodes) {
  const struct {
    int n, k, d, q, dd;
  } cases[] = {{9, 4, 2, 2, 0}, {8, 3, 3, 2, 2}, {7, 3, 2, 3, 0}, {7, 4, 3, 3, 2},
               {6, 3, 2, 4, 0}, {7, 3, 4, 4, 2}, {6, 3, 2, 5, 0}, {6, 2, 3, 7, 2}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.n) + "_" + std::to_string(c.k) + "_" +
                             std::to_string(c.d) + "." + std::to_string(c.q);
    SCOPED_TRACE(name);
    const std::string real = c.q == 4 ? "9\n" : "";
    const run_result r = run("3\n" + parameters(c.n, c.k, c.d, c.q) + "5\n" + std::to_string(c.dd == 0 ? 1 : c.dd) +
                             "\n1\n9\n1\n5\n../" + name + "\n" + real + "1\n10\n4\n");
    EXPECT_EQ(r.status, 0);
    const int count = blocks(file(name));
    ASSERT_GT(count, 1);
    EXPECT_NE(r.out.find(" Constructed codes: " + std::to_string(count) + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("END; ALL NONEQU " + std::to_string(count) + "\n"), std::string::npos);
  }
}

// [8,4,3] codes over GF(16) without weight 5 and with dual distance 3: five
// classes under monomial maps with one automorphism of the field. Four are
// direct sums of two [4,2,3] codes, among them C1 + C1 and C1 + s(C1), C1
// the code of the points (1:12), (1:13), (1:14), (1:15) and s(a) = a^2
// (14400 maps each): their classes and orders are decided from their
// summands here, and the fifth is indecomposable, so the five are pairwise
// inequivalent. Read back, both forms of the equivalence program agree.
TEST_F(Generation, DirectSumsWithAFieldAutomorphismOnOneSummandAreListed) {
  const std::string name = "8_4_3.16";
  // Item 3 switches weights 3..8 on or off: 5 off; item 5: dual distance 3.
  const std::string generation = "3\n" + parameters(8, 4, 3, 16) + "3\ny\ny\nn\ny\ny\ny\n5\n3\n1\n9\n";
  const run_result r = run(generation + "1\n5\n../" + name + "\n1\n9\n1\n10\n4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" Constructed codes: 5\n"), std::string::npos) << r.out;
  std::size_t runs = 0;
  for (std::size_t at = r.out.find("END; ALL NONEQU 5\n"); at != std::string::npos;
       at = r.out.find("END; ALL NONEQU 5\n", at + 1))
    ++runs;
  EXPECT_EQ(runs, 2u) << "both forms";

  set_field(16);
  const std::vector<generated_code> codes = parse_generated(file(name));
  ASSERT_EQ(codes.size(), 5u);
  const kodra_test::Rows C1 = {{1, 1, 1, 1}, {12, 13, 14, 15}};
  const kodra_test::Rows sC1 = kodra_test::frobenius_image(C1, 16, 1);
  auto sum = [](const kodra_test::Rows& A, const kodra_test::Rows& B) {
    kodra_test::Rows S;
    for (const auto& row : A) S.push_back({row[0], row[1], row[2], row[3], 0, 0, 0, 0});
    for (const auto& row : B) S.push_back({0, 0, 0, 0, row[0], row[1], row[2], row[3]});
    return S;
  };
  std::vector<kodra_test::Rows> sums = {sum(C1, C1), sum(C1, sC1)};
  std::vector<std::string> orders;
  int indecomposable = 0;
  for (const generated_code& g : codes) {
    int zeros = 0;
    if (kodra_test::code_components(g.rows, zeros).size() == 1) {
      ++indecomposable;
      continue;
    }
    sums.push_back(g.rows);
    orders.push_back(g.order);
  }
  EXPECT_EQ(indecomposable, 1);
  const auto classes = kodra_test::semilinear_classes_by_components(sums, 16);
  EXPECT_EQ(classes[0].order, "14400");
  EXPECT_EQ(classes[1].order, "14400");
  std::set<std::string> generated;
  for (std::size_t i = 2; i < sums.size(); ++i) {
    generated.insert(classes[i].key);
    EXPECT_EQ(orders[i - 2], classes[i].order) << "sum " << i - 1;
  }
  EXPECT_EQ(generated.size(), sums.size() - 2) << "the sums are pairwise inequivalent";
  EXPECT_EQ(generated.count(classes[0].key), 1u) << "C1 + C1";
  EXPECT_EQ(generated.count(classes[1].key), 1u) << "C1 + s(C1)";
}

// Launcher 1 (a codes run), 3 (a generation run), 1 again: the equivalence
// program still works in its folder with its own store, and the
// generation's class sizes do not colour its codes.
TEST_F(Generation, EquivalenceBeforeAndAfterAGeneration) {
  std::filesystem::create_directory(at("RES_DIR0"));
  write_file(at("RES_DIR0/EXAM"), "? 2 6 3\n101120\n011201\n");
  // One ternary code, its columns permuted and scaled and its rows mixed.
  write_file(at("RES_DIR0/perm"),
             "? 2 6 3\n101120\n011201\n? 2 6 3\n120221\n202211\n? 2 6 3\n212201\n022111\n");
  const run_result r = run("1\n1\n10\n3\n" + parameters(7, 3, 3, 3) + "1\n9\n1\n5\nperm\n1\n10\n4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(file("RES_DIR0/perm_r").find("END; ALL NONEQU 1\n"), std::string::npos) << r.out;
  EXPECT_NE(file("RES_DIR0/EXAM_r").find("END; ALL NONEQU 1\n"), std::string::npos);
  EXPECT_TRUE(file_exists(at("RES_DIR0/comp_file0")));
  EXPECT_TRUE(file_exists(at("RES_DIR/comp_file")));
}

// A generation run, then the isoduality check in the same process: every
// isodual code of the input is reported.
TEST_F(Generation, IsodualityAfterAGeneration) {
  std::filesystem::create_directory(at("RES_DIR"));
  write_file(at("RES_DIR/inp_iso.txt"),
             "?4 8 2\n11000000\n00110000\n00001100\n00000011\n"
             "?4 8 2\n11110000\n00111100\n00001111\n01010101\n"
             "?3 6 2\n100011\n010101\n001110\n"
             "?2 4 2\n1000\n0111\n");
  const run_result r = run("3\n" + parameters(8, 4, 2, 2, 2, 1) + "5\n2\n1\n8\n4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" Constructed codes: 2\n"), std::string::npos);
  const std::string out = file("RES_DIR/out_iso.txt");
  int reports = 0;
  for (std::size_t a = out.find("\n? "); a != std::string::npos; a = out.find("\n? ", a + 1)) ++reports;
  EXPECT_EQ(reports, 3);
  // Item 8 returns to the launcher.
  EXPECT_LT(r.out.rfind("Generating  Linear Codes"), r.out.rfind("Linear Codes manipulator"));
}

// A run whose first level file would pass 1 GB is refused before anything
// is written: [10,3,>=4] over GF(64) seeds one record for every composition
// of the first row's w - 1 ones into the 63 non-zero values, w = 4..8, that
// is sum C(w + 61, 62) = C(65,3) + C(66,4) + C(67,5) + C(68,6) + C(69,7) =
// 1198772640 records, and [20,10,1] over GF(49) sum over w = 1..11 of
// C(w + 46, 47) = C(58,10) = 52179482355. Neither run writes sol.1, its output
// file or the line of constructed codes; the menu comes back and the end of
// the input ends the program. Files and memory are bounded, so a run that
// seeded regardless would fail here instead of filling the disk.
TEST_F(Generation, FirstLevelPastTheFileBoundIsRefused) {
  const struct {
    int n, k, d, q;
    const char* count;
  } cases[] = {{10, 3, 4, 64, "1198772640"}, {20, 10, 1, 49, "52179482355"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const temp_dir here;
    const std::string input = "3\n" + parameters(c.n, c.k, c.d, c.q) + "1\n9\n4\n";
    const run_result r = run_binary_bounded(KODRA_LAUNCHER_BIN, here.path, input, uint64_t{1} << 30,
                                            uint64_t{64} << 20, 60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    const std::string line = std::string("\n The first level of this run has ") + c.count +
                             " records: RES_DIR/sol.1 would take ";
    const std::size_t at = r.out.find(line);
    ASSERT_NE(at, std::string::npos) << r.out.substr(0, 3000);
    EXPECT_NE(r.out.find(" MiB, more than the 1024 MiB allowed; the run is refused\n", at), std::string::npos);
    EXPECT_EQ(r.out.find("Constructed codes"), std::string::npos);
    EXPECT_NE(r.out.find("\tChoose:", at), std::string::npos);  // the menu again
    const std::string name = std::to_string(c.n) + "_" + std::to_string(c.k) + "_" +
                             std::to_string(c.d) + "." + std::to_string(c.q);
    EXPECT_FALSE(file_exists(here.path + "/RES_DIR/sol.1"));
    EXPECT_FALSE(file_exists(here.path + "/" + name));
    EXPECT_FALSE(file_exists(here.path + "/" + name + "h"));
  }
}

// Runs whose candidates could select millions of codewords, but select far
// fewer, start: binary [48,24] and GF(4) [24,12] with every weight allowed.
// They would run for long; they are killed after two seconds, by which time
// the run's output file and its first level file exist (a run refused at
// its start creates neither).
TEST_F(Generation, LargeFeasibleRunsStart) {
  const struct {
    int n, k, q;
  } cases[] = {{48, 24, 2}, {24, 12, 4}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.n) + "_" + std::to_string(c.k) + "_1." + std::to_string(c.q);
    SCOPED_TRACE(name);
    const temp_dir here;
    const std::string input = "3\n" + parameters(c.n, c.k, 1, c.q) + "1\n9\n4\n";
    const run_result r = run_binary_bounded(KODRA_LAUNCHER_BIN, here.path, input, uint64_t{1} << 30,
                                            uint64_t{64} << 20, 2);
    EXPECT_TRUE(r.timed_out || r.status == 0) << r.status;
    EXPECT_EQ(r.out.find("refused"), std::string::npos) << r.out.substr(0, 3000);
    EXPECT_TRUE(file_exists(here.path + "/" + name));
    EXPECT_TRUE(file_exists(here.path + "/RES_DIR/sol.1"));
  }
}

}  // namespace
}  // namespace kodra
