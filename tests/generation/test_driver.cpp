// The level-by-level driver: the order and records of a worked split, the
// files of a run, the degenerate runs, brute mode, the PROPORTIONAL limit,
// dimensions whose code sizes overflow 64 bits, and the state a run leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/init.h"
#include "core/shared_state.h"
#include "equivalence/store.h"
#include "equivalence/file_frame.h"
#include "generation/menu.h"
#include "generation/tamsa.h"
#include "support/gen_run.h"
#include "support/point_multisets.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

class driver_test : public scratch_dir_test {};

// Blocks of the records of a level file: "header|body" with the header
// "q rows serial flag" and the body's numbers.
std::vector<std::string> record_bodies(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = text.find('?', at)) != std::string::npos) {
    const std::size_t line_end = text.find('\n', at);
    const std::size_t next = text.find('?', line_end);
    std::string body = text.substr(line_end + 1, next == std::string::npos ? std::string::npos
                                                                           : next - line_end - 1);
    while (!body.empty() && (body.back() == '\n' || body.back() == ' ')) body.pop_back();
    out.push_back(body);
    at = line_end;
  }
  return out;
}

using distribution = void (*)(int, int, int, int, int, int, std::FILE*, int, int, int);

// The records a distribution writes for the worked split: q = 2, N - K = 3,
// the parent's row (0, 0, 1) (record body 2 1) split by the sibling pattern
// 1 2 (one 0, two 1s).
std::string worked_split_records(distribution distribute) {
  init_globals();
  prepare_run_state(2, 6, 3);
  gen_code[1][1] = 0, gen_code[1][2] = 0, gen_code[1][3] = 1;
  gen_code.k = 1;
  gen_code.n = 4;
  clear_table(rest_counts);
  clear_table(sibling_counts);
  clear_table(split_counts);
  rest_counts[0][0][0] = 2, rest_counts[0][0][1] = 1;
  sibling_counts[0][0] = 1, sibling_counts[0][1] = 2;
  record_rows = 1;
  sibling_last_row = 0;
  record_serial = 0;
  class_mode = 1;
  std::FILE* f = std::fopen("records", "w");
  EXPECT_NE(f, nullptr);
  distribute(320, 0, 0, 2, 0, 0, f, 2, 0, 0);
  std::fclose(f);
  form_store_close(gen_store_file);
  return read_file("records");
}

// The complete candidates come as the new rows (0, 1, 1), then (1, 1, 0),
// with the record bodies 1 1 0 1 and 0 2 1 0.
TEST_F(driver_test, worked_split) {
  const std::string text = worked_split_records(distribute_counts);
  const std::vector<std::string> bodies = record_bodies(text);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0], "1 1 0 1");
  EXPECT_EQ(bodies[1], "0 2 1 0");
  EXPECT_EQ(text.substr(0, 9), "\n? 2 2 1 ");
  EXPECT_NE(text.find("\n? 2 2 2 "), std::string::npos);
}

// The first form writes the same records; the weighted form drops the
// branch of the row (0, 1, 1), whose columns 1 and 3 keep their value, when
// N - D is 1.
TEST_F(driver_test, distribution_variants) {
  const std::vector<std::string> both = {"1 1 0 1", "0 2 1 0"};
  EXPECT_EQ(record_bodies(worked_split_records(distribute_counts_first)), both);
  EXPECT_EQ(record_bodies(worked_split_records(distribute_counts_weighted)), both);
  // The restrictions still ask for d >= 1 (gen_code.d); the bound is N - D
  // of the settings.
  const auto weighted_with_d5 = [](int cap, int b, int j, int q, int v, int t, std::FILE* f,
                                   int level, int depth, int placed) {
    gen_settings.D = 5;
    distribute_counts_weighted(cap, b, j, q, v, t, f, level, depth, placed);
  };
  EXPECT_EQ(record_bodies(worked_split_records(weighted_with_d5)),
            std::vector<std::string>{"0 2 1 0"});
  // clear_levels zeroes the rest of the cell, the later values and the
  // later values of the later types.
  clear_table(split_counts);
  for (int t = 0; t < 3; ++t)
    for (int v = 0; v < 3; ++v) split_counts[t][v].fill(1);
  clear_levels(0, 3, 1, 0, 1);
  EXPECT_EQ(split_counts[0][1][0], 1);
  EXPECT_EQ(split_counts[0][1][1], 0);
  EXPECT_EQ(split_counts[0][0][2], 1);
  EXPECT_EQ(split_counts[0][2][0], 0);
  EXPECT_EQ(split_counts[1][1][0], 1);
  EXPECT_EQ(split_counts[1][2][0], 0);
  EXPECT_EQ(split_counts[2][2][0], 1);  // past `last`
}

