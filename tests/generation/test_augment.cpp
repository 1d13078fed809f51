// The canonical augmentation test: column classes as projective points, the
// proportionality test, the orbit test and the canonically last point, and
// test_candidate's normalisation, search and store steps on single
// candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "canon/canonmem.h"
#include "core/field.h"
#include "core/init.h"
#include "equivalence/store.h"
#include "generation/augment.h"
#include "generation/driver.h"
#include "generation/tamsa.h"
#include "support/gen_candidates.h"
#include "support/gen_run.h"
#include "support/death_output.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// The classes of the candidate in gen_code as (point, size) pairs, the
// point as its representative normalised (first non-zero entry 1) by the
// test's own field arithmetic.
std::map<std::vector<int>, int> classes_as_points(int q) {
  const small_field f{q};
  std::map<std::vector<int>, int> out;
  for (int c = 1; c <= class_reps.n; ++c) {
    std::vector<int> v;
    for (int r = 1; r <= class_reps.k; ++r) v.push_back(class_reps[r][c]);
    const int lead = *std::find_if(v.begin(), v.end(), [](int x) { return x != 0; });
    int inverse = 1;
    while (f.mul(lead, inverse) != 1) ++inverse;
    for (int& x : v) x = f.mul(x, inverse);
    EXPECT_EQ(out.count(v), 0u) << "one point in two classes";
    out[v] = invt.pointnum[c];
  }
  return out;
}

class column_classes : public ::testing::Test {
 protected:
  void SetUp() override { init_globals(); }
};

// Over GF(3) the columns (0,1,1), (0,1,2), (0,2,2) hold the point <011>
// twice with another column between them; (0,1,1), (0,1,1), (0,2,1) is the
// same point multiset with the point's columns side by side. Both give the
// same classes.
TEST_F(column_classes, one_class_per_projective_point) {
  ASSERT_TRUE(set_field(3));
  set_candidate(3, 6, 3, {{0, 0, 0}, {1, 1, 2}, {1, 2, 2}});
  column_classes_of_generated(invt);
  const auto split = classes_as_points(3);
  set_candidate(3, 6, 3, {{0, 0, 0}, {1, 1, 2}, {1, 1, 1}});
  column_classes_of_generated(invt);
  const auto side_by_side = classes_as_points(3);
  EXPECT_EQ(split, side_by_side);
  const std::map<std::vector<int>, int> want = {
      {{0, 1, 1}, 2}, {{0, 1, 2}, 1}, {{1, 0, 0}, 1}, {{0, 1, 0}, 1}, {{0, 0, 1}, 1}};
  EXPECT_EQ(split, want);
  EXPECT_EQ(class_reps.n, 5);
}

// A unit column joins the class of its point; the new point's unit column
// (row k) gives invt.newcol, the last of its 2(q - 1) columns for q >= 3.
TEST_F(column_classes, unit_columns_join_their_point_and_mark_the_new_point) {
  ASSERT_TRUE(set_field(3));
  // Columns of A: zero, (0,0,2) = 2 e3, (0,1,0) = e2, (1,1,1).
  set_candidate(3, 7, 3, {{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 2, 0, 1}});
  column_classes_of_generated(invt);
  const auto points = classes_as_points(3);
  EXPECT_EQ(points.at({0, 0, 1}), 2);
  EXPECT_EQ(points.at({0, 1, 0}), 2);
  EXPECT_EQ(points.at({1, 0, 0}), 1);
  EXPECT_EQ(points.at({1, 1, 1}), 1);
  EXPECT_EQ(points.size(), 4u);  // the zero column is in no class
  EXPECT_EQ(class_reps[3][0], 1);
  EXPECT_EQ(class_reps[2][0], 1);
  EXPECT_EQ(class_reps[1][0], 0);
  // The class of <e3> is the first (column (0,0,2) comes first).
  EXPECT_EQ(invt.newcol, 1 * 4);
  EXPECT_EQ(invt.n, 4 * 4);
  for (int c = 1; c <= 4; ++c)
    for (int s = 1; s <= 4; ++s)
      EXPECT_EQ(invt.invcolval[4 * (c - 1) + s], invt.pointnum[c]) << c;
}

