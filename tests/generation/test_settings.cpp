// Settings file of the generation program: the two labelled forms, the
// numeric form, the defaults, and files that must not be trusted.
//
// Every expected file text is written out by hand from the line formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "distance/mindist.h"
#include "generation/tamsa.h"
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

TEST_F(settings_test, short_file_reads_missing_lines_as_zero) {
  // With N = 10 and K = 2 the reader wants ten weight lines and one PROPORTIONAL line, but only
  // five weight lines follow the header. The last three have no label, which is accepted.
  write_file("settings",
             "10  N\n2  K\n3  D\n2  Q\n1  W div\n0  ORT\n0  DD\n0  LEVof PARALEL\n0  BF\n"
             "0  LevBF\n1 WEIGHT1\n1 WEIGHT2\n1\n1\n1\n");
  gen_settings_record s;
  read_settings(s);
  EXPECT_EQ(s.N, 10);
  for (int w = 1; w <= 5; ++w) EXPECT_EQ(s.WEIGHT[w], 1) << w;
  // Weights 6..8 are 1 in the defaults, so a 0 here shows that a missing line overwrites the
  // default instead of leaving it.
  for (int w = 6; w <= 10; ++w) EXPECT_EQ(s.WEIGHT[w], 0) << w;
  EXPECT_EQ(s.PROPORTIONAL[2], 0);
  // Index 3 lies above K = 2, so no line is read for it and the default stays.
  EXPECT_EQ(s.PROPORTIONAL[3], 320);
}

TEST_F(settings_test, corrupt_files_fall_back_to_the_defaults_with_a_message) {
  struct bad_case {
    const char* what;
    const char* header;  // lines N, K, D, Q, W div
  };
  // Apart from the last entry, each header breaks a single rule. For example, 120 is below N = 300
  // and fails only the limit of 119 on K, while 6 fails because it is not a prime power.
  const bad_case cases[] = {
      {"N past 319", "500  N\n3  K\n2  D\n2  Q\n1  W div\n"},
      {"Q not a field", "8  N\n3  K\n2  D\n6  Q\n1  W div\n"},
      {"K above N", "4  N\n6  K\n2  D\n2  Q\n1  W div\n"},
      {"K past 119", "300  N\n120  K\n2  D\n2  Q\n1  W div\n"},
      {"D above N", "8  N\n3  K\n9  D\n2  Q\n1  W div\n"},
      {"D zero", "8  N\n3  K\n0  D\n2  Q\n1  W div\n"},
      {"Q zero", "8  N\n3  K\n2  D\n0  Q\n1  W div\n"},
      {"W div zero", "8  N\n3  K\n2  D\n2  Q\n0  W div\n"},
      {"not numbers", "N\nK\nD\nQ\nW div\n"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The largest claim, N = 500 with K = 3, needs 502 lines after the header, so 600 ensures that
    // no case also runs short.
    const std::string file = std::string(c.header) +
                             "0  ORT\n0  DD\n0  LEVof PARALEL\n0  BF\n0  LevBF\n" + ones_lines(600);
    write_file("settings", file);
    gen_settings_record s;
    testing::internal::CaptureStdout();
    read_settings(s);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("the defaults are used"), std::string::npos) << out;
    expect_same(s, labelled_defaults());
    EXPECT_EQ(read_file("settings"), file);  // the file is left as it was
  }
  gen_settings_record dd;
  // The values before DD are valid and missing lines read as zero, so only the -1 can cause the
  // refusal.
  write_file("settings", "8  N\n3  K\n2  D\n2  Q\n1  W div\n0  ORT\n-1  DD\n");
  dd.DD = 3;
  testing::internal::CaptureStdout();
  read_settings(dd);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("defaults"), std::string::npos);
  EXPECT_EQ(dd.DD, 3);  // a negative dual distance is refused too
  // The file says Q = 2; getting 5 shows that the fields already accepted are replaced as well.
  EXPECT_EQ(dd.Q, 5);
}

TEST_F(settings_test, unwritable_file_reports_and_keeps_the_values) {
  // A directory with the file's name makes opening it for writing fail.
  std::filesystem::create_directory("settings");
  gen_settings.N = 3, gen_settings.K = 2;
  testing::internal::CaptureStderr();
  write_settings();
  const std::string err = testing::internal::GetCapturedStderr();
  // rfind with position 0 is a prefix test, so the text after the colon may vary.
  EXPECT_EQ(err.rfind("Error while opening settings file.\n: ", 0), 0u) << err;
  EXPECT_EQ(gen_settings.N, 3);
  EXPECT_TRUE(std::filesystem::is_directory("settings"));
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
