// The writers of a run's files and the library operations of the
// generation that no menu item reaches: the header and code blocks, the
// trimmed and lettered writers, the table copies, the result-file readers,
// the LCD report, the task folders, the progress and task lines, and the
// preparations of the search.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "canon/canon.h"
#include "core/field.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "equivalence/entry.h"
#include "equivalence/store.h"
#include "generation/tamsa.h"
#include "support/gen_candidates.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

class output_test : public scratch_dir_test {
 protected:
  void SetUp() override {
    scratch_dir_test::SetUp();
    init_globals();
    gen_settings = gen_settings_record{};
    constructed_count = 0;
  }
  // Runs `write` on a fresh file and returns what it wrote.
  template <class Write>
  static std::string written(Write write) {
    std::FILE* f = std::fopen("out", "w");
    write(f);
    std::fclose(f);
    return read_file("out");
  }
};

TEST_F(output_test, run_headers) {
  gen_settings_record& s = gen_settings;
  s.N = 10, s.K = 3, s.D = 4, s.Q = 3, s.W_div = 3, s.ORT = 1, s.DD = 2;
  s.WEIGHT[6] = s.WEIGHT[9] = 1;
  s.PROPORTIONAL[2] = 5, s.PROPORTIONAL[3] = 320;
  EXPECT_EQ(written([](std::FILE* f) { write_gen_header(f); }),
            "\n n=10  k=3  d=4 q=3 ; divisible by 3  ; self orthogonal 1,dual distance 2\n\n\n"
            "   Possible weights: \n 6 9\n\n   Proportional columns: \n2 -> 5 ;3 -> 320 ;\n\n");
  s.BF = 1;
  s.N = 13;  // brute mode works at N + K
  EXPECT_EQ(written([](std::FILE* f) { write_gen_header(f); }),
            "\n\n\n Brute gen:\n n=10  k=3  d=4 q=3 ; divisible by 3  ; self orthogonal 1 ; dual distance 2\n"
            "   Possible weights: \n 6 9\n\n   Proportional columns: \n2 -> 5 ;3 -> 320 ;\n\n");
}

TEST_F(output_test, code_blocks) {
  aut_order = 6;
  aut_factors = {0, 3, 2};
  aut_nfactors = 2;
  clear_table(gen_code);
  set_candidate(11, 4, 2, {{10, 3}, {0, 1}});
  // Level 1 of 2: nothing is written.
  gen_code.k = 1;
  EXPECT_EQ(written([](std::FILE* f) { write_generated_code(f, gen_code); }), "");
  EXPECT_EQ(constructed_count, 0);
  gen_code.k = 2;
  EXPECT_EQ(written([](std::FILE* f) { write_generated_code(f, gen_code); }),
            "?2 4 11 1\n10,3,1,0,\n0,1,0,1,\n\n " + aut_order_text() + " \n");
  // Brute mode leaves out the first K columns.
  gen_settings.BF = 1;
  set_candidate(2, 5, 2, {{0, 0, 1}, {0, 0, 1}});
  EXPECT_EQ(written([](std::FILE* f) { write_generated_code(f, gen_code); }),
            "?2 3 2 2\n110\n101\n\n " + aut_order_text() + " \n");
  EXPECT_EQ(constructed_count, 2);
}

TEST_F(output_test, trimmed_and_lettered_blocks) {
  res_counts.fill(0);
  for (auto& row : inf_table) row.fill(0);
  set_candidate(16, 6, 2, {{0, 15, 10, 1}, {0, 0, 11, 2}});
  EXPECT_EQ(written([](std::FILE* f) { write_generated_code_trimmed(f, gen_code); }),
            "?2 5 16 1 1\nFA110\n0B201\n");
  EXPECT_EQ(res_counts[1], 1);
  EXPECT_EQ(res_counts[2], 1);
  EXPECT_EQ(inf_table[5][2], 1);
  output_base = "lettered";
  write_file("lettered", "");
  append_generated_matrix_letters(gen_code);
  EXPECT_EQ(read_file("lettered"), "?2 6 16 1\n0FA110\n00B201\n");
  EXPECT_EQ(constructed_count, 1);
  // The table file of a run lists the non-zero cells of inf_table.
  qmat m;
  ASSERT_TRUE(set_field(3));
  qmat_init(m, 2, 3, 3);
  m.a[1][1] = 2, m.a[1][2] = 1, m.a[1][3] = 0, m.a[2][1] = 0, m.a[2][2] = 1, m.a[2][3] = 2;
  m.k = 2;
  gen_table t;
  copy_matrix_to_int_table(m, t);
  EXPECT_EQ(t.n, 3);
  EXPECT_EQ(t.k, 2);
  EXPECT_EQ(t.q, 3);
  EXPECT_EQ(t[1][1], 2);
  EXPECT_EQ(t[2][3], 2);
  gen_table twin;
  copy_matrix_to_int_table_twin(m, twin);
  EXPECT_EQ(twin.a, t.a);
}

