// The two print-option menus driven through standard input of the built
// binary: their texts, toggling, "Noting", "All options", Start and Exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/run_binary.h"

namespace kodra {
namespace {

const char* const codes_items[] = {
    "1. Generator matrix\n",
    "2. Rank of the matrix\n",
    "3. Systematic coordinates \n",
    "4. Matrices with different systematic coordinates \n",
    "5. Minimum distance \n",
    "6. Spectrum (or partial spectrum) \n",
    "7. Generating set of codewords \n",
    "8. Order of automorphism group AUT \n",
    "9. Generators of AUT by coordinates \n",
    "10. Coordinates' orbits  \n",
    "11. Additional information \n",
    "12. Elapsed time \n",
};

const char* const matrices_items[] = {
    "1. Matrix\n",
    "2. Order of automorphism group AUT \n",
    "3. Generators of AUT by columns \n",
    "4. Generators of AUT by rows \n",
    "5. Orbits of columns  \n",
    "6. Orbits of rows \n",
    "7. Additional information \n",
    "8. Elapsed time \n",
};

// The menus with " yes " before the items in `on` (item numbers).
std::string codes_menu(const std::set<int>& on) {
  std::string s = "\n What to print in the output file? \n \n";
  for (int i = 1; i <= 12; ++i) s += (on.count(i) ? " yes " : "     ") + std::string(codes_items[i - 1]);
  return s + "     13. Noting\n     14. All options\n     15. Start\n     16. Exit\n\tChoose:";
}

std::string matrices_menu(const std::set<int>& on) {
  std::string s = "\n What to print in the output file for matrices? \n \n";
  for (int i = 1; i <= 8; ++i)
    s += (on.count(i) ? " yes " : "     ") + std::string(matrices_items[i - 1]);
  return s + "     9. Noting\n     10. All options\n     11. Start\n     12. Exit\n\tChoose:";
}

// Standard output with every equivalence-menu screen removed, leaving the
// print menus and what the runs wrote.
std::string without_main_menu(std::string out) {
  const std::string first = "====================================================\n";
  const std::string last = "    Choose: ";
  for (std::size_t at = out.find(first); at != std::string::npos; at = out.find(first)) {
    const std::size_t end = out.find(last, at);
    if (end == std::string::npos) break;
    out.erase(at, end + last.size() - at);
  }
  return out;
}

struct PrintMenus : ::testing::Test {
  temp_dir dir;
  run_result run(const std::string& input) {
    run_result r = run_binary(KODRA_BIN, dir.path, input, 60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }
  std::string at(const std::string& name) const { return dir.path + "/" + name; }
};

TEST_F(PrintMenus, DefaultsAndExit) {
  // At start codes 1, 31 and 39 are on.
  EXPECT_EQ(without_main_menu(run("3\n16\n10\n").out), codes_menu({1, 8, 12}));
  EXPECT_EQ(without_main_menu(run("4\n12\n10\n").out), matrices_menu({1, 2, 8}));
}

TEST_F(PrintMenus, TogglingTwiceRestoresAndValuesOutsideShowTheMenuAgain) {
  const run_result r = run("3\n11\n11\n-1\n17\n0\nxyz\n2\n16\n10\n");
  const std::set<int> start = {1, 8, 12};
  EXPECT_EQ(without_main_menu(r.out), codes_menu(start) + codes_menu({1, 8, 11, 12}) +
                                          codes_menu(start) + codes_menu(start) +
                                          codes_menu(start) + codes_menu(start) +
                                          codes_menu(start) + codes_menu({1, 2, 8, 12}));
}

TEST_F(PrintMenus, NotingAndAllOptionsAreSharedBetweenTheMenus) {
  // All options of the codes menu switch on codes 1, 31, 32, 34, 41 and 39
  // among the matrix options; codes 33 and 35 stay off.
  const run_result r = run("3\n13\n14\n16\n4\n9\n10\n13\n12\n10\n");
  const std::set<int> all_codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(without_main_menu(r.out),
            codes_menu({1, 8, 12}) + codes_menu({}) + codes_menu(all_codes) +
                matrices_menu({1, 2, 3, 5, 7, 8}) + matrices_menu({}) +
                matrices_menu({1, 2, 3, 4, 5, 6, 7, 8}) + matrices_menu({1, 2, 3, 4, 5, 6, 7, 8}));
  // 13 is above the matrices menu's items and only showed it again.
}

TEST_F(PrintMenus, MatrixTogglesReachTheCodesMenu) {
  // Matrix item 3 (code 32) is codes item 9; matrix item 4 (code 33) has no
  // codes item.
  const run_result r = run("4\n3\n4\n12\n3\n16\n10\n");
  EXPECT_EQ(without_main_menu(r.out), matrices_menu({1, 2, 8}) + matrices_menu({1, 2, 3, 8}) +
                                          matrices_menu({1, 2, 3, 4, 8}) +
                                          codes_menu({1, 8, 9, 12}));
}

TEST_F(PrintMenus, CodesStartRunsTheCodesRunAndReturnsToTheMainMenu) {
  // An input without blocks, so the codes run has nothing to classify.
  std::filesystem::create_directory(at("RES_DIR0"));
  write_file(at("RES_DIR0/EXAM"), "no blocks\n");
  const run_result r = run("3\n15\n10\n");
  const std::string rest = without_main_menu(r.out);
  ASSERT_EQ(rest.substr(0, codes_menu({1, 8, 12}).size()), codes_menu({1, 8, 12}));
  // After the run comes the main menu (removed above), then Exit: nothing else.
  EXPECT_EQ(rest.find("\tChoose:", codes_menu({1, 8, 12}).size()), std::string::npos) << rest;
}

TEST_F(PrintMenus, MatricesStartRunsAndShowsThisMenuAgain) {
  std::filesystem::create_directory(at("RES_DIR0"));
  write_file(at("RES_DIR0/EXAM"), "? 1 1 2\n1\n? 1 1 2\n1\n");
  const run_result r = run("4\n9\n11\n12\n10\n");
  const std::string rest = without_main_menu(r.out);
  const std::string expected_start = matrices_menu({1, 2, 8}) + matrices_menu({});
  ASSERT_EQ(rest.substr(0, expected_start.size()), expected_start);
  const std::string tail = rest.substr(expected_start.size());
  ASSERT_NE(tail.find("END; ALL NONEQU 1\n"), std::string::npos) << tail;
  EXPECT_EQ(tail.substr(tail.size() - matrices_menu({}).size()), matrices_menu({}));
  // Every option off: no block for the new matrix, but the equal one still
  // gets its equivalence line, then the end line.
  EXPECT_EQ(read_file(at("RES_DIR0/EXAM_r")),
            "\n 2 from input file  equivalent to ->> 1 from output file TR -0\n PERM COL\n"
            " 1 -> 1 ;\nEND; ALL NONEQU 1\n");
}

}  // namespace
}  // namespace kodra
