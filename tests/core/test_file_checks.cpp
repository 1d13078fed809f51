// The checks a run makes on its input and on the files it would write: what
// counts as a regular readable file, and when two names are one file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/file_checks.h"
#include "support/hang_guard.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

namespace fs = std::filesystem;

using FileChecks = scratch_dir_test;

// The type that counts is the one at the end of a symbolic link: "link" leads to a regular file
// and is accepted, while "folder_link" leads to a folder and is refused.
TEST_F(FileChecks, OnlyRegularFilesAreReadableInputs) {
  write_file("plain", "? 1 1 2\n1\n");
  write_file("empty", "");
  fs::create_directory("folder");
  // This FIFO has no writer, so a plain open for reading would block here; the check has to settle
  // the file type without such an open.
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  fs::create_symlink("plain", "link");
  fs::create_symlink("folder", "folder_link");
  fs::create_symlink("gone", "dangling");
  // Size plays no part, since "empty" is accepted. /dev/null can be opened and read, yet it is a
  // device and counts as unreadable here.
  const struct {
    const char* path;
    bool readable;
  } cases[] = {
      {"plain", true},       {"empty", true},         {"link", true},    {"./plain", true},
      {"folder", false},     {"folder_link", false},  {".", false},      {"fifo", false},
      {"dangling", false},   {"missing", false},      {"", false},       {"/dev/null", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_readable_file(c.path), c.readable) << c.path;
}

// The C library stops a name at its first NUL byte; a name holding one
// would reach the file named by its start.
TEST_F(FileChecks, ANameHoldingANulByteNamesNoFile) {
  write_file("plain", "? 1 1 2\n1\n");
  // The length is passed because a construction from the bare literal would stop at the NUL and
  // give "plain", a good name. Five letters, the NUL and four letters make 10.
  const std::string nul("plain\0tail", 10);
  EXPECT_TRUE(is_file_name("plain"));
  EXPECT_FALSE(is_file_name(nul));
  EXPECT_FALSE(is_readable_file(nul));
  EXPECT_EQ(open_readable_file(nul), nullptr);
  EXPECT_FALSE(same_file(nul, "plain"));
  // Cleared so that the EINVAL expected below comes from this call and not from an earlier
  // failure.
  errno = 0;
  EXPECT_EQ(open_named_file(nul, "w"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  // Mode "w" would have emptied "plain" had the shortened name reached the open, so the kept text
  // shows that nothing was opened.
  EXPECT_EQ(read_file("plain"), "? 1 1 2\n1\n");
  std::FILE* f = open_named_file("other", "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(file_exists("other"));
}

TEST_F(FileChecks, SameFileUnderEveryName) {
  write_file("a", "same text");
  write_file("b", "same text");  // equal bytes, another file
  fs::create_symlink("a", "a_link");
  fs::create_hard_link("a", "a_hard");
  // The folder has to exist for "./d/../a" to resolve: the system looks up "d" before it follows
  // "..".
  fs::create_directory("d");
  // Equal spelling is not enough: "missing" against itself is false, because there is no file to
  // compare.
  const struct {
    const char* x;
    const char* y;
    bool same;
  } cases[] = {
      {"a", "a", true},       {"a", "a_link", true},  {"a_hard", "a_link", true},
      {"a", "./d/../a", true}, {"a", "b", false},      {"a", "missing", false},
      {"missing", "missing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(same_file(c.x, c.y), c.same) << c.x << " " << c.y;
}

TEST_F(FileChecks, OutputThatIsTheInputIsRefusedWithAMessage) {
  write_file("in", "x");
  fs::create_symlink("in", "in_r");
  // One capture spans both calls, so the single expected message also shows that the accepted name
  // prints nothing.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(output_is_input("in_r", "in"));
  EXPECT_FALSE(output_is_input("other_r", "in"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " The file in_r is the input file in; nothing is written\n");
}

// An output is only ever opened as a regular file, and the open never
// blocks: a FIFO without a reader would hold a plain open for ever.
TEST_F(FileChecks, OutputsAreOpenedOnlyAsRegularFiles) {
  const hang_guard guard(60);
  write_file("plain", "old text");
  write_file("kept", "kept text");
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  fs::create_symlink("kept", "link");
  // Opening this link reaches the FIFO, so the type has to be judged behind the link.
  fs::create_symlink("fifo", "fifo_link");
  // The text in `after` follows from the mode. On "old text", "w" empties the file first and
  // leaves "new", "a" gives "old textnew", and "r+b" overwrites the first three bytes and leaves
  // "new text".
  const struct {
    const char* path;
    const char* mode;
    bool opens;
    const char* after;  // the file's text after "new" is written, when it opens
  } cases[] = {
      {"plain", "w", true, "new"},         {"plain", "a", true, "old textnew"},
      {"plain", "w+b", true, "new"},       {"plain", "r+b", true, "new text"},
      {"missing", "w", true, "new"},       {"link", "a", true, "kept textnew"},
      {"folder", "w", false, nullptr},     {"folder", "r+b", false, nullptr},
      {"fifo", "w", false, nullptr},       {"fifo", "w+b", false, nullptr},
      {"fifo_link", "a", false, nullptr},  {"/dev/null", "w", false, nullptr},
      {"/dev/full", "a", false, nullptr},  {"missing_folder/x", "w", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.mode);
    // Four cases write to "plain", so it gets its starting text back before each of them; "kept"
    // is written once and needs no reset.
    if (std::string(c.path) == "plain") write_file("plain", "old text");
    std::string why;
    std::FILE* f = open_output_file(c.path, c.mode, why);
    EXPECT_EQ(f != nullptr, c.opens) << why;
    if (f == nullptr) {
      // A missing folder is reported with the system's own text, while an existing name of the
      // wrong type gets a fixed phrase, also for a folder.
      EXPECT_EQ(why, std::string(c.path) == "missing_folder/x" ? "No such file or directory"
                                                                : "not a regular file");
      continue;
    }
    std::fputs("new", f);
    // The three bytes may still sit in the stream's buffer, so the file is closed before it is
    // read back, and a result of 0 confirms the flush.
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(read_file(std::string(c.path) == "link" ? "kept" : c.path), c.after);
  }
  EXPECT_TRUE(fs::is_fifo("fifo"));
  EXPECT_TRUE(fs::is_empty("folder"));

  // A name that does not exist yet is not refused, as a run may still create it.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(output_not_regular("fifo"));
  EXPECT_TRUE(output_not_regular("folder"));
  EXPECT_FALSE(output_not_regular("plain"));
  EXPECT_FALSE(output_not_regular("not_there"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " The file fifo is not a regular file; nothing is written\n"
            " The file folder is not a regular file; nothing is written\n");
}

TEST_F(FileChecks, RunInputThatIsNoFileGivesTheRunsMessageAndItsPause) {
  write_file("plain", "? 1 1 2\n1\n");
  fs::create_directory("folder");
  // Two words for two refusals: "folder" takes "first" and "missing" takes "second". The accepted
  // "plain" takes none, so the line end is the next character left on stdin.
  write_file("answers", "first second\n");
  ASSERT_NE(std::freopen("answers", "r", stdin), nullptr);
  testing::internal::CaptureStdout();
  std::FILE* f = open_run_input("plain");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), '?');
  std::fclose(f);
  EXPECT_EQ(open_run_input("folder"), nullptr);
  EXPECT_EQ(open_run_input("missing"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "File with name folder do not existFile with name missing do not exist");
  // Each refusal took one word from the console.
  EXPECT_EQ(std::fgetc(stdin), '\n');
}

}  // namespace
}  // namespace kodra
