// Output files whose failed writes end the program with one message naming
// the file: a full device, a stream whose earlier write failed, and the
// ordinary case in which everything reaches the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/checked_write.h"
#include "support/death_output.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace kodra {
namespace {

using CheckedWrite = scratch_dir_test;

TEST_F(CheckedWrite, EverythingReachesAGoodFile) {
  std::FILE* f = std::fopen("out", "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "line\n");
  checked_write(f, "abc", 3, "out");
  checked_flush(f, "out");
  EXPECT_EQ(read_file("out"), "line\nabc");
  checked_write(f, "", 0, "out");
  check_write_error(f, "out");
  checked_close(f, "out");
  EXPECT_EQ(f, nullptr);
  checked_close(f, "out");  // a closed file: nothing
  EXPECT_EQ(read_file("out"), "line\nabc");
}

TEST_F(CheckedWrite, FullDeviceEndsTheProgramWithOneMessage) {
  const char* kFull = "^ Writing the file /dev/full failed: No space left on device\n$";
  // Buffered text fails at the flush; a write of more than the buffer at once.
  EXPECT_EXIT(TO_STDERR({
                std::FILE* f = std::fopen("/dev/full", "w");
                std::fprintf(f, "results\n");
                checked_flush(f, "/dev/full");
              }),
              ::testing::ExitedWithCode(1), kFull);
  EXPECT_EXIT(TO_STDERR({
                std::FILE* f = std::fopen("/dev/full", "w");
                const std::string big(1 << 20, 'x');
                checked_write(f, big.data(), big.size(), "/dev/full");
              }),
              ::testing::ExitedWithCode(1), kFull);
  EXPECT_EXIT(TO_STDERR({
                std::FILE* f = std::fopen("/dev/full", "w");
                std::fprintf(f, "END; ALL NONEQU 0\n");
                checked_close(f, "/dev/full");
              }),
              ::testing::ExitedWithCode(1), kFull);
}

TEST_F(CheckedWrite, AnEarlierFailedWriteIsFoundLater) {
  write_file("in", "text");
  // Writing to a stream opened for reading fails and sets its error
  // indicator, with nothing left to flush.
  EXPECT_EXIT(TO_STDERR({
                std::FILE* f = std::fopen("in", "r");
                std::fputc('x', f);
                check_write_error(f, "in");
              }),
              ::testing::ExitedWithCode(1), "^ Writing the file in failed\n$");
  EXPECT_EQ(read_file("in"), "text");
}

}  // namespace
}  // namespace kodra
