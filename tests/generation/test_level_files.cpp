// Level files: the level-1 seed with its serials and split order, the
// candidate records of both kinds, and the two readers.
//
// Expected texts are built here from the record formats and from the order
// of the first-row compositions stated for q = 3 and q = 4, not from the
// recursion that writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "equivalence/store.h"
#include "generation/tamsa.h"
#include "support/death_output.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// Runs the level-1 seed writer, the candidate record writers and the two record readers in a
// scratch folder and compares text, serials and counters with values built here. These routines
// share global tables and counters, so SetUp points the paths into RES_DIR and clears that state
// before each test. A seed test goes from prepare through seed_level1 to read_file. A reading test
// first places the stream behind a '?' with at_first_record, because both readers start at the
// number after that mark.
class level_files_test : public scratch_dir_test {
 protected:
  void SetUp() override {
    scratch_dir_test::SetUp();
    std::filesystem::create_directory("RES_DIR");
    work_dir = "RES_DIR/";
    gen_store_path = work_dir + "comp_file";
    hash_file_count = 1;
    clear_table(gen_code);
    gen_settings = gen_settings_record{};
    level_counts = {};
    clear_table(rest_counts);
    clear_table(split_counts);
    clear_table(sibling_counts);
    // The tests compare absolute serials, for example 4 after four records, so numbering has to
    // start from zero here.
    record_serial = 0;
  }

  // A run of n, k, d over q with the first-row weights `allowed` switched on.
  static void prepare(int N, int K, int d, int q, const std::vector<int>& allowed) {
    gen_code.N = N, gen_code.K = K, gen_code.d = d, gen_code.q = q;
    // Weights are only switched on, never off. A second prepare in one test keeps the earlier
    // weights unless gen_settings is replaced first.
    for (int w : allowed) gen_settings.WEIGHT[w] = 1;
  }
};

// Builds a flag-1 record: columns, rows, serial, flag, then the counts of the values 0 and 1 and a
// zero for each value from 2 on. accepted(3, 1, 3, 2) ends in "3 2 0 ". The space before the first
// line feed belongs to the format, as the texts are compared byte for byte.
std::string accepted(int q, int serial, int zeros, int ones) {
  std::string s = " \n? " + std::to_string(q) + " 1  " + std::to_string(serial) + "  1\n " +
                  std::to_string(zeros) + " " + std::to_string(ones) + " ";
  for (int v = 2; v < q; ++v) s += "0 ";
  return s;
}

// Builds a flag-0 record, where spread holds the counts of the values 1 to q - 1. Unlike an
// accepted record it has no space before the first line feed.
std::string pattern(int q, int serial, int zeros, const std::vector<int>& spread) {
  std::string s = "\n? " + std::to_string(q) + " 1  " + std::to_string(serial) + "  0\n " +
                  std::to_string(zeros) + " ";
  for (int c : spread) s += std::to_string(c) + " ";
  return s;
}

// The flag-0 compositions of m ones in the stated order.
std::vector<std::vector<int>> stated_order(int q, int m) {
  std::vector<std::vector<int>> out;
  // Here i counts the entries beyond 1 and starts at 1, because i = 0 is the all-ones composition
  // that accepted() covers. For m = 2 this gives {1,1}, {0,2}.
  if (q == 3)
    for (int i = 1; i <= m; ++i) out.push_back({m - i, i});
  // Of the i entries beyond 1, j take the value 3, so m = 1 gives {0,1,0}, {0,0,1}. Any q other
  // than 3 and 4 yields an empty list.
  if (q == 4)
    for (int i = 1; i <= m; ++i)
      for (int j = 0; j <= i; ++j) out.push_back({m - i, i - j, j});
  return out;
}

// One serial runs through all weights and both kinds of record, so a weight begins where the one
// before it ended.
std::string expected_seed(int N, int K, int d, int q, const std::vector<int>& allowed) {
  std::string text;
  int serial = 0;
  for (int w : allowed) {
    // One unit column supplies a single 1, so a first row of weight w needs w - 1 ones among the N
    // - K other columns. With N = 8 and K = 3, weight 6 is the largest that fits: 5 ones and no
    // zeros. A skipped weight uses up no serial.
    if (w < d || w > N - K + 1) continue;
    const int ones = w - 1, zeros = N - K - ones;
    text += accepted(q, ++serial, zeros, ones);
    for (const auto& s : stated_order(q, ones)) text += pattern(q, ++serial, zeros, s);
  }
  return text;
}