TEST_F(output_test, result_files_of_earlier_tools) {
  std::vector<std::pair<int, int>> pairs;
  EXPECT_EQ(read_all_not_eq(pairs), 0);
  write_file("all_not_eq", "?5\n#3,4\n?6 #7,8\n");
  EXPECT_EQ(read_all_not_eq(pairs), 2);
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{3, 4}, {7, 8}}));
  EXPECT_EQ(check_all_files(), 0);  // no "all"
  write_file("all", "\n  x");
  EXPECT_EQ(check_all_files(), 0);
  write_file("all", " \n!");
  gen_settings.N = 5;
  EXPECT_EQ(check_all_files(), 1);  // "all_not_eq" begins with ?5
  gen_settings.N = 6;
  EXPECT_EQ(check_all_files(), 0);
  write_file("all_not_eq", "");
  write_file("all", "");
  EXPECT_EQ(check_all_files(), 1);
  EXPECT_EQ(return_zero(), 0);
  write_file("text", "abc\n");
  ::testing::internal::CaptureStdout();
  print_text_file("text");
  print_text_file("missing");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n\n\n=============================\n\ntext :\n\nabc\n\n\n=============================\n"
            "\n\n\n=============================\n\nmissing :\n\n\n\n=============================\n");
}

// [3,1] repetition code with a zero column: A = 1 (weight 3), its dual
// the [3,2] even-weight code (3 classes of weight 2).
TEST_F(output_test, lcd_report) {
  ASSERT_TRUE(set_field(2));
  set_candidate(2, 4, 1, {{0, 1, 1}});
  write_lcd_report("lcd");
  EXPECT_EQ(read_file("lcd"),
            "1:   0| 3  3 \n2:   3| 3  0 \n3:   1| 1  0 \n\n");
}

TEST_F(output_test, task_folders) {
  make_task_dirs(2);
  EXPECT_EQ(work_dir, "RES_DIRT");
  EXPECT_EQ(gen_settings.LEVof_PARALEL, 0);
  EXPECT_TRUE(std::filesystem::is_directory("RES_DIRT0"));
  EXPECT_TRUE(std::filesystem::is_directory("RES_DIRT1"));
  EXPECT_FALSE(std::filesystem::exists("RES_DIRT2"));
}

TEST_F(output_test, progress_and_task_lines) {
  constructed_count = 4;
  level_counts = {};
  level_counts[1] = {5, 2, 9};
  level_counts[2] = {1, 3, 1};
  res_counts.fill(0);
  gen_code.K = 3;
  last_progress_time = -1000.0;
  ::testing::internal::CaptureStdout();
  print_progress(2);
  print_progress(2);  // within 3 s of the last one: nothing
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n BR=4   2   3  BEDARC : 0 \n PS     5   1 \n RES     0   0   0 ");
  tree_name = "tree";
  task_number = 0;
  log_task(1);
  EXPECT_EQ(read_file("tree"), "   TASK 0\n BR=4   2   3 \n    ");
}

// The search preparations no caller uses, on the [3,2,2] code (A = (1, 1)).
TEST_F(output_test, search_preparations) {
  ASSERT_TRUE(set_field(2));
  word_packing = pair_invariant_option = 1;
  real_aut_mode = 1;
  set_candidate(2, 3, 2, {{1}, {1}});
  column_classes_of_generated(invt);
  column_classes_cells();
  ASSERT_EQ(col_colours.n, 3);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(col_colours.a[0][c], 1);  // three points of size 1
  invt.addinp = 0;
  copy_point_classes();
  for (int i = 1; i <= invt.n; ++i) EXPECT_EQ(invt.INPinvcolval[i], invt.invcolval[i]);
  set_point_class_inputs();
  EXPECT_EQ(invt.addinp, 1);
  // Every codeword as a word: the three non-zero words of the code.
  prepare_generated_for_canon(3);
  EXPECT_EQ(mat.m, 3);
  EXPECT_EQ(mat.n, 3);
  EXPECT_EQ(mat.k, mat.m);
  prepare_generated_for_canon(0);
  EXPECT_EQ(mat.m, 3);
  // The dual of [3,2,2]: the repetition code, one non-zero word.
  prepare_generated_dual_for_canon();
  EXPECT_EQ(mat.m, 1);
  EXPECT_EQ(mat.k, 1);
  prepare_generated_by_generating_set_if(4);
  EXPECT_EQ(mat.k, mat.m);
  EXPECT_GE(mat.m, 2);  // words of weight 2 span the code
  invt.addinp = 0;
}

}  // namespace
}  // namespace kodra
