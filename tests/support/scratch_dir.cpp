/*
 * Moves the process into a new temporary folder and back, and points standard input at a file
 * there. The current folder belongs to the whole process, so each entry needs its matching leave.
 */
#include "support/scratch_dir.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "support/run_binary.h"

namespace kodra {

scratch_dir enter_scratch_dir() {
  scratch_dir dir;
  dir.home = std::filesystem::current_path().string();
  dir.path = make_temp_dir();
  std::filesystem::current_path(dir.path);
  return dir;
}

void leave_scratch_dir(const scratch_dir& dir) {
  std::error_code ignored;
  // Going home first keeps the process out of a deleted folder.
  std::filesystem::current_path(dir.home, ignored);
  remove_tree(dir.path);
}

void feed_stdin(const std::string& text) {
  write_file("stdin.txt", text);
  ASSERT_NE(std::freopen("stdin.txt", "r", stdin), nullptr);
  std::cin.clear();
}

::testing::Environment* add_scratch_dir_environment() {
  return ::testing::AddGlobalTestEnvironment(new in_scratch_dir<::testing::Environment>);
}

}  // namespace kodra