TEST_F(level_files_test, ternary_seed_has_the_serials_and_bodies_of_the_worked_case) {
  prepare(8, 3, 3, 3, {3, 4, 5, 6});  // N - K = 5
  seed_level1();
  const std::string sol = read_file("RES_DIR/sol.1");
  // w = 3: accepted 3 2 0 with serial 1, then 3 1 1 and 3 0 2; w = 4 starts at 4.
  const std::string head =
      " \n? 3 1  1  1\n 3 2 0 \n? 3 1  2  0\n 3 1 1 \n? 3 1  3  0\n 3 0 2 "
      " \n? 3 1  4  1\n 2 3 0 ";
  EXPECT_EQ(sol.substr(0, head.size()), head);
  EXPECT_EQ(sol, expected_seed(8, 3, 3, 3, {3, 4, 5, 6}));
  EXPECT_EQ(read_file("RES_DIR/real_sol.1"), sol);
  EXPECT_EQ(seed_serial, 4 * 1 + 2 + 3 + 4 + 5);
  EXPECT_EQ(level_counts[1][1], 4);
  EXPECT_EQ(level_counts[1][2], seed_serial);
}

TEST_F(level_files_test, quaternary_seed_follows_the_stated_composition_order) {
  prepare(9, 2, 2, 4, {2, 3, 5, 8});  // N - K = 7: weights 2..8 fit
  seed_level1();
  EXPECT_EQ(read_file("RES_DIR/sol.1"), expected_seed(9, 2, 2, 4, {2, 3, 5, 8}));
}

TEST_F(level_files_test, larger_fields_write_every_composition_once) {
  for (int q : {5, 7}) {
    SCOPED_TRACE(q);
    level_counts = {};
    gen_settings = gen_settings_record{};
    prepare(6, 2, 5, q, {5});  // one weight: ones = 4, zeros = 0
    seed_level1();
    std::FILE* f = std::fopen("RES_DIR/sol.1", "r");
    ASSERT_NE(f, nullptr);
    std::set<std::vector<int>> seen;
    int records = 0, c = 0;
    while ((c = std::fgetc(f)) != EOF) {
      if (c != '?') continue;
      int cols = 0, rows = 0, serial = 0, flag = 0;
      ASSERT_EQ(std::fscanf(f, "%d %d %d %d", &cols, &rows, &serial, &flag), 4);
      EXPECT_EQ(serial, ++records);
      std::vector<int> body(static_cast<std::size_t>(q));
      for (int& x : body) ASSERT_EQ(std::fscanf(f, "%d", &x), 1);
      EXPECT_EQ(body[0], 0);
      int sum = 0, beyond_one = 0;
      for (int v = 1; v < q; ++v) sum += body[static_cast<std::size_t>(v)];
      for (int v = 2; v < q; ++v) beyond_one += body[static_cast<std::size_t>(v)];
      EXPECT_EQ(sum, 4);
      EXPECT_EQ(flag == 1, beyond_one == 0);
      EXPECT_TRUE(seen.insert(body).second);
    }
    std::fclose(f);
    // Compositions of 4 into q - 1 parts: C(q + 2, 4) - 1, all but (4, 0, ...).
    const int parts = q - 1;
    long compositions = 1;
    for (int i = 1; i <= parts - 1; ++i) compositions = compositions * (4 + i) / i;
    EXPECT_EQ(records, compositions);
  }
}