// A new point with no multiple in A is a class of size 1 after the classes
// of A (and after the classes of the other unit columns before it).
TEST_F(column_classes, new_point_without_multiple_in_a) {
  ASSERT_TRUE(set_field(2));
  set_candidate(2, 5, 2, {{1, 1, 1}, {0, 1, 1}});
  column_classes_of_generated(invt);
  // A: (1,0), (1,1), (1,1); e1 joins (1,0); e2 = (0,1) comes last.
  EXPECT_EQ(class_reps.n, 3);
  EXPECT_EQ(invt.newcol, 3);
  EXPECT_EQ(invt.n, 3);
  EXPECT_EQ(invt.pointnum[1], 2);
  EXPECT_EQ(invt.pointnum[2], 2);
  EXPECT_EQ(invt.pointnum[3], 1);
  EXPECT_EQ(class_reps[1][3], 0);
  EXPECT_EQ(class_reps[2][3], 1);
}

TEST_F(column_classes, proportional_columns) {
  ASSERT_TRUE(set_field(4));
  class_reps.k = 2;
  class_reps[1][1] = 1, class_reps[2][1] = 2;
  // 2 * (1, 2) = (2, 3) over GF(4); (1, 3) is another point.
  set_candidate(4, 6, 2, {{2, 1, 0, 1}, {3, 3, 0, 0}});
  EXPECT_TRUE(is_proportional_column(1, 1));
  EXPECT_FALSE(is_proportional_column(2, 1));
  EXPECT_FALSE(is_proportional_column(3, 1));  // the zero column
  EXPECT_FALSE(is_proportional_column(4, 1));  // (1, 0): another zero pattern
  ASSERT_TRUE(set_field(5));
  // 3 * (1, 2) = (3, 1) over GF(5).
  set_candidate(5, 4, 2, {{3, 3}, {1, 2}});
  EXPECT_TRUE(is_proportional_column(1, 1));
  EXPECT_FALSE(is_proportional_column(2, 1));
  ASSERT_TRUE(set_field(2));
  set_candidate(2, 4, 2, {{1, 1}, {0, 1}});
  class_reps[1][1] = 1, class_reps[2][1] = 1;
  EXPECT_FALSE(is_proportional_column(1, 1));
  EXPECT_TRUE(is_proportional_column(2, 1));
}

// The orbit test compares the canonical point with the new point's last
// column and, for q > 2, with the column q before it (4c and 4c - 3 for q = 3).
TEST_F(column_classes, orbit_test_looks_at_two_columns_of_the_new_unit) {
  col_cellmap.assign(32, 0);
  for (int c = 1; c < 32; ++c) col_cellmap[static_cast<std::size_t>(c)] = c;  // every column alone
  gen_code.q = 3;
  mat.q = 3;
  invt.newcol = 8;
  int flag = 0;
  accept_if_same_orbit(flag, 6);
  EXPECT_EQ(flag, 0);
  col_cellmap[6] = col_cellmap[5];
  accept_if_same_orbit(flag, 6);
  EXPECT_EQ(flag, 1);
  flag = 0;
  col_cellmap[7] = col_cellmap[8];
  accept_if_same_orbit(flag, 7);
  EXPECT_EQ(flag, 1);
  gen_code.q = 2;
  mat.q = 2;
  invt.newcol = 8;
  flag = 0;
  accept_if_same_orbit(flag, 6);  // 6 is with 5, not with 8
  EXPECT_EQ(flag, 0);
  accept_if_same_orbit(flag, 7);
  EXPECT_EQ(flag, 1);
}