// [7,4,3] without zero coordinates: the Hamming code, and every file of the
// run in its place and form.
TEST_F(driver_test, files_of_a_run) {
  gen_params p;
  p.N = 7, p.K = 4, p.D = 3, p.DD = 2;
  // The store's shape as the equivalence program leaves it.
  hash_file_count = 11;
  hash_table_size = 30000;
  ::testing::internal::CaptureStdout();
  const gen_result r = run_generation(p);
  const std::string console = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(r.constructed, 1);
  EXPECT_EQ(r.output_name, "7_4_3.2");
  const std::string header =
      "\n n=7  k=4  d=3 q=2 ; divisible by 1  ; self orthogonal 0,dual distance 2\n\n\n"
      "   Possible weights: \n 3 4 5 6 7\n\n"
      "   Proportional columns: \n2 -> 320 ;3 -> 320 ;4 -> 320 ;\n\n";
  const std::string out = r.output;
  ASSERT_EQ(out.substr(0, header.size()), header);
  const std::string block_head = "?4 7 2 1\n";
  EXPECT_EQ(out.substr(header.size(), block_head.size()), block_head);
  const std::size_t trailer = out.find("\n RES 0    0   0   0 \n ==  Elapsed time: ");
  ASSERT_NE(trailer, std::string::npos);
  EXPECT_EQ(out.substr(trailer - 7, 7), "\n 168 \n");
  // Rows: [A | I] with the identity last.
  const std::vector<generated_code> codes = parse_generated(out);
  ASSERT_EQ(codes.size(), 1u);
  for (int r2 = 0; r2 < 4; ++r2)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(codes[0].rows[r2][3 + c], r2 == c ? 1 : 0);
  const std::string head_file = read_file("7_4_3.2h");
  EXPECT_EQ(head_file.substr(0, header.size()), header);
  EXPECT_EQ(head_file.substr(header.size(), 22), "\n RES 0    0   0   0 \n");
  EXPECT_TRUE(file_exists("7_4_3.2inf"));
  EXPECT_EQ(read_file("7_4_3.2inf"), "");
  // The level files and the store in RES_DIR/, each real_sol.L a copy of sol.L.
  EXPECT_EQ(read_file("RES_DIR/sol.1"), " \n? 2 1  1  1\n 1 2  \n? 2 1  2  1\n 0 3 ");
  for (int L = 1; L <= 4; ++L) {
    const std::string sol = "RES_DIR/sol." + std::to_string(L);
    ASSERT_TRUE(file_exists(sol)) << L;
    EXPECT_EQ(read_file(sol), read_file("RES_DIR/real_sol." + std::to_string(L)));
  }
  EXPECT_TRUE(file_exists("RES_DIR/comp_file"));
  // The console: no progress line in a short run, a trailer in seconds.
  EXPECT_EQ(console.find(" BR="), std::string::npos);
  const std::size_t at = console.find("\n RES 0    0   0   0 ==  Elapsed time: ");
  ASSERT_NE(at, std::string::npos);
  double seconds = -1;
  ASSERT_EQ(std::sscanf(console.c_str() + at + 39, "%lfs", &seconds), 1);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 30.0);
  EXPECT_NE(console.find(" Constructed codes: 1\n=========================="), std::string::npos);
  // No invariants of the run stay on for later labellings, and the store
  // has its earlier shape again.
  EXPECT_EQ(invt.addinp, 0);
  EXPECT_EQ(hash_file_count, 11);
  EXPECT_EQ(hash_table_size, 30000u);
}

// K = 1 writes no code; no allowed first-row weight leaves level 1 empty.
TEST_F(driver_test, runs_without_codes) {
  gen_params p;
  p.N = 5, p.K = 1, p.D = 1;
  gen_result r = run_generation(p);
  EXPECT_EQ(r.constructed, 0);
  EXPECT_EQ(r.blocks, 0);
  EXPECT_NE(r.output.find("\n RES 0  \n ==  Elapsed time: "), std::string::npos);
  EXPECT_FALSE(file_exists("RES_DIR/sol.2"));
  p.N = 5, p.K = 2, p.D = 5;  // the first row has weight at most N - K + 1 = 4
  r = run_generation(p);
  EXPECT_EQ(r.constructed, 0);
  EXPECT_EQ(read_file("RES_DIR/sol.1"), "");
}

// PROPORTIONAL[2] = 1: no two columns of A agree in rows 1 and 2. The limit
// prunes generator matrices, not codes, so it may also drop codes that have
// such a matrix.
TEST_F(driver_test, proportional_limit_bounds_equal_columns) {
  gen_params p;
  p.N = 5, p.K = 2, p.D = 2, p.DD = 0;
  p.proportional = {1};
  const gen_result r = run_generation(p);
  const std::vector<generated_code> codes = parse_generated(r.output);
  ASSERT_GT(codes.size(), 0u);
  for (const generated_code& g : codes) {
    std::vector<std::vector<int>> columns;
    for (int c = 0; c < g.n - g.k; ++c) columns.push_back({g.rows[0][c], g.rows[1][c]});
    for (std::size_t i = 0; i < columns.size(); ++i)
      for (std::size_t j = i + 1; j < columns.size(); ++j) EXPECT_NE(columns[i], columns[j]);
  }
  p.proportional = {};
  EXPECT_GT(run_generation(p).constructed, r.constructed);
}