TEST_F(level_files_test, binary_seed_and_the_run_fields) {
  prepare(7, 4, 3, 2, {3, 4, 5, 6, 7});
  gen_code[2][5] = 9;
  seed_level1();
  EXPECT_EQ(read_file("RES_DIR/sol.1"), " \n? 2 1  1  1\n 1 2  \n? 2 1  2  1\n 0 3 ");
  EXPECT_EQ(gen_code.n, 4);
  for (int i = 0; i <= 4; ++i)
    for (int c = 0; c <= 7; ++c)
      EXPECT_EQ(gen_code[i][c], (i >= 1 && c == 3 + i) ? 1 : 0) << i << "," << c;
  EXPECT_TRUE(std::filesystem::exists("RES_DIR/comp_file"));
  EXPECT_EQ(std::filesystem::file_size("RES_DIR/comp_file"), 0u);
}

TEST_F(level_files_test, no_allowed_weight_gives_empty_level_files) {
  prepare(7, 4, 3, 3, {1, 2, 5});
  seed_level1();
  EXPECT_EQ(read_file("RES_DIR/sol.1"), "");
  EXPECT_TRUE(std::filesystem::exists("RES_DIR/real_sol.1"));
}

TEST_F(level_files_test, split_records_list_the_non_zero_cells_of_the_parent) {
  // Parent newest row (0, 0, 1): one type, body 2 1. Candidates (0, 1, 1)
  // and (1, 1, 0) of the sibling pattern 1 2.
  rest_counts[0][0][0] = 2, rest_counts[0][0][1] = 1;
  std::FILE* f = std::fopen("RES_DIR/sol.2", "w");
  ASSERT_NE(f, nullptr);
  // The indices are type, new value, parent value. Each non-zero parent cell becomes one row
  // listing its split by new value: cell 0 with 2 columns gives 1 1, cell 1 with 1 column gives 0
  // 1. A row sums to the parent's count for that cell.
  split_counts[0][0][0] = 1, split_counts[0][1][0] = 1, split_counts[0][1][1] = 1;
  write_candidate_record(f, 1, 2, 1, 0, 2, 1);
  split_counts[0][0][0] = 0, split_counts[0][1][0] = 2, split_counts[0][0][1] = 1,
  split_counts[0][1][1] = 0;
  write_candidate_record(f, 0, 2, 1, 0, 2, 1);
  // A cell with count 0 gives no row: two types over GF(3), cells (0,1), (1,0), (1,2).
  clear_table(rest_counts);
  clear_table(split_counts);
  rest_counts[0][0][1] = 2, rest_counts[1][0][0] = 1, rest_counts[1][0][2] = 3;
  // The three occupied cells give the rows 0 0 2, 1 0 0 and 0 3 0, in the order of type and then
  // parent value.
  split_counts[0][2][1] = 2, split_counts[1][0][0] = 1, split_counts[1][1][2] = 3;
  write_candidate_record(f, 1, 3, 2, 1, 3, 1);
  // Direct kind: the sibling rows as they are.
  sibling_counts[0][0] = 1, sibling_counts[1][1] = 1, sibling_counts[2][0] = 0;
  // A zero row is kept in this kind: the third sibling row 0 0 is written, and the record states 3
  // rows.
  write_candidate_record(f, 0, 3, 2, 3, 2, 3);
  std::fclose(f);
  EXPECT_EQ(read_file("RES_DIR/sol.2"),
            "\n? 2 2 1 1\n1 1 0 1 "
            "\n? 2 2 2 0\n0 2 1 0 "
            "\n? 3 3 3 1\n0 0 2 1 0 0 0 3 0 "
            "\n? 2 3 4 0\n1 0 0 1 0 0 ");
  EXPECT_EQ(record_serial, 4);
  EXPECT_EQ(level_counts[2][0], 2);
  // The first two records have two rows and the last two have three. In each pair one carries flag
  // 1, so index 1 is 1 and index 2 is 2.
  EXPECT_EQ(level_counts[2][1], 1);
  EXPECT_EQ(level_counts[2][2], 2);
  EXPECT_EQ(level_counts[3][1], 1);
  EXPECT_EQ(level_counts[3][2], 2);
}

// Opens `text` and stands after its first '?'.
std::FILE* at_first_record(const std::string& text) {
  write_file("RES_DIR/in", text);
  std::FILE* f = std::fopen("RES_DIR/in", "r");
  int c = 0;
  // A failed open skips the loop and returns null. Without any '?' the stream is returned at its
  // end. The caller closes it.
  while (f != nullptr && (c = std::fgetc(f)) != EOF && c != '?') {
  }
  return f;
}

