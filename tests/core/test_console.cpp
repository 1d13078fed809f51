// Console readers: accepted and refused lines, the prompts between attempts,
// and the end of the input ending the program instead of a retry loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/shared_state.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using Console = scratch_dir_test;

// Runs `read` on `input` and returns what it printed.
template <class F>
std::string printed_by(const std::string& input, F read) {
  feed_stdin(input);
  ::testing::internal::CaptureStdout();
  read();
  return ::testing::internal::GetCapturedStdout();
}

TEST_F(Console, BoundedNumberAsksAgainWithTheRightMessage) {
  struct row {
    const char* what;
    int a, b;
    std::string input;
    int expected;
    std::string messages;
  };
  const std::string range = "ENTER THE INTEGER BETWEEN 1 and 319 ";
  const std::string again = "Please enter an integer: ";
  const std::vector<row> rows = {
      {"out of range, then not a number, then good", 1, 319, "0\nabc\n12\n", 12, range + again},
      {"in range at once", 0, 1, "1\n", 1, ""},
      {"blank before the line end is refused", 1, 319, "12 \n12\n", 12, again},
      {"leading blanks and a sign are accepted", 1, 319, "  +7\n", 7, ""},
      {"CRLF line end", 1, 319, "12\r\n", 12, ""},
      {"a number past the int range is out of range, not wrapped", 1, 319,
       "4294967308\n5\n", 5, range},
      {"an overlong line is one line", 1, 319, std::string(500, '7') + "\n8\n", 8, range},
      {"-1 in range still reads a line", -1, 5, "3\n", 3, ""},
      {"empty line", 1, 3, "\n2\n", 2, again},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    int got = 0;
    const std::string out = printed_by(r.input, [&] { got = read_int_between(r.a, r.b); });
    EXPECT_EQ(got, r.expected);
    EXPECT_EQ(out, r.messages);
  }
}

TEST_F(Console, UnboundedNumberYesNoAndLine) {
  int got = 0;
  EXPECT_EQ(printed_by("x\n 7x\n -7\n", [&] { got = read_int(0, 0, 0); }), "");
  EXPECT_EQ(got, -7);
  EXPECT_EQ(printed_by("9\n2\n", [&] { got = read_int(1, 5, 1); }),
            "ENTER THE INTEGER BETWEEN 1 and 5 ");
  EXPECT_EQ(got, 2);

  char c = 0;
  printed_by("maybe\nyes\n", [&] { c = read_yes_no(); });
  EXPECT_EQ(c, 'y');
  printed_by("\n xN\nNo\r\n", [&] { c = read_yes_no(); });
  EXPECT_EQ(c, 'N');

  std::string line = "old";
  printed_by("\n  indented\ndir1\nnext\n", [&] { read_line(line); });
  EXPECT_EQ(line, "dir1");
  // A last line without a line end keeps every character.
  printed_by("\ndir2", [&] { read_line(line); });
  EXPECT_EQ(line, "dir2");
  printed_by("\r\ndir3\r\n", [&] { read_line(line); });
  EXPECT_EQ(line, "dir3");
}

TEST_F(Console, NumberAtTheStartOfAFileLine) {
  write_file("settings", "8  N\nabc\n-3x\r\n99999999999\n");
  std::FILE* f = std::fopen("settings", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_int_line(f), 8);
  EXPECT_EQ(read_int_line(f), 0);
  EXPECT_EQ(read_int_line(f), -3);
  EXPECT_EQ(read_int_line(f), 2147483647);
  EXPECT_EQ(read_int_line(f), 0);  // no further line
  std::fclose(f);
}

TEST_F(Console, MenuAndDialogTokens) {
  feed_stdin("3\nabc def\n7\n99999999999\n4 x 5\n  name.txt rest\n");
  EXPECT_EQ(console_menu_choice(), 3);
  EXPECT_EQ(std::getchar(), '\n');  // the line end after a number stays unread
  EXPECT_EQ(console_menu_choice(), 0);  // "abc def" dropped with its line end
  EXPECT_EQ(console_menu_choice(), 7);
  EXPECT_EQ(console_menu_choice(), 0);  // past the int range
  int v = -1;
  EXPECT_TRUE(console_read_int(v));
  EXPECT_EQ(v, 4);
  EXPECT_FALSE(console_read_int(v));  // "x": the rest of the line goes, v keeps 4
  EXPECT_EQ(v, 4);
  EXPECT_EQ(console_read_word(), "name.txt");
  EXPECT_EQ(std::getchar(), ' ');  // the delimiter stays unread
  const std::string long_word(1000, 'w');
  feed_stdin(long_word + "\n");
  EXPECT_EQ(console_read_word(), long_word);
  console_drop_char();
  console_drop_char();  // at the end of the input: nothing happens
  EXPECT_EQ(std::getchar(), EOF);
}

TEST_F(Console, EndOfInputEndsTheProgram) {
  // A menu choice ends it like Exit.
  EXPECT_EXIT((feed_stdin(""), console_menu_choice()), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT((feed_stdin(" \n\n"), console_menu_choice()), ::testing::ExitedWithCode(0), "");
  // Every dialog read ends it with status 1, also after refused lines.
  const std::vector<std::pair<std::string, std::function<void()>>> reads = {
      {"0\nabc\n", [] { read_int_between(1, 5); }},
      {"x\n", [] { read_int(0, 0, 0); }},
      {"", [] { read_int(1, 5, 1); }},
      {"maybe\n", [] { read_yes_no(); }},
      {"\n  \n", [] {
         std::string s;
         read_line(s);
       }},
      {"  \n", [] {
         int v = 0;
         console_read_int(v);
       }},
      {"\n\n", [] { console_read_word(); }},
  };
  for (const auto& [input, read] : reads) {
    SCOPED_TRACE(input);
    EXPECT_EXIT((feed_stdin(input), read()), ::testing::ExitedWithCode(1), "");
  }
}

TEST_F(Console, EndOfInputClosesTheResultsFile) {
  EXPECT_EXIT(
      {
        results_file = std::fopen("out_r", "w");
        std::fprintf(results_file, "\n? 1 1 2 1 \n1\n");
        feed_stdin("");
        read_yes_no();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file("out_r"), "\n? 1 1 2 1 \n1\n");
}

TEST_F(Console, TermsScreenNamesThisSystem) {
  ::testing::internal::CaptureStdout();
  print_terms();
  const std::string text = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(text.find("Kodra"), std::string::npos);
  EXPECT_NE(text.find("O.1"), std::string::npos);
  EXPECT_NE(text.find("research"), std::string::npos);
  EXPECT_NE(text.find("without any warranty"), std::string::npos);
}

}  // namespace
}  // namespace kodra