TEST_F(column_classes, canonically_last_point_with_the_main_value) {
  invt_allocate();
  mat.n = 5;
  canon_cols.elements = {0, 3, 1, 5, 2, 4};
  const int values[] = {0, 7, 9, 7, 9, 9};
  for (int c = 1; c <= 5; ++c) invt.invcolval[c] = values[c];
  invt.mainval = 7;
  invt_on = 1;
  EXPECT_EQ(canon_last_point_in_class(), 1);  // positions 5, 4, 3 hold 4, 2, 5; then 1
  invt_on = 0;
  EXPECT_EQ(canon_last_point_in_class(), 4);
  EXPECT_EQ(canon_last_point(), 4);
}

// Single candidates through test_candidate, in a run prepared as item 1
// prepares one.
class candidate_test : public scratch_dir_test {
 protected:
  std::FILE* file = nullptr;

  void prepare(int q, int N, int K) {
    init_globals();
    prepare_run_state(q, N, K);
    file = std::fopen("records", "w");
    ASSERT_NE(file, nullptr);
    record_serial = 0;
    clear_table(sibling_counts);
    single_column_types = 0;
  }
  void TearDown() override {
    if (file) std::fclose(file);
    form_store_close(gen_store_file);
    scratch_dir_test::TearDown();
  }

  // Tests the candidate of level k whose rows of A are `a` (direct kind),
  // and returns the flag of the record it wrote, -1 for none.
  int judge(const int_rows& a) {
    const int k = static_cast<int>(a.size());
    for (int r = 1; r <= k; ++r)
      for (int c = 1; c <= gen_code.N - gen_code.K; ++c) gen_code[r][c] = a[r - 1][c - 1];
    gen_code.k = k;
    gen_code.n = gen_code.N - gen_code.K + k;
    class_mode = 1;
    const int before = record_serial;
    test_candidate(gen_code.q - 1, gen_code.q, gen_code.q - 1, 1, 1, file, k, 1, 3);
    if (record_serial == before) return -1;
    std::fflush(file);
    const std::string text = read_file("records");
    const std::size_t head = text.rfind('?');
    int q = 0, rows = 0, serial = 0, flag = -1;
    std::sscanf(text.c_str() + head + 1, "%d %d %d %d", &q, &rows, &serial, &flag);
    EXPECT_EQ(serial, record_serial);
    return flag;
  }
};

// A new row whose first non-zero entry of A (before column N - K) is 2 gets a
// flag-0 record without a search; one whose only non-zero entry is in column
// N - K is searched.
TEST_F(candidate_test, normalisation_before_the_search) {
  prepare(3, 6, 3);
  mat.n = 0;
  EXPECT_EQ(judge({{0, 1, 1}, {0, 2, 1}}), 0);
  EXPECT_EQ(mat.n, 0);  // nothing was built for the search
  EXPECT_NE(judge({{0, 1, 1}, {0, 0, 2}}), -1);
  EXPECT_GT(mat.n, 0);
  // With single-column types a row that is not normalised leaves no record.
  single_column_types = 1;
  EXPECT_EQ(judge({{0, 1, 1}, {0, 2, 2}}), -1);
}

// A code whose points form one orbit is accepted the first time and found in
// the store the second time.
TEST_F(candidate_test, equal_children_of_one_parent) {
  prepare(2, 3, 2);  // [3,2,2]: columns (1,1), e1, e2
  EXPECT_EQ(judge({{1}, {1}}), 1);
  EXPECT_EQ(judge({{1}, {1}}), 0);
  prepare(3, 4, 2);  // the tetracode: the four points of PG(1,3)
  EXPECT_EQ(judge({{1, 1}, {1, 2}}), 1);
  // The same points from other rows: found in the store.
  EXPECT_EQ(judge({{1, 2}, {1, 1}}), 0);
  form_store_reopen(gen_store_file);  // a new parent: an empty store
  EXPECT_EQ(judge({{1, 2}, {1, 1}}), 1);
}

// Outside class mode (a parent of level 100 or more) no class sizes colour
// the columns.
TEST_F(candidate_test, input_invariants_only_in_class_mode) {
  prepare(2, 5, 3);
  judge({{1, 1}, {0, 1}});
  EXPECT_EQ(invt.addinp, 1);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c) gen_code[r][c] = r == 1 ? 1 : c - 1;
  gen_code.k = 2;
  gen_code.n = 4;
  class_mode = 0;
  test_candidate(1, 2, 1, 1, 1, file, 2, 1, 3);
  EXPECT_EQ(invt.addinp, 0);
}

