// Settings file of the generation program: the two labelled forms, the
// numeric form, the defaults, and files that must not be trusted.
//
// Every expected file text is written out by hand from the line formats.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "distance/mindist.h"
#include "generation/tamsa.h"
#include "support/death_output.h"
#include "support/hang_guard.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// Puts the two globals the tests share, gen_code and gen_settings, back to a known state before
// each test, so values set by one test can't leak into the next. The base SetUp runs first.
class settings_test : public scratch_dir_test {
 protected:
  void SetUp() override {
    scratch_dir_test::SetUp();
    clear_table(gen_code);
    gen_settings = gen_settings_record{};
  }
};

// Uses EXPECT rather than ASSERT, so one run reports every differing field. weight_restricted is
// not compared; a test that depends on it must check it itself.
void expect_same(const gen_settings_record& a, const gen_settings_record& b) {
  EXPECT_EQ(a.BF, b.BF);
  EXPECT_EQ(a.LevBF, b.LevBF);
  EXPECT_EQ(a.reserved, b.reserved);
  EXPECT_EQ(a.LEVof_PARALEL, b.LEVof_PARALEL);
  EXPECT_EQ(a.N, b.N);
  EXPECT_EQ(a.K, b.K);
  EXPECT_EQ(a.D, b.D);
  EXPECT_EQ(a.Q, b.Q);
  EXPECT_EQ(a.W_div, b.W_div);
  EXPECT_EQ(a.ORT, b.ORT);
  EXPECT_EQ(a.DD, b.DD);
  EXPECT_EQ(a.WEIGHT, b.WEIGHT);
  EXPECT_EQ(a.PROPORTIONAL, b.PROPORTIONAL);
}

// The record of read_settings' step 1 on a fresh record.
gen_settings_record labelled_defaults() {
  // Fields not set below, WEIGHT[1] among them, keep the record's own initial values, which must
  // match the zeros in kDefaultsFile.
  gen_settings_record s;
  s.N = 8, s.K = 3, s.D = 2, s.Q = 5, s.W_div = 1;
  s.PROPORTIONAL.fill(320);
  for (int w = 2; w <= 8; ++w) s.WEIGHT[w] = 1;
  return s;
}

// `count` lines "1": enough weight lines for any N the file claims.
std::string ones_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "1\n";
  return text;
}

// Weight lines run from 1 to N and PROPORTIONAL lines from 2 to K, so N = 8 and K = 3 give eight
// and two lines. The spacing before and inside the labels differs from what write_settings
// produces, and read_settings has to accept both.
const char* const kDefaultsFile =
    "8  N\n3  K\n2  D\n5  Q\n1  W div\n0  ORT\n0  DD\n0  LEVof PARALEL\n0  BF\n0  LevBF\n"
    "0   WEIGHT 1\n1   WEIGHT 2\n1   WEIGHT 3\n1   WEIGHT 4\n1   WEIGHT 5\n1   WEIGHT 6\n"
    "1   WEIGHT 7\n1   WEIGHT 8\n"
    "320   PROPORTIONAL2\n320   PROPORTIONAL3\n";

TEST_F(settings_test, missing_file_is_created_from_the_defaults_and_reads_back) {
  gen_settings_record s;
  read_settings(s);
  expect_same(s, labelled_defaults());
  EXPECT_EQ(read_file("settings"), kDefaultsFile);

  gen_settings_record again;
  read_settings(again);
  expect_same(again, s);
  EXPECT_EQ(read_file("settings"), kDefaultsFile);  // an existing file is only read
}

TEST_F(settings_test, defaults_keep_dual_distance_and_brute_fields_and_clear_to_target_length) {
  gen_settings_record s;
  s.DD = 4, s.LEVof_PARALEL = 7, s.BF = 1, s.LevBF = 2;
  // Filling the whole range makes the extent of the clearing visible: 1..12 must change, while
  // 13..319 must keep their 1.
  for (int w = 1; w <= 319; ++w) s.WEIGHT[w] = 1;
  gen_code.N = 12;  // weights 1..12 are cleared before 2..8 are switched on
  read_settings(s);
  EXPECT_EQ(s.DD, 4);
  EXPECT_EQ(s.LEVof_PARALEL, 7);
  EXPECT_EQ(s.BF, 1);
  EXPECT_EQ(s.LevBF, 2);
  EXPECT_EQ(s.WEIGHT[1], 0);
  for (int w = 2; w <= 8; ++w) EXPECT_EQ(s.WEIGHT[w], 1) << w;
  for (int w = 9; w <= 12; ++w) EXPECT_EQ(s.WEIGHT[w], 0) << w;
  EXPECT_EQ(s.WEIGHT[13], 1);
  EXPECT_EQ(s.WEIGHT[319], 1);
  // The values kept from the caller's record must also reach the newly created file, not just stay
  // in memory.
  EXPECT_NE(read_file("settings").find("4  DD\n7  LEVof PARALEL\n1  BF\n2  LevBF\n"),
            std::string::npos);
}

