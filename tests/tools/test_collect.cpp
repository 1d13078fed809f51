// Result-collection tools: merged text parts, summed count tables and a file
// split by size, each against the expected files; missing parts and inputs,
// and the dialogs' retry after a failed merge.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/collect.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

namespace fs = std::filesystem;

using Collect = scratch_dir_test;

void write_part(const std::string& stem, int i, const std::string& name, const std::string& text) {
  fs::create_directories(stem + std::to_string(i));
  write_file(run_part_path(stem, i, name), text);
}

// Three parts of one result file. Part 0 keeps every header; parts 1 and 2
// drop the headers whose second character is 2, 3 or 4 but keep their rows.
// The long row (320 characters) and the last line without a line end are
// copied whole.
void write_three_result_parts() {
  write_part("run", 0, "res",
             "\n? 3 7 2 1 \n1101000\n0110100\n0011010\n"
             " ==  Elapsed time: 0.01s\n"
             "?2 4 2 2\n1100\n0011\n");
  write_part("run", 1, "res",
             "\n? 1 3 2 1 \n111\n"
             "?3 5 2 1\n11000\n00111\n10101\n"
             "?4 1 2 2\n1\n0\n1\n1\n"
             "?2 2 2 3\n10\n01\n"
             "?5 1 2 4\n1\n1\n1\n1\n1\n"
             " ==  Elapsed time: 1.50s\n");
  write_part("run", 2, "res",
             "?1 320 2 1\n" + std::string(320, '1') + "\n"
             "?\n"
             "abcdeEfg\n"
             "END; ALL NONEQU 2");
}

TEST_F(Collect, MergesThreeResultFolders) {
  write_three_result_parts();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(merge_run_dirs("run", "res", 3), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "run0/resrun1/resrun2/res");

  const std::string expected_all =
      "\n? 3 7 2 1 \n1101000\n0110100\n0011010\n"
      " ==  Elapsed time: 0.01s\n"
      "?2 4 2 2\n1100\n0011\n"
      "PR    0   NUMSTRUCT - 2  \n"
      "\n? 1 3 2 1 \n111\n"
      "11000\n00111\n10101\n"
      "1\n0\n1\n1\n"
      "10\n01\n"
      "?5 1 2 4\n1\n1\n1\n1\n1\n"
      " ==  Elapsed time: 1.50s\n"
      "PR    1   NUMSTRUCT - 2  \n"
      "?1 320 2 1\n" + std::string(320, '1') + "\n"
      "?\n"
      "abcdeEfg\n"
      "END; ALL NONEQU 2"
      "PR    2   NUMSTRUCT - 2  \n"
      "\n  NUMSTRUCTALL  6  \n";
  EXPECT_EQ(read_file("allres"), expected_all);
  // The inf file repeats the count lines of the main output.
  EXPECT_EQ(read_file("allresinf"),
            " ==  Elapsed time: 0.01s\n"
            "PR    0   NUMSTRUCT - 2  \n"
            " ==  Elapsed time: 1.50s\n"
            "PR    1   NUMSTRUCT - 2  \n"
            "abcdeEfg\n"
            "PR    2   NUMSTRUCT - 2  \n"
            "\n  NUMSTRUCTALL  6  \n");
}

TEST_F(Collect, MissingPartEndsTheMergeWithItsOutputsComplete) {
  write_three_result_parts();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(merge_run_dirs("run", "res", 4), 5);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "run0/resrun1/resrun2/resrun3/resFile with name: run3/res  does not exist");
  // Closed before returning: everything merged so far is on disk, without
  // the closing total.
  const std::string all = read_file("allres");
  EXPECT_NE(all.find("PR    2   NUMSTRUCT - 2  \n"), std::string::npos);
  EXPECT_EQ(all.find("NUMSTRUCTALL"), std::string::npos);
  EXPECT_EQ(read_file("allresinf").substr(0, 25), " ==  Elapsed time: 0.01s\n");

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(merge_run_tables("run", "nothing", 1), 5);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "run0/nothingFile with name: run0/nothing  does not exist");
  EXPECT_TRUE(file_exists("allnothing"));
}

