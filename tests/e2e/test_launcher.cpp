// kodra-launcher driven through standard input, each run in a fresh folder:
// the launcher menu, the way into and back from each program, the working
// folder of every visit, and the ends of the input. Expected texts are the
// menus' own, written out here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_binary.h"

namespace kodra {
namespace {

const std::string launcher =
    "=============================================================\n"
    "\n\n\n\n"
    "\t\t\t Linear Codes manipulator Kodra \n"
    "\n"
    "\n\n\n\n"
    "\t1. Equivalence and authomorphism group\n"
    "\t2. Weightsand distance \n"
    "\t3. Generation and classification \n"
    "\t4. Exit\n"
    "\tChoose:";

const std::string equivalence =
    "====================================================\n"
    "\n\n\n"
    "            Program 'Equivalence'  from Kodra  VER: O.1\n"
    "\n Input file: RES_DIR0/EXAM   Output file RES_DIR0/EXAM_r"
    "\n\n"
    "    1. Calculate inequivalent codes\n"
    "    2. Calculate inequivalent matrices\n"
    "    3. What to print in the output file for codes \n"
    "    4. What to print in the output file for matrices \n"
    "    5. Change the name of the input file \n"
    "    6. Random codes - write in file with name 'RES_DIR0//EXAM.' \n"
    "    7. Random codes with automorphism - write in file with name 'RES_DIR0//EXAM.' \n"
    "    8. About Kodra\n"
    "    9. Real automorphism   -NO\n"
    "    10. Exit \n"
    "    Choose: ";

const std::string weights =
    "\n\n"
    "              Kodra\n"
    "\n Input file: RES_DIR/EXAM   Output file RES_DIR/EXAM_r"
    "\n\n"
    "    1. Spec. count\n"
    "    2. Spec. save\n"
    "    3. Min. dist\n"
    "    4. Cosewords with with weight <=w (count)\n"
    "    5. Cosewords with with weight <=w (save)\n"
    "    6. Cosewords with with weight =w (count)\n"
    "    7. Cosewords with with weight =w (save)\n"
    "    8. Spec new \n"
    "    9. Input file\n"
    "    10. Random codes\n"
    "    11. Exit \n"
    "    Choose:";

// The generation menu with the default settings of a first visit.
const std::string generation =
    "\n"
    "\t Generating  Linear Codes (GENERATION v1.0 Kodra first module)\n"
    "\n\n"
    "\t Field: q<8 ; Maximal lenght  64      Maximal dimension 120,\n"
    "\n"
    " \t\tGenerate [8,3,2;5]  Linear codes\n"
    " \t\tWith weights:\n"
    " wt1= 2, wt2= 3, wt3= 4, wt4= 5, wt5= 6, wt6= 7, wt7= 8,"
    "\n \t\t Proportional columns:\n"
    " d2->320, d3->320,"
    "\n\n\n"
    "\t1. Start\n"
    "\t2. Change input parameters\n"
    "\t3. Restriction on weights\n"
    "\t4. Restriction on proportional coordinates\n"
    "\t5. Dual distance 0\n"
    "\t6. Brute generation \n"
    "\t7. About Kodra\n"
    "\t8. Check isoduality \n"
    "\t9. Exit \n"
    "\tChoose:";

const std::string end_of_input = "\n End of input\n";

struct Launcher : ::testing::Test {
  temp_dir dir;
  run_result run(const std::string& input) {
    run_result r = run_binary(KODRA_LAUNCHER_BIN, dir.path, input, 60);
    EXPECT_FALSE(r.timed_out) << "input: " << input;
    return r;
  }
  std::string at(const std::string& name) const { return dir.path + "/" + name; }
};

TEST_F(Launcher, ExitAndChoicesOutsideTheMenu) {
  run_result r = run("4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, launcher);
  // Other numbers, and a line that is not a number, show the menu again
  // without a message.
  r = run("5\n0\n-2\nsome words\n4\n");
  EXPECT_EQ(r.status, 0);
  std::string want;
  for (int i = 0; i < 5; ++i) want += launcher;
  EXPECT_EQ(r.out, want);
}

TEST_F(Launcher, GenerationMenuAndBack) {
  const run_result r = run("3\n9\n4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, launcher + generation + launcher);
  EXPECT_TRUE(std::filesystem::is_directory(at("RES_DIR")));
  EXPECT_TRUE(file_exists(at("settings")));
}

TEST_F(Launcher, EachVisitShowsTheProgramsOwnFolder) {
  const run_result r = run("1\n10\n2\n11\n1\n10\n4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, launcher + equivalence + launcher + weights + launcher + equivalence + launcher);
  EXPECT_TRUE(std::filesystem::is_directory(at("RES_DIR0")));
  EXPECT_TRUE(std::filesystem::is_directory(at("RES_DIR")));
}

TEST_F(Launcher, EndOfInputAtEveryMenuEndsWithStatusZero) {
  struct visit {
    std::string input, shown;
  };
  const visit cases[] = {
      {"", launcher},
      {"1\n", launcher + equivalence},
      {"2\n", launcher + weights},
      {"2\n11\n", launcher + weights + launcher},
      // The generation menu takes the end of the input as its Exit item.
      {"3\n", launcher + generation + launcher},
      {"2\n11\n1\n10\n2\n", launcher + weights + launcher + equivalence + launcher + weights},
  };
  for (const visit& c : cases) {
    const run_result r = run(c.input);
    EXPECT_EQ(r.status, 0) << c.input;
    EXPECT_EQ(r.out, c.shown + end_of_input) << c.input;
  }
}

TEST_F(Launcher, EquivalenceAfterWeightsStillWorksInItsFolder) {
  std::filesystem::create_directory(at("RES_DIR0"));
  std::filesystem::create_directory(at("RES_DIR"));
  // Two copies of one 0/1 matrix under a column swap: one class.
  write_file(at("RES_DIR0/EXAM"), "\n? 2 3 2\n110\n011\n\n? 2 3 2\n101\n110\n");
  write_file(at("RES_DIR/EXAM"), "\n? 1 3 2\n111\n");
  // The equivalence program's set-up runs on the first visit, the weights
  // program runs item 1 in between, and the second visit classifies.
  const run_result r = run("1\n10\n2\n1\n11\n1\n2\n10\n4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("END; ALL NONEQU 1\n"), std::string::npos);
  EXPECT_NE(read_file(at("RES_DIR0/EXAM_r")).find("END; ALL NONEQU 1\n"), std::string::npos);
  EXPECT_NE(read_file(at("RES_DIR/EXAM_r")).find(" Weight spectrum: \n  3^1 "), std::string::npos);
  // The store of the equivalence run stays in its own folder.
  EXPECT_TRUE(file_exists(at("RES_DIR0/comp_file0")));
  EXPECT_FALSE(file_exists(at("RES_DIR/comp_file0")));
}

TEST_F(Launcher, WeightsMenuChoices) {
  // 7, 13..54 and numbers past 55 are no items; 0 and negative numbers and a
  // line that is not a number show the menu again silently.
  const run_result r = run("2\n7\n13\n54\n56\n0\n-4\nnot a number\n11\n4\n");
  EXPECT_EQ(r.status, 0);
  std::string want = launcher + weights;
  for (int i = 0; i < 4; ++i) want += "Choose someting" + weights;
  want += weights + weights + weights + launcher;
  EXPECT_EQ(r.out, want);
}

TEST_F(Launcher, MissingInputFileGivesAMessageAndTheMenu) {
  const run_result r = run("2\n1\n3\n8\n11\n4\n");
  EXPECT_EQ(r.status, 0);
  const std::string missing = "File with name RES_DIR/EXAM do not exist\n";
  EXPECT_EQ(r.out, launcher + weights + " Spec. count " + missing + weights + " Min. dist\n" +
                       missing + weights + " SPEC New " + missing + weights + launcher);
  EXPECT_FALSE(file_exists(at("RES_DIR/EXAM_r")));
}

TEST_F(Launcher, EndOfInputAtTheWeightPromptEndsTheProgram) {
  const run_result r = run("2\n4\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, launcher + weights + "\n Enter w " + end_of_input);
}

}  // namespace
}  // namespace kodra
