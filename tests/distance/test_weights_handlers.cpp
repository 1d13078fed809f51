// The handlers of the weights-and-distance program that no menu item
// reaches: the distance filter and the timing comparison of the two
// spectrum methods.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "distance/weights.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using WeightsHandlers = scratch_dir_test;

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(WeightsHandlers, DistanceFilterKeepsTheCodesWithALightWord) {
  // Hamming [7,4,3], the tetracode [4,2,3] and the repetition code [5,1,5].
  write_file("codes",
             "\n? 4 7 2\n1000011\n0100101\n0010110\n0001111\n"
             "\n? 2 4 3\n1011\n0112\n"
             "\n? 1 5 2\n11111\n");
  ::testing::internal::CaptureStdout();
  run_filter_by_distance("codes", 3);
  run_filter_by_distance("codes", 2);
  run_filter_by_distance("codes", 5);
  ::testing::internal::GetCapturedStdout();
  // a = 3: the first two; a = 2: none; a = 5: all three.
  const std::string out = read_file("codesr");
  EXPECT_EQ(count_of(out, " information sets:\n"), 5);
  EXPECT_EQ(count_of(out, "\n? 4 7 2 1 \n"), 2);
  EXPECT_EQ(count_of(out, "\n? 2 4 3 2 \n"), 2);
  EXPECT_EQ(count_of(out, "\n? 1 5 2 3 \n"), 1);
}

TEST_F(WeightsHandlers, BlocksWithEntriesOutsideTheFieldAreSkipped) {
  // The comma form lets 12 through over GF(11): the block is named and
  // skipped, and the next block keeps its ordinal.
  write_file("codes", "\n? 1 3 11\n1,12,3,\n\n? 1 5 2\n11111\n");
  ::testing::internal::CaptureStdout();
  run_filter_by_distance("codes", 5);
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find(" Code 1 has an entry outside 0..10 and is skipped\n"), std::string::npos) << console;
  const std::string out = read_file("codesr");
  EXPECT_EQ(count_of(out, "\n? 1 5 2 2 \n"), 1) << out;
}

// The "w ^ c" pairs after `marker`.
std::map<int, long long> pairs_after(const std::string& text, const std::string& marker) {
  std::map<int, long long> pairs;
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return pairs;
  const std::string rest = text.substr(at + marker.size());
  static const std::regex pair("^  ([0-9]+) \\^ ([0-9]+) ");
  std::smatch m;
  for (std::string s = rest; std::regex_search(s, m, pair); s = m.suffix())
    pairs[std::stoi(m[1])] = std::stoll(m[2]);
  return pairs;
}

TEST_F(WeightsHandlers, ComparisonWritesBothSpectraAndTimes) {
  ::testing::internal::CaptureStdout();
  compare_spectrum_algorithms(3, 3, 9);
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(console, "\nStart 1\nFINISH 1\nStart 3\nFINISH 3\n");
  const std::string res = read_file("RES");
  EXPECT_NE(res.find("===n 9  k  3  q 3 tita 13==="), std::string::npos);
  EXPECT_NE(res.find("\n Time for OLD AlG s=  "), std::string::npos);
  EXPECT_NE(res.find("\n Time for NEW AlG s=  "), std::string::npos);
  // Both count classes of scalar multiples over the 13 message classes of
  // the random code; they agree unless its rows are dependent, when the
  // transform counts messages and puts those of the zero word at weight 0.
  const std::map<int, long long> a = pairs_after(res, " \n");
  const std::map<int, long long> b = pairs_after(res, " \nB");
  long long total = 0;
  for (const auto& [w, c] : b) total += c;
  EXPECT_EQ(total, 13);
  EXPECT_FALSE(a.empty());
  if (b.count(0) == 0) {
    EXPECT_EQ(a, b);
  }
  // A field without the transform: nothing is run.
  ::testing::internal::CaptureStdout();
  compare_spectrum_algorithms(8, 2, 5);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("q = 8 is not supported"),
            std::string::npos);
}

}  // namespace
}  // namespace kodra
