// The launcher's entry: the state it prepares before its menu runs.
#include <gtest/gtest.h>

#include <string>

#include "core/shared_state.h"
#include "equivalence/store.h"
#include "support/scratch_dir.h"
#include "tools/launcher.h"

namespace kodra {
namespace {

using LauncherEntry = scratch_dir_test;

TEST_F(LauncherEntry, PreparesOneSmallStoreTableAndDropsAddedInvariants) {
  // Set nonzero first, so the 0 checked below must come from launcher_entry and not from a
  // leftover initial value.
  invt.addinp = 1;
  feed_stdin("4\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(launcher_entry(0), 4);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(invt.addinp, 0);
  EXPECT_EQ(hash_table_size, 555u);
  // An ASSERT, because the next line indexes slot_table[0], which would be out of range on an
  // empty table.
  ASSERT_EQ(slot_table.size(), 1u);
  EXPECT_EQ(slot_table[0].size(), 555u);
}

TEST_F(LauncherEntry, StartSwitchRunsTheGenerationProgramFirst) {
  feed_stdin("9\n4\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(launcher_menu(1), 4);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Position 0 checks the order: nothing is printed before the generation banner, so the
  // launcher's title, searched for next, can only come after it.
  EXPECT_EQ(out.find("\n\t Generating  Linear Codes (GENERATION v1.0 Kodra first module)\n"), 0u);
  EXPECT_NE(out.find("\t\t\t Linear Codes manipulator Kodra \n"), std::string::npos);
}

}  // namespace
}  // namespace kodra