TEST_F(level_files_test, parent_reader_takes_accepted_records_only) {
  std::FILE* f = at_first_record("\n? 3 2 7 1\n1 0 2 0 4 1 ");
  int32_t cols = 0, rows = 0, serial = 0, flag = 0;
  read_table_4225(f, rest_counts, cols, rows, serial, flag);
  std::fclose(f);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(serial, 7);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(rest_counts[0][0][0], 1);
  EXPECT_EQ(rest_counts[0][0][2], 2);
  EXPECT_EQ(rest_counts[1][0][1], 4);
  EXPECT_EQ(rest_counts[1][0][2], 1);

  // Without this the 1 read above would still stand in the cell that is expected to be 0.
  clear_table(rest_counts);
  f = at_first_record(" \n? 3 1  2  0\n 3 1 1 \n? 2 1 3 1\n5 5 ");
  read_table_4225(f, rest_counts, cols, rows, serial, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(rest_counts[0][0][0], 0);  // the flag-0 body is not read
  // The reader must stop right behind the header, so the next number is the first one of the
  // unread body.
  int next = 0;
  ASSERT_EQ(std::fscanf(f, "%d", &next), 1);
  EXPECT_EQ(next, 3);
  std::fclose(f);
}

TEST_F(level_files_test, sibling_reader_reads_every_body_and_flags_single_columns) {
  int32_t cols = 0, rows = 0, serial = 0, flag = 0;
  std::FILE* f = at_first_record("\n? 3 3 2 0\n1 0 0 0 0 1 0 0 0 ");
  read_table_65(f, sibling_counts, cols, rows, serial, flag);
  std::fclose(f);
  EXPECT_EQ(flag, 0);
  // The rows 1 0 0, 0 0 1 and 0 0 0 hold at most one column each, which sets the flag.
  EXPECT_EQ(single_column_types, 1);
  EXPECT_EQ(sibling_counts[0][0], 1);
  EXPECT_EQ(sibling_counts[1][2], 1);

  f = at_first_record("\n? 3 2 1 1\n1 0 0 0 1 1 ");
  read_table_65(f, sibling_counts, cols, rows, serial, flag);
  std::fclose(f);
  // The second row 0 1 1 holds two columns, and one such row is enough to clear the flag.
  EXPECT_EQ(single_column_types, 0);
  EXPECT_EQ(sibling_counts[1][1], 1);
  EXPECT_EQ(sibling_counts[1][2], 1);

  // Counts whose sum passes 2^31 (a changed file; a fuzzer made it): read
  // as they stand, a row of more than one column.
  f = at_first_record("\n? 2 1 1 0\n2000000000 2000000000 ");
  read_table_65(f, sibling_counts, cols, rows, serial, flag);
  std::fclose(f);
  // Each count fits an int32_t but their sum 4000000000 does not. Wrapped to 32 bits it would be
  // -294967296, which could pass for at most one column.
  EXPECT_EQ(single_column_types, 0);
  EXPECT_EQ(sibling_counts[0][1], 2000000000);
  // A number missing from the body reads as -1, which no run accepts.
  f = at_first_record("\n? 2 1 1 0\n1 x");
  read_table_65(f, sibling_counts, cols, rows, serial, flag);
  std::fclose(f);
  EXPECT_EQ(sibling_counts[0][0], 1);
  EXPECT_EQ(sibling_counts[0][1], -1);
}

TEST_F(level_files_test, records_round_trip_through_the_readers) {
  rest_counts[0][0][0] = 2, rest_counts[0][0][1] = 1;
  split_counts[0][0][0] = 1, split_counts[0][1][0] = 1, split_counts[0][1][1] = 1;
  std::FILE* f = std::fopen("RES_DIR/sol.2", "w");
  write_candidate_record(f, 1, 2, 1, 0, 2, 1);
  // Closing flushes the record, so the read_file call below finds it on disk.
  std::fclose(f);
  f = at_first_record(read_file("RES_DIR/sol.2"));
  int32_t cols = 0, rows = 0, serial = 0, flag = 0;
  read_table_65(f, sibling_counts, cols, rows, serial, flag);
  std::fclose(f);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(sibling_counts[0][0], 1);
  EXPECT_EQ(sibling_counts[0][1], 1);
  EXPECT_EQ(sibling_counts[1][0], 0);
  EXPECT_EQ(sibling_counts[1][1], 1);
}

TEST_F(level_files_test, generated_vector_and_its_non_unit_filter) {
  gen_code.q = 4;
  std::FILE* f = std::fopen("RES_DIR/v", "w");
  int32_t serial = 5;
  spread = {};
  spread[1] = 2, spread[2] = 1, spread[3] = 7;
  write_generated_vector(4, f, 2, 3, serial);  // spread[3] is cleared
  spread[1] = 3, spread[2] = 0;
  write_split_if_nonunit(1, f, 2, 3, serial);  // only value 1: nothing
  // The spread is unchanged, and with 1 as the third argument nothing is written either.
  write_split_if_nonunit(1, f, 1, 3, serial);
  spread[2] = 2;
  write_split_if_nonunit(1, f, 2, 3, serial);
  std::fclose(f);
  EXPECT_EQ(read_file("RES_DIR/v"), "\n? 4 1  6  0\n 4 2 1 0 \n? 4 1  7  0\n 1 3 2 0 ");
  // Two of the four calls write, so the serial goes from 5 to 7. A vector that is filtered out
  // uses no number.
  EXPECT_EQ(serial, 7);
  EXPECT_EQ(level_counts[1][2], 2);
}

TEST_F(level_files_test, copy_is_byte_for_byte) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 7) % 251);
  write_file("RES_DIR/sol.5", bytes);
  copy_level_file("RES_DIR/sol.5", "RES_DIR/real_sol.5");
  EXPECT_EQ(read_file("RES_DIR/real_sol.5"), bytes);
  EXPECT_EQ(level_file_name("real_sol", 12), "RES_DIR/real_sol.12");
}

