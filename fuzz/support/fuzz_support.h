// What every fuzz target shares: a private working folder, the capture of
// the program's ends (core/report.h throws program_end in this build), the
// streams an input left open, matrix text held in memory, and the entries of
// byte records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/text_format.h"

namespace kodra::fuzz {

// Creates a fresh folder under $TMPDIR (else /dev/shm, else /tmp) and makes it the current
// one for the whole process; it is removed at exit. Called once by each
// target's initialiser (LLVMFuzzerInitialize), so RES_DIR0/, ERRORq.txt and
// every file an input makes stay inside it. The relative paths among
// libFuzzer's arguments (corpus folders, input files, the artifact prefix,
// the dictionary) are made absolute first, so they still name what was meant.
void enter_private_dir(const char* target, int* argc, char*** argv);
const std::string& private_dir();

// Removes everything inside the private folder except the entries named in
// `keep` (names relative to it); folders named in `keep` are emptied instead.
void clear_private_dir(const std::vector<std::string>& keep);

// Runs `body`; -1 when it returns, else the status the program ended with.
int run_to_end(const std::function<void()>& body);

// The next block of `in` as the runs read it: true with the block in
// `record`; false at the end of the file or when the reader's report ended
// the program (status 1, the outcome of a malformed block). Any other end is
// a finding.
bool next_block_or_report(block_reader& in, qmat& record);

// A failed property of an input: the message on standard error, then abort(),
// which libFuzzer reports as a crash with the input saved.
[[noreturn]] void finding(const std::string& what);

// The bytes as a stream to read from (a memory stream; an empty input gives
// a stream at its end). Close with std::fclose.
std::FILE* open_bytes(const uint8_t* data, std::size_t size);
std::FILE* open_text(const std::string& text);

// A memory stream to write into; text() gives what has been written so far.
struct text_sink {
  std::FILE* f = nullptr;
  char* buffer = nullptr;
  std::size_t length = 0;
  text_sink();
  ~text_sink();
  text_sink(const text_sink&) = delete;
  text_sink& operator=(const text_sink&) = delete;
  std::string text();
};

// Entries 1..m x 1..n, row by row.
std::vector<uint8_t> entries_of(const qmat& c);
// Shapes `c` to m x n over q and fills it with `entries` (row by row).
void fill_qmat(qmat& c, int32_t m, int32_t n, int32_t q, const std::vector<uint8_t>& entries);

// Streams opened with fopen while tracking is on and not closed since. The
// fuzz targets are linked with --wrap=fopen,--wrap=fclose so that an input
// that ends the program half-way (the real program's exit would close every
// stream) can be cleaned up: close_tracked_streams closes them and gives
// their number.
void track_streams(bool on);
int close_tracked_streams();

// Write faults: while a budget is set (arm_write_faults), every stream
// opened for writing through fopen or fdopen (except the assertion report,
// which is written on the way out) counts the bytes written to all of them;
// a write that would pass the budget fails with ENOSPC, as on a full disk,
// and its file is listed in failed_writes(). A budget of 0 fails every write.
void arm_write_faults(long long budget);
void disarm_write_faults();
const std::vector<std::string>& failed_writes();
// True when the file the program named in its last " Writing the file ...
// failed" message (kodra::reported_write_failure) is one whose write failed
// here, or the file one of them was about to replace (a file written beside
// it under a temporary name, which begins with '.').
bool failure_reported_for_failed_write(const std::string& reported);

// What an output name may be replaced by before a run: nothing, a folder, a
// FIFO, a link to another file (an input, a store file), a device, a link to
// no file.
enum class trap { none, folder, fifo, link, device, dangling };
// Puts `kind` at `path` (what was there is removed); `link_target` is the
// target of trap::link.
void set_trap(const std::string& path, trap kind, const std::string& link_target);

// Closes a stream the program keeps in a global (the store files, the results
// and generation outputs) and sets it to null, as the program's exit would
// leave it; a null stream is left alone.
void close_and_clear(std::FILE*& f);

// Writes `text` to the file `path` (replaced).
void write_whole_file(const std::string& path, const std::string& text);
// The file's bytes; "" when it cannot be read.
std::string read_whole_file(const std::string& path);

}  // namespace kodra::fuzz
