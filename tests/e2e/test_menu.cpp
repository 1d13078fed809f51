// The equivalence menu driven through standard input of the built binary,
// each run in a fresh folder. Expected texts are the menu's own, written out
// here item by item.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/run_binary.h"

namespace kodra {
namespace {

// Builds the whole screen, so tests can compare standard output exactly instead of searching in
// it. It ends right after "Choose: " with no line break, because typed input is not echoed:
// whatever an item prints follows the prompt on the same line. real selects only the ending of
// item 9.
std::string menu(const std::string& input, const std::string& output, bool real = false) {
  return "====================================================\n"
         "\n\n\n"
         "            Program 'Equivalence'  from Kodra  VER: O.1\n"
         "\n Input file: " + input + "   Output file " + output +
         "\n\n"
         "    1. Calculate inequivalent codes\n"
         "    2. Calculate inequivalent matrices\n"
         "    3. What to print in the output file for codes \n"
         "    4. What to print in the output file for matrices \n"
         "    5. Change the name of the input file \n"
         "    6. Random codes - write in file with name 'RES_DIR0//EXAM.' \n"
         "    7. Random codes with automorphism - write in file with name 'RES_DIR0//EXAM.' \n"
         "    8. About Kodra\n"
         "    9. Real automorphism " + std::string(real ? "  -YES\n" : "  -NO\n") +
         "    10. Exit \n"
         "    Choose: ";
}

// The screen before any change: item 9 says NO and the output path is the input path with _r
// added.
const std::string start_menu = menu("RES_DIR0/EXAM", "RES_DIR0/EXAM_r");

// Steps one character past each hit, so overlapping matches count too: "aa" occurs twice in "aaa".
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// GoogleTest builds a new fixture object for each test, so tests never share a folder, but several
// runs inside one test do and see each other's files.
struct MenuRun : ::testing::Test {
  temp_dir dir;
  // Leaves the exit status to the caller, since some inputs are expected to end with 1. The
  // timeout check is an EXPECT because ASSERT macros cannot be used in a function that returns a
  // value.
  run_result run(const std::string& input) {
    run_result r = run_binary(KODRA_BIN, dir.path, input, 60);
    EXPECT_FALSE(r.timed_out) << "input: " << input;
    return r;
  }
  std::string at(const std::string& name) const { return dir.path + "/" + name; }
};

TEST_F(MenuRun, StartAndExitShowTheMenuOnceAndSetUpTheStore) {
  const run_result r = run("10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, start_menu);
  for (int i = 0; i <= 10; ++i) {
    const std::string store = at("RES_DIR0/comp_file" + std::to_string(i));
    EXPECT_TRUE(file_exists(store)) << store;
    EXPECT_EQ(read_file(store), "") << store;
  }
  // Together with the loop above this fixes the number of store files at start to eleven, 0 to 10.
  EXPECT_FALSE(file_exists(at("RES_DIR0/comp_file11")));
  EXPECT_FALSE(file_exists(at("RES_DIR0/RESULTS")));
}

TEST_F(MenuRun, ExistingWorkingFolderIsNoError) {
  std::filesystem::create_directory(at("RES_DIR0"));
  const run_result r = run("10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, start_menu);
}

TEST_F(MenuRun, RealAutomorphismTogglesAndBack) {
  const run_result r = run("9\n9\n10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, start_menu + menu("RES_DIR0/EXAM", "RES_DIR0/EXAM_r", true) + start_menu);
}

TEST_F(MenuRun, ChoicesOutsideTheTable) {
  // 0 and negative numbers show the menu again silently; a positive number
  // that is no item prints "Choose "; a word is dropped with its line.
  const run_result r = run("0\n-3\n13\n100\nabc def\n10\n");
  EXPECT_EQ(r.status, 0);
  // Six screens: the first one, then one each after 0, -3, 13, 100 and the word line. "abc def"
  // adds only one, which shows that "def" was not read as a second choice.
  EXPECT_EQ(r.out, start_menu + start_menu + start_menu + "Choose " + start_menu + "Choose " +
                       start_menu + start_menu);
}

TEST_F(MenuRun, EndOfInputWithoutExitEndsWithStatusZero) {
  struct Case {
    std::string input;
    int menus;
  };
  // "9" without a line break still counts as a choice, so it gives two screens like "9\n". Items 3
  // and 4 open a print menu, where the input ends, so the main screen appears once; the prompt of
  // those menus is "\tChoose:" and does not match the counted text.
  for (const Case& c : {Case{"", 1}, Case{"9\n", 2}, Case{"9", 2}, Case{"13\n", 2},
                        Case{"abc", 2}, Case{"4\n", 1}, Case{"3\n", 1}}) {
    const run_result r = run(c.input);
    EXPECT_EQ(r.status, 0) << "input: '" << c.input << "'";
    EXPECT_EQ(count(r.out, "    Choose: "), c.menus) << "input: '" << c.input << "'";
  }
}

TEST_F(MenuRun, NewInputNameChangesBothPaths) {
  // The blank line is sent although no warning appears here; the expected output has a single
  // screen after "OK", so it must not cause another one.
  const run_result r = run("5\nabc\n\n10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, start_menu + " Enter input file name OK" +
                       menu("RES_DIR0/abc", "RES_DIR0/abc_r"));
}

TEST_F(MenuRun, NewInputNameWarnsWhenTheResultsFileExists) {
  std::filesystem::create_directory(at("RES_DIR0"));
  write_file(at("RES_DIR0/abc_r"), "old\n");
  // The extra line is the key the warning waits for.
  const run_result r = run("5\nabc\n\n10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, start_menu +
                       " Enter input file name File with name RES_DIR0/abc_r alredy exist and "
                       "will be replaced" +
                       "OK" + menu("RES_DIR0/abc", "RES_DIR0/abc_r"));
}

TEST_F(MenuRun, LongInputNameIsKeptWhole) {
  // 400 characters is above the 255-byte limit for a file name on common file systems, so no
  // results file of that name is expected to exist and no warning is printed.
  const std::string name(400, 'x');
  const run_result r = run("5\n" + name + "\n\n10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, start_menu + " Enter input file name OK" +
                       menu("RES_DIR0/" + name, "RES_DIR0/" + name + "_r"));
}

TEST_F(MenuRun, OutputNameOfTheFileToFileRuns) {
  // Item 88 reads the name and writes no "OK"; the displayed paths stay.
  const run_result r = run("88\nout\n10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, start_menu + " Enter output file name " + start_menu);
}

TEST_F(MenuRun, StoreSizesAskAgainUntilInRange) {
  // Item 12 refuses 0, 20, -1 and x and takes 5, which makes five prompts. Item 11 refuses 0, -4
  // and 100000001 and takes 1, which makes four.
  const run_result r = run("12\n0\n20\n-1\nx\n5\n11\n0\n-4\n100000001\n1\n10\n");
  EXPECT_EQ(r.status, 0);
  const std::string files_prompt = " Enter the number of hash files";
  const std::string size_prompt = " Enter new size of hash table ";
  std::string expected = start_menu + " Hash files<11 \n ";
  for (int i = 0; i < 5; ++i) expected += files_prompt;
  expected += "OK " + start_menu;
  for (int i = 0; i < 4; ++i) expected += size_prompt;
  expected += "OK" + start_menu;
  EXPECT_EQ(r.out, expected);
}

TEST_F(MenuRun, EndOfInputInsideADialogEndsWithStatusOne) {
  // Unlike the end of input at the main prompt, which gives status 0, an unfinished dialog gives
  // 1. "12\n0\n" ends just after a refused value, so the loop that asks again must also stop at
  // the end of input.
  for (const std::string input : {"5\n", "12\n", "12\n0\n", "11\n", "88\n"}) {
    const run_result r = run(input);
    EXPECT_EQ(r.status, 1) << "input: '" << input << "'";
  }
}

TEST_F(MenuRun, RandomCodesWriteTheCurrentInputFile) {
  const run_result r = run("6\n10 3 2 4\n10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, start_menu + " Enter n k q num OK" + start_menu);
  const std::string exam = read_file(at("RES_DIR0/EXAM"));
  EXPECT_EQ(count(exam, "?"), 4);
  // The dialog takes n before k, but a block header has k first: the input 10 3 2 4 gives "? 3 10
  // 2 1 " up to "? 3 10 2 4 ".
  for (int i = 1; i <= 4; ++i)
    EXPECT_NE(exam.find("? 3 10 2 " + std::to_string(i) + " \n"), std::string::npos) << exam;
}

TEST_F(MenuRun, RandomCodesAfterItemFiveWriteTheNewInputFile) {
  const run_result r = run("5\nabc\n\n7\n10 3 2 2\n10\n");
  EXPECT_EQ(r.status, 0);
  // Item 7 ends its "OK" with a line break, while item 6 goes straight on to the menu.
  EXPECT_NE(r.out.find(" Enter n k q num OK\n"), std::string::npos);
  EXPECT_EQ(count(read_file(at("RES_DIR0/abc")), "?"), 2);
  // The menu text names EXAM for this item whatever the current input is, so the test checks that
  // the codes went to abc alone.
  EXPECT_FALSE(file_exists(at("RES_DIR0/EXAM")));
}

TEST_F(MenuRun, RandomCodesWithAnUnsupportedFieldWriteNothingAndNoOk) {
  // 6 is not a prime power, so no field with 6 elements exists.
  const run_result r = run("6\n10 3 6 4\n10\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find(" Enter n k q num OK"), std::string::npos);
  EXPECT_FALSE(file_exists(at("RES_DIR0/EXAM")));
}

TEST_F(MenuRun, RandomCodesAfterAWordAmongTheNumbersWriteNothing) {
  // The defaults (40 20 2 30) or the values read before the word would
  // replace the input file.
  for (const char* input : {"6\n10 3 x 4\n10\n", "7\nten\n10\n"}) {
    const run_result r = run(input);
    EXPECT_EQ(r.status, 0) << input;
    // Only one screen follows the message, so the rest of the line is dropped with the word.
    // Otherwise the 4 after x would be taken as a menu choice and open the matrices print menu.
    EXPECT_EQ(r.out, start_menu + " Enter n k q num  Not four numbers; no file written\n" + start_menu)
        << input;
    EXPECT_FALSE(file_exists(at("RES_DIR0/EXAM"))) << input;
  }
}

TEST_F(MenuRun, RunItemsOnAnEmptyInputReturnToTheMenu) {
  // Each prints its own echo, then the lines of a run over no block, then
  // the menu again; no item is left that is "not built yet".
  std::filesystem::create_directory(at("RES_DIR0"));
  write_file(at("RES_DIR0/EXAM"), "no block here\n");
  // Dates and times differ between runs, so they are matched by shape only.
  const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\n";
  const std::string start = "== Start: " + stamp;
  const std::string end = "== End: " + stamp;
  const std::string elapsed = "==  Elapsed time: [0-9]+\\.[0-9]{2}s";
  struct Case {
    std::string choice, echo, lines;  // lines: a regex
  };
  for (const Case& c : {
           Case{"1", "", "END; ALL NONEQU 0\n==  Elapsed EQU time: [0-9]+\\.[0-9]{2}s     \n"},
           Case{"33", " Geometry matrices\n",
                start + "0  ne=0\n" + end + elapsed + "  WRONg 0 alllpg 0 numpr 0  allaut 0\n"},
           Case{"34", " Canonical form\n", start + end + elapsed + "\n"},
           Case{"101", "", "END; ALL NONEQU 0\n==  Elapsed EQU time: [0-9]+\\.[0-9]{2}s     \n"},
           Case{"111", " Calculate inequivalent matricescirc\n",
                start + "0  ne=0\n0  ne=0\n" + end + elapsed + "     \nokb\nokend\n"},
           Case{"333", "Calculate inequivalent codes ",
                start + "0  ne=0\n" + end + elapsed + "     \n"}}) {
    const run_result r = run(c.choice + "\n10\n");
    EXPECT_EQ(r.status, 0) << c.choice;
    // An ASSERT, because the substr below throws when its start lies past the end of the output;
    // equality here proves the output is long enough.
    ASSERT_EQ(r.out.substr(0, start_menu.size() + c.echo.size()), start_menu + c.echo)
        << c.choice;
    const std::string rest = r.out.substr(start_menu.size() + c.echo.size());
    // Guards the unsigned subtractions below, which would wrap around if the output were shorter
    // than one screen.
    ASSERT_GE(rest.size(), start_menu.size());
    EXPECT_EQ(rest.substr(rest.size() - start_menu.size()), start_menu) << c.choice;
    const std::string lines = rest.substr(0, rest.size() - start_menu.size());
    // regex_match has to cover the whole text between echo and menu, so an extra or missing line
    // fails the case.
    EXPECT_TRUE(std::regex_match(lines, std::regex(c.lines))) << c.choice << ": " << lines;
  }
}

}  // namespace
}  // namespace kodra
