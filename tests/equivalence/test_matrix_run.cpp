// The frame of the equivalence runs: the coordinate correspondence of an
// equal object, the end line, and the matrices run on files written here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canon/canon.h"
#include "core/records.h"
#include "core/shared_state.h"
#include "equivalence/canon_int.h"
#include "equivalence/store.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

// The store's set-up creates RES_DIR0/ in the current folder, and a failed
// check writes ERRORq.txt there: the tests of this file run in a fresh one.
[[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();

void set_order(opart& p, const std::vector<int32_t>& elements) {
  p.elements.assign(elements.size() + 1, 0);
  for (std::size_t i = 0; i < elements.size(); ++i) p.elements[i + 1] = elements[i];
  p.nelem = p.ncells = static_cast<int32_t>(elements.size());
}

TEST(FillEquivLabels, ColumnsAndRowsByOrientation) {
  // mat is 2 x 3. The stored object put its input columns 3, 1, 2 at the
  // canonical positions 1, 2, 3 and its rows 2, 1 at positions 1, 2; the
  // current one puts columns 2, 3, 1 and rows 1, 2 there. So current column
  // 2 (position 1) is stored column 3, column 3 is stored 1, column 1 is
  // stored 2; current row 1 is stored row 2 and row 2 is stored row 1.
  qmat_init(mat, 2, 3, 2);
  set_order(canon_cols, {2, 3, 1});
  set_order(canon_rows, {1, 2});
  struct Case {
    int32_t tr;
    std::vector<int32_t> expected;  // row 1, coordinates 1..count
  };
  for (const Case& c : {Case{0, {2, 3, 1}}, Case{1, {2, 1}}}) {
    // As the store leaves it: one row of k + n labels.
    imat_free(stored_labels);
    imat_init(stored_labels, 0, 5, 0);
    const std::vector<int32_t> row0 = {0, 3, 1, 2, 2, 1};
    for (int i = 0; i <= 5; ++i) stored_labels.a[0][i] = row0[i];
    tr_flag = c.tr;
    fill_equiv_labels();
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(stored_labels.a[1][i + 1], c.expected[i]) << "tr " << c.tr << " coordinate " << i + 1;
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(stored_labels.a[0][i], row0[i]) << "row 0 kept";
  }
  tr_flag = 0;
}

struct MatrixRunInProcess : ::testing::Test {
  void SetUp() override {
    // The first call sets the store up (and names output_path); later calls
    // do nothing, so the path is set after it.
    form_store_init(11, 30000);
    input = work_dir + "unit_input";
    output_path = input + "_r";
  }
  std::string input;
};

TEST_F(MatrixRunInProcess, StaleOrientationOfACodeRunIsNotInherited) {
  write_file(input, "? 1 2 2\n11\n? 1 2 2\n11\n");
  for (int32_t stale : {0, 1}) {
    tr_flag = stale;
    run_matrices_equivalence(input);
    const std::string text = read_file(output_path);
    EXPECT_NE(text.find(" 2 from input file  equivalent to ->> 1 from output file TR -0\n"
                        " PERM COL\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(NONEQU, 1);
    EXPECT_EQ(results_file, nullptr);
  }
}

TEST_F(MatrixRunInProcess, OrdinalsCountSkippedBlocksAndOutputNumbersDoNot) {
  print_flags[0] = 1;
  write_file(input, "? 1 1 3\n2\n? 1 1 2\n0\n? 1 1 2\n0\n");
  run_matrices_equivalence(input);
  const std::string text = read_file(output_path);
  EXPECT_NE(text.find("\n? 1 1 2 1   "), std::string::npos) << text;
  EXPECT_NE(text.find("\n 3 from input file  equivalent to ->> 1 from output file TR -0\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(NONEQU, 1);
}

TEST_F(MatrixRunInProcess, ProcessMatrixTakesARecordOtherThanMat) {
  qmat record;
  qmat_init(record, 1, 2, 2);
  record.a[1][1] = 1;
  record.a[1][2] = 0;
  record.number = 1;
  qmat_init(mat, 3, 3, 2);
  mat.number = 77;
  ASSERT_TRUE(results_open_write());
  form_store_reopen();
  NONEQU = 0;
  process_matrix_equivalence(record);
  results_close();
  EXPECT_EQ(NONEQU, 1);
  EXPECT_EQ(record.number, 1);  // its output number
  EXPECT_EQ(record.n, 2);
  EXPECT_EQ(mat.number, 77);    // mat is back
  EXPECT_EQ(mat.n, 3);
}

TEST_F(MatrixRunInProcess, ResultsCloseWritesTheEndLineAndCloses) {
  ASSERT_TRUE(results_open_write());
  std::fputs("x\n", results_file);
  NONEQU = 7;
  results_close();
  EXPECT_EQ(results_file, nullptr);
  EXPECT_EQ(read_file(output_path), "x\nEND; ALL NONEQU 7\n");
  ASSERT_TRUE(results_open_append());
  results_close();
  EXPECT_EQ(read_file(output_path), "x\nEND; ALL NONEQU 7\nEND; ALL NONEQU 7\n");
}

}  // namespace
}  // namespace kodra