// Every composition of m into p non-negative parts.
void compositions(int m, int p, std::vector<int>& prefix, std::vector<std::vector<int>>& out) {
  if (static_cast<int>(prefix.size()) == p - 1) {
    prefix.push_back(m);
    out.push_back(prefix);
    prefix.pop_back();
    return;
  }
  for (int s = 0; s <= m; ++s) {
    prefix.push_back(s);
    compositions(m - s, p, prefix, out);
    prefix.pop_back();
  }
}

// The level-1 records of a run and the length of their texts, from the
// record formats and every composition of each allowed weight's ones (the
// serials are 1..records whatever the order, so the order does not matter).
std::pair<uint64_t, uint64_t> listed_level1(int N, int K, int d, int q, const std::vector<int>& allowed) {
  uint64_t records = 0, bytes = 0;
  for (int w : allowed) {
    if (w < std::max(d, 1) || w > N - K + 1) continue;
    const int ones = w - 1, zeros = N - K - ones;
    bytes += accepted(q, static_cast<int>(++records), zeros, ones).size();
    if (q == 2) continue;
    std::vector<int> prefix;
    std::vector<std::vector<int>> all;
    compositions(ones, q - 1, prefix, all);
    for (const auto& c : all) {
      if (c[0] == ones) continue;  // the accepted row
      bytes += pattern(q, static_cast<int>(++records), zeros, c).size();
    }
  }
  return {records, bytes};
}

