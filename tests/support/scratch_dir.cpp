/*
 * Moves the process into a fresh folder and back again, nesting the folders of one program run
 * under a root that the first entry creates and names in the environment.
 */
#include "support/scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "support/run_binary.h"

namespace kodra {

namespace {

// The environment variable naming the run's folder; a death-test child (the
// program run again for one test) inherits it from its parent.
constexpr const char* kRootVariable = "KODRA_TEST_SCRATCH_ROOT";

}  // namespace

scratch_dir enter_scratch_dir() {
  scratch_dir dir;
  dir.home = std::filesystem::current_path().string();
  const char* root = std::getenv(kRootVariable);
  // No root in the environment means this is the outermost entry. For the others dir.root stays
  // empty, which tells leave_scratch_dir not to remove it.
  if (root == nullptr) {
    dir.root = make_temp_dir();
    if (setenv(kRootVariable, dir.root.c_str(), 1) != 0) throw std::runtime_error("setenv failed");
    root = dir.root.c_str();
  }
  std::string pattern = (std::filesystem::path(root) / "scratch_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir.path = pattern;
  std::filesystem::current_path(dir.path);
  return dir;
}

void leave_scratch_dir(const scratch_dir& dir) {
  std::error_code ignored;
  // Step out first, so that the folder being removed is not the current one.
  std::filesystem::current_path(dir.home, ignored);
  remove_tree(dir.path);
  if (!dir.root.empty()) {
    remove_tree(dir.root);
    unsetenv(kRootVariable);
  }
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