class memory_bound : public ::testing::Test {
 protected:
  void SetUp() override { init_globals(); }
};

// At its start a run is refused only when the structure of its incidence
// matrices passes the bound whatever words are selected: 2(q - 1) rows and
// columns per point in the real form over a prime field, for the fewer of N
// and the (q^K - 1)/(q - 1) points of PG(K - 1, q), and no rows at all over
// GF(2). Binary [48,24] and GF(4) [24,12] runs start (their candidates could
// select millions of words, but select far fewer), and so does the longest
// run over the largest field; GF(61) [100000,2] candidates carry at most 62
// points. GF(61) [100000,4] ones may carry 100000 of the 230764 points:
// 12000000 x 12000000, held by its ones, but past the bound by the search's
// memory for its rows and columns alone.
TEST_F(memory_bound, start_refuses_only_a_structure_past_the_bound) {
  const struct {
    int q, N, K;
    bool starts;
  } cases[] = {{2, 48, 24, true},      {4, 24, 12, true},        {64, 319, 119, true},
               {61, 100000, 2, true},  {61, 100000, 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.q) + " [" + std::to_string(c.N) + "," + std::to_string(c.K) + "]");
    gen_code.q = c.q, gen_code.N = c.N, gen_code.K = c.K;
    testing::internal::CaptureStdout();
    EXPECT_EQ(candidates_fit_memory(), c.starts);
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.starts) {
      EXPECT_EQ(out, "");
      continue;
    }
    const std::string head = "\n A candidate [100000,4] over GF(61) with 100000 points needs ";
    ASSERT_EQ(out.find(head), 0u) << out;
    EXPECT_GT(std::stoull(out.substr(head.size())), uint64_t{4096});
    EXPECT_NE(out.find(" MiB for the structure of its incidence matrix (12000000 x 12000000) before any "
                       "codeword, more than the 4096 MiB allowed; the run is refused\n"),
              std::string::npos)
        << out;
  }
}

// A candidate past the bound cannot be skipped: the run ends with status 1
// and the message, never returning to write a trailer. Made-up word counts:
// 2^24 - 1 binary words of length 48 (one row each, the real form), and two
// million GF(7) words of length 20 (6 rows each after the 2 * 6 * 20
// structure rows, 240 columns). A candidate within the bound goes on
// silently.
using memory_bound_death_test = memory_bound;

TEST_F(memory_bound_death_test, candidate_past_the_bound_ends_the_run) {
  const struct {
    int q, n, k;
    int64_t words;
    const char* message;
  } cases[] = {
      {2, 48, 24, 16777215,
       "Level 24: the candidate \\[48,24\\] over GF\\(2\\) selects 16777215 codewords, and its incidence "
       "matrix of 16777215 x 48 would need [0-9]+ MiB, more than the 4096 MiB allowed; the run ends "
       "incomplete"},
      {7, 20, 10, 2000000,
       "Level 10: the candidate \\[20,10\\] over GF\\(7\\) selects 2000000 codewords, and its incidence "
       "matrix of 12000240 x 240 would need [0-9]+ MiB, more than the 4096 MiB allowed; the run ends "
       "incomplete"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    gen_code.q = c.q, gen_code.n = c.n, gen_code.k = c.k;
    const incidence_estimate past = estimate_incidence(c.q, c.n, c.words, c.words * c.k, 1);
    EXPECT_EXIT(
        {
          TO_STDERR(candidate_memory_fits_or_end(c.k, past));
          std::printf(" Constructed codes: 0\n");
          std::exit(0);
        },
        testing::ExitedWithCode(1), c.message);
    testing::internal::CaptureStdout();
    candidate_memory_fits_or_end(c.k, estimate_incidence(c.q, c.n, 1000, 1000 * c.k, 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

}  // namespace
}  // namespace kodra
