// Output files whose failed writes must never pass unnoticed: every output
// of the three programs (results, random-code, store, level, generated-code,
// settings and report files).
//
// stdio buffers writes, so a full disk or a failing device may show only at a
// later flush; the error indicator of a stream stays set once any write to it
// has failed. Each function below therefore flushes first and then tests the
// indicator. On a failure it prints one console message naming the file,
// " Writing the file %s failed: <reason>\n", and ends the program with status
// 1: a run must not go on, nor report success, after losing output. (The exit
// closes the other C streams; what they hold has been flushed by their own
// checks.)
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace kodra {

// The message and the exit; `error` is an errno value, 0 when unknown.
[[noreturn]] void write_failed(const std::string& path, int error);
// The same with the reason as text.
[[noreturn]] void write_failed(const std::string& path, const std::string& reason);

// Writes all `count` bytes of `data` to `f`, or write_failed.
void checked_write(std::FILE* f, const void* data, std::size_t count, const std::string& path);

// write_failed when a write to `f` has failed so far (no flush: cheap enough
// to call after every block of a long file).
void check_write_error(std::FILE* f, const std::string& path);

// Flushes `f`; write_failed when this or any earlier write to `f` failed.
void checked_flush(std::FILE* f, const std::string& path);

// checked_flush, then closes `f` (a failed close fails too) and sets it to
// null. Nothing when `f` is null.
void checked_close(std::FILE*& f, const std::string& path);

// An output opened while a run is under way, when a failure can no longer
// leave the run's files complete: open_output_file (file_checks.h), and on
// any failure to open it, a name that is not a regular file among them,
// write_failed naming it. Never null.
std::FILE* open_checked_output(const std::string& path, const char* mode);

// A file that replaces another only once it is complete. It is written under
// a temporary name in the folder of the file it replaces and renamed over it
// when every write and the close have succeeded, so the old content stays
// whole until then (the input of a run the new file is written over, say).
// A symbolic link is followed: the file it names is replaced, the link
// stays.
struct replacement_file {
  std::string shown;   // the name the caller gave, used in messages
  std::string target;  // the file replaced
  std::string temp;    // the temporary file while it is written
  std::FILE* f = nullptr;
};

// Creates the temporary file. False, after a console message naming
// `path`, when `path` exists and is not a regular file (" The file %s is not
// a regular file; nothing is written\n") or when no temporary file can be
// made next to it; nothing has been written then.
bool replacement_begin(replacement_file& r, const std::string& path);

// check_write_error for the file: on a failed write the temporary file is
// removed and write_failed names the file being replaced.
void replacement_check(replacement_file& r);

// Flushes and closes the temporary file and renames it over the target; a
// failure of any step removes it and write_failed names the target.
void replacement_commit(replacement_file& r);

}  // namespace kodra