// The size q^k that chooses the word source saturates instead of wrapping
// (q = 2 from k = 64, q = 4 from k = 32; 32-bit arithmetic wraps from 2^31),
// so large dimensions take the information-set source: the [k+1, k] codes
// are given by the weight w = 1..k + 1 of the word spanning the dual.
TEST_F(driver_test, large_dimensions_use_information_sets) {
  EXPECT_EQ(saturating_power(2, 31), uint64_t{1} << 31);
  EXPECT_EQ(saturating_power(2, 63), uint64_t{1} << 63);
  EXPECT_EQ(saturating_power(2, 64), UINT64_MAX);
  EXPECT_EQ(saturating_power(4, 32), UINT64_MAX);
  EXPECT_EQ(saturating_power(64, 11), UINT64_MAX);
  EXPECT_EQ(saturating_power(3, 0), 1u);
  gen_params p;
  p.q = 2, p.N = 33, p.K = 32, p.D = 1;
  EXPECT_EQ(run_generation(p).constructed, 33);
}

// Brute mode (item 6) lists the codes with zero coordinates allowed, under
// the name N_K_D.Qb, the first K of the N + K columns it works with left out.
TEST_F(driver_test, brute_mode) {
  init_globals();
  hash_table_size = 555;
  const struct {
    int N, K, D;
  } cases[] = {{7, 3, 3}, {8, 3, 4}, {7, 2, 2}};
  for (const auto& c : cases) {
    const std::string name =
        std::to_string(c.N) + "_" + std::to_string(c.K) + "_" + std::to_string(c.D) + ".2b";
    SCOPED_TRACE(name);
    feed_stdin("2\n" + std::to_string(c.N) + "\n" + std::to_string(c.K) + "\n" +
               std::to_string(c.D) + "\n2\n1\n0\n6\n1\n9\n");
    ::testing::internal::CaptureStdout();
    generation_menu();
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Enter  starting dimension < " + std::to_string(c.K) + " :"),
              std::string::npos);
    kodra_test::class_filter f;
    f.q = 2, f.k = c.K, f.n = c.N, f.d = c.D;
    const uint64_t want = kodra_test::count_classes_with_zero_columns(f);
    const std::string out = read_file(name);
    const std::vector<generated_code> codes = parse_generated(out);
    EXPECT_EQ(codes.size(), want);
    EXPECT_EQ(constructed_count, static_cast<int>(want));
    for (const generated_code& g : codes) {
      EXPECT_EQ(g.n, c.N);
      for (const auto& row : g.rows) EXPECT_EQ(static_cast<int>(row.size()), c.N);
    }
    EXPECT_NE(out.find(" Brute gen:\n n=" + std::to_string(c.N) + "  k=" + std::to_string(c.K)),
              std::string::npos);
    EXPECT_EQ(gen_settings.N, c.N);
    EXPECT_EQ(gen_code.N, c.N);
  }
}

// Level files changed or cut outside the run: a record whose counts cannot
// be what the run wrote (N - K = 3 columns over GF(2), one row of two counts
// summing to 3) ends the run with a message naming the file, before the
// counts size a row of the code. The first pattern is a file a fuzzer made:
// a byte that is no number inside a body.
using driver_death_test = driver_test;

TEST_F(driver_death_test, level_records_that_do_not_fit_the_run_end_it) {
  struct broken {
    const char* parents;
    const char* patterns;
  };
  const broken cases[] = {
      {"\n? 2 1  1  1\n 2 1 ", "\n? 2 1  1  1\n 3 \x01\n1 "},  // a body that is cut
      {"\n? 2 1  1  1\n 2 1 ", "\n? 2 1  1  1\n 2 2 "},       // 4 columns, not 3
      {"\n? 2 1  1  1\n 2 1 ", "\n? 2 2  1  0\n 1 0 1 1 "},   // two rows under a one-row parent
      {"\n? 2 1  1  1\n 4 -1 ", "\n? 2 1  1  1\n 2 1 "},      // a negative count
      {"\n? 3 1  1  1\n 1 1 1 ", "\n? 2 1  1  1\n 2 1 "},     // three values over GF(2)
      {"\n? 2 1  1  1\n 2 ", "\n? 2 1  1  1\n 2 1 "},         // the file ends in the body
  };
  for (const broken& c : cases) {
    SCOPED_TRACE(std::string(c.parents) + " / " + c.patterns);
    EXPECT_EXIT(
        {
          init_globals();
          prepare_run_state(2, 6, 3);
          write_file("RES_DIR/real_sol.1", c.parents);
          write_file("RES_DIR/sol.1", c.patterns);
          generate_level(1, rest_counts, sibling_counts);
          std::exit(2);
        },
        testing::ExitedWithCode(1), "level record fits the run");
  }
}

}  // namespace
}  // namespace kodra
