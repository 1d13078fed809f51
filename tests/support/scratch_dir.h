// Tests that write files into the current folder (the assertion report's
// ERRORq.txt, the store's RES_DIR0/, results and input files) run inside a
// fresh temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kodra {

// A temporary folder made the current one, and the folder that was current.
// The folders are made inside one folder per program run (`root`, owned by
// the outermost scratch folder and named in the environment), so that those
// of a death-test child, which ends without leaving them, go with it.
struct scratch_dir {
  std::string path;
  std::string home;
  std::string root;  // set when this folder owns the run's folder
};

// Creates a fresh temporary folder and makes it the current one.
scratch_dir enter_scratch_dir();
// Makes `dir.home` current again and removes `dir.path` with its contents.
void leave_scratch_dir(const scratch_dir& dir);

// A test or environment that runs in a fresh folder from SetUp to TearDown.
// Entering and leaving happen there, never in a destructor: the environment
// objects are destroyed at exit, also in a death-test child, which must leave
// the parent's folder alone.
template <class Base>
class in_scratch_dir : public Base {
 protected:
  void SetUp() override { scratch_ = enter_scratch_dir(); }
  void TearDown() override { leave_scratch_dir(scratch_); }

 private:
  scratch_dir scratch_;
};

// Fixture base: each test of the suite runs in a fresh folder of its own.
using scratch_dir_test = in_scratch_dir<::testing::Test>;

// Standard input becomes the file "stdin.txt" of the current folder, holding
// `text`; the state of std::cin is cleared, so a test after one that met the
// end of the input reads again.
void feed_stdin(const std::string& text);

// Registers an environment that runs all tests of the program in one fresh
// folder; call it from a namespace-scope initialiser:
//   [[maybe_unused]] const auto* const scratch = add_scratch_dir_environment();
::testing::Environment* add_scratch_dir_environment();

}  // namespace kodra