// Expected text of a summed table: the given rows, every other row empty.
std::string table_text(const std::map<int, std::string>& rows) {
  std::string text;
  for (int r = 0; r < 100; ++r) {
    const auto it = rows.find(r);
    if (it != rows.end()) text += it->second;
    text += " \n  ";
  }
  return text;
}

TEST_F(Collect, SumsTablesAndSkipsTriplesOutsideTheTable) {
  struct row {
    const char* what;
    std::vector<std::string> parts;
    std::map<int, std::string> table;
    std::vector<std::string> warnings;
  };
  const std::vector<row> rows = {
      {"one triple: row 0 holds the start value 1 and the column total",
       {"3 7 5\n"},
       {{0, " 0  1   5  "}, {3, " 3  5   5  "}},
       {}},
      {"later parts give only columns from 5 on; out-of-range triples are skipped",
       {"3 7 5\n 120 3 1\n5 50 2\n-1 3 3\n", "3 7 1\n 4 2 9\n 4 6 2\n100 9 1\n",
        "2 8 3  x 1 1 1\n"},
       {{0, " 0  1   2   6   3  "},
        {2, " 2  3   0   0   3  "},
        {3, " 3  6   0   6   0  "},
        {4, " 4  2   2   0   0  "}},
       {" Triple 120 3 1 of tab0/t lies outside the table and is skipped\n",
        " Triple 5 50 2 of tab0/t lies outside the table and is skipped\n",
        " Triple -1 3 3 of tab0/t lies outside the table and is skipped\n",
        " Triple 100 9 1 of tab1/t lies outside the table and is skipped\n",
        " tab2/t: reading stopped at a text that is not a number\n"}},
      {"a part ending inside a triple adds nothing of it; an empty part adds nothing",
       {"1 9 4\n2 9", ""},
       {{0, " 0  1   4  "}, {1, " 1  4   4  "}},
       {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all("tab0");
    fs::remove_all("tab1");
    fs::remove_all("tab2");
    for (std::size_t i = 0; i < r.parts.size(); ++i) write_part("tab", static_cast<int>(i), "t", r.parts[i]);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(merge_run_tables("tab", "t", static_cast<int>(r.parts.size())), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    for (const std::string& w : r.warnings) EXPECT_NE(out.find(w), std::string::npos) << w;
    if (r.warnings.empty()) {
      EXPECT_EQ(out.find("skipped"), std::string::npos);
    }
    EXPECT_EQ(read_file("allt"), table_text(r.table));
  }
}

TEST_F(Collect, DialogsAskAgainUntilTheMergeIsComplete) {
  write_three_result_parts();
  feed_stdin("wrong\n1\nres\nrun\n3\nres\n");
  ::testing::internal::CaptureStdout();
  merge_run_dirs_dialog();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " enter the directory:enter the number of treds: enter the name:"
            "wrong0/resFile with name: wrong0/res  does not exist"
            " enter the directory:enter the number of treds: enter the name:"
            "run0/resrun1/resrun2/res");
  EXPECT_NE(read_file("allres").find("NUMSTRUCTALL  6"), std::string::npos);

  write_part("tab", 0, "t", "3 7 5\n");
  feed_stdin("tab\n1\nt\n");
  ::testing::internal::CaptureStdout();
  merge_run_tables_dialog();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file("allt"), table_text({{0, " 0  1   5  "}, {3, " 3  5   5  "}}));
}

// A typed name may hold a NUL byte. The C library would open only the part
// before it: a stem "run\0x" made every part path "run", an existing file,
// so a dialog asked for 71159159 parts read that one file for hours. Such a
// name names no file: the part is missing, the output is not created.
TEST_F(Collect, NamesHoldingANulByteNameNoFile) {
  write_three_result_parts();
  write_file("run", "not a part\n");
  const std::string stem("run\0x", 5);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(merge_run_dirs(stem, "res", 71159159), 5);
  EXPECT_EQ(merge_run_tables(stem, "res", 71159159), 5);
  fs::remove("allres");
  EXPECT_EQ(merge_run_dirs("run", std::string("res\0y", 5), 3), 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(file_exists("allres"));

  write_file("s", "? 1 2 2\n01\n");
  ::testing::internal::CaptureStdout();
  split_matrix_file(std::string("s\0z", 3));
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("do not exist"), std::string::npos);
  EXPECT_FALSE(file_exists("2_1.rrr"));
  EXPECT_FALSE(file_exists("sALL"));
}

std::string digit_rows(int m, int n, char digit) {
  std::string rows;
  for (int i = 0; i < m; ++i) rows += std::string(static_cast<std::size_t>(n), digit) + "\n";
  return rows;
}

TEST_F(Collect, SplitsAMixedFileBySize) {
  // Two 3 x 10 blocks and a 4 x 10 block between free text; a 2 x 5 block
  // over GF(11) in comma form; blocks with 149 and 150 columns and one with
  // 50 rows lie outside the table and are skipped.
  const std::string input =
      "results of a run\n"
      "\n? 3 10 2 1 \n1100000000\n0011000000\n0000110000\n"
      "G= 6 \n"
      "\n? 2 149 2 2 \n" + digit_rows(2, 149, '1') +
      "\n? 4 10 3 3 \n2100000000\n0021000000\n0000210000\n0000002100\n"
      "\n? 3 10 2 4 \n1111111111\n0000000001\n1000000000\n"
      "\n? 1 150 2 5 \n" + digit_rows(1, 150, '0') +
      "\n? 50 2 2 6 \n" + digit_rows(50, 2, '1') +
      "\n? 2 5 11 7 \n10,0,3,0,1,\n0,1,2,3,4,\n"
      "END; ALL NONEQU 7\n";
  write_file("mixed", input);
  write_file("10_3.rrr", "left over from an earlier split\n");
  ::testing::internal::CaptureStdout();
  split_matrix_file("mixed");
  const std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(read_file("10_3.rrr"),
            "\n? 3 10 2 1 \n1100000000\n0011000000\n0000110000\n"
            "\n? 3 10 2 2 \n1111111111\n0000000001\n1000000000\n");
  EXPECT_EQ(read_file("10_4.rrr"), "\n? 4 10 3 1 \n2100000000\n0021000000\n0000210000\n0000002100\n");
  EXPECT_EQ(read_file("5_2.rrr"), "\n? 2 5 11 1 \n10,0,3,0,1,\n0,1,2,3,4,\n");
  // Row 149 holds only the totals per row count: the 149-column block is
  // neither counted there nor written.
  EXPECT_EQ(read_file("mixedALL"),
            " 5      2       1  \n"
            " 10      3       2  \n"
            " 10      4       1  \n"
            " 149      2       1  \n"
            " 149      3       2  \n"
            " 149      4       1  \n");
  for (const char* absent : {"149_2.rrr", "150_1.rrr", "2_50.rrr"}) EXPECT_FALSE(file_exists(absent)) << absent;
  EXPECT_NE(out.find(" Block 2 (2 x 149) is outside the table of sizes and is skipped\n"), std::string::npos);
  EXPECT_NE(out.find(" Block 5 (1 x 150) is outside the table of sizes and is skipped\n"), std::string::npos);
  EXPECT_NE(out.find(" Block 6 (50 x 2) is outside the table of sizes and is skipped\n"), std::string::npos);
}

TEST_F(Collect, SplitDialogAndMissingInput) {
  feed_stdin("nofile\n");
  ::testing::internal::CaptureStdout();
  split_by_parameters();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " enter the file:File with name nofile do not exist\n");
  EXPECT_FALSE(file_exists("nofileALL"));

  // Two 3 x 10 blocks and one 4 x 10 block: the summary counts them by size,
  // and the two 3 x 10 blocks go to 10_3.rrr.
  write_file("three", "?3 10 2\n" + digit_rows(3, 10, '1') + "?3 10 2\n" + digit_rows(3, 10, '0') +
                          "?4 10 2\n" + digit_rows(4, 10, '1'));
  feed_stdin("three\n");
  ::testing::internal::CaptureStdout();
  split_by_parameters();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file("threeALL"),
            " 10      3       2  \n 10      4       1  \n 149      3       2  \n 149      4       1  \n");
  EXPECT_EQ(read_file("10_3.rrr"),
            "\n? 3 10 2 1 \n" + digit_rows(3, 10, '1') + "\n? 3 10 2 2 \n" + digit_rows(3, 10, '0'));
}

}  // namespace
}  // namespace kodra