TEST_F(level_files_test, first_level_size_is_counted_exactly) {
  struct sizes {
    int N, K, d, q;
    std::vector<int> allowed;
    bool seed;  // also seed the run and compare the file
  };
  std::vector<int> all_weights;
  for (int w = 1; w <= 319; ++w) all_weights.push_back(w);
  const sizes cases[] = {
      {8, 3, 3, 3, {3, 4, 5, 6}, true},
      {45, 3, 1, 3, all_weights, true},    // counts of two digits, serials of three
      {20, 4, 2, 5, all_weights, true},    // 4844 records
      {12, 2, 1, 8, {1, 3, 5, 7, 9, 11}, false},
      {9, 3, 4, 16, {4, 5, 6, 7}, false},  // 54128 records, serials of five digits
      {300, 2, 1, 2, all_weights, false},
      {7, 4, 3, 3, {1, 2, 5}, false},      // no weight fits
  };
  for (const sizes& c : cases) {
    SCOPED_TRACE(std::to_string(c.N) + " " + std::to_string(c.K) + " " + std::to_string(c.q));
    gen_settings = gen_settings_record{};
    level_counts = {};
    prepare(c.N, c.K, c.d, c.q, c.allowed);
    const auto [records, bytes] = listed_level1(c.N, c.K, c.d, c.q, c.allowed);
    const level1_size z = level1_file_size();
    EXPECT_EQ(z.records, records);
    EXPECT_EQ(z.bytes, bytes);
    EXPECT_TRUE(level1_fits());
    if (!c.seed) continue;
    seed_level1();
    EXPECT_EQ(static_cast<uint64_t>(seed_serial), records);
    EXPECT_EQ(std::filesystem::file_size("RES_DIR/sol.1"), bytes);
  }
}

// [10,3,>=4] over GF(64): sum over w = 4..8 of C(w + 61, 62) records; the
// first rows of length 318 over GF(64) have C(380, 62) compositions, past
// 64 bits. Both are refused before sol.1 exists.
TEST_F(level_files_test, first_level_past_the_bound_is_refused_with_its_count) {
  prepare(10, 3, 4, 64, {4, 5, 6, 7, 8, 9, 10});
  testing::internal::CaptureStdout();
  EXPECT_FALSE(level1_fits());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("\n The first level of this run has 1198772640 records: RES_DIR/sol.1 would take "), 0u)
      << out;
  EXPECT_NE(out.find(" MiB, more than the 1024 MiB allowed; the run is refused\n"), std::string::npos) << out;
  gen_settings = gen_settings_record{};
  std::vector<int> every;
  for (int w = 1; w <= 319; ++w) every.push_back(w);
  prepare(319, 1, 1, 64, every);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(level1_fits());
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" has at least 18446744073709551615 records: RES_DIR/sol.1 would take at least "),
            std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists("RES_DIR/sol.1"));
}

using level_files_death_test = level_files_test;

// A run whose level file cannot be read or copied is incomplete: it ends,
// naming the file, and the copy is never left looking whole.
TEST_F(level_files_death_test, a_copy_that_fails_ends_the_run_naming_the_file) {
  write_file("RES_DIR/sol.5", "? 2 1  1  1\n 3 1 ");
  std::filesystem::create_directory("RES_DIR/real_sol.5");
  const struct {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"RES_DIR/missing", "RES_DIR/x", "Reading the file RES_DIR/missing failed"},
      {"RES_DIR/sol.5", "RES_DIR/real_sol.5",
       "Writing the file RES_DIR/real_sol.5 failed: not a regular file"},
  };
  for (const auto& c : cases)
    EXPECT_EXIT(TO_STDERR(copy_level_file(c.from, c.to)), testing::ExitedWithCode(1), c.message)
        << c.from;
  EXPECT_FALSE(file_exists("RES_DIR/x"));
}

TEST_F(level_files_death_test, record_shapes_past_the_tables_end_the_run) {
  int32_t cols = 0, rows = 0, serial = 0, flag = 0;
  // The statement runs in a child process, so ending the run leaves this test alive. The pattern
  // is matched against the child's error output, and each shape is one past its limit.
  EXPECT_EXIT(
      {
        std::FILE* f = at_first_record("\n? 2 321 1 1\n");
        read_table_4225(f, rest_counts, cols, rows, serial, flag);
      },
      testing::ExitedWithCode(1), "rows<=320");
  EXPECT_EXIT(
      {
        std::FILE* f = at_first_record("\n? 66 1 1 0\n");
        read_table_65(f, sibling_counts, cols, rows, serial, flag);
      },
      testing::ExitedWithCode(1), "cols<=65");
}

}  // namespace
}  // namespace kodra