TEST_F(settings_test, menu_form_is_byte_exact_and_reads_back_identically) {
  gen_settings_record& g = gen_settings;
  g.N = 5, g.K = 4, g.D = 3, g.Q = 4, g.W_div = 2, g.ORT = 1, g.DD = 2;
  g.LEVof_PARALEL = 6, g.BF = 0, g.LevBF = 3;
  g.PROPORTIONAL.fill(320);
  // One odd value between two 320s shows that each line is tied to its index.
  g.PROPORTIONAL[3] = 2;
  g.WEIGHT[2] = g.WEIGHT[4] = 1;
  write_settings();
  EXPECT_EQ(read_file("settings"),
            "5  N\n4  K\n3  D\n4  Q\n2  W div\n1  ORT\n2  DD\n6  LEVof PARALEL\n0  BF\n3  LevBF\n"
            "0   WEIGHT1\n1   WEIGHT2\n0   WEIGHT3\n1   WEIGHT4\n0   WEIGHT5\n"
            "320    PROPORTIONAL2\n2    PROPORTIONAL3\n320    PROPORTIONAL4\n");

  gen_settings_record back;
  read_settings(back);
  gen_settings_record expected = g;
  // The reader sets the defaults first and then overwrites only weights 1..5 from the file.
  // Weights 3 and 5 therefore return to 0, while 6..8 keep the default 1.
  expected.WEIGHT[6] = expected.WEIGHT[7] = expected.WEIGHT[8] = 1;  // above N: defaults
  expect_same(back, expected);
}

// A settings file of the labelled form: the ten header values in file order
// (N, K, D, Q, W div, ORT, DD, LEVof PARALEL, BF, LevBF), then the lines
// given (weights, then limits).
std::string settings_text(const std::vector<long long>& header, const std::string& rest) {
  const char* labels[] = {"N", "K", "D", "Q", "W div", "ORT", "DD", "LEVof PARALEL", "BF", "LevBF"};
  std::string text;
  for (std::size_t i = 0; i < header.size(); ++i)
    text += std::to_string(header[i]) + "  " + labels[i] + "\n";
  return text + rest;
}

// Weight lines 1..8, then the limits 2..3.
std::string tail(const std::string& weights = "0\n1\n1\n1\n1\n1\n1\n1\n",
                 const std::string& limits = "320\n320\n") {
  return weights + limits;
}

