// The two file-to-file operations without a menu item, called in process:
// the matrices run from file to file and the inner-product self-test, and
// the saturating power the code runs choose their word source by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/shared_state.h"
#include "equivalence/canon_int.h"
#include "equivalence/file_frame.h"
#include "equivalence/store.h"
#include "support/file_run_output.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"
#include "support/structures.h"

namespace kodra {
namespace {

[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

using kodra_test::Matrix;

std::string matrix_block(const Matrix& M, int q = 2) {
  std::vector<std::vector<int>> rows;
  for (const auto& r : M) rows.emplace_back(r.begin(), r.end());
  return kodra_test::block_text(rows, q);
}

// Sorted rows of M with its columns taken in the order `columns` (1-based).
Matrix rows_under(const Matrix& M, const std::vector<int>& columns) {
  Matrix R;
  for (const auto& row : M) {
    std::vector<uint8_t> r;
    for (int c : columns) r.push_back(row[static_cast<std::size_t>(c - 1)]);
    R.push_back(r);
  }
  std::sort(R.begin(), R.end());
  return R;
}

struct FileRuns : ::testing::Test {
  void SetUp() override {
    form_store_init(11, 30000);
    input = work_dir + "unit_input";
    output = work_dir + "unit_output";
  }
  std::string run_matrices() {
    ::testing::internal::CaptureStdout();
    run_matrices_file_to_file(input, output);
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }
  std::string input, output;
};

TEST_F(FileRuns, MatricesFromFileToFile) {
  const Matrix fano = kodra_test::fano_plane();
  const Matrix fano_shuffled = kodra_test::permute_randomly(fano, 7);
  const Matrix affine = kodra_test::ag2_incidence(3);
  write_file(input, matrix_block(fano) + matrix_block(affine) + "? 1 2 3\n12\n" + "? 1 2 6\n11\n" +
                        matrix_block(fano_shuffled));
  // A stale orientation of an earlier code run is not inherited.
  tr_flag = 1;
  const std::string console = run_matrices();
  const kodra_test::run_frame f = kodra_test::parse_run_frame(console);
  ASSERT_TRUE(f.ok) << console;
  EXPECT_EQ(f.blocks, 5);
  EXPECT_EQ(f.ne, 2);
  EXPECT_NE(f.before_end.find(" Matrix 3 has an entry other than 0 and 1 and is skipped\n"),
            std::string::npos);
  EXPECT_NE(f.before_end.find(" Block 4 is over 6 elements, a field size without tables, and is "
                              "skipped\n"),
            std::string::npos);
  EXPECT_TRUE(f.elapsed_line.starts_with("==  Elapsed time: ")) << f.elapsed_line;

  const kodra_test::run_output o = kodra_test::parse_run_output(read_file(output));
  ASSERT_TRUE(o.ok);
  ASSERT_EQ(o.blocks.size(), 2u);
  EXPECT_EQ(o.blocks[0].order, "168");  // PGL(3,2) on the lines
  EXPECT_EQ(o.blocks[1].order, "432");  // AGL(2,3) on the lines
  EXPECT_EQ(o.blocks[0].number, 1);
  EXPECT_EQ(o.blocks[1].number, 2);
  ASSERT_EQ(o.equivalences.size(), 1u);
  const kodra_test::equivalence_line& e = o.equivalences[0];
  EXPECT_EQ(e.input, 5);
  EXPECT_EQ(e.output, 1);
  EXPECT_EQ(e.tr, 0);
  // Column c of the shuffled plane is column map[c] of the first: with the
  // first's columns put in that order, both have the same rows.
  ASSERT_EQ(e.map.size(), 7u);
  std::vector<int> identity(7);
  for (int c = 0; c < 7; ++c) identity[static_cast<std::size_t>(c)] = c + 1;
  EXPECT_EQ(rows_under(fano, e.map), rows_under(fano_shuffled, identity));
  tr_flag = 0;
}

TEST_F(FileRuns, MatricesRunOnAMissingInputCreatesNoOutput) {
  std::remove(input.c_str());
  std::remove(output.c_str());
  feed_stdin("pause\n");
  const std::string console = run_matrices();
  EXPECT_NE(console.find("File with name " + input + " do not exist"), std::string::npos);
  EXPECT_FALSE(file_exists(output));
}

TEST_F(FileRuns, InnerProductsAgreeOnBothRowForms) {
  // Rows 121 and 210 over GF(3): 1*2 + 2*1 + 1*0 = 2 + 2 + 0, summed as
  // integers. A second block longer than any fixed row table would be.
  std::string text = "? 2 3 3\n121\n210\n? 2 301 2\n";
  text += std::string(301, '1') + "\n" + std::string(301, '1') + "\n";
  write_file(input, text);
  ::testing::internal::CaptureStdout();
  benchmark_inner_products(input);
  std::fflush(stdout);
  const std::string console = ::testing::internal::GetCapturedStdout();
  std::string one_block = "start \n";
  for (int p = 10000; p <= 90000; p += 10000) one_block += "OK " + std::to_string(p) + " \n";
  one_block += "OK \nstart1 \n";
  for (int p = 10000; p <= 100000; p += 10000) one_block += "OK " + std::to_string(p) + " \n";
  one_block += "OK \n";
  EXPECT_EQ(console, one_block + one_block);
}

TEST(SaturatingPower, StopsAtTheLargestWord) {
  EXPECT_EQ(saturating_power(3, 0), 1u);
  EXPECT_EQ(saturating_power(3, 7), 2187u);
  EXPECT_EQ(saturating_power(2, 63), uint64_t{1} << 63);
  EXPECT_EQ(saturating_power(2, 64), UINT64_MAX);
  // 64^11 = 2^66 would wrap to 4, below 3000 * 64.
  EXPECT_EQ(saturating_power(64, 11), UINT64_MAX);
  EXPECT_EQ(saturating_power(3, 200), UINT64_MAX);
}

}  // namespace
}  // namespace kodra