// Every value out of its range refuses the whole file: the defaults are used,
// the file is kept as settings.bad (an earlier one is never overwritten) and a
// new file of the defaults takes its place.
TEST_F(settings_test, a_file_with_a_value_out_of_range_is_kept_aside_and_the_defaults_used) {
  const std::vector<long long> good = {8, 3, 2, 5, 1, 0, 0, 0, 0, 0};
  auto with = [&](std::size_t field, long long value) {
    std::vector<long long> h = good;
    h[field] = value;
    return settings_text(h, tail());
  };
  const std::string weights = "0\n1\n1\n1\n1\n1\n1\n1\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"N past 319", with(0, 500)},
      {"Q not a field", with(3, 6)},
      {"K above N", settings_text({4, 6, 2, 2, 1, 0, 0, 0, 0, 0}, tail())},
      {"K past 119", settings_text({300, 120, 2, 2, 1, 0, 0, 0, 0, 0}, ones_lines(600))},
      {"D above N", with(2, 9)},
      {"D zero", with(2, 0)},
      {"Q zero", with(3, 0)},
      {"W div zero", with(4, 0)},
      {"W div above N", with(4, 9)},
      {"W div 2147483647", with(4, 2147483647)},
      {"ORT 2", with(5, 2)},
      {"DD -1", with(6, -1)},
      {"DD 320", with(6, 320)},
      {"DD 2147483647", with(6, 2147483647)},
      {"LEVof PARALEL 120", with(7, 120)},
      {"LEVof PARALEL -2147483648", with(7, -2147483648LL)},
      {"BF 2", with(8, 2)},
      {"LevBF above K", with(9, 4)},
      {"LevBF -1", with(9, -1)},
      {"a weight flag 2", settings_text(good, tail("0\n1\n2\n1\n1\n1\n1\n1\n"))},
      {"a weight flag -1", settings_text(good, tail("0\n1\n1\n1\n-1\n1\n1\n1\n"))},
      {"a limit 0", settings_text(good, tail(weights, "0\n320\n"))},
      {"a limit -5", settings_text(good, tail(weights, "320\n-5\n"))},
      {"a limit 321", settings_text(good, tail(weights, "321\n320\n"))},
      // Missing lines read as 0, which no limit may be.
      {"a short file", settings_text({10, 2, 3, 2, 1, 0, 0, 0, 0, 0}, "1\n1\n1\n1\n1\n")},
      {"not numbers", "N\nK\nD\nQ\nW div\n"},
  };
  int rejected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("settings", c.text);
    gen_settings_record s;
    testing::internal::CaptureStdout();
    read_settings(s);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string kept =
        rejected == 0 ? "settings.bad" : "settings.bad" + std::to_string(rejected);
    EXPECT_NE(out.find("values out of range"), std::string::npos) << out;
    EXPECT_NE(out.find("the defaults are used\n The file settings is kept as " + kept + "\n"),
              std::string::npos)
        << out;
    expect_same(s, labelled_defaults());
    EXPECT_EQ(read_file(kept), c.text);
    EXPECT_EQ(read_file("settings"), kDefaultsFile);
    ++rejected;
  }
  // The values at the ends of their ranges are accepted.
  const std::string edges = settings_text({8, 3, 1, 5, 8, 1, 319, 119, 1, 3},
                                          tail("1\n0\n1\n0\n1\n0\n1\n0\n", "1\n320\n"));
  write_file("settings", edges);
  gen_settings_record s;
  testing::internal::CaptureStdout();
  read_settings(s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(s.W_div, 8);
  EXPECT_EQ(s.DD, 319);
  EXPECT_EQ(s.LEVof_PARALEL, 119);
  EXPECT_EQ(s.LevBF, 3);
  EXPECT_EQ(s.PROPORTIONAL[2], 1);
  EXPECT_EQ(read_file("settings"), edges);
}

// Whatever stands under the name and is no settings file is moved aside
// before anything is written, never opened in a way that could block and
// never written through: a folder, a FIFO, a link to another file or to no
// file, a file whose values were changed out of range since it was read. A
// link to a settings file is written through.
TEST_F(settings_test, what_is_no_settings_file_is_never_written) {
  const hang_guard guard(60);
  write_file("EXAM", "? 1 3 2\n011\n");
  write_file("other_settings", kDefaultsFile);
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a folder", [] { std::filesystem::create_directory("settings"); }},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("settings", 0600), 0); }},
      {"a link to a matrix file", [] { std::filesystem::create_symlink("EXAM", "settings"); }},
      {"a link to no file", [] { std::filesystem::create_symlink("gone/x", "settings"); }},
      {"values changed out of range", [] { write_file("settings", "0  N\n"); }},
  };
  gen_settings.N = 3, gen_settings.K = 2, gen_settings.D = 2, gen_settings.Q = 2;
  gen_settings.W_div = 1, gen_settings.PROPORTIONAL.fill(320);
  const std::string written =
      "3  N\n2  K\n2  D\n2  Q\n1  W div\n0  ORT\n0  DD\n0  LEVof PARALEL\n0  BF\n0  LevBF\n"
      "0   WEIGHT1\n0   WEIGHT2\n0   WEIGHT3\n320    PROPORTIONAL2\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("settings");
    std::filesystem::remove_all("settings.bad");
    c.make();
    testing::internal::CaptureStdout();
    write_settings();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" The file settings is not a settings file\n"
                       " The file settings is kept as settings.bad\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(read_file("settings"), written);
    EXPECT_FALSE(std::filesystem::is_symlink("settings"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status("settings.bad")));
  }
  EXPECT_EQ(read_file("EXAM"), "? 1 3 2\n011\n");
  EXPECT_FALSE(std::filesystem::exists("gone"));

  // Read at the menu's entry, a FIFO gives the defaults the same way.
  std::filesystem::remove_all("settings");
  std::filesystem::remove_all("settings.bad");
  ASSERT_EQ(mkfifo("settings", 0600), 0);
  gen_settings_record s;
  testing::internal::CaptureStdout();
  read_settings(s);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" The file settings is not a regular readable file; the defaults are used\n"
                     " The file settings is kept as settings.bad\n"),
            std::string::npos)
      << out;
  expect_same(s, labelled_defaults());
  EXPECT_EQ(read_file("settings"), kDefaultsFile);

  // A link to a settings file: the file it names is written, the link stays.
  std::filesystem::remove("settings");
  std::filesystem::create_symlink("other_settings", "settings");
  write_settings();
  EXPECT_TRUE(std::filesystem::is_symlink("settings"));
  EXPECT_EQ(read_file("other_settings"), written);
}

// A full disk while the file is written ends the program naming the file.
TEST_F(settings_test, a_failed_write_ends_the_program) {
  gen_settings.N = 300, gen_settings.K = 100, gen_settings.D = 2, gen_settings.Q = 2;
  gen_settings.W_div = 1, gen_settings.PROPORTIONAL.fill(320);
  EXPECT_EXIT(TO_STDERR({
                limit_file_size(200);
                write_settings();
              }),
              ::testing::ExitedWithCode(1), "^\n?.*Writing the file settings failed");
}

TEST_F(settings_test, reset_clears_for_new_input) {
  gen_settings_record& g = gen_settings;
  g.BF = g.LevBF = g.reserved = g.LEVof_PARALEL = 5;
  g.N = g.K = g.D = g.Q = g.W_div = g.ORT = g.DD = 7;
  g.weight_restricted = 1;
  g.WEIGHT.fill(1);
  g.PROPORTIONAL.fill(3);
  reset_gen_settings();
  // DD and W_div are left out of the sum because they reset to 1, not 0.
  EXPECT_EQ(g.BF + g.LevBF + g.reserved + g.LEVof_PARALEL + g.N + g.K + g.D + g.Q + g.ORT, 0);
  EXPECT_EQ(g.DD, 1);
  EXPECT_EQ(g.W_div, 1);
  // The reset leaves this flag as the caller set it.
  EXPECT_EQ(g.weight_restricted, 1);
  for (int w = 1; w <= 319; ++w) ASSERT_EQ(g.WEIGHT[w], 0) << w;
  for (int j = 0; j <= 119; ++j) ASSERT_EQ(g.PROPORTIONAL[j], 320) << j;
}

TEST_F(settings_test, numeric_form_defaults_and_round_trip) {
  gen_settings_record s;
  read_settings_numeric(s);
  EXPECT_EQ(s.N, 24);
  EXPECT_EQ(s.K, 12);
  EXPECT_EQ(s.D, 8);
  EXPECT_EQ(s.Q, 2);
  EXPECT_EQ(s.DD, 1);
  EXPECT_EQ(s.LEVof_PARALEL, 4);
  // Here LEVof_PARALEL, the 4, comes before N, K, D and Q, and the lines carry no labels.
  std::string expected = "0\n0\n0\n4\n24\n12\n8\n2\n1\n0\n1\n";
  // By default the weights from D = 8 up to N = 24 are allowed.
  for (int w = 1; w <= 24; ++w) expected += w >= 8 ? "1\n" : "0\n";
  for (int j = 2; j <= 12; ++j) expected += "320\n";
  EXPECT_EQ(read_file("settings"), expected);

  gen_settings = s;
  // The labelled forms have no line for reserved, so only this form can carry the 9 through a
  // round trip.
  gen_settings.BF = 1, gen_settings.reserved = 9, gen_settings.PROPORTIONAL[5] = 2;
  // Weight 3 is below D = 8, so it survives only if the weights come from the file and are not
  // rebuilt from D.
  gen_settings.WEIGHT[3] = 1;
  write_settings_numeric("settings");
  gen_settings_record back;
  read_settings_numeric(back);
  expect_same(back, gen_settings);
  // The word sources' weight list marks the allowed weights 1..N.
  ASSERT_EQ(weight_list.mem, 1);
  for (int w = 1; w <= 24; ++w) EXPECT_EQ(weight_list.a[0][w], w == 3 || w >= 8 ? 1 : 0) << w;
}

// This test does not use the fixture, so it clears gen_code itself; the values checked must then
// come from the call.
TEST(generation_defaults, set_the_run_fields) {
  clear_table(gen_code);
  set_generation_defaults_call();
  EXPECT_EQ(gen_code.n, 29);
  EXPECT_EQ(gen_code.N, 29);
  EXPECT_EQ(gen_code.k, 3);
  EXPECT_EQ(gen_code.K, 3);
  EXPECT_EQ(gen_code.d, 24);
  EXPECT_EQ(gen_code.dreq, 24);
  EXPECT_EQ(gen_code.q, 7);
}

}  // namespace
}  // namespace kodra
